#include "tests/engine/3d/ModelFixtures.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace engine::test3d {

Writer& Writer::f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u32(u);
}

Bytes c3bFile(uint8_t major, uint8_t minor, const std::vector<Section>& sections) {
    Writer head;
    head.u8('C').u8('3').u8('B').u8(0).u8(major).u8(minor).u32(uint32_t(sections.size()));
    size_t tableSize = 0;
    for (const Section& s : sections) tableSize += 4 + s.id.size() + 8;
    uint32_t offset = uint32_t(head.bytes.size() + tableSize);
    for (const Section& s : sections) {
        head.str(s.id).u32(s.type).u32(offset);
        offset += uint32_t(s.data.size());
    }
    for (const Section& s : sections) head.raw(s.data);
    return head.bytes;
}

void BitPacker::put(uint32_t value, int width) {
    for (int i = 0; i < width; ++i, ++bit) {
        if (bit / 8 >= int(bytes.size())) bytes.push_back(0);
        bytes[bit / 8] |= uint8_t(((value >> i) & 1) << (bit % 8));
    }
}

void writeParts(Writer& w, int minor, const std::vector<PlainPart>& parts) {
    w.u32(uint32_t(parts.size()));
    for (const PlainPart& p : parts) {
        w.str(p.id).u32(uint32_t(p.indices.size()));
        for (uint16_t i : p.indices) w.u16(i);
        if (minor >= 6)
            for (float f : p.box) w.f32(f);
        if (minor < 16) w.u32(0);
    }
}

Bytes plainMeshSection(int minor, const std::vector<std::pair<std::string, int>>& attributes,
                       const std::vector<float>& vertex, const std::vector<PlainPart>& parts, uint32_t meshCount) {
    Writer w;
    w.u32(meshCount);
    for (uint32_t m = 0; m < meshCount; ++m) {
        w.u32(uint32_t(attributes.size()));
        for (const auto& [name, size] : attributes) w.u32(uint32_t(size)).str("GL_FLOAT").str(name);
        w.u32(uint32_t(vertex.size()));
        for (float f : vertex) w.f32(f);
        if (minor >= 16) w.u32(0);
        writeParts(w, minor, parts);
    }
    return w.bytes;
}

std::string tempFolder() {
    static const std::string folder = [] {
        std::string f = std::filesystem::temp_directory_path().string() + "/zq3d-" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(f);
        std::atexit([] { std::filesystem::remove_all(tempFolder()); });
        return f;
    }();
    return folder;
}

std::string writeTemp(const std::string& name, const Bytes& bytes) {
    const std::string path = tempFolder() + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

std::string writeTempText(const std::string& name, const std::string& text) {
    return writeTemp(name, Bytes(text.begin(), text.end()));
}

}  // namespace engine::test3d
