/*
 * Loads a model, keeps its file records beside the live sprite and rebuilds one mesh at a time
 * from them. An edit finds the mesh's file record, mixes the caller's lists with the record's own
 * attributes into one interleaved vertex array, hands that to the mesh and stores it as a one-mesh
 * record set that takes precedence when records are read back. The helpers in the unnamed
 * namespace count strides and offsets in floats, not bytes. A file load has to come first, since
 * an edit that finds no file record is refused.
 */
#include "sprite3d/EditableSprite3D.h"

#include <algorithm>

#include "engine/3d/Mesh.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "sprite3d/Sprite3DCache.h"

namespace engine {
namespace {

constexpr const char* kSource = "engine/3d/EditableSprite3D";

struct AttribSlot {
    int offset = -1;  // floats into the source vertex; -1 when the source lacks it
    int size = 0;
};

// Where each attribute kind lies within one vertex of the record.
std::vector<AttribSlot> attribSlots(const MeshData& record) {
    // Indexed by attribute kind. Kinds above kAttribBinormal get no slot and so never reach a
    // rebuilt vertex.
    std::vector<AttribSlot> slots(kAttribBinormal + 1);
    int offset = 0;
    for (const MeshVertexAttrib& attrib : record.attribs) {
        // When a kind occurs twice, the first occurrence keeps the slot.
        if (attrib.vertexAttrib >= 0 && attrib.vertexAttrib < static_cast<int>(slots.size()) &&
            slots[attrib.vertexAttrib].offset < 0)
            slots[attrib.vertexAttrib] = {offset, attrib.size};
        // Skipped attributes advance the offset too, or the ones after them would be read from the
        // wrong place. Sizes 3, 3, 2 give offsets 0, 3, 6.
        offset += attrib.size;
    }
    return slots;
}

// One attribute of the rebuilt vertex: the given floats (size per vertex) or the source's.
struct LayoutPart {
    MeshVertexAttrib attrib;
    // Borrowed from the caller's argument, so a layout must not outlive the lists it was built
    // from. Null means the floats come from the source.
    const std::vector<float>* given;
    AttribSlot source;
};

// The order is fixed: position, normal, both UV sets, then the source's other kinds in ascending
// order. It may differ from the file's order, so offsets into a rebuilt vertex must come from the
// new attributes.
std::vector<LayoutPart> rebuiltLayout(const MeshData& source, const std::vector<float>& positions,
                                     const std::vector<float>& normals, const std::vector<float>& firstUVs,
                                     const std::vector<float>& secondUVs) {
    const std::vector<AttribSlot> slots = attribSlots(source);
    std::vector<LayoutPart> layout;
    auto addEditable = [&](int kind, int size, const std::vector<float>& given) {
        // An attribute that is neither given nor in the source is left out instead of being filled
        // with zeros.
        if (given.empty() && slots[kind].offset < 0) return;
        layout.push_back({{size, kGLFloat, kind, size * 4}, given.empty() ? nullptr : &given, slots[kind]});
    };
    addEditable(kAttribPosition, 3, positions);
    addEditable(kAttribNormal, 3, normals);
    addEditable(kAttribTexCoord, 2, firstUVs);
    addEditable(kAttribTexCoord1, 2, secondUVs);
    for (int kind = 0; kind < static_cast<int>(slots.size()); ++kind) {
        const bool editable = kind == kAttribPosition || kind == kAttribNormal || kind == kAttribTexCoord ||
                              kind == kAttribTexCoord1;
        // The four editable kinds were added above; adding them again would duplicate them in the
        // vertex.
        if (editable || slots[kind].offset < 0) continue;
        layout.push_back({{slots[kind].size, kGLFloat, kind, slots[kind].size * 4}, nullptr, slots[kind]});
    }
    return layout;
}

// Given lists must cover every vertex; source floats must lie inside the source's vertices.
bool layoutFits(const std::vector<LayoutPart>& layout, const MeshData& source, std::size_t count, int sourceStride) {
    // Counts whole vertices only. A zero stride yields 0 instead of a division by zero, and then a
    // part read from the source fits only when count is 0.
    const std::size_t sourceVertices = sourceStride > 0 ? source.vertex.size() / sourceStride : 0;
    for (const LayoutPart& part : layout) {
        // A longer list passes and its extra floats are ignored. Going past the source's vertex
        // count works only if every attribute in the layout is given: with 4 source vertices,
        // positions for 6 fail while normals still come from the source.
        if (part.given ? part.given->size() < count * part.attrib.size : count > sourceVertices) return false;
        if (!part.given && part.source.offset + part.source.size > sourceStride) return false;
    }
    return true;
}

// Vertex 2 of a given UV list starts at float 2 * 2 = 4; the same UV in a source of stride 8 at
// offset 6 starts at 2 * 8 + 6 = 22. Call it after layoutFits has accepted the same arguments,
// since nothing is checked here.
std::vector<float> interleave(const std::vector<LayoutPart>& layout, const MeshData& source, std::size_t count,
                              int sourceStride) {
    std::vector<float> out;
    for (std::size_t v = 0; v < count; ++v)
        for (const LayoutPart& part : layout) {
            const std::size_t size = static_cast<std::size_t>(part.attrib.size);
            const float* from = part.given ? part.given->data() + v * size
                                           : source.vertex.data() + v * sourceStride + part.source.offset;
            out.insert(out.end(), from, from + size);
        }
    return out;
}

int floatsPerVertex(const MeshData& record) {
    int floats = 0;
    for (const MeshVertexAttrib& attrib : record.attribs) floats += attrib.size;
    return floats;
}

Mat4 transposed(const Mat4& m) {
    Mat4 t;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) t.m[c * 4 + r] = m.m[r * 4 + c];
    return t;
}

// Rewrites the record in place and takes the first three floats of a vertex as its position,
// whatever the attribute list says. Normals are found through their slot.
void transformRecord(MeshData& record, const Mat4& points, const Mat4& normals) {
    const int stride = floatsPerVertex(record);
    // This also stops a zero stride, with which the loop below would never advance.
    if (stride < 3) return;
    const int normalOffset = attribSlots(record)[kAttribNormal].offset;
    // Floats left over after the last whole vertex stay untouched.
    for (std::size_t at = 0; at + stride <= record.vertex.size(); at += stride) {
        float* v = record.vertex.data() + at;
        const Vec3 p = points.transformPoint({v[0], v[1], v[2]});
        v[0] = p.x, v[1] = p.y, v[2] = p.z;
        if (normalOffset < 0 || normalOffset + 3 > stride) continue;
        float* n = v + normalOffset;
        const Vec3 q = normals.transformVector({n[0], n[1], n[2]});
        n[0] = q.x, n[1] = q.y, n[2] = q.z;
    }
}

}  // namespace

EditableSprite3D* EditableSprite3D::create(const std::string& path) {
    auto* sprite = new EditableSprite3D();
    sprite->sourcePath_ = path;
    return createLoaded(sprite, &path);
}

// Without a path sourcePath_ stays empty, which editMeshData and saveToFile both test.
EditableSprite3D* EditableSprite3D::create() { return createLoaded(new EditableSprite3D(), nullptr); }

EditableSprite3D::~EditableSprite3D() = default;

void EditableSprite3D::clearEdits() {
    editIndices_.clear();
    editVertices_.clear();
    editedMeshDatas_.reset();
}

bool EditableSprite3D::initWithFile(const std::string& path) {
    releaseContents();
    resetBeforeLoad();
    // The edit maps are keyed by addresses of the old vertex datas, so entries left over a reload
    // could be matched to unrelated new objects.
    clearEdits();
    // Dropped before loading, so after a failed load getMeshDatas returns null and not the
    // previous model's records.
    meshDatas_.reset();
    auto nodes = std::make_unique<NodeDatas>();
    auto materials = std::make_unique<MaterialDatas>();
    auto meshes = std::make_unique<MeshDatas>();
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (!loadFromFile(fullPath, *nodes, *meshes, *materials) || !initFrom(*nodes, *meshes, *materials)) {
        logResError(kSource, "engine::EditableSprite3D::initWithFile", "ERROR_RES", path.c_str(), kResLoading,
                    "EditableSprite3D::initWithFile file load failed!");
        return false;
    }
    // Needs the vertex datas that initFrom has set up, and the records before they are moved into
    // meshDatas_ below.
    keepEditRecords(*meshes);
    // The cache gets vertex data of its own: this sprite's is edited in place, and the file's
    // sprites made later from the cache would show its edits.
    if (!Sprite3DCache::getInstance()->getSpriteData(path))
        Sprite3DCache::getInstance()->addFileRecords(path, std::move(nodes), std::move(materials), *meshes);
    sourcePath_ = path;
    meshDatas_ = std::move(meshes);
    return true;
}

// Pairs a vertex data with its file record through the id of its first index list; the first
// record holding that id wins. The lists are copied, so later changes to them leave the record as
// loaded.
void EditableSprite3D::keepEditRecords(const MeshDatas& meshes) {
    for (const MeshVertexData* data : getMeshVertexDatas()) {
        if (data->getMeshIndexDataCount() == 0) continue;
        const std::string& id = data->getMeshIndexDataByIndex(0)->getId();
        for (const std::unique_ptr<MeshData>& record : meshes.meshDatas) {
            if (!record || std::find(record->subMeshIds.begin(), record->subMeshIds.end(), id) ==
                               record->subMeshIds.end())
                continue;
            editIndices_[data] = record->subMeshIndices;
            editVertices_[data] = record->vertex;
            break;
        }
    }
}

// Searches meshDatas_ and not the edited set. The result is owned by meshDatas_ and is valid until
// the next load.
const MeshData* EditableSprite3D::sourceRecord(const Mesh& mesh) const {
    if (!meshDatas_ || !mesh.getMeshIndexData()) return nullptr;
    const std::string& id = mesh.getMeshIndexData()->getId();
    for (const std::unique_ptr<MeshData>& record : meshDatas_->meshDatas)
        if (record && std::find(record->subMeshIds.begin(), record->subMeshIds.end(), id) != record->subMeshIds.end())
            return record.get();
    return nullptr;
}

bool EditableSprite3D::editMeshData(const std::vector<float>& vertices, const std::vector<float>& positions,
                                    const std::vector<float>& normals, const std::vector<float>& firstUVs,
                                    const std::vector<float>& secondUVs, const std::vector<std::uint16_t>& indices,
                                    const std::string& meshName) {
    // The model's meshes lie on this sprite or, for models of several nodes, on its child sprites.
    Mesh* mesh = getMeshByName(meshName);
    if (!mesh) return false;
    MeshIndexData* indexData = mesh->getMeshIndexData();
    if (!indexData) return false;
    const MeshData* source = sourceRecord(*mesh);
    if (!source) {
        logError("ERROR: should not lost meshdata for this mesh:%s", mesh->getName().c_str());
        return false;
    }
    MeshVertexData* vertexData = indexData->getMeshVertexData();
    // Copied, so that the record built below does not depend on indexData outliving the mesh edit.
    const std::string subMeshId = indexData->getId();
    // The edited sub-mesh's place among its vertex data's index lists.
    std::size_t position = 0;
    // Stops at the match or at the last list, so position is 0 for a single list and 1 when the
    // second of three matches.
    while (position + 1 < static_cast<std::size_t>(vertexData->getMeshIndexDataCount()) &&
           vertexData->getMeshIndexDataByIndex(static_cast<int>(position)) != indexData)
        ++position;
    const auto keptEntry = editIndices_.find(vertexData);
    const std::vector<std::uint16_t>* keptIndices =
        keptEntry != editIndices_.end() && position < keptEntry->second.size() ? &keptEntry->second[position]
                                                                               : nullptr;
    // May refer straight into editIndices_. If nothing is given and nothing is kept, it is the
    // empty argument.
    const std::vector<std::uint16_t>& newIndices = indices.empty() && keptIndices ? *keptIndices : indices;

    // All refusals come before the mesh is touched. 10 floats are refused here, 12 make 4
    // vertices.
    if (positions.size() % 3 != 0) return false;
    const int stride = floatsPerVertex(*source);
    // Without positions the source decides: 96 floats at stride 8 are 12 vertices.
    const std::size_t count = !positions.empty() ? positions.size() / 3
                              : stride > 0       ? source->vertex.size() / stride
                                                 : 0;
    const std::vector<LayoutPart> layout = rebuiltLayout(*source, positions, normals, firstUVs, secondUVs);
    // Indices are checked against the new count: with 4 vertices, 3 passes and 4 is refused.
    if (!layoutFits(layout, *source, count, stride) ||
        std::any_of(newIndices.begin(), newIndices.end(), [&](std::uint16_t i) { return i >= count; }))
        return false;

    std::vector<MeshVertexAttrib> attribs;
    int width = 0;
    for (const LayoutPart& part : layout) attribs.push_back(part.attrib), width += part.attrib.size;
    const std::vector<float> floats = interleave(layout, *source, count, stride);
    const std::vector<std::uint16_t> indexCopy = newIndices;  // the kept list may be replaced below
    mesh->editMeshData(floats, width, indexCopy, attribs, mesh->getAABB());
    // The call above was given the old box. It has to be recomputed before the new record copies
    // it below.
    mesh->calculateAABB();

    auto edited = std::make_unique<MeshData>();
    edited->vertex = floats;
    // The float count of the whole array, not of one vertex.
    edited->vertexSizeInFloat = static_cast<int>(floats.size());
    edited->attribs = attribs;
    edited->attribCount = static_cast<int>(attribs.size());
    edited->subMeshIndices.push_back(indexCopy);
    edited->subMeshIds = {subMeshId};
    edited->subMeshAABB = {mesh->getAABB()};
    edited->numIndex = 1;
    // Replaces the set of any earlier edit, so it describes the last edited mesh alone.
    editedMeshDatas_ = std::make_unique<MeshDatas>();
    editedMeshDatas_->meshDatas.push_back(std::move(edited));

    if (!indices.empty()) {
        IndexLists& kept = editIndices_[vertexData];
        // With no source file the given list becomes the only one. Otherwise just the edited
        // sub-mesh's list changes and its neighbours keep theirs.
        if (sourcePath_.empty())
            kept = {indices};
        else if (position < kept.size())
            kept[position] = indices;
        else
            kept.push_back(indices);
    }
    // Kept only for reading back through getEditVertices; the mesh itself was built from positions
    // and the other lists.
    editVertices_[vertexData] = vertices;
    return true;
}

const MeshDatas* EditableSprite3D::getMeshDatas() const {
    return editedMeshDatas_ ? editedMeshDatas_.get() : meshDatas_.get();
}

std::unique_ptr<MeshDatas> EditableSprite3D::prepareMeshData(const NodeDatas* nodes) const {
    const MeshDatas* records = getMeshDatas();
    if (!records) {
        logError("ERROR: have not loaded _meshdatas yet!");
        return nullptr;
    }
    // A deep copy, because the transform below writes into the vertices and must not reach the
    // sprite's own records.
    auto copy = std::make_unique<MeshDatas>();
    for (const std::unique_ptr<MeshData>& record : records->meshDatas)
        if (record) copy->meshDatas.push_back(std::make_unique<MeshData>(*record));
    copy->aabb = usesFileAABB() ? fileAABB() : records->aabb;
    copy->useAABBMesh = usesFileAABB();
    if (!nodes) return copy;
    Mat4 points;
    NodeDatas::getSkinnedNodeTransform(*nodes, points);
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale: for a
    // scale of (2, 1, 1) it scales normals by (0.5, 1, 1).
    const Mat4 normals = transposed(points.inverse());
    for (const std::unique_ptr<MeshData>& record : copy->meshDatas) transformRecord(*record, points, normals);
    return copy;
}

}  // namespace engine
