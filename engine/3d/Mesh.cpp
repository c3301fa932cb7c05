/*
 * Builds a drawable sub-mesh and keeps its game-thread state: textures, geometry, skin, bounding
 * box and draw switches. The factories end in create, which makes the render twin first because
 * the steps after it post tasks carrying the twin's pointer. A change reaches the twin either by a
 * task posted at once or by a request flag for the next draw, in which case the quiet state is
 * dropped as well. The twin is let go in onRelease, ahead of the destructor, which gives back the
 * references the setters took.
 */
#include "engine/3d/Mesh.h"

#include "engine/3d/MaterialObj.h"
#include "engine/3d/MeshArrays.h"
#include "engine/3d/MeshLightData.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshSkin.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/3d/ShadowTexture.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/Texture2D.h"
#include "engine/2d/DefaultExtTexture.h"

namespace engine {

namespace {

constexpr int kTextureUsageSprite3D = 8;

void post(std::function<void()> task) { ThreadTaskManager::getInstance()->postRenderTask(std::move(task)); }

MeshVertexDataProxy* vertexTwinOf(const MeshIndexData* indexData) {
    const MeshVertexData* vertexData = indexData ? indexData->getMeshVertexData() : nullptr;
    return vertexData ? vertexData->getProxy() : nullptr;
}

}  // namespace

Mesh* Mesh::create(const std::string& name, const std::string& indexId, MeshIndexData* indexData, MeshSkin* skin) {
    auto* mesh = new Mesh();
    if (!mesh->initProxy()) {
        mesh->release();
        return nullptr;
    }
    mesh->autorelease();
    mesh->name_ = name;
    // Neither this nor the skin step computes the box, so getAABB gives its initial value until
    // calculateAABB runs.
    mesh->setMeshIndexData(indexData, false);
    mesh->setSkin(skin, false);
    // The vertex twin is looked up now, on the game thread, while the sub-mesh id is resolved
    // later by the mesh twin in its own task.
    post([twin = mesh->proxy_, vertexData = vertexTwinOf(indexData), indexId] {
        twin->resolveIndexData(vertexData, indexId);
    });
    return mesh;
}

Mesh* Mesh::createWithArrays(const std::vector<float>& positions, const std::vector<float>& normals,
                             const std::vector<float>& texCoords, const std::vector<std::uint16_t>& indices,
                             const AABB& aabb) {
    const InterleavedVertices v = interleaveVertexArrays(positions, normals, texCoords);
    return createWithVertices(v.vertices, v.vertexSizeInFloats, indices, v.attribs, aabb);
}

Mesh* Mesh::createWithVertices(const std::vector<float>& vertices, int vertexSizeInFloats,
                               const std::vector<std::uint16_t>& indices, const std::vector<MeshVertexAttrib>& attribs,
                               const AABB& aabb) {
    const std::unique_ptr<MeshData> data = makeMeshData(vertices, vertexSizeInFloats, indices, attribs, aabb);
    MeshVertexData* vertexData = MeshVertexData::create(*data);
    // Vertex data that yields no sub-mesh leaves nothing to draw, so the caller gets null instead
    // of an empty mesh.
    if (!vertexData || vertexData->getMeshIndexDataCount() == 0) return nullptr;
    return create("", "", vertexData->getMeshIndexDataByIndex(0), nullptr);
}

Mesh::~Mesh() {
    for (auto& [usage, texture] : textures_) texture->release();
    if (skin_) skin_->release();
    if (indexData_) indexData_->release();
    if (vertexData_) vertexData_->release();
    if (material_) material_->release();
    if (shadowLight_) shadowLight_->release();
    delete lightData_;
}

bool Mesh::initProxy() {
    releaseTwin(proxy_, &MeshProxy::mesh);
    proxy_ = new MeshProxy(this);
    // A new twin has received nothing yet, so the next draw must take the full path and not write
    // its draw record alone.
    dropQuietDraw();
    return true;
}

void Mesh::onRelease() {
    releaseTwin(proxy_, &MeshProxy::mesh);
    dropQuietDraw();
    // Posted behind the twin's release. isSafeToDelete waits for this fence, which keeps the mesh
    // alive for tasks queued earlier, such as the one in editMeshData that captures the mesh
    // itself.
    fence_.post();
}

void Mesh::setTexture(Texture2D* texture, int usage, bool rememberFileName, bool refreshMaterialIds) {
    if (!texture) {
        logError("ERROR:mesh:%s setTexture nullptr", name_.c_str());
        return;
    }
    // Retained before the old texture is released, so setting the texture already in the slot
    // cannot drop its last reference. Null was refused above, which means a slot can be replaced
    // here but not emptied.
    texture->lruRetain();
    Texture2D*& slot = textures_[usage];
    if (slot) slot->release();
    slot = texture;
    post([twin = proxy_, textureTwin = texture->getProxy(), usage, refreshMaterialIds] {
        twin->setTextureProxy(textureTwin, usage, refreshMaterialIds);
    });
    if (usage == kUsageDiffuse && rememberFileName) textureFileName_ = texture->getPath();
    texture->setUsageType(kTextureUsageSprite3D, true);
}

void Mesh::setModelSource(const std::string& file, const std::string& material) {
    post([twin = proxy_, file, material] { twin->setModelSource(file, material); });
}

bool Mesh::setTextureFile(const std::string& path, int usage) {
    Texture2D* texture = GlobalFunc::LoadTextureWithDefaultExt(path);
    if (!texture) return false;
    textureFileName_ = texture->getPath();
    setTexture(texture, usage, true, true);
    return true;
}

Texture2D* Mesh::getTexture(int usage) const {
    const auto found = textures_.find(usage);
    return found == textures_.end() ? nullptr : found->second;
}

// The twin is itself the holder chain. A mesh without a twin gives null, and the material sends
// then post nothing.
MaterialHolderChain* Mesh::getHolderChain() const { return proxy_; }

void Mesh::setSkin(MeshSkin* skin, bool recomputeAABB) {
    // An unchanged skin returns before the box is considered, so asking for a recompute with the
    // same skin has no effect; call calculateAABB directly for that.
    if (skin == skin_) return;
    assignRetained(skin_, skin);
    dropQuietDraw();
    if (recomputeAABB) calculateAABB();
}

void Mesh::setMeshIndexData(MeshIndexData* indexData, bool recomputeAABB) {
    if (indexData == indexData_) return;
    assignRetained(indexData_, indexData);
    MeshVertexData* vertexData = indexData ? indexData->getMeshVertexData() : nullptr;
    // Sub-meshes of the same vertex data share it, so switching between them leaves this reference
    // alone.
    if (vertexData != vertexData_) assignRetained(vertexData_, vertexData);
    if (recomputeAABB) calculateAABB();
}

void Mesh::calculateAABB() {
    if (!indexData_) return;
    // Starts again from the untransformed box each time; transforming the stored one would pile up
    // bone movement over repeated calls.
    aabb_ = indexData_->getAABB();
    if (!skin_ || skin_->getBoneCount() == 0) return;
    // Climbs from bone 0 to its topmost ancestor that still belongs to the skin. If bone 0 is a
    // hand below an arm and the arm's parent is not in the skin, the arm is used.
    Bone3D* root = skin_->getBoneByIndex(0);
    while (root->getParentBone() && skin_->getBoneIndex(root->getParentBone()) >= 0) root = root->getParentBone();
    // The inverse bind pose applies first and takes the box into the root bone's space, then the
    // world matrix places it. Only the root moves the box; the poses of the other bones are not
    // considered.
    aabb_.transform(root->getWorldMat() * skin_->getInvBindPose(root));
}

MeshSkin* Mesh::createSkinForSkeleton(const BoneMap* skeletonBones) const {
    if (!skin_ || !skeletonBones || skin_->getBoneCount() == 0) return nullptr;
    std::vector<Bone3D*> bones;
    std::vector<Mat4> invBindPose;
    for (int i = 0; i < skin_->getBoneCount(); ++i) {
        const Bone3D* own = skin_->getBoneByIndex(i);
        Bone3D* other = skeletonBones->find(own->getName());
        if (!other) return nullptr;
        bones.push_back(other);
        invBindPose.push_back(skin_->getInvBindPose(own));
    }
    return MeshSkin::create(bones, invBindPose);
}

// Setting the current value does nothing, so the callback runs only on a real change, and last,
// when the new state is already in place.
void Mesh::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    dropQuietDraw();
    if (visible) lastLightMask_ = 0;  // lights are gathered and sent again
    if (visibilityCallback_) visibilityCallback_();
}

void Mesh::setForceTransparent(bool transparent) {
    if (transparent == ownTransparent_) return;
    ownTransparent_ = transparent;
    renderFlagsRequest_ = true;
    // Needed beside the request flag: a quiet mesh writes its draw record alone and would leave
    // the request waiting.
    dropQuietDraw();
}

void Mesh::enableDrawLine(bool on) {
    if (on == drawLine_) return;
    drawLine_ = on;
    renderFlagsRequest_ = true;
    dropQuietDraw();
}

void Mesh::setNoLighting(bool on) {
    if (on == noLighting_) return;
    noLighting_ = on;
    // This request travels inside the draw record itself. The lighting switch also decides the
    // path in draw, where a lit mesh can be quiet only while it is set.
    materialRefreshRequest_ = true;
    dropQuietDraw();
}

void Mesh::editMeshData(const std::vector<float>& vertices, int vertexSizeInFloats,
                        const std::vector<std::uint16_t>& indices, const std::vector<MeshVertexAttrib>& attribs,
                        const AABB& aabb) {
    MeshVertexData* vertexData = indexData_ ? indexData_->getMeshVertexData() : nullptr;
    if (!vertexData || vertexData->getMeshIndexDataCount() == 0) return;
    const std::unique_ptr<MeshData> data = makeMeshData(vertices, vertexSizeInFloats, indices, attribs, aabb);
    // The replacement takes over the id of the first sub-mesh, so the render side can find it
    // under the same id after the edit.
    data->subMeshIds = {vertexData->getMeshIndexDataByIndex(0)->getId()};
    vertexData->editMeshData(*data);
    // Checked again because the edit may leave no sub-mesh; the mesh then keeps the index data it
    // had.
    if (vertexData->getMeshIndexDataCount() == 0) return;
    setMeshIndexData(vertexData->getMeshIndexDataByIndex(0), false);
    // The new twin carries the id written above; the mesh's name need not match it.
    post([owner = this, twin = vertexData->getProxy(), id = data->subMeshIds.front()] {
        if (owner->proxy_) owner->proxy_->resolveIndexData(twin, id);
    });
}

int Mesh::getIndexCountSync() {
    int count = 0;
    ThreadTaskManager* tasks = ThreadTaskManager::getInstance();
    // The task writes to a local by reference, which works only because the flush below waits for
    // it before the function returns.
    tasks->postRenderFlushTask([twin = proxy_, &count] { count = twin ? twin->getIndexCount() : 0; });
    tasks->flushRenderThread();
    return count;
}

bool Mesh::hasNormal() const {
    const MeshVertexData* vertexData = indexData_ ? indexData_->getMeshVertexData() : nullptr;
    return vertexData && vertexData->hasNormal();
}

}  // namespace engine
