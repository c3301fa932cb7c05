// OBJ models (with their MTL library, both read through the file utilities) and the flat
// triangle lists used for picking.
#include <tiny_obj_loader.h>

#include <cstring>
#include <sstream>

#include "engine/3d/Bundle3D.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"

namespace engine {
namespace {

// A multiple of three (21845 triangles), so cutting an index list at this size never splits a
// triangle between two chunks.
constexpr size_t kIndexChunk = 65535;

// Material libraries come from the OBJ's own folder; names that leave it are not read.
class PackMaterialReader : public tinyobj::MaterialReader {
public:
    // The base is put in front of names as it stands, so it must be empty or end in a separator;
    // folderOf returns it in that form.
    explicit PackMaterialReader(std::string base) : m_base(std::move(base)) {}
    // The parser calls this for the libraries the OBJ names while LoadObj is still running, so
    // diffuseLines is complete only once LoadObj has returned.
    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* names, std::string* warn, std::string* err) override {
        std::string relative = name;
        for (char& c : relative)
            if (c == '\\') c = '/';
        std::string normal;
        // Backslashes are already slashes here, so the one test for a leading '/' also catches
        // "\x.mtl", and the colon test catches "C:/x.mtl". The warning quotes the name as the OBJ
        // spells it, not the converted form.
        if (relative.empty() || relative[0] == '/' || (relative.size() > 1 && relative[1] == ':') ||
            !normaliseModelResourceName(relative, normal)) {
            if (warn) *warn += "material library outside the model folder: " + name + "\n";
            return false;
        }
        // Read once and used twice: noteDiffuseLines scans the same text that LoadMtl parses, so
        // the noted line numbers belong to the materials that were loaded.
        const std::string source = FileUtils::getInstance()->getStringFromFile(m_base + normal, true);
        noteDiffuseLines(name, source);
        std::istringstream text(source);
        tinyobj::LoadMtl(names, materials, &text, warn, err);
        return true;
    }

    // "<library> line <n>" of each material's last map_Kd, by material name.
    const std::map<std::string, std::string>& diffuseLines() const { return m_diffuseLines; }

private:
    // Walks the library beside the parser, because the parsed materials carry no line numbers. The
    // current material name persists from one newmtl line to the next, and a later map_Kd for the
    // same name replaces the earlier entry, also when it comes from another library.
    void noteDiffuseLines(const std::string& library, const std::string& source) {
        std::istringstream lines(source);
        std::string material;
        size_t number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            std::istringstream words(line);
            std::string word;
            words >> word;
            // Takes the rest of the line rather than one word, so a material name with spaces,
            // such as "dark wood", is kept whole.
            if (word == "newmtl") std::getline(words >> std::ws, material);
            else if (word == "map_Kd") m_diffuseLines[material] = library + " line " + std::to_string(number);
        }
    }

    std::string m_base;
    std::map<std::string, std::string> m_diffuseLines;
};

// Keeps the trailing separator so a file name can be appended directly: "a/b.obj" with "/" gives
// "a/". A path without a separator gives an empty string, which leaves appended names relative.
std::string folderOf(const std::string& path, const char* separators) {
    const size_t at = path.find_last_of(separators);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

// Orders corners field by field, as a map key needs. Two corners count as the same vertex only
// when position, normal and texture index are all equal.
struct TripleLess {
    bool operator()(const tinyobj::index_t& a, const tinyobj::index_t& b) const {
        if (a.vertex_index != b.vertex_index) return a.vertex_index < b.vertex_index;
        if (a.normal_index != b.normal_index) return a.normal_index < b.normal_index;
        return a.texcoord_index < b.texcoord_index;
    }
};

// A note on what the parser settled alone, leaving nothing out of the model: a 3ds Max library
// gives every material both its opacity and its transparency, and the parser takes the opacity.
bool isParserNote(const char* line) { return std::strncmp(line, "Both `d` and `Tr` parameters defined", 36) == 0; }

// The parser drops some bad faces (a quad naming no vertex) with only a warning; each of its
// lines is reported with the file, so a model that loads without them says why, and its notes
// come as warnings.
void logParserWarnings(const std::string& fullPath, const std::string& warn) {
    std::istringstream lines(warn);
    for (std::string line; std::getline(lines, line);) {
        // Some warnings end in "\n." and so put a stray dot in front of the next one.
        const size_t start = line.find_first_not_of(". \r");
        // A line of nothing but dots, blanks and carriage returns holds no message.
        if (start == std::string::npos) continue;
        const char* text = line.c_str() + start;
        if (isParserNote(text)) {
            log("WARNING_RES: [%s] [%s] Bundle3D::loadObj: %s %s engine::Bundle3D::loadObj", fullPath.c_str(),
                resStageName(kResParsing), text, kBundle3DSource);
        } else {
            logResError(kBundle3DSource, "engine::Bundle3D::loadObj", "ERROR_RES", fullPath.c_str(), kResParsing,
                        "Bundle3D::loadObj: %s", text);
        }
    }
}

// A face corner naming a position, texture coordinate or normal the file lacks. The parser
// notices only after the last line, names that line, and drops such a four-corner face alone.
struct CornerPastData {
    // Counted from 1.
    size_t line = 0;
    // As written in the file: positive counts from the first element, negative counts back from
    // the face.
    long index = 0;
    const char* kind = "";
    const char* kinds = "";
    size_t count = 0;  // of the file, or before the line for an index counted back
};

// Reads the text twice. The first pass only counts the elements, because a positive index may name
// one defined further down; the second checks the faces while counting again, because a negative
// index reaches back only over what precedes its line. In a file of 8 vertices, a face placed
// after the fourth is refused for 9 (count 8) and for -5 (count 4). The first bad corner ends the
// search.
bool findCornerPastData(const std::string& text, CornerPastData& found) {
    static const char* const kKinds[3][2] = {{"vertex", "vertices"}, {"texture coordinate", "texture coordinates"},
                                             {"normal", "normals"}};
    // Slots are position, texture coordinate, normal: the order of the fields in a "v/vt/vn"
    // corner and of the rows in kKinds, so one k indexes all three.
    size_t totals[3] = {0, 0, 0}, sofar[3] = {0, 0, 0};
    // Gives the slot of an element line, -1 for a face and -2 for any other line, blank ones
    // included.
    const auto kindOf = [](std::istringstream& words, std::string& word) {
        if (!(words >> word)) return -2;
        if (word == "v") return 0;
        if (word == "vt") return 1;
        if (word == "vn") return 2;
        return word == "f" ? -1 : -2;
    };
    for (int pass = 0; pass < 2; ++pass) {
        std::istringstream lines(text);
        size_t number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            std::istringstream words(line);
            std::string word;
            const int kind = kindOf(words, word);
            if (kind >= 0) ++(pass ? sofar : totals)[kind];
            // Faces wait for the second pass, when totals is final.
            if (kind != -1 || pass == 0) continue;
            while (words >> word) {
                const char* at = word.c_str();
                for (int k = 0; k < 3 && *at; ++k) {
                    char* end = nullptr;
                    const long index = std::strtol(at, &end, 10);
                    const size_t count = index < 0 ? sofar[k] : totals[k];
                    // A field without digits leaves end at its start and is passed over. In "1//3"
                    // the middle field is empty, so 1 is checked as a position and 3 as a normal.
                    // An index of 0 is not reported here.
                    if (end != at && (index > long(count) || index < -long(count))) {
                        found = {number, index, kKinds[k][0], kKinds[k][1], count};
                        return true;
                    }
                    at = std::strchr(at, '/');
                    if (!at) break;
                    ++at;
                }
            }
        }
    }
    return false;
}

}  // namespace

// Checks the face indices, parses, turns the library into materials, then builds one mesh and one
// node for each shape. The three outputs are emptied first and hold a complete model only when the
// result is true. A null materialBase means the libraries are looked for beside the OBJ.
bool Bundle3D::loadObj(MeshDatas& meshes, MaterialDatas& materials, NodeDatas& nodes, const std::string& fullPath,
                       const char* materialBase) {
    meshes.resetData();
    materials.materials.clear();
    nodes.resetData();

    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> library;
    std::string warn, err;
    const std::string source = FileUtils::getInstance()->getStringFromFile(fullPath, true);
    CornerPastData past;
    if (findCornerPastData(source, past)) {
        logResError(kBundle3DSource, "engine::Bundle3D::loadObj", "ERROR_RES", fullPath.c_str(), kResParsing,
                    "Bundle3D::loadObj: line %zu: found %s %ld in a face, expected one of the %zu %s %s", past.line,
                    past.kind, past.index, past.count, past.kinds, past.index < 0 ? "before it" : "of the file");
        return false;
    }
    std::istringstream text(source);
    PackMaterialReader reader(materialBase ? std::string(materialBase) : folderOf(fullPath, "\\/"));
    // The first flag has the parser split larger faces into triangles, which the grouping below
    // relies on when it takes corners in threes. The second keeps it from filling in default
    // vertex colours.
    tinyobj::LoadObj(&attrib, &shapes, &library, &warn, &err, &text, &reader, true, false);
    logParserWarnings(fullPath, warn);
    // Warnings are logged before this test, so they are reported for a file that fails as well.
    if (!err.empty()) return false;

    // Texture names are resolved against the OBJ's own folder even when materialBase sends the
    // libraries elsewhere.
    const std::string textureFolder = folderOf(fullPath, "/");
    for (size_t i = 0; i < library.size(); ++i) {
        MaterialData material;
        // The id is the position in the library. The parts built below write the same number as
        // text in materialId, and that is what ties a part to its material.
        material.id = std::to_string(i);
        material.name = library[i].name;
        TextureData texture;
        // An empty name stays empty instead of becoming a bare folder path; the material still
        // gets its one texture entry.
        texture.filename = library[i].diffuse_texname.empty() ? std::string() : textureFolder + library[i].diffuse_texname;
        const auto line = reader.diffuseLines().find(library[i].name);
        if (!texture.filename.empty() && line != reader.diffuseLines().end())
            texture.namedAt = fullPath + ", " + line->second + ", material '" + library[i].name + "': found map_Kd " +
                              library[i].diffuse_texname;
        texture.type = kTextureDiffuse;
        texture.wrapS = texture.wrapT = kGLClampToEdge;
        material.textures.push_back(std::move(texture));
        materials.materials.push_back(std::move(material));
    }

    // The parser's arrays are flat floats, so the lengths are divided by the floats in one
    // element.
    const size_t positions = attrib.vertices.size() / 3, normals = attrib.normals.size() / 3,
                 texcoords = attrib.texcoords.size() / 2;
    // Runs on across all shapes, so a sub-mesh id is unique in the whole model and not just in its
    // mesh.
    int subMeshCounter = 0;
    for (const tinyobj::shape_t& shape : shapes) {
        const std::vector<tinyobj::index_t>& corners = shape.mesh.indices;
        // The shape's own vertices: its distinct (position, normal, texture) triples in first use.
        bool hasNormals = false, hasTexcoords = false;
        // Checks all corners before any index is used to address the arrays, and settles the
        // layout: a single corner with a normal or texture coordinate gives every vertex of the
        // shape a slot for it.
        for (const tinyobj::index_t& c : corners) {
            // A position is required, while a negative normal or texture index means the corner
            // has none and is accepted.
            if (c.vertex_index < 0 || size_t(c.vertex_index) >= positions) return meshes.resetData(), false;
            if (c.normal_index >= 0 && size_t(c.normal_index) >= normals) return meshes.resetData(), false;
            if (c.texcoord_index >= 0 && size_t(c.texcoord_index) >= texcoords) return meshes.resetData(), false;
            hasNormals |= c.normal_index >= 0;
            hasTexcoords |= c.texcoord_index >= 0;
        }
        auto mesh = std::make_unique<MeshData>();
        // The attributes are listed in the order the floats are appended below: position, normal,
        // texture coordinate. Changing one order without the other would make readers take the
        // wrong fields. With all three present a vertex is 32 bytes.
        if (!corners.empty()) mesh->attribs.push_back({3, kGLFloat, kAttribPosition, 12});
        if (hasNormals) mesh->attribs.push_back({3, kGLFloat, kAttribNormal, 12});
        if (hasTexcoords) mesh->attribs.push_back({2, kGLFloat, kAttribTexCoord, 8});
        std::map<tinyobj::index_t, uint32_t, TripleLess> vertexOf;
        std::vector<uint32_t> cornerVertex(corners.size());
        for (size_t k = 0; k < corners.size(); ++k) {
            const tinyobj::index_t& c = corners[k];
            // The size is taken before the insertion, so a new triple gets the next free number
            // and a known one keeps its own. Corners A B C A C D become 0 1 2 0 2 3, and only four
            // vertices are stored.
            auto [it, added] = vertexOf.emplace(c, static_cast<uint32_t>(vertexOf.size()));
            cornerVertex[k] = it->second;
            if (!added) continue;
            const float* p = &attrib.vertices[size_t(c.vertex_index) * 3];
            mesh->vertex.insert(mesh->vertex.end(), p, p + 3);
            if (hasNormals) {
                if (c.normal_index >= 0) {
                    const float* n = &attrib.normals[size_t(c.normal_index) * 3];
                    mesh->vertex.insert(mesh->vertex.end(), n, n + 3);
                } else {
                    // Zeros hold the place of a missing normal, since all vertices of a mesh must
                    // have the same stride.
                    mesh->vertex.insert(mesh->vertex.end(), 3, 0.0f);
                }
            }
            if (hasTexcoords) {
                if (c.texcoord_index >= 0) {
                    const float* t = &attrib.texcoords[size_t(c.texcoord_index) * 2];
                    mesh->vertex.insert(mesh->vertex.end(), t, t + 2);
                } else {
                    mesh->vertex.insert(mesh->vertex.end(), 2, 0.0f);
                }
            }
        }
        // 16-bit indices cannot name more vertices.
        if (vertexOf.size() > 65536) return meshes.resetData(), materials.materials.clear(), false;

        // An ordered map, so sub-meshes come out by ascending material number, with the triangles
        // that have no material (-1) first.
        std::map<int, std::vector<uint16_t>> groups;
        for (size_t t = 0; t * 3 + 2 < corners.size(); ++t) {
            int material = t < shape.mesh.material_ids.size() ? shape.mesh.material_ids[t] : -1;
            // A number outside the library joins the group without a material, whose part gets an
            // empty materialId.
            if (material < 0 || size_t(material) >= library.size()) material = -1;
            std::vector<uint16_t>& list = groups[material];
            // The narrowing loses nothing, because shapes with more than 65536 vertices were
            // refused above.
            for (int j = 0; j < 3; ++j) list.push_back(static_cast<uint16_t>(cornerVertex[t * 3 + j]));
        }
        auto node = std::make_unique<NodeData>();
        node->id = shape.name;
        for (auto& [material, list] : groups) {
            const std::string id = std::to_string(subMeshCounter++);
            AABB box;
            // A long list becomes several index lists under one id: 90000 indices give chunks of
            // 65535 and 24465. The box grows over all of them.
            for (size_t done = 0; done < list.size(); done += kIndexChunk) {
                std::vector<uint16_t> chunk(list.begin() + done, list.begin() + std::min(list.size(), done + kIndexChunk));
                box.merge(calculateAABB(*mesh, mesh->getPerVertexSize(), chunk));
                mesh->subMeshIndices.push_back(std::move(chunk));
                mesh->subMeshIds.push_back(id);
            }
            // Resizing only appends, so the boxes of earlier materials stay, and each chunk just
            // added gets the box of its whole group.
            mesh->subMeshAABB.resize(mesh->subMeshIndices.size(), box);
            auto part = std::make_unique<ModelData>();
            part->subMeshId = id;
            part->materialId = material < 0 ? std::string() : std::to_string(material);
            node->modelNodeDatas.push_back(std::move(part));
        }
        nodes.nodes.push_back(std::move(node));
        meshes.meshDatas.push_back(std::move(mesh));
    }
    return true;
}

// Gives the corners as flat floats: position, then the normal if emitted, then the texture
// coordinate, so 5 or 8 floats for each. A failed load gives an empty list. hasNormals is written
// only when normals are emitted, so the caller must set it to false beforehand.
std::vector<float> Bundle3D::getTrianglesList(const std::string& path, bool withNormals, bool* hasNormals) {
    std::vector<float> triangles;
    if (path.size() <= 4) return triangles;
    FileUtils* files = FileUtils::getInstance();
    const std::string ext = files->getFileExtension(path);
    const std::string fullPath = files->fullPathForFilename(path);
    if (fullPath.empty()) {
        logResError(kBundle3DSource, "engine::Bundle3D::getTrianglesList", "ERROR_RES", path.c_str(), kResLoading,
                    "Bundle3D::getTrianglesList file not found");
        return triangles;
    }
    MeshDatas meshes;
    NodeDatas nodes;
    {
        // The bundle lives only in this block; the meshes and nodes it filled outlive it.
        Bundle3D bundle;
        if (ext == ".obj") {
            MaterialDatas materials;
            if (!bundle.loadObj(meshes, materials, nodes, fullPath)) return triangles;
        } else {
            if (!bundle.load(fullPath)) return triangles;
            bundle.loadMeshDatas(meshes);
            bundle.loadNodes(nodes, true);
        }
    }
    Mat4 transform;
    NodeDatas::getSkinnedNodeTransform(nodes, transform);
    Mat4 normalTransform = transform;
    bool anyNormals = false;
    for (const auto& mesh : meshes.meshDatas)
        for (const MeshVertexAttrib& a : mesh->attribs) anyNormals |= a.vertexAttrib == kAttribNormal;
    // Decided once for all meshes, so the number of floats per corner is the same throughout the
    // list even if only some meshes have normals.
    const bool emitNormals = withNormals && anyNormals;
    if (emitNormals) {
        if (hasNormals) *hasNormals = true;
        const Mat4 inverse = transform.inverse();
        // An identity inverse of a transform that is not identity is taken as a failed inversion;
        // the transform itself is then used for the normals.
        if (!(inverse.isIdentity() && !transform.isIdentity())) normalTransform = inverse;
        Mat4 transposed;
        // Normals go through the transposed inverse to stay perpendicular to their surface under
        // uneven scaling: where x is doubled, the normal's x is halved.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) transposed.m[c * 4 + r] = normalTransform.m[r * 4 + c];
        normalTransform = transposed;
    }

    for (const auto& mesh : meshes.meshDatas) {
        // Offsets count floats, not bytes, and -1 means absent. With position, normal and texture
        // coordinate in that order they come to 3 for the normal and 6 for the texture coordinate.
        // The first attribute of a kind wins.
        int offset = 0, texOffset = -1, normalOffset = -1;
        for (const MeshVertexAttrib& a : mesh->attribs) {
            if (a.vertexAttrib == kAttribTexCoord && texOffset < 0) texOffset = offset;
            if (a.vertexAttrib == kAttribNormal && normalOffset < 0) normalOffset = offset;
            offset += a.size;
        }
        const size_t stride = static_cast<size_t>(mesh->getPerVertexSize() / 4);
        // Less than three floats cannot hold a position, and a stride of 0 would divide by zero
        // below.
        if (stride < 3) continue;
        std::vector<float>& v = mesh->vertex;
        // Transforms the local copy in place before any index is followed, so a vertex shared by
        // several triangles is transformed once. The position is taken from the start of each
        // vertex.
        for (size_t at = 0; at + stride <= v.size(); at += stride) {
            const Vec3 p = transform.transformPoint({v[at], v[at + 1], v[at + 2]});
            v[at] = p.x, v[at + 1] = p.y, v[at + 2] = p.z;
            if (emitNormals && normalOffset >= 0) {
                float* n = &v[at + normalOffset];
                // The result is not scaled back to unit length.
                const Vec3 q = normalTransform.transformPoint({n[0], n[1], n[2]});
                n[0] = q.x, n[1] = q.y, n[2] = q.z;
            }
        }
        const size_t vertices = v.size() / stride;
        for (const auto& list : mesh->subMeshIndices)
            for (uint16_t r : list) {
                if (r >= vertices) continue;
                const float* vertex = &v[r * stride];
                triangles.insert(triangles.end(), vertex, vertex + 3);
                // Models without normals or texture coordinates give zeros, never other fields.
                if (emitNormals) {
                    if (normalOffset >= 0)
                        triangles.insert(triangles.end(), vertex + normalOffset, vertex + normalOffset + 3);
                    else
                        triangles.insert(triangles.end(), 3, 0.0f);
                }
                if (texOffset >= 0)
                    triangles.insert(triangles.end(), vertex + texOffset, vertex + texOffset + 2);
                else
                    triangles.insert(triangles.end(), 2, 0.0f);
            }
    }
    return triangles;
}

}  // namespace engine
