/*
 * Turns a model into the bytes of a C3B file: a short header, a table of references, then the
 * content in a compact or a plain form. buildReferences comes first, because encode works from the
 * model and table it stored. The table is written with empty offsets, writeModel notes in the
 * model where each section begins, and patchOffsets then fills the gaps. The table points into the
 * model, so the model must stay alive and in place until encoding is done. Everything is built in
 * memory, and the target is replaced only after encoding has succeeded.
 */
#include "engine/3d/C3BWriter.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "engine/3d/Bundle3DData.h"
#include "platform/ReplaceFile.h"

namespace engine::fbxconv {

using namespace modeldata;

namespace {

// Numbers are appended as they lie in memory, so a host with another byte order must not compile
// this.
static_assert(std::endian::native == std::endian::little, "the file is little-endian");

// Little-endian appends to the file's bytes.
struct Out {
    // A reference, so copies of Out, such as the one inside BinaryWrite, append to the same
    // string.
    std::string& bytes;

    template <typename T>
    void put(T value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes.append(raw, sizeof(T));
    }
    void u8(uint8_t v) { bytes.push_back(static_cast<char>(v)); }
    void u16(uint16_t v) { put(v); }
    void u32(uint32_t v) { put(v); }
    void floats(const float* v, size_t n) { bytes.append(reinterpret_cast<const char*>(v), n * sizeof(float)); }
    // The length as u32, then the bytes without a terminator: "abc" takes 7 bytes.
    void string(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        bytes.append(s);
    }
    // Counted from the start of the file, because the string already holds the header and the
    // table.
    uint32_t position() const { return static_cast<uint32_t>(bytes.size()); }
};

// Marks a name without an index, so it can never be given out as a real one.
constexpr uint16_t kNoName = 0xFFFF;

// The state of one write: the compact grid and the name table live for it alone.
struct BinaryWrite {
    Out out;
    bool compact;
    const Model& model;
    CompactGrid grid;
    std::map<std::string, uint16_t> names;
    // Filled when a vertex cannot be encoded; encode hands it to its caller.
    std::string reason;

    // Meaningful only after writeModel has numbered the table, because until then every slot holds
    // kNoName.
    uint16_t nameIndex(const std::string& id) const {
        auto it = names.find(id);
        return it == names.end() ? kNoName : it->second;
    }
    // 16 floats, or the 12 without the last row in the compact form.
    void matrix(const std::array<float, 16>& m) {
        if (!compact) return out.floats(m.data(), 16);
        // Skips elements 3, 7, 11 and 15, which makes 48 bytes instead of 64.
        for (int column = 0; column < 4; ++column) out.floats(m.data() + column * 4, 3);
    }
    void nodeName(const std::string& id) {
        if (compact)
            out.u16(nameIndex(id));
        else
            out.string(id);
    }
};

void print(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// Enters the ids of a whole subtree, with kNoName as a placeholder until writeModel numbers them.
// Nodes that share an id share one entry and so one index.
void collectNames(const Node& node, std::map<std::string, uint16_t>& names) {
    for (const auto& part : node.parts) {
        std::printf("node mesh id:\"%s\" contain part id:\"%s\"!\n", node.id.c_str(), part->meshpartid.c_str());
        std::fflush(stdout);
    }
    names.emplace(node.id, kNoName);
    for (const auto& child : node.children) collectNames(*child, names);
}

// The two flags are raised only in the compact form, where writeCompactVertices needs them; the
// plain form leaves them as they came.
void writeAttributes(BinaryWrite& w, const Attributes& attributes, bool& hasNormal, bool& hasTangent) {
    const std::vector<const AttributeInfo*> listed = attributes.listed();
    w.out.u32(static_cast<uint32_t>(listed.size()));
    for (const AttributeInfo* info : listed) {
        w.out.u32(static_cast<uint32_t>(info->size));
        if (!w.compact) {
            w.out.string(info->type);
            w.out.string(info->attribute);
            continue;
        }
        const int code = attributeCode(info->attribute);
        w.out.u8(glTypeCode(info->type));
        w.out.u8(static_cast<uint8_t>(code));
        hasNormal |= code == kAttribNormal;
        hasTangent |= code == kAttribTangent;
    }
}

bool writeCompactVertices(BinaryWrite& w, const Mesh& mesh, bool skinned, bool hasNormal, bool hasTangent) {
    w.out.u32(static_cast<uint32_t>(mesh.compactVertices.size()));
    if (mesh.compactVertices.empty()) return true;
    w.out.u8(mesh.uvCount);
    for (const CompactVertex& v : mesh.compactVertices)
        if (!writeCompactVertex(v, w.grid, mesh.uvCount, hasNormal, hasTangent, w.out.bytes, &w.reason)) return false;
    if (!skinned) return true;
    for (const CompactVertex& v : mesh.compactVertices) {
        // Each vertex adds 8 bytes here: four weights, then four indices.
        uint8_t weights[4];
        if (!quantizeBlendWeights(v.blendWeights[0], v.blendWeights[1], v.blendWeights[2], v.blendWeights[3], weights,
                                  &w.reason))
            return false;
        w.out.bytes.append(reinterpret_cast<const char*>(weights), 4);
        w.out.bytes.append(reinterpret_cast<const char*>(v.blendIndices), 4);
    }
    return true;
}

// One table of vertex numbers serves all shapes; each shape is its key followed by three floats
// for each table slot. Without shapes only the zero count is written.
void writeBlendShapes(BinaryWrite& w, const Mesh& mesh) {
    w.out.u32(static_cast<uint32_t>(mesh.blendshapes.size()));
    if (mesh.blendshapes.empty()) return;
    const std::vector<uint32_t> table = mesh.blendShapeIndexTable();
    w.out.u32(static_cast<uint32_t>(table.size()));
    for (uint32_t slot : table) w.out.u32(slot);
    for (const auto& [key, floats] : mesh.blendshapes) {
        w.out.u32(static_cast<uint32_t>(key));
        // Exactly the table's vertices, so the parts that follow stay where a reader looks.
        std::vector<float> shape(table.size() * 3, 0.0f);
        // A shorter shape keeps zeros at its end and a longer one is cut: with 5 table slots, 12
        // floats are followed by 3 zeros.
        std::copy_n(floats.begin(), std::min(floats.size(), shape.size()), shape.begin());
        w.out.floats(shape.data(), shape.size());
    }
}

// A skipped mesh leaves no bytes at all, which must agree with the mesh count in writeModel, where
// the same flag is tested.
bool writeMesh(BinaryWrite& w, const Mesh& mesh) {
    if (mesh.skipExport) return true;
    print("正在写入mesh data, 包含parts:\n");
    for (const auto& part : mesh.parts) std::printf("\"%s\", ", part->id.c_str());
    print("\n");
    const bool skinned = mesh.attributes.mask & (1u << kBlendWeightBit);
    // Written ahead of the vertices, so a reader knows in advance whether the run of weights
    // follows them.
    if (w.compact) w.out.u8(skinned ? 2 : 1);
    bool hasNormal = false, hasTangent = false;
    writeAttributes(w, mesh.attributes, hasNormal, hasTangent);
    if (w.compact) {
        if (!writeCompactVertices(w, mesh, skinned, hasNormal, hasTangent)) return false;
    } else {
        // The count is of floats, not of vertices.
        w.out.u32(static_cast<uint32_t>(mesh.vertices.size()));
        w.out.floats(mesh.vertices.data(), mesh.vertices.size());
    }
    writeBlendShapes(w, mesh);
    w.out.u32(static_cast<uint32_t>(mesh.parts.size()));
    for (const auto& part : mesh.parts) {
        w.out.string(part->id);
        w.out.u32(static_cast<uint32_t>(part->indices.size()));
        for (uint16_t index : part->indices) w.out.u16(index);
        w.out.floats(part->aabb, 6);
    }
    return true;
}

// The fields carry no tags, so their order and float counts are the format itself. Usage and wrap
// modes are written as text in both forms.
void writeMaterial(BinaryWrite& w, const Material& material) {
    w.out.string(material.id);
    w.out.floats(material.diffuse.value, 3);
    w.out.floats(material.ambient.value, 3);
    w.out.floats(material.emissive.value, 3);
    w.out.floats(material.opacity.value, 1);
    w.out.floats(material.specular.value, 3);
    w.out.floats(material.shininess.value, 1);
    w.out.floats(material.specularFactor.value, 1);
    w.out.u32(static_cast<uint32_t>(material.textures.size()));
    for (const auto& texture : material.textures) {
        w.out.string(texture->id);
        w.out.string(texture->filename);
        w.out.floats(texture->uvtranslation, 2);
        w.out.floats(texture->uvscaling, 2);
        w.out.string(textureUsageName(texture->usage));
        w.out.string(wrapModeName(texture->wrapModeU));
        w.out.string(wrapModeName(texture->wrapModeV));
    }
}

// An empty id would read back as no id at all.
const std::string& orNull(const std::string& id) {
    // Static because a reference to it is returned.
    static const std::string kNull = "null";
    return id.empty() ? kNull : id;
}

// Writes a node ahead of its children, recursively. With mark set, the bones met on the way are
// passed to markSkinBones, so the mesh nodes must be written before writeSkinBone, which selects
// by usedBySkin.
void writeNode(BinaryWrite& w, const Node& node, bool mark) {
    w.nodeName(node.id);
    w.out.u8(node.skeleton ? 1 : 0);
    w.matrix(node.transform);
    w.out.u32(static_cast<uint32_t>(node.parts.size()));
    for (const auto& part : node.parts) {
        w.out.string(orNull(part->meshpartid));
        w.out.string(orNull(part->materialid));
        w.out.u32(static_cast<uint32_t>(part->bones.size()));
        for (const NodePart::BoneRef& bone : part->bones) {
            w.nodeName(bone.node);
            w.matrix(bone.transform);
            if (mark) markSkinBones(w.model, bone);
        }
        w.out.u32(static_cast<uint32_t>(part->uvMapping.size()));
        for (const std::vector<int32_t>& list : part->uvMapping) {
            w.out.u32(static_cast<uint32_t>(list.size()));
            for (int32_t value : list) w.out.u32(static_cast<uint32_t>(value));
        }
    }
    w.out.u32(static_cast<uint32_t>(node.children.size()));
    for (const auto& child : node.children) writeNode(w, *child, mark);
}

// Writes the given node unconditionally but descends only into children used by a skin. The
// transform follows only when the extraSkinBone byte before it is 1.
void writeSkinBone(BinaryWrite& w, const Node& node) {
    w.out.u16(w.nameIndex(node.id));
    w.out.u8(node.skeleton ? 1 : 0);
    w.out.u8(node.extraSkinBone ? 1 : 0);
    if (node.extraSkinBone) w.matrix(node.transform);
    // Counts with the same test as the loop below, so the announced number matches the children
    // that follow.
    const auto used = std::count_if(node.children.begin(), node.children.end(),
                                    [](const std::unique_ptr<Node>& child) { return child->usedBySkin; });
    w.out.u32(static_cast<uint32_t>(used));
    for (const auto& child : node.children)
        if (child->usedBySkin) writeSkinBone(w, *child);
}

// Appends the bounds, meshes, materials and nodes in that order, noting each section's start in
// the model as it goes. It returns false only when a mesh cannot be encoded, and writes nothing
// for an export mode without content.
bool writeModel(BinaryWrite& w, Model& model) {
    if (!Model::writesContent(model.exportMode)) return true;
    // Comes first because the node writers and the split at the end read the skeleton flags.
    computeSkeletonFlags(model);
    print("模型信息：\n");
    for (const auto& node : model.nodes) collectNames(*node, w.names);
    print("\n");

    model.sectionRef.offset = w.out.position();
    w.out.u8(model.aabbMesh ? 1 : 0);
    if (model.aabbMesh) w.out.floats(model.customAABBMin, 3), w.out.floats(model.customAABBMax, 3);

    const auto meshes = std::count_if(model.meshes.begin(), model.meshes.end(),
                                      [](const std::unique_ptr<Mesh>& mesh) { return !mesh->skipExport; });
    // Taken before the count, so a reader that jumps there finds the count first. It is kept on
    // the front mesh even if that one is skipped, since buildReferences registers the same one.
    if (meshes != 0) model.meshes.front()->sectionRef.offset = w.out.position();
    w.out.u32(static_cast<uint32_t>(meshes));
    if (w.compact && meshes != 0) {
        // The grid covers the whole model and must be ready before the first mesh, whose vertices
        // are encoded against it. The 28-byte header after it is written once, not for each mesh.
        w.grid.compute(model.boundsSize, model.boundsCenter, model.uvMin, model.uvMax, 16);
        const float header[7] = {model.boundsSize.x,   model.boundsSize.y,   model.boundsSize.z,
                                 model.boundsCenter.x, model.boundsCenter.y, model.boundsCenter.z,
                                 w.grid.header.uvMaximum};
        w.out.floats(header, 7);
    }
    for (const auto& mesh : model.meshes)
        if (!writeMesh(w, *mesh)) return false;
    print("\n");

    if (!model.materials.empty()) model.materials.front()->sectionRef.offset = w.out.position();
    w.out.u32(static_cast<uint32_t>(model.materials.size()));
    for (const auto& material : model.materials) writeMaterial(w, *material);

    if (!model.nodes.empty()) model.nodes.front()->sectionRef.offset = w.out.position();
    if (w.compact) {
        uint16_t index = 0;
        // Numbers the names in map order, the order in which they are written below, so an index
        // is a position in that list: "arm", "hip", "leg" get 0, 1, 2. Counting stops at kNoName
        // instead of wrapping round to 0. This has to precede the nodes, which look their indices
        // up.
        for (auto& [name, slot] : w.names) slot = index == kNoName ? kNoName : index++;
        w.out.u32(static_cast<uint32_t>(w.names.size()));
        for (const auto& entry : w.names) w.out.string(entry.first);
    }
    // Covers both loops of mode 2 as well, since a root node is written by exactly one of them.
    w.out.u32(static_cast<uint32_t>(model.nodes.size()));
    if (model.exportMode != 2) {
        for (const auto& node : model.nodes) writeNode(w, *node, false);
        return true;
    }
    for (const auto& node : model.nodes)
        if (!node->skeleton) writeNode(w, *node, true);
    for (const auto& node : model.nodes)
        if (node->skeleton) writeSkinBone(w, *node);
    return true;
}

}  // namespace

void ReferenceTable::add(SectionRef& ref) {
    // The first section with an id keeps it; later ones with the same id and those without an id
    // are left out.
    if (ref.id.empty() || m_entries.count(ref.id)) return;
    // Stores the address of the section rather than its offset, which is known only after the
    // content has been written.
    m_entries.emplace(ref.id, Entry{&ref, ref.id, ref.type, 0, 0});
}

const ReferenceTable::Entry* ReferenceTable::find(const std::string& id) const {
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : &it->second;
}

// Writes id, type and a zero for each entry, and remembers where the entry starts so the zero can
// be replaced later.
void ReferenceTable::writeEntries(std::string& bytes) {
    Out out{bytes};
    out.u32(static_cast<uint32_t>(m_entries.size()));
    for (auto& [id, entry] : m_entries) {
        entry.position = bytes.size();
        out.string(id);
        out.u32(entry.type);
        out.u32(0);
    }
}

void ReferenceTable::patchOffsets(std::string& bytes) const {
    for (const auto& [id, entry] : m_entries) {
        // The header occupies the first bytes, so a position of 0 can only mean that the entry was
        // never written.
        if (entry.position == 0) continue;
        const uint32_t offset = entry.ref->offset;
        // Steps over the id's length, the id and the type. The first entry starts at byte 10,
        // after 6 header bytes and the count; with the id "boxmesh" its offset lies at 10 + 4 + 7
        // + 4 = 25.
        std::memcpy(&bytes[entry.position + 4 + id.size() + 4], &offset, 4);
    }
}

// Starts a fresh table and registers the model plus the first mesh, material and node, each of
// which stands for its whole section.
void C3BWriter::buildReferences(Model& model) {
    m_model = &model;
    m_table = ReferenceTable();
    // Overwrites the section's id. The suffix keeps entries apart when their objects share an id:
    // a mesh and a node both called "box" become "boxmesh" and "boxnode".
    auto add = [this](SectionRef& ref, uint32_t type, const std::string& id, const char* suffix) {
        ref.type = type;
        ref.id = id + suffix;
        m_table.add(ref);
    };
    add(model.sectionRef, 10, model.id, "model");
    const bool anyMesh = std::any_of(model.meshes.begin(), model.meshes.end(),
                                     [](const std::unique_ptr<Mesh>& mesh) { return !mesh->skipExport; });
    if (anyMesh) add(model.meshes.front()->sectionRef, 34, model.meshes.front()->id, "mesh");
    if (!model.materials.empty()) add(model.materials.front()->sectionRef, 16, model.materials.front()->id, "material");
    if (!model.nodes.empty()) add(model.nodes.front()->sectionRef, 2, model.nodes.front()->id, "node");
}

// Needs buildReferences to have run for this model. On false the bytes are incomplete, with
// offsets still zero, and must not be used.
bool C3BWriter::encode(bool compact, std::string& bytes, std::string* reason) {
    bytes.clear();
    // The explicit length takes in the zero byte, at which a plain append would stop.
    bytes.append("C3B\0", 4);
    Out out{bytes};
    out.u8(compact ? 3 : 0);
    out.u8(20);
    m_table.writeEntries(bytes);
    if (m_model) {
        BinaryWrite w{out, compact, *m_model, {}, {}, {}};
        if (!writeModel(w, *m_model)) {
            if (reason) *reason = w.reason;
            return false;
        }
    }
    // Runs last, when all offsets are known. It overwrites bytes without moving any, so the
    // recorded offsets stay right.
    m_table.patchOffsets(bytes);
    return true;
}

// Encodes fully before touching the path, so a model that cannot be encoded leaves an existing
// file as it was.
bool C3BWriter::write(const std::string& path, bool compact, std::string* reason) {
    std::string bytes;
    if (!encode(compact, bytes, reason)) return false;
    if (platform::writeReplacement(path, bytes.data(), bytes.size())) return true;
    if (reason) *reason = "cannot write " + path;
    return false;
}

// The code is the place in the list counted from 1, so GL_FLOAT gives 7 and reordering the list
// would change the format. An unknown name is printed and gives 0.
uint8_t glTypeCode(const std::string& type) {
    static const char* const kTypes[] = {"GL_BYTE",         "GL_UNSIGNED_BYTE", "GL_SHORT", "GL_UNSIGNED_SHORT", "GL_INT",
                                         "GL_UNSIGNED_INT", "GL_FLOAT",         "REPEAT",   "CLAMP"};
    for (size_t i = 0; i < std::size(kTypes); ++i)
        if (type == kTypes[i]) return static_cast<uint8_t>(i + 1);
    std::printf("Invalid GL type:%s", type.c_str());
    std::fflush(stdout);
    return 0;
}

// Tangent and binormal are accepted with and without the prefix and give the same code. An unknown
// name is printed and gives -1.
int attributeCode(const std::string& name) {
    static const std::pair<const char*, int> kCodes[] = {
        {"VERTEX_ATTRIB_POSITION", kAttribPosition},         {"VERTEX_ATTRIB_COLOR", kAttribColor},
        {"VERTEX_ATTRIB_TEX_COORD", kAttribTexCoord},        {"VERTEX_ATTRIB_TEX_COORD1", kAttribTexCoord1},
        {"VERTEX_ATTRIB_TEX_COORD2", kAttribTexCoord2},      {"VERTEX_ATTRIB_TEX_COORD3", kAttribTexCoord3},
        {"VERTEX_ATTRIB_NORMAL", kAttribNormal},             {"VERTEX_ATTRIB_BLEND_WEIGHT", kAttribBlendWeight},
        {"VERTEX_ATTRIB_BLEND_INDEX", kAttribBlendIndex},    {"TANGENT", kAttribTangent},
        {"VERTEX_ATTRIB_TANGENT", kAttribTangent},           {"BINORMAL", kAttribBinormal},
        {"VERTEX_ATTRIB_BINORMAL", kAttribBinormal}};
    for (const auto& [text, code] : kCodes)
        if (name == text) return code;
    std::printf("Wrong Attribute type:%s", name.c_str());
    std::fflush(stdout);
    return -1;
}

}  // namespace engine::fbxconv
