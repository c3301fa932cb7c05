/*
 * Loads a model along with its measure file and maps a photograph onto its face, during the load
 * or afterwards. initWithFile reads the measure data, tries the cache or the worker, and otherwise
 * has loadModelFile read the model, where prepareFaceMesh edits the loaded records before the
 * sprite is built from them. Two ids lead to the face: the node id from the measure file, and the
 * part id of that node's first model part. An unmapped copy of the face's mesh record is kept, and
 * updateFaceMesh starts from it each time.
 */
#include "sprite3d/ReskinnedSprite3D.h"

#include <algorithm>

#include "engine/3d/Mesh.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"

namespace engine {
namespace {

constexpr const char* kSource = "engine/3d/ReskinnedSprite3D";

// The first node record of the id that has a model part, parents before their children.
const NodeData* findFaceNode(const std::vector<std::unique_ptr<NodeData>>& nodes, const std::string& id) {
    // Searches depth first. A node with the right id but no model part does not end the search;
    // its children and later siblings are still tried.
    for (const std::unique_ptr<NodeData>& node : nodes) {
        if (!node) continue;
        if (node->id == id && !node->modelNodeDatas.empty() && node->modelNodeDatas.front()) return node.get();
        if (const NodeData* found = findFaceNode(node->children, id)) return found;
    }
    return nullptr;
}

// One mesh record can hold several parts, so the part id is looked for in each record's list. The
// result points into meshes and is valid only as long as they are.
MeshData* findRecordOfPart(MeshDatas& meshes, const std::string& partId) {
    for (const std::unique_ptr<MeshData>& record : meshes.meshDatas)
        if (record && std::find(record->subMeshIds.begin(), record->subMeshIds.end(), partId) != record->subMeshIds.end())
            return record.get();
    return nullptr;
}

MeshVertexData* findVertexDataOfPart(const std::vector<MeshVertexData*>& datas, const std::string& partId) {
    for (MeshVertexData* data : datas)
        if (data->getMeshIndexDataById(partId)) return data;
    return nullptr;
}

}  // namespace

ReskinnedSprite3D* ReskinnedSprite3D::create(const std::string& path) {
    return createLoaded(new ReskinnedSprite3D(), &path);
}

ReskinnedSprite3D* ReskinnedSprite3D::create() { return createLoaded(new ReskinnedSprite3D(), nullptr); }

ReskinnedSprite3D::~ReskinnedSprite3D() = default;

bool ReskinnedSprite3D::initWithFileReskinByFacephoto(const std::string& path, const std::string& photoPath,
                                                      const FaceLandmarks& coords) {
    // Photo and landmarks have to be set before the load, because prepareFaceMesh reads them
    // during it. They stay set even if the load fails.
    facePhotoPath_ = photoPath;
    setFaceTexCoords(coords);
    return initWithFile(path);
}

bool ReskinnedSprite3D::loadMeasureData(const std::string& path) {
    MeasureFile measure;
    bool valid = false;
    {
        // The inner scope ends this record once the file is read and parsed, before any error is
        // logged.
        LoadRecord record("ReskinnedSprite3D::loadMeasureData: load file:" + path + "\n");
        const Data data = FileUtils::getInstance()->getDataFromFile(measurePathFor(path));
        valid = !data.isNull() && parseMeasureFile(data.getBytes(), data.getSize(), measure);
    }
    if (!valid) {
        logErrorDebug("Measurefile Invalid");
        return false;
    }
    faceNodeId_ = std::move(measure.faceNodeId);
    measureRecords_ = std::move(measure.records);
    return true;
}

bool ReskinnedSprite3D::initWithFile(const std::string& path) {
    if (!loadMeasureData(path)) {
        logErrorDebug("Initialize failed");
        return false;
    }
    resetBeforeLoad();
    // Forgets the previous model's face. A cache or worker build does not fill these again, so
    // updateFaceMesh would otherwise map the old model's vertices onto the new one.
    facePartId_.clear();
    faceMeshData_.reset();
    return buildFromCacheOrWorker(path) || loadModelFile(path);
}

bool ReskinnedSprite3D::loadModelFile(const std::string& path) {
    auto nodes = std::make_unique<NodeDatas>();
    auto materials = std::make_unique<MaterialDatas>();
    MeshDatas meshes;
    if (!loadFromFile(FileUtils::getInstance()->fullPathForFilename(path), *nodes, meshes, *materials)) {
        logResError(kSource, "engine::ReskinnedSprite3D::initWithFile", "ERROR_RES", path.c_str(), kResLoading,
                    "ReskinnedSprite3D::initWithFile file load failed!");
        return false;
    }
    // Has to come before initFrom, which builds the sprite from the very records changed here.
    const Face face = prepareFaceMesh(*nodes, meshes, *materials);
    if (face == Face::kMeasureMismatch) {
        logErrorDebug("Measurefile Invalid");
        logErrorDebug("Initialize failed");
        return false;
    }
    initFrom(*nodes, meshes, *materials);
    // Comes last because it moves the nodes and materials away. Only kUndressed guarantees that
    // the records are still as the file had them.
    if (face == Face::kUndressed) storeInCache(path, std::move(nodes), std::move(materials), meshes);
    return true;
}

// kUndressed covers a missing face node, a missing mesh record and landmarks not yet set; in these
// cases the load goes on with unchanged records. kMeasureMismatch makes loadModelFile fail, also
// before any record is changed.
ReskinnedSprite3D::Face ReskinnedSprite3D::prepareFaceMesh(const NodeDatas& nodes, MeshDatas& meshes,
                                                           MaterialDatas& materials) {
    const NodeData* node = findFaceNode(nodes.nodes, faceNodeId_);
    if (!node) {
        logError("No facepart in this model");
        return Face::kUndressed;
    }
    const ModelData& part = *node->modelNodeDatas.front();
    facePartId_ = part.subMeshId;
    MeshData* record = findRecordOfPart(meshes, facePartId_);
    if (!record) return Face::kUndressed;
    // Every face vertex needs its record, and the face its texture coordinates.
    if (!measureFits(*record, measureRecords_.size())) return Face::kMeasureMismatch;
    // Copied before the mapping below overwrites the file's texture coordinates.
    faceMeshData_ = std::make_unique<MeshData>(*record);
    if (!faceTexCoords_) return Face::kUndressed;
    // The result can be ignored: measureFits has just passed for the same record and count.
    applyMeasureTexCoords(*record, measureRecords_, *faceTexCoords_);
    const std::string photo = FileUtils::getInstance()->fullPathForFilename(facePhotoPath_);
    for (MaterialData& material : materials.materials) {
        // Only the first material with the part's id is changed, and in it each diffuse texture.
        if (material.id != part.materialId) continue;
        for (TextureData& texture : material.textures)
            if (texture.type == kTextureDiffuse) texture.filename = photo;
        break;
    }
    return Face::kDressed;
}

void ReskinnedSprite3D::updateFaceMesh(const std::string& photoPath, const FaceLandmarks& coords) {
    // Stored before the checks below, so even when no face can be updated now, a later synchronous
    // load of this sprite uses the new photo and landmarks.
    setFaceTexCoords(coords);
    facePhotoPath_ = photoPath;
    Mesh* face = getMeshByName(faceNodeId_);
    if (!face) {
        logErrorDebug("No facemesh in this model");
        return;
    }
    // Sprites built from the cache or on the worker never read the face record.
    if (!faceMeshData_) {
        logErrorDebug("ReskinnedSprite3D: no face record of %s loaded, the face stays", faceNodeId_.c_str());
        return;
    }
    // Mapped on a copy, so faceMeshData_ keeps the file's coordinates for the next photograph.
    MeshData mapped = *faceMeshData_;
    applyMeasureTexCoords(mapped, measureRecords_, coords);
    MeshVertexData* fresh = MeshVertexData::create(mapped);
    MeshIndexData* indexData = fresh ? fresh->getMeshIndexDataById(facePartId_) : nullptr;
    // Nothing on the mesh has changed up to here, so a failure leaves the old face in place.
    if (!indexData) return;
    replaceVertexData(findVertexDataOfPart(getMeshVertexDatas(), facePartId_), fresh);
    // The task runs later on the render thread, so it captures the twins and a copy of the part
    // id, not the sprite, whose members may have changed by then.
    ThreadTaskManager::getInstance()->postRenderTask(
        [twin = face->getProxy(), vertexTwin = fresh->getProxy(), id = facePartId_] {
            twin->resolveIndexData(vertexTwin, id);
        });
    // The game-thread mesh is switched here, its render twin by the task above; both must end up
    // on the same new vertex data.
    face->setMeshIndexData(indexData, false);
    face->setTextureFile(facePhotoPath_);
    face->refreshProxyMaterial();
}

}  // namespace engine
