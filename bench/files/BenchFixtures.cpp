/*
 * Creates the temporary folder on first use and keeps it until static destruction, and builds
 * repeatable text from eight words and a fixed seed, cut to the exact size asked for.
 */
#include "BenchFixtures.h"

#include <cstring>
#include <random>

namespace engine::bench {

const std::string& benchFolder() {
    static test::TempDir folder;
    return folder.path();
}

Bytes resourceLikeBytes(size_t size) {
    static const char* words[] = {"sprite ", "frame ", "0.5 ", "action\t", "layer\n", "128 ", "texture ", "{ }\n"};
    std::mt19937 rng(3);
    Bytes out;
    out.reserve(size);
    while (out.size() < size) {
        const char* w = words[rng() % 8];
        out.insert(out.end(), w, w + std::strlen(w));
    }
    out.resize(size);
    return out;
}

}  // namespace engine::bench
