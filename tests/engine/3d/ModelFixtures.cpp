/*
 * Builds model files in memory and puts them on disk for the tests. A section is written field by
 * field with Writer, c3bFile prefixes the header and the table of offsets, and writeTemp stores
 * the result in a folder of this process that is removed at exit. The version passed to c3bFile is
 * merely recorded in the header, so the caller must lay out its sections for the same version. The
 * sample functions return named inputs built from these pieces, one binary file per kind of
 * section plus text models and an OBJ.
 */
#include "tests/engine/3d/ModelFixtures.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/3d/Bundle3D.h"

namespace engine::test3d {

// Copies the bit pattern rather than converting the value, and memcpy does so without breaking the
// aliasing rules. Going through u32 puts the lowest byte first whatever the byte order of the
// host.
Writer& Writer::f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u32(u);
}

// Offsets count from the start of the file, so the size of the table must be known before its
// first entry is written. The header takes 10 bytes; a single section with the id "m" needs a
// table of 4 + 1 + 8 = 13, and its data starts at 23.
Bytes c3bFile(uint8_t major, uint8_t minor, const std::vector<Section>& sections) {
    Writer head;
    head.u8('C').u8('3').u8('B').u8(0).u8(major).u8(minor).u32(uint32_t(sections.size()));
    size_t tableSize = 0;
    // An entry is the length of the id (4 bytes), the id itself, then type and offset (8 bytes).
    // This sum must follow any change to the entry written below, or all offsets point to the
    // wrong place.
    for (const Section& s : sections) tableSize += 4 + s.id.size() + 8;
    uint32_t offset = uint32_t(head.bytes.size() + tableSize);
    for (const Section& s : sections) {
        head.str(s.id).u32(s.type).u32(offset);
        offset += uint32_t(s.data.size());
    }
    for (const Section& s : sections) head.raw(s.data);
    return head.bytes;
}

// The position runs on between calls, so a field may straddle bytes: putting 1 with width 10 three
// times sets bits 0, 10 and 20, giving the bytes 0x01, 0x04 and 0x10. Bits of the value above the
// width are dropped.
void BitPacker::put(uint32_t value, int width) {
    for (int i = 0; i < width; ++i, ++bit) {
        if (bit / 8 >= int(bytes.size())) bytes.push_back(0);
        bytes[bit / 8] |= uint8_t(((value >> i) & 1) << (bit % 8));
    }
}

// Starts right after the vertices and, from minor 16 on, after one more u32 that the caller has to
// write itself, since the count that follows each part in older minors then belongs to the mesh.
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

// Repeats the same mesh meshCount times. The vertex list holds the floats of all vertices
// together, and its total size is what gets stored, not a vertex count. Attributes are always
// written by name, so this does not produce the numeric layout that gatedFile uses for minors 1
// and 2.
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

// The first call creates the folder and registers its removal; later calls return the same path,
// which ends in a slash. The process id keeps test processes running side by side apart.
std::string tempFolder() {
    // Never destroyed: the exit handler below runs after the static destructors registered later.
    static const std::string& folder = *new std::string([] {
        std::string f = std::filesystem::temp_directory_path().string() + "/zq3d-" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(f);
        std::atexit([] { std::filesystem::remove_all(tempFolder()); });
        return f;
    }());
    return folder;
}

// The name may contain subfolders, such as "obj/two.obj", which are created on the way. A second
// write under the same name replaces the first file.
std::string writeTemp(const std::string& name, const Bytes& bytes) {
    const std::string path = tempFolder() + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // An empty vector may have a null data pointer, which fwrite should not be given; the result
    // is then an empty file.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

std::string writeTempText(const std::string& name, const std::string& text) {
    return writeTemp(name, Bytes(text.begin(), text.end()));
}

std::vector<std::pair<std::string, Bytes>> binarySamples() {
    Writer mesh;
    // The 10 floats are two vertices of 3 + 2, so the parts below may use the indices 0 and 1.
    mesh.u32(1).u32(2).u32(3).str("GL_FLOAT").str("VERTEX_ATTRIB_POSITION").u32(2).str("GL_FLOAT")
        .str("VERTEX_ATTRIB_TEX_COORD").u32(10).floats({0, 0, 0, 0, 0, 1, 1, 1, 1, 1});
    mesh.u32(1).u32(2).u32(0).u32(1).u32(1).floats({1, 2, 3, 4, 5, 6});
    writeParts(mesh, 17, {{"a", {0, 1, 1}}, {"b", {1, 0, 0}}});
    Writer compact;
    compact.u32(1).floats({10, 10, 10, 0, 0, 0, 1}).u8(2).u32(3).u32(3).u8(7).u8(0).u32(3).u8(7).u8(6).u32(2).u8(7).u8(2);
    compact.u32(2).u8(1);
    // Filler bytes that wrap at 256: for i = 7, 259 is stored as 3.
    for (int i = 0; i < 2 * 8; ++i) compact.u8(uint8_t(i * 37));
    for (int i = 0; i < 2; ++i) compact.u8(100).u8(100).u8(0).u8(0).u8(1).u8(2).u8(0).u8(0);
    writeParts(compact, 9, {{"p", {0, 1, 0}}});
    Writer nodes;
    // Names come first, once; the nodes then refer to them by a 16-bit index, 0 for "root" and 1
    // for "bone".
    nodes.u32(2).str("root").str("bone").u32(1).u16(0).u8(0).mat(Mat4()).u32(1);
    nodes.str("m").str("t").u32(1).f32(1).u16(1).floats({1, 0, 0, 0, 1, 0, 0, 0, 1}).u32(5).u32(1).u32(1).u32(9);
    nodes.u32(1).u16(1).u8(1).mat(Mat4()).u32(0).u32(0);
    Writer skin;
    skin.str("x").mat(Mat4()).u32(1).str("a").mat(Mat4()).str("r").mat(Mat4()).u32(1).str("a").str("r").mat(Mat4());
    Writer clip;
    // With 300 frames a frame number no longer fits one byte, so the keys below use two. The
    // second one, 299, is the last valid frame.
    clip.str("c").u16(300).f32(1).f32(1).u32(1).str("bone").u32(2);
    clip.u16(0).u8(15).u32(0).u8(0).u32(1).u32(1).u32(1).u32(2).f32(0.5f);
    clip.u16(299).u8(1).u32(7).u8(9);
    Writer materials;
    materials.u32(1).str("m");
    for (int i = 0; i < 14; ++i) materials.f32(1);
    materials.u32(1).str("t").str("tex/a.png").floats({0, 0, 1, 1}).str("DIFFUSE").str("REPEAT").str("REPEAT");
    return {
        {"mesh", c3bFile(0, 17, {{Bundle3D::kModelAABB, "b", Writer().u8(0).bytes}, {Bundle3D::kMeshes, "m", mesh.bytes}})},
        {"compact", c3bFile(1, 9, {{Bundle3D::kMeshes, "m", compact.bytes}})},
        {"nodes", c3bFile(1, 9, {{Bundle3D::kNodes, "n", nodes.bytes}})},
        {"skin", c3bFile(0, 9, {{Bundle3D::kSkin, "s", skin.bytes}})},
        {"clip", c3bFile(1, 9, {{Bundle3D::kAnimation, "canimation", clip.bytes}})},
        {"materials", c3bFile(0, 9, {{Bundle3D::kMaterials, "m", materials.bytes}})},
    };
}

// ModelDumpTest picks the first entry by position, so new samples belong at the end.
std::vector<std::pair<std::string, std::string>> textSamples() {
    return {
        {"model", R"({"version": "1.10", "aabbMesh": true, "customAABBMin": [0, 0, 0], "customAABBMax": [1, 1, 1],
  "meshes": [{"attributes": [{"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},
                             {"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"}],
              "vertices": [0, 0, 0, 0, 0, 1, 1, 1, 1, 1], "blendshapeIndices": [0],
              "blendshapes": [{"index": 1, "vertex": [1, 2, 3]}],
              "parts": [{"id": "p", "indices": [0, 1, 1], "aabb": [0, 0, 0, 1, 1, 1]}, {"id": "q", "indices": [1]}]}],
  "materials": [{"id": "m", "shininess": 2, "specularFactor": 1,
                 "textures": [{"filename": "a.png", "type": "DIFFUSE", "wrapModeU": "REPEAT", "wrapModeV": "CLAMP"}]}],
  "nodes": [{"id": "root", "skeleton": false, "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1],
             "parts": [{"meshpartid": "p", "materialid": "m", "bones": [{"node": "b", "transform": [1]}]}],
             "children": [{"id": "kid"}]}],
  "skinBoneNodes": [{"id": "b", "extraSkinBone": true, "transform": [1], "children": [{"id": "c"}]}],
  "animations": [{"id": "run", "maxFrame": 30, "bones": [{"boneId": "b", "keyframes": [
      {"keyframe": 3, "translation": [1, 2, 3], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1],
       "morph": [{"index": 1, "value": 0.5}]}]}]}]})"},
        {"legacy", R"({"version": [0, 1], "mesh": [{"attributes": [
      {"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"}],
      "body": [{"vertexsize": 6, "vertices": [1, 2, 3, 4, 5, 6], "indexnum": 2, "indices": [1, 0]}]}],
  "material": [{"base": [{"filename": "a.png"}]}],
  "skin": [{"bones": [{"node": "a", "bindshape": [1]}]}, {"id": "r", "tansform": [1], "children": [{"id": "a"}]}],
  "animation": [{"id": "x", "length": 1, "bones": [{"boneId": "a", "keyframes": [{"keytime": 0.5}]}]}]})"},
    };
}

// No material is named after "o b", so the second shape keeps "none", which the library lacks.
std::string objSample() {
    return "mtllib fuzz.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvt 0 0\nvt 1 1\nvn 0 0 1\no a\nusemtl red\n"
           "f 1/1/1 2/2/1 3/1/1\nusemtl none\nf 1 3 4\no b\nf 2//1 3//1 4//1\n";
}

}  // namespace engine::test3d
