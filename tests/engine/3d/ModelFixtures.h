#pragma once
// Writers of small model files for the tests: ".c3b" sections field by field (plain and
// compact), whole files with their reference table, and the compact bit packer.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/kit/Math.h"

namespace engine::test3d {

using Bytes = std::vector<uint8_t>;

struct Writer {
    Bytes bytes;
    Writer& u8(uint8_t v) { bytes.push_back(v); return *this; }
    Writer& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Writer& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Writer& f32(float v);
    Writer& floats(std::initializer_list<float> values) { for (float v : values) f32(v); return *this; }
    Writer& str(const std::string& s) { u32(uint32_t(s.size())); bytes.insert(bytes.end(), s.begin(), s.end()); return *this; }
    Writer& mat(const Mat4& m) { for (float v : m.m) f32(v); return *this; }
    Writer& raw(const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); return *this; }
};

struct Section {
    uint32_t type;
    std::string id;
    Bytes data;
};

// Magic, version, reference table (offsets filled in), then the sections in order.
Bytes c3bFile(uint8_t major, uint8_t minor, const std::vector<Section>& sections);

// A little-endian bit stream, lowest bit first.
struct BitPacker {
    Bytes bytes;
    int bit = 0;
    void put(uint32_t value, int width);
};

// A plain (major 0) mesh section of one mesh: position (+ normal) (+ one UV set), F floats,
// parts with their indices and boxes, following the version gates of `minor`.
struct PlainPart {
    std::string id;
    std::vector<uint16_t> indices;
    float box[6] = {0, 0, 0, 1, 1, 1};
};
Bytes plainMeshSection(int minor, const std::vector<std::pair<std::string, int>>& attributes,
                       const std::vector<float>& vertex, const std::vector<PlainPart>& parts, uint32_t meshCount = 1);
// The parts of one mesh in the layout of `minor` (shared by plain and compact writers).
void writeParts(Writer& w, int minor, const std::vector<PlainPart>& parts);

// One small file per kind of section, each section last in its file (fuzz seeds too).
std::vector<std::pair<std::string, Bytes>> binarySamples();
std::vector<std::pair<std::string, std::string>> textSamples();
// An OBJ naming the library "fuzz.mtl".
std::string objSample();
constexpr const char* kMtlSample = "newmtl red\nmap_Kd red.png\nnewmtl blue\n";

std::string writeTemp(const std::string& name, const Bytes& bytes);  // in a folder kept for the run
std::string writeTempText(const std::string& name, const std::string& text);
std::string tempFolder();

}  // namespace engine::test3d
