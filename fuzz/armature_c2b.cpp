// ".c2b" armature files: the first byte picks whether the image list is read, the rest is the file.
#include "armature/C2BReader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    armature::DataReadContext context;
    context.filePath = "fuzz/file.c2b";
    context.baseFolder = "fuzz/";
    context.autoLoadSheets = input.byte() & 1;
    engine::BundleReader reader;
    reader.init(input.data(), input.size());
    armature::decodeC2B(reader, context);
    return 0;
}
