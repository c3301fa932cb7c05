/*
 * Loads a model so that its vertex and index buffers keep CPU copies, then uses the copies to
 * reorder triangles by view depth. Loading splits on the model cache: a cached entry is reused or
 * gets its vertex datas rebuilt with copies, while an uncached file is read, built and then
 * stored. Sorting has two stages: the game thread picks the meshes and takes the matrices, and one
 * render task per mesh sorts its index range and writes it back.
 */
#include "sprite3d/SortSprite3D.h"

#include <algorithm>
#include <vector>

#include "engine/2d/Camera.h"
#include "engine/3d/Bundle3D.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/VertexBuffer.h"
#include "files/FileUtils.h"
#include "sprite3d/Sprite3DCache.h"
#include "sprite3d/TriangleDepthSort.h"

namespace engine {
namespace {

constexpr const char* kSource = "engine/3d/SortSprite3D";
constexpr int kPositionAttrib = 0;

// Buffers created while it lives keep CPU copies; mesh vertex datas built then record it.
class ShadowCopyScope {
public:
    ShadowCopyScope() { enable(true); }
    // Sets the flags to false, not to their former values, so scopes must not nest: the end of an
    // inner one would stop the copying for the rest of the outer one.
    ~ShadowCopyScope() { enable(false); }

private:
    static void enable(bool on) {
        VertexBuffer::enableShadowCopy(on);
        IndexBuffer::enableShadowCopy(on);
    }
};

// An empty list counts as copied, as all_of is true for no elements.
bool allShadowCopied(const std::vector<MeshVertexData*>& datas) {
    return std::all_of(datas.begin(), datas.end(), [](const MeshVertexData* d) { return d->hasShadowCopy(); });
}

// The byte offset of the position within a vertex, from the attributes' own sizes; -1 without one.
int positionOffset(const MeshVertexDataProxy& vertexData) {
    // With a 12-byte normal and an 8-byte coordinate ahead of the position, the loop adds 12 and 8
    // and returns 20; with the position first it returns 0.
    int offset = 0;
    for (int i = 0; i < vertexData.getVertexAttribCount(); ++i) {
        const MeshVertexAttrib& attrib = vertexData.getVertexAttrib(i);
        if (attrib.vertexAttrib == kPositionAttrib) return offset;
        offset += attrib.attribSizeBytes;
    }
    return -1;
}

}  // namespace

SortSprite3D* SortSprite3D::create(const std::string& path) { return createLoaded(new SortSprite3D(), &path); }

SortSprite3D* SortSprite3D::create() { return createLoaded(new SortSprite3D(), nullptr); }

bool SortSprite3D::initWithFile(const std::string& path) {
    // The old contents go before the new load is tried, so a failure does not bring the old model
    // back.
    releaseContents();
    resetBeforeLoad();
    setModelPath(path);
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    const bool ok = Sprite3DCache::getInstance()->getSpriteData(path) ? reloadCachedModel(path, fullPath)
                                                                        : loadModelFile(path, fullPath);
    if (!ok)
        logResError(kSource, "engine::SortSprite3D::initWithFile", "ERROR_RES", path.c_str(), kResLoading,
                    "SortSprite3D::initWithFile failed!");
    return ok;
}

// Needs a cache entry for path: initWithFile has just looked it up, and the pointer is used here
// without a test.
bool SortSprite3D::reloadCachedModel(const std::string& path, const std::string& fullPath) {
    Sprite3DCache::Sprite3DData* entry = Sprite3DCache::getInstance()->getSpriteData(path);
    if (allShadowCopied(entry->meshVertexDatas)) return loadFromCache(path);
    MeshDatas meshes;
    {
        Bundle3D bundle;
        if (!bundle.load(fullPath)) {
            logErrorDebug("initFromCombineFiles load: %s failed!", path.c_str());
            return false;
        }
        if (!bundle.loadMeshDatas(meshes)) return false;
    }
    {
        ShadowCopyScope copies;
        if (!initFrom(*entry->nodeDatas, meshes, *entry->materialDatas)) return false;
    }
    // The entry changes only after initFrom has succeeded, so a failed reload leaves its old
    // vertex datas in place.
    for (MeshVertexData* old : entry->meshVertexDatas) old->release();
    entry->meshVertexDatas.clear();
    for (MeshVertexData* data : getMeshVertexDatas()) entry->addVertexData(data);
    return true;
}

bool SortSprite3D::loadModelFile(const std::string& path, const std::string& fullPath) {
    auto nodes = std::make_unique<NodeDatas>();
    auto materials = std::make_unique<MaterialDatas>();
    MeshDatas meshes;
    if (!loadFromFile(fullPath, *nodes, meshes, *materials)) {
        logErrorDebug("initFromCombineFiles failed: %s", path.c_str());
        return false;
    }
    {
        ShadowCopyScope copies;
        if (!initFrom(*nodes, meshes, *materials)) return false;
    }
    // initFrom reads the nodes and materials, so their ownership moves to the cache only after it.
    storeInCache(path, std::move(nodes), std::move(materials), meshes);
    return true;
}

void SortSprite3D::sortTrianglesByCamera(const std::string& meshName, Camera* camera) {
    if (!camera) return;
    std::vector<Mesh*> meshes;
    getMeshArrayByName(this, meshName, meshes, false);
    if (meshes.empty()) return;
    const Mat4 model = getNodeToWorldTransform();
    const Mat4 view = camera->getViewMatrix();
    for (Mesh* mesh : meshes)
        if (MeshProxy* twin = mesh->getProxy())
            ThreadTaskManager::getInstance()->postRenderTask(
                [twin, model, view] { sortMeshTriangles(twin, model, view); });
}

void SortSprite3D::sortMeshTriangles(MeshProxy* twin, const Mat4& model, const Mat4& view) {
    MeshIndexDataProxy* indexData = twin ? twin->getMeshIndexDataProxy() : nullptr;
    if (!indexData || !indexData->getMeshVertexData()) return;
    IndexBuffer* indexBuffer = indexData->getIndexBuffer();
    VertexBuffer* vertexBuffer = indexData->getVertexBuffer();
    if (!indexBuffer || !vertexBuffer || indexBuffer->getShadowCopy().empty() || vertexBuffer->getShadowCopy().empty())
        return;
    const int offset = positionOffset(*indexData->getMeshVertexData());
    if (offset < 0) return;

    // Sub-meshes may share one index buffer: only this one's range moves.
    const int indexSize = indexBuffer->getSizePerIndex();
    const std::vector<std::uint8_t>& indexCopy = indexBuffer->getShadowCopy();
    const std::size_t first = std::size_t(indexData->getByteOffset());
    const std::size_t bytes = std::size_t(indexData->getIndexCount()) * std::size_t(indexSize);
    // Testing first against the size beforehand keeps the unsigned subtraction from wrapping. With
    // 2-byte indices, byte offset 600 and 300 indices, 600 bytes are needed; a 1000-byte copy
    // leaves only 400 after the offset, so the range is refused.
    if (first % std::size_t(indexSize) != 0 || first > indexCopy.size() || bytes > indexCopy.size() - first) {
        logError("SortSprite3D: sub-mesh %s: its index range lies outside its buffer", indexData->getId().c_str());
        return;
    }
    // The sort works on its own copy of the range, so a refused sort leaves the buffer as it was.
    std::vector<std::uint8_t> sorted(indexCopy.begin() + std::ptrdiff_t(first),
                                     indexCopy.begin() + std::ptrdiff_t(first + bytes));
    const std::vector<std::uint8_t>& vertexCopy = vertexBuffer->getShadowCopy();
    const TriangleVertices vertices{vertexCopy.data(), vertexCopy.size(), vertexBuffer->getSizePerVertex(), offset};
    if (!sortTrianglesByViewDepth(vertices, sorted.data(), indexSize, indexData->getIndexCount(), model, view)) {
        logError("SortSprite3D: sub-mesh %s: its indices are not whole triangles of its vertices, not sorted",
                 indexData->getId().c_str());
        return;
    }
    // The start is passed in indices, not bytes: offset 600 with 2-byte indices becomes 300, exact
    // because the remainder was tested above.
    if (!sorted.empty())
        indexBuffer->updateIndices(sorted.data(), indexData->getIndexCount(), int(first / std::size_t(indexSize)));
}

}  // namespace engine
