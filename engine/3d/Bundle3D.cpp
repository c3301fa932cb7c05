/*
 * Opens a model file as binary or JSON by its extension and answers section requests by passing
 * them to the reader for that format and minor version. load has to succeed first, because it sets
 * m_isBinary and the loaders supply the data and version that the later calls branch on. The load
 * methods empty their skin, animation, mesh or material output before reading, whereas loadNodes
 * adds to the records it is given. Helpers shared by the readers check indices, compute bounding
 * boxes and resolve texture names against the model's folder.
 */
#include "engine/3d/Bundle3D.h"

#include "engine/3d/Bundle3DJson.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "files/TextureExtension.h"

namespace engine {

Bundle3D::Bundle3D() = default;

Bundle3D::~Bundle3D() { clear(); }

void Bundle3D::clear() {
    if (m_isBinary) {
        m_data.clear();
        // The reader is detached as well, so it keeps no pointer into the data just cleared.
        m_reader.init(nullptr, 0);
        m_references.clear();
    } else {
        m_json.reset();
    }
}

void Bundle3D::setModelPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The trailing slash is kept so that a file name can be appended directly: "a/b/c.c3b" gives
    // "a/b/", and a bare name gives an empty folder.
    m_modelPath = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool Bundle3D::load(const std::string& path) {
    if (path.empty()) return false;
    // The path already loaded is not read again. A failed load leaves m_path empty, so asking for
    // the same file again makes a fresh attempt.
    if (path == m_path) return true;
    setModelPath(path);
    const std::string ext = FileUtils::getInstance()->getFileExtension(path);
    bool ok = false;
    if (ext == ".c3b") {
        // Set before the loader runs, since clear and the log lines choose their branch by this
        // flag.
        m_isBinary = true;
        ok = loadBinary(path);
    } else if (ext == ".c3t") {
        m_isBinary = false;
        ok = loadJson(path);
    }
    m_path = ok ? path : std::string();
    return ok;
}

static bool legacyMinor(int minor) { return minor == 1 || minor == 2; }

// The id is ignored; the skin readers are not told which skin was asked for.
bool Bundle3D::loadSkinData(const std::string&, SkinData* skin) {
    skin->resetData();
    return m_isBinary ? loadSkinDataBinary(skin) : loadSkinDataJson(skin);
}

bool Bundle3D::loadAnimationData(const std::string& id, Animation3DData* animation) {
    animation->resetData();
    return m_isBinary ? loadAnimationDataBinary(id, animation) : loadAnimationDataJson(id, animation);
}

bool Bundle3D::loadMeshDatas(MeshDatas& meshes) {
    meshes.resetData();
    // Minor versions 1 and 2 share one mesh reader per format, while loadMaterials below tells
    // them apart.
    if (legacyMinor(m_minorVersion))
        return m_isBinary ? loadMeshDatasBinaryLegacy(meshes) : loadMeshDatasJsonLegacy(meshes);
    return m_isBinary ? loadMeshDatasBinary(meshes) : loadMeshDatasJson(meshes);
}

bool Bundle3D::loadMaterials(MaterialDatas& materials) {
    materials.materials.clear();
    if (m_isBinary) {
        if (m_minorVersion == 1) return loadMaterialsBinaryV1(materials);
        if (m_minorVersion == 2) return loadMaterialsBinaryV2(materials);
        return loadMaterialsBinary(materials);
    }
    if (m_minorVersion == 1) return loadMaterialsJsonV1(materials);
    if (m_minorVersion == 2) return loadMaterialsJsonV2(materials);
    return loadMaterialsJson(materials);
}

// Newer files hand over to the format's node reader. For minor versions 1 and 2 a skeleton is
// built from the skin, plus one model node that is added even when no skin could be read.
bool Bundle3D::loadNodes(NodeDatas& nodes, bool keepRootTransform) {
    if (!legacyMinor(m_minorVersion)) {
        if (m_isBinary) return loadNodesBinary(nodes, keepRootTransform);
        loadNodesJson(nodes, keepRootTransform);
        if (nodes.isExtraSkin) loadSkinBoneNodesJson(nodes);
        return true;
    }
    // Old files keep their bones only in the skin: one node per bone, linked as it says.
    SkinData skin;
    auto model = std::make_unique<NodeData>();
    auto part = std::make_unique<ModelData>();
    if (loadSkinData("", &skin)) {
        std::vector<NodeData*> bones;
        std::vector<std::unique_ptr<NodeData>> owned;
        // bones and owned run in parallel. The raw pointers in bones stay usable after a node's
        // ownership has moved out of owned, because the node itself does not move.
        auto add = [&](const std::string& name, const Mat4& transform) {
            owned.push_back(std::make_unique<NodeData>());
            owned.back()->id = name;
            owned.back()->transform = transform;
            bones.push_back(owned.back().get());
        };
        // Skin bones are numbered first and node bones after them. With 3 skin bones, index 4 in
        // boneChild means the second node bone.
        for (size_t i = 0; i < skin.skinBoneNames.size(); ++i) add(skin.skinBoneNames[i], skin.skinBoneOriginMatrices[i]);
        for (size_t i = 0; i < skin.nodeBoneNames.size(); ++i)
            add(skin.nodeBoneNames[i], i < skin.nodeBoneOriginMatrices.size() ? skin.nodeBoneOriginMatrices[i] : Mat4());
        // A bone is owned by its first parent; links that would make a cycle are dropped.
        std::vector<int> parent(bones.size(), -1);
        for (const auto& [p, children] : skin.boneChild)
            for (int c : children) {
                if (p < 0 || c < 0 || size_t(p) >= bones.size() || size_t(c) >= bones.size() || parent[c] >= 0) continue;
                bool cycle = false;
                // Walks from the proposed parent up to its root. With 0 over 1 and 1 over 2 in
                // place, linking 2 over 0 walks 2, 1, 0, meets the child and is refused; a bone
                // linked to itself is caught at the first step.
                for (int a = p; a >= 0 && !cycle; a = parent[a]) cycle = a == c;
                if (!cycle) parent[c] = p;
            }
        // Ownership moves only after the links are settled, so the order in which they were listed
        // does not matter.
        for (size_t c = 0; c < bones.size(); ++c)
            if (parent[c] >= 0) bones[parent[c]]->children.push_back(std::move(owned[c]));
        const int root = skin.rootBoneIndex;
        // owned[root] is null when the root bone was given a parent, and then no skeleton is
        // added. Bones not reachable from the added root are freed with owned.
        if (root >= 0 && size_t(root) < owned.size() && owned[root]) nodes.skeleton.push_back(std::move(owned[root]));
        part->bones = skin.skinBoneNames;
        part->invBindPose = skin.inverseBindPoseMatrices;
    }
    model->modelNodeDatas.push_back(std::move(part));
    nodes.nodes.push_back(std::move(model));
    return true;
}

// An empty id accepts the first section of the type. If seeking to the match fails, the result is
// null and later matches are not tried.
const Bundle3D::Reference* Bundle3D::seekToFirstType(uint32_t type, const std::string& id) {
    for (const Reference& ref : m_references)
        if (ref.type == type && (id.empty() || ref.id == id))
            return m_reader.seek(ref.offset, 0) ? &ref : nullptr;
    return nullptr;
}

bool Bundle3D::hasReference(uint32_t type) const {
    for (const Reference& ref : m_references)
        if (ref.type == type) return true;
    return false;
}

// A skin takes precedence over the other kinds. A file that cannot be loaded, or holds none of the
// sections looked for, gives an empty string.
const char* Bundle3D::getFileType(const std::string& path) {
    if (path.empty()) return "";
    Bundle3D bundle;
    bundle.setModelPath(path);
    const std::string ext = FileUtils::getInstance()->getFileExtension(path);
    if (ext == ".c3b") {
        bundle.m_isBinary = true;
        if (!bundle.loadBinary(path)) return "";
        if (bundle.hasReference(kSkin)) return "skin";
        const bool meshes = bundle.hasReference(kMeshes);
        if (bundle.hasReference(kAnimation)) return meshes ? "model_animation" : "animation";
        return meshes ? "model" : "";
    }
    if (ext == ".c3t") {
        if (!bundle.loadJson(path)) return "";
        const rapidjson::Document& doc = bundle.m_json->document;
        if (doc.HasMember("skin")) return "skin";
        // Minor versions 1 and 2 use the singular member names, later ones the plural.
        const bool legacy = legacyMinor(bundle.m_minorVersion);
        const bool meshes = doc.HasMember(legacy ? "mesh" : "meshes");
        const bool animations = doc.HasMember(legacy ? "animation" : "animations");
        if (meshes) return animations ? "model_animation" : "model";
        return animations ? "animation" : "";
    }
    return "";
}

AABB Bundle3D::calculateAABB(const MeshData& mesh, int perVertexBytes, const std::vector<uint16_t>& indices) {
    AABB box;
    // The vertex data is an array of 4-byte floats with the position in the first three. At 32
    // bytes per vertex the stride is 8, so index 3 reads floats 24 to 26.
    const size_t stride = static_cast<size_t>(perVertexBytes / 4);
    for (uint16_t i : indices) {
        const size_t at = i * stride;
        if (at + 3 > mesh.vertex.size()) continue;  // readers refuse such indices before
        box.updateMinMax({mesh.vertex[at], mesh.vertex[at + 1], mesh.vertex[at + 2]});
    }
    return box;
}

void Bundle3D::logMesh(const char* what, const std::string& detail) const {
    logResError(kBundle3DSource, m_isBinary ? "engine::Bundle3D::loadMeshDatasBinary" : "engine::Bundle3D::loadMeshDatasJson",
                "ERROR_RES", m_path.c_str(), kResParsing, "%s %s%s", "warning: Failed to read meshdata:", what,
                detail.empty() ? "" : (" (" + detail + ")").c_str());
}

// Every index must name a whole vertex, or meshes and boxes read past the vertices.
bool Bundle3D::indicesFit(const MeshData& mesh, const std::vector<uint16_t>& chunk, const std::string& partId,
                          size_t first, size_t total) const {
    // 80 floats at 8 per vertex make 10 vertices, so index 9 passes and 10 is refused. A vertex
    // with fewer than 3 floats cannot hold a position, so the count becomes 0 and any index fails.
    const int perVertex = mesh.getPerVertexSize() / 4;
    const size_t vertices = perVertex >= 3 ? mesh.vertex.size() / size_t(perVertex) : 0;
    for (size_t i = 0; i < chunk.size(); ++i) {
        if (chunk[i] < vertices) continue;
        // The entry number counts from 1 across the whole part: first is the number of entries
        // that came before this chunk.
        logMesh("indices", (partId.empty() ? "" : "part '" + partId + "': ") + "index " + std::to_string(chunk[i]) + ", entry " +
                               std::to_string(first + i + 1) + " of " + std::to_string(total) + ", is past the mesh's " +
                               std::to_string(vertices) + " vertices");
        return false;
    }
    return true;
}

// Collapses "." and "x/.." steps; false when the name climbs above its start.
bool normaliseModelResourceName(const std::string& name, std::string& out) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The last step has no slash after it, so its end is the string's length and start then passes
    // the size, which ends the loop.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..") {
            // "a/../b" gives "b", but "a/../../b" finds nothing left to remove at its second ".."
            // and is refused.
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    out.clear();
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return true;
}

// Returns an empty string for an empty or refused name. Whether the model folder is added depends
// on the name before collapsing: with model folder "m/", "skin.jpg" becomes "m/skin.jpg", while
// "./skin.jpg" contains a slash and becomes "skin.jpg".
std::string Bundle3D::textureFullPath(const std::string& given, const char* function, bool rewriteExtension) const {
    if (given.empty()) return {};
    std::string name = given;
    for (char& c : name)
        if (c == '\\') c = '/';
    std::string normal;
    // Backslashes are already slashes here, so "\\x" counts as absolute, as does a name with a
    // colon in second place such as "c:x".
    const bool absolute = name[0] == '/' || (name.size() > 1 && name[1] == ':');
    if (absolute || !normaliseModelResourceName(name, normal) || normal.empty()) {
        logResError(kBundle3DSource, function, "ERROR_RES", m_path.c_str(), kResParsing,
                    "texture path outside the resources: '%s'", given.c_str());
        return {};
    }
    if (rewriteExtension) {
        // A dot before the last slash belongs to a folder: "v1.2/skin" has no extension and gets
        // the default one. The match is case-sensitive, so "png" and "psd" are replaced while
        // "PNG" or "jpg" stay.
        const size_t dot = normal.rfind('.'), slash = normal.rfind('/');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
            normal += GlobalFunc::GetDefaultTxtExt();
        else if (normal.compare(dot + 1, std::string::npos, "png") == 0 ||
                 normal.compare(dot + 1, std::string::npos, "psd") == 0)
            normal = normal.substr(0, dot) + GlobalFunc::GetDefaultTxtExt();
    }
    // The name as the file gave it decides: with a folder it is a resource path of its own.
    return name.find('/') != std::string::npos ? normal : m_modelPath + normal;
}

}  // namespace engine
