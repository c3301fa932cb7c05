// The 3D sprite's life: construction, what it owns and lets go, bone attachments, copies and
// the setters that reach every sprite built from the same model.
#include "sprite3d/Sprite3D.h"

#include <algorithm>

#include "engine/2d/ActionManager.h"
#include "engine/3d/Bone3D.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "sprite3d/Animate3D.h"
#include "sprite3d/AttachNode.h"
#include "sprite3d/Skeleton3D.h"

namespace engine {

Sprite3D* Sprite3D::create(const std::string& path) {
    auto* sprite = new Sprite3D();
    if (!sprite->initWithFile(path)) {
        delete sprite;
        return nullptr;
    }
    const Rect box = sprite->getBoundingBox();
    sprite->contentSize_ = box.size;
    sprite->autorelease();
    return sprite;
}

Sprite3D* Sprite3D::create() {
    auto* sprite = new Sprite3D();
    sprite->init();
    sprite->autorelease();
    return sprite;
}

Sprite3D::Sprite3D() {
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

Sprite3D::~Sprite3D() { releaseContents(); }

bool Sprite3D::init() {
    Node::init();
    notReady_ = true;
    return true;
}

void Sprite3D::destroy() {
    Node::destroy();
    ++showingChanges_;
}

Sprite3DClipState& Sprite3D::ensureClipState() {
    if (!clipState_) clipState_ = std::make_unique<Sprite3DClipState>(*this);
    return *clipState_;
}

void Sprite3D::update(float dt) {
    Node::update(dt);  // the components
    // With a clip state the mesh clock advances by what that state returns, otherwise by the
    // frame's dt.
    const float advance = clipState_ ? clipState_->update(dt) : dt;
    // Every frame: the tree is walked in place, with no list built.
    elapsedSinceDraw_ += advance;
    visitOwnedChildSprites(this, [advance](Sprite3D* sprite) { sprite->elapsedSinceDraw_ += advance; });
}

// Overwrites the collected time where update adds to it, so time gathered by earlier updates is
// lost.
void Sprite3D::setPendingAnimTime(float dt) {
    elapsedSinceDraw_ = dt;
    visitOwnedChildSprites(this, [dt](Sprite3D* sprite) { sprite->elapsedSinceDraw_ = dt; });
}

void Sprite3D::setModAction(Action* action) {
    // Setting the current action again must not stop it, hence the early return. Otherwise the old
    // action is stopped while the sprite's reference still holds it, and released only then.
    if (action == modAction_) return;
    if (action) action->retain();
    if (modAction_) {
        stopAction(modAction_);
        modAction_->release();
    }
    modAction_ = action;
}

void Sprite3D::setModExtension(Ref* extension) {
    if (extension == modExtension_) return;
    if (extension) extension->retain();
    if (modExtension_) modExtension_->release();
    modExtension_ = extension;
}

void Sprite3D::setMeshesUVAnimationTime(float time, bool reset) {
    for (Mesh* mesh : selectMeshes("")) mesh->setUVAnimationTime(time, reset);
}

void Sprite3D::setMeshesModExtraUVEnabled(bool enabled) {
    for (Mesh* mesh : selectMeshes("")) mesh->setModExtraUVEnabled(enabled);
}

// Stops two things: the node's actions, and its scheduled update, which drives the components and
// the clip state.
void Sprite3D::pauseAnim() {
    if (actionManager_) actionManager_->pauseTarget(this);
    unscheduleUpdate();
}

void Sprite3D::resumeAnim() {
    if (actionManager_) actionManager_->resumeTarget(this);
    scheduleUpdate();
}

Animate3D* Sprite3D::playSubAnim(Animation3D* clip, float weight, const std::string& rootBoneName) {
    Animate3D* action = Animate3D::create(clip);
    if (!action) return nullptr;
    // Bone root and weight are set before the action runs, so its first step already uses them.
    action->setSubBoneRoot(rootBoneName);
    action->setWeight(weight);
    runAction(action);
    return action;
}

// Gives back the reference the sprite holds on each mesh, each vertex data and the skeleton. The
// lists and the pointer are emptied too, so a second call finds nothing to release.
void Sprite3D::releaseModel() {
    for (Mesh* mesh : meshes_) mesh->release();
    meshes_.clear();
    for (MeshVertexData* data : meshVertexDatas_) data->release();
    meshVertexDatas_.clear();
    vertexDataSkins_.clear();
    extraSkins_.clear();
    if (skeleton_) {
        skeleton_->release();
        skeleton_ = nullptr;
    }
    removeAllAttachNodes();
}

void Sprite3D::releaseContents() {
    releaseShadowRegistration();
    // The mod action and the clip state work on the bones, so both go while the skeleton is still
    // held.
    setModAction(nullptr);
    setModExtension(nullptr);
    clipState_.reset();
    releaseModel();
}

// Keeps meshes_ sorted by draw priority, equal ones in order of arrival: among priorities 0, 0, 2
// a new 0 or a new 1 lands at index 2. The priority is read at insertion, so it must be set before
// the mesh is added.
void Sprite3D::addMesh(Mesh* mesh) {
    mesh->retain();
    const auto after = std::upper_bound(meshes_.begin(), meshes_.end(), mesh->getDrawPriority(),
                                        [](std::uint8_t p, const Mesh* m) { return p < m->getDrawPriority(); });
    meshes_.insert(after, mesh);
    aabbDirty_ = true;
}

// meshVertexDatas_ and vertexDataSkins_ run in parallel: entry i of one belongs to entry i of the
// other, so both must grow and shrink together.
void Sprite3D::addVertexData(MeshVertexData* data, std::uint8_t skinId) {
    data->retain();
    meshVertexDatas_.push_back(data);
    vertexDataSkins_.push_back(skinId);
}

// A listed old passes its skin id on, but fresh goes to the end of the list, not into the freed
// place. An unlisted or null old is not released, and fresh then joins under skin 0.
void Sprite3D::replaceVertexData(MeshVertexData* old, MeshVertexData* fresh) {
    std::uint8_t skinId = 0;
    const auto at = std::find(meshVertexDatas_.begin(), meshVertexDatas_.end(), old);
    if (old && at != meshVertexDatas_.end()) {
        const auto index = at - meshVertexDatas_.begin();
        skinId = vertexDataSkins_[std::size_t(index)];
        meshVertexDatas_.erase(at);
        vertexDataSkins_.erase(vertexDataSkins_.begin() + index);
        old->release();
    }
    addVertexData(fresh, skinId);
}

// Unlisted data gives 0, the same answer as data of the base model.
std::uint8_t Sprite3D::getVertexDataSkin(const MeshVertexData* data) const {
    for (std::size_t i = 0; i < meshVertexDatas_.size(); ++i)
        if (meshVertexDatas_[i] == data) return vertexDataSkins_[i];
    return 0;
}

AttachNode* Sprite3D::findAttachNode(const std::string& boneName) const {
    const auto found = attachments_.find(boneName);
    return found == attachments_.end() ? nullptr : found->second;
}

// Creates the node on the first request and returns the same one afterwards; null without a
// skeleton or without such a bone. The map takes no reference of its own, so whatever removes the
// child must also drop its map entry.
AttachNode* Sprite3D::getAttachNode(const std::string& boneName) {
    if (AttachNode* found = findAttachNode(boneName)) return found;
    Bone3D* bone = skeleton_ ? skeleton_->getBoneByName(boneName) : nullptr;
    if (!bone) return nullptr;
    AttachNode* node = AttachNode::create(bone);
    addChild(node);
    attachments_[boneName] = node;
    node->setCameraMask(getCameraMask(), true);
    // Searching from position 0 backwards can match only at the start: "dummy_hand" qualifies,
    // "hand_dummy" does not.
    if (boneName.rfind("dummy", 0) == 0) {
        bone->setIgnoreParentScale(true);
        node->setIgnoreParentScale(true);
    }
    return node;
}

void Sprite3D::removeAttachNode(const std::string& boneName) {
    const auto found = attachments_.find(boneName);
    if (found == attachments_.end()) return;
    removeChild(found->second, true);
    attachments_.erase(found);
}

void Sprite3D::removeAllAttachNodes() {
    for (auto& [name, node] : attachments_) removeChild(node, true);
    attachments_ = {};
}

// Attach nodes are children too, so the map is emptied first and never points at children that
// Node has dropped. They are removed with cleanup whatever the argument says.
void Sprite3D::removeAllChildrenWithCleanup(bool cleanup) {
    removeAllAttachNodes();
    Node::removeAllChildrenWithCleanup(cleanup);
}

// Returns an autoreleased copy that shares the vertex datas but gets its own skeleton, meshes and
// child sprites. The order matters: skeleton and vertex datas come before the meshes, which are
// bound to them, and the skeleton before the attach nodes, which getAttachNode makes only over an
// existing bone.
Sprite3D* Sprite3D::clone() const {
    Sprite3D* copy = create();
    copy->notReady_ = notReady_;
    copy->blend_ = blend_;
    copy->lightMask_ = lightMask_;
    copy->modelPath_ = modelPath_;
    if (skeleton_) {
        copy->skeleton_ = skeleton_->clone();
        copy->skeleton_->retain();
    }
    for (std::size_t i = 0; i < meshVertexDatas_.size(); ++i) copy->addVertexData(meshVertexDatas_[i], vertexDataSkins_[i]);
    copy->extraSkins_ = extraSkins_;
    for (const Mesh* source : meshes_) {
        const std::string& id = source->getMeshIndexData()->getId();
        MeshIndexData* indexData = nullptr;
        // The first vertex data that knows the id supplies the sub-mesh; a mesh whose id is found
        // in none is left out of the copy.
        for (MeshVertexData* data : copy->meshVertexDatas_)
            if ((indexData = data->getMeshIndexDataById(id))) break;
        if (!indexData) continue;
        Mesh* mesh = Mesh::create(source->getName(), id, indexData, nullptr);
        if (!mesh) continue;
        mesh->calculateAABB();
        mesh->setDrawPriority(source->getDrawPriority());
        // The skin is made against the copy's bone map, so the mesh follows the copied skeleton
        // and not the source's.
        if (copy->skeleton_)
            if (MeshSkin* skin = source->createSkinForSkeleton(&copy->skeleton_->getBoneMap())) mesh->setSkin(skin, true);
        mesh->setVisibilityCallback([copy] { copy->aabbDirty_ = true; });
        if (Texture2D* diffuse = source->getDiffuseTexture()) mesh->setDiffuseTexture(diffuse);
        copy->addMesh(mesh);
    }
    for (Node* child : children_) {
        auto* sprite = dynamic_cast<Sprite3D*>(child);
        if (!sprite || findAttachNodeOf(child)) continue;
        Sprite3D* childCopy = sprite->clone();
        childCopy->setOwnBySprite3D(true);
        copy->addChild(childCopy);
    }
    for (const auto& [name, attach] : attachments_) {
        AttachNode* target = copy->getAttachNode(name);
        if (!target) continue;
        for (Node* child : attach->getChildren())
            if (auto* sprite = dynamic_cast<Sprite3D*>(child)) target->addChild(sprite->clone());
    }
    // Set last because both setters walk the owned tree and so reach the child copies added above.
    copy->setColor(realColor_);
    copy->setOpacity(realOpacity_);
    return copy;
}

bool Sprite3D::findAttachNodeOf(const Node* child) const {
    for (const auto& [name, attach] : attachments_)
        if (attach == child) return true;
    return false;
}

std::vector<Sprite3D*> Sprite3D::ownedTree() {
    std::vector<Sprite3D*> tree{this};
    collectChildSprite3Ds(this, tree, false);
    return tree;
}

void Sprite3D::setColor(const Color3B& color) {
    // The qualified call is needed: the tree starts with this sprite, so the virtual setColor
    // would call itself without end. The setters below depend on the same form.
    for (Sprite3D* sprite : ownedTree()) sprite->Node::setColor(color);
}

void Sprite3D::setOpacity(std::uint8_t opacity) {
    for (Sprite3D* sprite : ownedTree()) sprite->Node::setOpacity(opacity);
}

void Sprite3D::setGlobalZOrder(float z) {
    for (Sprite3D* sprite : ownedTree()) sprite->Node::setGlobalZOrder(z);
}

void Sprite3D::setSecondDrawOrder(int order) {
    for (Sprite3D* sprite : ownedTree()) sprite->Node::setSecondDrawOrder(order);
}

void Sprite3D::setForce2DRender(bool on, bool recursive) {
    if (recursive) return Node::setForce2DRender(on, true);
    for (Sprite3D* sprite : ownedTree()) sprite->Node::setForce2DRender(on, false);
}

void Sprite3D::setCameraMask(std::uint16_t mask, bool applyChildren) {
    // castShadow_ alone decides the caster bit, whatever the caller passed: 0x0001 becomes 0x2001
    // while casting, and 0x2001 becomes 0x0001 while not.
    mask = castShadow_ ? std::uint16_t(mask | kShadowCasterCameraBit) : std::uint16_t(mask & ~kShadowCasterCameraBit);
    if (applyChildren) {
        Node::setCameraMask(mask, true);
    } else {
        // Even without applyChildren, the owned sprites and what hangs on their attach nodes
        // follow the mask.
        for (Sprite3D* sprite : ownedTree()) {
            sprite->Node::setCameraMask(mask, false);
            for (auto& [name, attach] : sprite->attachments_) attach->setCameraMask(mask, true);
        }
    }
    inFrustum_ = shadowInFrustum_ = true;
}

void Sprite3D::setBlendFunc(const BlendFunc& blend, const std::string& meshName) {
    for (Sprite3D* sprite : ownedTree()) {
        // The stored blend changes on each sprite of the tree, even when the name picks only some
        // meshes or none.
        sprite->blend_ = blend;
        for (Mesh* mesh : sprite->meshes_)
            if (meshName.empty() || mesh->getName() == meshName) mesh->setBlendFunc(blend.src, blend.dst, true);
    }
}

void Sprite3D::setBlendShapes(const std::string& meshName, const std::map<int, float>& weights) {
    std::vector<Mesh*> meshes;
    getMeshArrayByName(this, meshName, meshes, false);
    std::vector<MeshVertexData*> seen;
    for (Mesh* mesh : meshes) {
        MeshVertexData* data = mesh->getMeshIndexData() ? mesh->getMeshIndexData()->getMeshVertexData() : nullptr;
        // Several meshes can share one vertex data; the seen list makes it take the weights once.
        // Clones share the data as well, so their shapes change with it.
        if (!data || std::find(seen.begin(), seen.end(), data) != seen.end()) continue;
        seen.push_back(data);
        data->applyBlendShapes(weights);
    }
}

void Sprite3D::setTexture(const std::string& path) { setTexture(TextureCache::getInstance()->addImage(path)); }

// Reaches the sprite's own meshes only, unlike the setters that walk the owned tree.
void Sprite3D::setTexture(Texture2D* texture) {
    for (Mesh* mesh : meshes_) mesh->setDiffuseTexture(texture);
    constexpr int kSprite3DTextureUsage = 8;
    if (texture) texture->setUsageType(kSprite3DTextureUsage, true);
}

// Appends to out without clearing it and leaves node itself out. The attach nodes read here are
// those of node alone, not those of its child sprites.
void Sprite3D::collectChildSprite3Ds(const Node* node, std::vector<Sprite3D*>& out, bool withAttachments) {
    visitOwnedChildSprites(node, [&out](Sprite3D* sprite) { out.push_back(sprite); });
    const auto* sprite = dynamic_cast<const Sprite3D*>(node);
    if (!withAttachments || !sprite) return;
    for (const auto& [name, attach] : sprite->attachments_)
        for (Node* child : attach->getChildren())
            if (auto* attached = dynamic_cast<Sprite3D*>(child)) out.push_back(attached);
}

// Appends as well, the sprite's own meshes first. The pointers are not retained, so they hold only
// while the sprites keep their meshes.
void Sprite3D::getMeshArrayByName(Sprite3D* sprite, const std::string& name, std::vector<Mesh*>& out,
                                  bool withAttachments) {
    std::vector<Sprite3D*> sprites{sprite};
    collectChildSprite3Ds(sprite, sprites, withAttachments);
    for (Sprite3D* each : sprites)
        for (Mesh* mesh : each->meshes_)
            if (name.empty() || mesh->getName() == name) out.push_back(mesh);
}

}  // namespace engine
