#include "BenchFixtures.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace engine::bench {
namespace {

struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zqfilesbench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path = pattern + "/";
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

void put(Bytes& out, size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); }

}  // namespace

const std::string& benchFolder() {
    static Folder folder;
    return folder.path;
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes buildPack(std::vector<PackEntrySpec> entries) {
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    entries.erase(std::unique(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id == b.id; }),
                  entries.end());
    Bytes out(32, 0);
    Bytes index(entries.size() * 16);
    for (size_t i = 0; i < entries.size(); ++i) {
        put(index, i * 16, entries[i].id);
        put(index, i * 16 + 4, static_cast<uint32_t>(out.size()));
        put(index, i * 16 + 8, entries[i].originalSize);
        put(index, i * 16 + 12, static_cast<uint32_t>(entries[i].stored.size()) | entries[i].tag);
        out.insert(out.end(), entries[i].stored.begin(), entries[i].stored.end());
    }
    const auto indexOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), index.begin(), index.end());
    std::memcpy(out.data(), "PACK", 4);
    put(out, 4, static_cast<uint32_t>(entries.size()));
    put(out, 8, indexOffset);
    put(out, 12, 32);
    put(out, 16, static_cast<uint32_t>(crc32(0L, index.data(), static_cast<uInt>(index.size()))));
    return out;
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

Bytes runTool(const std::string& command, const Bytes& input) {
    const std::string in = benchFolder() + "tool.in", out = benchFolder() + "tool.out";
    writeBytes(in, input);
    if (std::system((command + " < " + in + " > " + out).c_str()) != 0) throw std::runtime_error(command);
    std::ifstream file(out, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

}  // namespace engine::bench
