// model_dump <model file>...: prints what the model readers make of each file.
#include <cstdio>

#include "tools/ModelDump.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: model_dump <.c3b|.c3t|.obj file>...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) std::printf("%s%s:\n%s", i > 1 ? "\n" : "", argv[i], tools::dumpModel(argv[i]).c_str());
    return 0;
}
