/*
 * Keeps the game thread's half of a mesh: an id and box per sub-mesh, the blend shapes and, when
 * needed, a copy of the vertices. Creating and editing run init for this half first, then build
 * buffers for the render-side twin through the command buffer. A blend starts from the kept copy
 * and writes a whole new vertex payload. Changes to an existing twin travel as records and render
 * tasks, and lastVertexBuffer_ gives the game side the buffer's size without asking the twin.
 */
#include "engine/3d/MeshVertexData.h"

#include <algorithm>
#include <cstring>

#include "engine/3d/Bundle3D.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/VertexBuffer.h"
#include "platform/ByteCopy.h"

namespace engine {

namespace {
constexpr unsigned kGLDynamicDraw = 0x88E8;

ZQCommandBuffer& gameCommandBuffer() { return *Director::getInstance()->getCommandBuffer(); }

// Every mapped blend-shape point must name a vertex of the mesh.
bool blendShapeVerticesFit(const MeshData& meshData, std::int64_t vertexCount) {
    // Unmapped points carry kNoBlendShapeVertex and pass. With 12 vertices, index 11 passes and 12
    // is refused.
    for (int vertex : meshData.blendShapeIndices)
        if (vertex != kNoBlendShapeVertex && (vertex < 0 || vertex >= vertexCount)) return false;
    return true;
}
}  // namespace

MeshIndexData* MeshIndexData::create(const std::string& id, MeshVertexData* vertexData, const AABB& aabb) {
    auto* data = new MeshIndexData();
    data->id_ = id, data->vertexData_ = vertexData, data->aabb_ = aabb;
    data->autorelease();
    return data;
}

MeshVertexData* MeshVertexData::create(const MeshData& meshData) { return create(meshData, gameCommandBuffer()); }

MeshVertexData* MeshVertexData::create(const MeshData& meshData, ZQCommandBuffer& buffer) {
    auto* data = new MeshVertexData();
    const bool accepted = data->init(meshData, false);
    auto* twin = new MeshVertexDataProxy();
    if (accepted && twin->init(meshData, buffer)) {
        data->proxy_ = twin;
        data->lastVertexBuffer_ = twin->getVertexBuffer();
        data->autorelease();
        return data;
    }
    logError("MeshVertexDataProxy init failed");
    // proxy_ is still null here, so releasing data does not reach the twin, which is let go by its
    // own call.
    data->release();
    twin->releaseOnRenderThread();
    return nullptr;
}

bool MeshVertexData::init(const MeshData& meshData, bool keepCopy) {
    const int vertexSize = meshData.getPerVertexSize();
    // Both refusals come before any member changes, so a refused edit leaves the old data in
    // place.
    if (vertexSize < 1) return false;
    // Counts whole vertices: 96 floats at 32 bytes a vertex are 96 / 8 = 12. Sizes 1 to 3 hold no
    // whole float, so the divisor is raised to 1 rather than dividing by zero.
    const std::int64_t vertexCount = std::int64_t(meshData.vertex.size()) / (vertexSize / 4 > 0 ? vertexSize / 4 : 1);
    if (!blendShapeVerticesFit(meshData, vertexCount)) {
        logError("MeshVertexData blend shape point outside the mesh's %lld vertices", static_cast<long long>(vertexCount));
        return false;
    }
    for (const MeshVertexAttrib& attrib : meshData.attribs)
        if (attrib.vertexAttrib == kAttribNormal) hasNormal_ = true;
    shadowCopy_ = VertexBuffer::isShadowCopyEnabled() && IndexBuffer::isShadowCopyEnabled();

    const auto& indices = meshData.subMeshIndices;
    if (!indices.empty()) {
        clearIndexData();
        // Given boxes count only as a full set: with 3 sub-meshes and 2 boxes, all 3 are computed
        // from the vertices.
        const bool computeBoxes = meshData.subMeshAABB.size() != indices.size();
        for (std::size_t i = 0; i < indices.size(); ++i) {
            const std::string id = i < meshData.subMeshIds.size() ? meshData.subMeshIds[i] : std::string();
            const AABB box = computeBoxes ? Bundle3D::calculateAABB(meshData, vertexSize, indices[i]) : meshData.subMeshAABB[i];
            MeshIndexData* index = MeshIndexData::create(id, this, box);
            index->retain();
            indexData_.push_back(index);
        }
    }

    if (!meshData.blendShapes.empty()) {
        blendShapeVertices_ = meshData.blendShapeIndices;
        for (const auto& shapes : meshData.blendShapes) blendShapes_ = shapes;
        // Blending needs the unblended vertices, so they are kept even when keepCopy is false.
        keptVertices_ = meshData.vertex;
    } else if (keepCopy) {
        keptVertices_ = meshData.vertex;
    } else {
        keptVertices_.clear();
    }
    return true;
}

void MeshVertexData::clearIndexData() {
    for (MeshIndexData* index : indexData_) index->release();
    indexData_.clear();
}

MeshIndexData* MeshVertexData::getMeshIndexDataById(const std::string& id) const {
    for (MeshIndexData* index : indexData_)
        if (index->getId() == id) return index;
    return nullptr;
}

void MeshVertexData::editMeshData(const MeshData& meshData) { editMeshData(meshData, gameCommandBuffer()); }

void MeshVertexData::editMeshData(const MeshData& meshData, ZQCommandBuffer& buffer) {
    if (!init(meshData, true) || !proxy_) return;
    MeshVertexContent content;
    // The edit is dropped here only when no vertex buffer was made; if just an index buffer
    // failed, the sub-meshes built so far still replace the old ones.
    if (!buildMeshVertexContent(meshData, proxy_, buffer, content, "MeshVertexData::editMeshData indexBuffer new error") &&
        !content.vertexBuffer) {
        releaseMeshVertexContent(content);
        return;
    }
    // Set now, though the twin swaps later, so a blend written before the swap is already sized
    // for the new buffer.
    lastVertexBuffer_ = content.vertexBuffer;
    MeshVertexDataProxy* twin = proxy_;
    ThreadTaskManager::getInstance()->postRenderTask(
        [twin, content = std::move(content)]() mutable { twin->replaceContent(std::move(content)); });
}

void MeshVertexData::applyBlendShapes(const std::map<int, float>& weights) {
    applyBlendShapes(weights, gameCommandBuffer());
}

void MeshVertexData::applyBlendShapes(const std::map<int, float>& weights, ZQCommandBuffer& buffer) {
    if (!proxy_ || !lastVertexBuffer_ || keptVertices_.empty()) return;
    const int count = lastVertexBuffer_->getVertexNumber();
    const std::size_t floatsPerVertex = static_cast<std::size_t>(lastVertexBuffer_->getSizePerVertex() / 4);
    const std::size_t floats = floatsPerVertex * static_cast<std::size_t>(count);
    std::uint8_t* payload = writeVertexBufferUpdate(buffer, lastVertexBuffer_, count, 0, kGLDynamicDraw, 0);
    if (!payload) return;
    // Blended in place in the payload; only positions of mapped points change.
    const std::size_t kept = std::min(floats, keptVertices_.size());
    // Starting from the kept vertices makes the weights absolute: a second call replaces the first
    // blend instead of adding to it.
    copyBytes(payload, keptVertices_.data(), kept * sizeof(float));
    for (const auto& [channel, weight] : weights) {
        const auto shape = blendShapes_.find(channel);
        if (shape == blendShapes_.end()) continue;
        const std::size_t points = std::min(blendShapeVertices_.size(), shape->second.size() / 3);
        for (std::size_t i = 0; i < points; ++i) {
            const int vertex = blendShapeVertices_[i];
            const std::size_t at = static_cast<std::size_t>(vertex) * floatsPerVertex;
            if (vertex == kNoBlendShapeVertex || vertex < 0 || at + 3 > kept) continue;
            float position[3];
            std::memcpy(position, payload + at * sizeof(float), sizeof position);
            // Offsets are measured from the kept position, so shapes add up independently. For a
            // kept x of 1, a shape at 3 with weight 0.5 gives 2; a second shape at 2 with weight
            // 0.25 then gives 2.25.
            for (std::size_t c = 0; c < 3; ++c) position[c] += (shape->second[3 * i + c] - keptVertices_[at + c]) * weight;
            std::memcpy(payload + at * sizeof(float), position, sizeof position);
        }
    }
}

void MeshVertexData::onRelease() {
    clearIndexData();
    // The buffer belongs to the twin and is not retained here, so the pointer is dropped along
    // with it.
    lastVertexBuffer_ = nullptr;
    if (proxy_) proxy_->releaseOnRenderThread();
    proxy_ = nullptr;
}

MeshVertexData::~MeshVertexData() { clearIndexData(); }

}  // namespace engine
