/*
 * Draws many copies of one 3D model from one node, by hardware instancing or, without it, through
 * combined meshes or cloned children. Loading builds a template sprite whose meshes and skin bones
 * the instances share. Each update poses the animated instances and rebuilds one bone palette;
 * each visit then gathers changed transforms before the draw is recorded. Instances, shown bytes
 * and animations are parallel arrays joined by index, the last left empty in a static batch, so an
 * entry must be added, moved or dropped in all of them. The render side is reached through command
 * records and tasks posted to the proxy.
 */
#include "sprite3d/Sprite3DBatchNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshEffectServices.h"
#include "engine/3d/MeshSkin.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/VertexBuffer.h"
#include "files/FileUtils.h"
#include "platform/ByteCopy.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DBatchNodeProxy.h"
#include "sprite3d/Sprite3DBatchRecords.h"
#include "sprite3d/Sprite3DClipState.h"

namespace engine {

namespace {

constexpr const char* kSource = "engine/3d/ZQSprite3DBatchNode";
constexpr std::uint32_t kFlagOwnKey = 0x20, kFlagKeyed = 0x10;
constexpr unsigned kStaticDraw = 35044, kDynamicDraw = 35048;

bool hasBones(const Skeleton3D* skeleton) { return skeleton && !skeleton->getBoneMap().bones().empty(); }

ZQCommandBuffer& commands() { return *Director::getInstance()->getCommandBuffer(); }

template <class T>
void releaseAll(std::vector<T*>& objects) {
    for (T* object : objects) object->release();
    // Emptying the list with the release means a later call cannot release the same objects twice.
    objects.clear();
}

}  // namespace

// One animated instance: its skeleton copy playing one clip over a range.
struct Sprite3DBatchNode::InstanceAnimation {
    ~InstanceAnimation() {
        if (clip) clip->release();
        if (skeleton) skeleton->release();
        releaseAll(boundNodes);
    }
    // Ends playback but keeps the skeleton, because the instance still fills its palette rows from
    // the last pose. The curve pointers belong to the clip, so both binding lists are emptied
    // before the clip is released. The time is left where it stopped.
    void stop() {
        bones.clear();
        nodes.clear();
        releaseAll(boundNodes);
        if (clip) clip->release();
        clip = nullptr;
        state = Sprite3DClipState::kEnded;
        playDuration = startFrac = transitionTime = duration = 0;
        rangeFrac = 1.0f;
        loop = false;
    }

    Animation3D* clip = nullptr;     // retained
    Skeleton3D* skeleton = nullptr;  // retained
    std::vector<std::pair<Bone3D*, const Animation3D::Curve*>> bones;
    std::vector<std::pair<Node*, const Animation3D::Curve*>> nodes;
    std::vector<Node*> boundNodes;  // retained while bound
    // The palette's bones in the skeleton copy, resolved for one layout of the batch meshes.
    std::vector<const Bone3D*> paletteBones;
    // The largest value differs from the batch's layout version at first, which makes the first
    // palette build look up its bones.
    std::uint32_t paletteLayout = ~0u;
    Sprite3DClipState::State state = Sprite3DClipState::kPlaying;
    // The time, startFrac and rangeFrac are fractions of the whole clip, not seconds: half a
    // second into a 2 s clip is 0.25. The time counts from startFrac, not from the start of the
    // clip.
    float time = 0, playDuration = 0, startFrac = 0, rangeFrac = 1, duration = 0, transitionTime = 0;
    bool loop = false;
};

Sprite3DBatchNode* Sprite3DBatchNode::create() { return createNode<Sprite3DBatchNode>(); }

Sprite3DBatchNode::Sprite3DBatchNode() = default;

Sprite3DBatchNode::~Sprite3DBatchNode() {
    // The caster is taken out of the registry while the template sprite still exists; releaseModel
    // below gives up this node's reference to it.
    if ((castShadowMap_ || castGroundShadow_) && templateSprite_)
        if (ShadowRegistry* registry = shadowRegistry()) registry->removeShadowCaster(templateSprite_);
    for (Sprite3D* instance : instances_) instance->cleanup();
    releaseModel();
    releaseAll(instances_);
    animations_.clear();
    if (specularTexture_) specularTexture_->release();
}

bool Sprite3DBatchNode::init() { return Node::init() && initProxy(); }

bool Sprite3DBatchNode::initProxy() {
    installCommandHandlersOnce(&installSprite3DBatchCommandHandlers);
    // A repeated init hands the old proxy to the render thread for release before a new one takes
    // its place, since queued render work may still use it.
    if (batchProxy_) batchProxy_->releaseOnRenderThreadAndClear(&batchProxy_->ownerNode);
    batchProxy_ = new Sprite3DBatchNodeProxy(this);
    return batchProxy_ != nullptr;
}

void Sprite3DBatchNode::onRelease() {
    if (batchProxy_) {
        batchProxy_->releaseOnRenderThreadAndClear(&batchProxy_->ownerNode);
        // With the pointer cleared, later uploads, draws and posted settings find no proxy and
        // return early.
        batchProxy_ = nullptr;
    }
    renderFence_.post();
}

// The meshes and the template sprite go before the records they were built from. Calling it on a
// node without a model is harmless, as the lists are empty and the pointers null.
void Sprite3DBatchNode::releaseModel() {
    releaseAll(batchMeshes_);
    if (templateSprite_) templateSprite_->release();
    templateSprite_ = nullptr;
    batchMeshDatas_.reset();
    batchMaterialDatas_.reset();
    batchNodeDatas_.reset();
}

bool Sprite3DBatchNode::initWithFile(const std::string& path) {
    batchModelPath_ = path;
    // The old model goes before the new file is even looked up, so a failed load leaves the node
    // with no template sprite, and addChildAndAnimation then refuses new instances.
    releaseModel();
    instancingSupported_ = Configuration::getInstance()->supportsInstancing();
    if (!instancingSupported_) logError("ERROR: OpenGL version not support draw instance");
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        logResError(kSource, "engine::Sprite3DBatchNode::initWithFile", "ERROR_RES", path.c_str(), kResLoading,
                    "Sprite3DBatchNode::initWithFile file not found!");
        return false;
    }
    auto nodes = std::make_unique<NodeDatas>();
    auto meshes = std::make_unique<MeshDatas>();
    auto materials = std::make_unique<MaterialDatas>();
    if (!Sprite3D::loadFromFile(fullPath, *nodes, *meshes, *materials)) return false;
    // The node keeps the records itself: a cache purge or reload cannot free them under it.
    // Constructed, not initialised: an initialised empty sprite waits for a model and would
    // hand that wait to its clones.
    templateSprite_ = new Sprite3D();
    templateSprite_->initFrom(*nodes, *meshes, *materials);
    batchNodeDatas_ = std::move(nodes);
    batchMeshDatas_ = std::move(meshes);
    batchMaterialDatas_ = std::move(materials);
    // Without instancing the batch meshes stay empty here; visit fills them with combined meshes
    // once there are instances to merge. The palette layout is read from the batch meshes, so it
    // has to be collected after them.
    if (instancingSupported_) collectMeshes();
    collectPaletteLayout();
    return true;
}

std::vector<Mesh*> Sprite3DBatchNode::modelMeshes() const {
    std::vector<Mesh*> meshes;
    if (!templateSprite_) return meshes;
    // The list starts with the template itself, so the root's meshes come first and those of its
    // child sprites follow. Mesh order decides the palette's row order.
    std::vector<Sprite3D*> tree{templateSprite_};
    Sprite3D::collectChildSprite3Ds(templateSprite_, tree, false);
    for (Sprite3D* sprite : tree) meshes.insert(meshes.end(), sprite->getMeshes().begin(), sprite->getMeshes().end());
    return meshes;
}

void Sprite3DBatchNode::collectMeshes() {
    for (Mesh* mesh : modelMeshes()) {
        // Each mesh gets a reference of its own, matched by the releaseAll in releaseModel. The
        // list is appended to, not replaced, so it must be empty on entry.
        mesh->retain();
        batchMeshes_.push_back(mesh);
    }
    meshesChanged_ = true;
}

// Lays out one instance's block of the palette: mesh by mesh, and within a mesh in the order of
// its skin's bones. A bone used by two skins takes two rows, because each skin has its own inverse
// bind pose. Skins of 20 and 15 bones give 35 rows, the second skin's beginning at row 20.
void Sprite3DBatchNode::collectPaletteLayout() {
    paletteBoneNames_.clear();
    inverseBindPoses_.clear();
    for (Mesh* mesh : batchMeshes_)
        if (MeshSkin* skin = mesh->getSkin())
            for (int i = 0; i < skin->getBoneCount(); ++i) {
                const Bone3D* bone = skin->getBoneByIndex(i);
                paletteBoneNames_.push_back(bone->getName());
                inverseBindPoses_.push_back(skin->getInvBindPose(bone));
            }
    // A new version makes each instance look its bones up again at its next palette build, instead
    // of using pointers found for the old layout.
    ++paletteLayoutVersion_;
}

bool Sprite3DBatchNode::addBatchChild(Sprite3D* sprite) {
    if (!sprite) {
        logError("Sprite3DBatchNode::addBatchChild: no sprite");
        return false;
    }
    // Animations are matched to instances by index. A static instance among them would have no
    // animation at its index and would shift the match for those after it.
    if (!animations_.empty()) {
        logError("Sprite3DBatchNode::addBatchChild: the batch has animated instances, a static one cannot join");
        return false;
    }
    sprite->retain();
    instances_.push_back(sprite);
    // The instance starts as not shown, so the next visit sees a visible one as a change and
    // rebuilds what depends on the shown set.
    shown_.push_back(0);
    drawnSetChanged_ = true;
    return true;
}

void Sprite3DBatchNode::eraseInstance(std::size_t index) {
    Sprite3D* instance = instances_[index];
    instances_.erase(instances_.begin() + std::ptrdiff_t(index));
    shown_.erase(shown_.begin() + std::ptrdiff_t(index));
    // A static batch has no animations, hence the range test. Destroying the entry also releases
    // its clip, its skeleton copy and its bound nodes.
    if (index < animations_.size()) animations_.erase(animations_.begin() + std::ptrdiff_t(index));
    drawnSetChanged_ = instancesChanged_ = true;
    // The batch's reference goes last, once no array holds the pointer; this may destroy the
    // sprite.
    instance->release();
}

void Sprite3DBatchNode::removeChild(Node* child, bool cleanup) {
    // Instances are not in the node's own child list, so they are searched for first and anything
    // else goes to the base class. If a sprite was added twice, only its first entry is removed.
    const auto found = std::find(instances_.begin(), instances_.end(), child);
    if (found == instances_.end()) return Node::removeChild(child, cleanup);
    if (cleanup) (*found)->cleanup();
    eraseInstance(std::size_t(found - instances_.begin()));
}

void Sprite3DBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    Node::removeAllChildrenWithCleanup(cleanup);
    while (!instances_.empty()) {
        if (cleanup) instances_.back()->cleanup();
        // Taking the last entry each time spares moving the others down on every erase.
        eraseInstance(instances_.size() - 1);
    }
}

// Adds an animated copy. With instancing, the sprite itself becomes an instance and gets a private
// copy of the template's skeleton, so each can play its own clip and range. Without instancing,
// the sprite only lends its position and scale to a clone that joins as an ordinary child and
// plays the clip itself. Returns false, with the reason logged and nothing changed, when a
// precondition fails.
bool Sprite3DBatchNode::addChildAndAnimation(Sprite3D* sprite, Animation3D* clip, int startFrame, int endFrame,
                                             float frameRate, bool loop, float transTime, int firstStartFrame) {
    // The order of the tests matters: the skeleton test reads the template that an earlier one has
    // found to exist. The frame rate is tested as "not above 0" so that NaN is refused too. For
    // the palette limit, at 34 matrices per copy the tenth reaches 340 and is accepted, while the
    // eleventh would need 374 and is refused.
    const char* refusal = nullptr;
    if (!sprite || !clip) refusal = "no sprite or clip";
    else if (!(frameRate > 0)) refusal = "the frame rate must be above 0";
    else if (!templateSprite_) refusal = "no model";
    else if (instancingSupported_ && !hasBones(templateSprite_->getSkeleton())) refusal = "the model has no skeleton";
    else if (instancingSupported_ && animations_.size() != instances_.size())
        refusal = "the batch has static instances";
    else if (instancingSupported_ && (instances_.size() + 1) * paletteMatricesPerInstance() > kMaxPaletteMatrices)
        refusal = "the palette would pass 340 matrices";
    if (refusal) {
        logError("Sprite3DBatchNode::addChildAndAnimation: %s", refusal);
        return false;
    }
    if (!instancingSupported_) {
        hasCloneChildren_ = true;
        Sprite3D* copy = templateSprite_->clone();
        copy->setPosition3D(sprite->getPosition3D());
        copy->setScale(sprite->getScale());
        copy->setLightMask(lightMask_);
        copy->setCameraMask(getCameraMask(), true);
        addChild(copy);
        copy->ensureClipState().playAnimWithFrames(clip, startFrame, endFrame, frameRate, loop, transTime,
                                                   firstStartFrame);
        return true;
    }
    instancesChanged_ = drawnSetChanged_ = true;
    sprite->retain();
    instances_.push_back(sprite);
    shown_.push_back(0);
    const float d = clip->getDuration();
    const float f = 1.0f / frameRate;
    const float start = float(startFrame) * f;
    float length = float(endFrame - startFrame) * f;
    // A negative end frame means "to the end of the clip". If the start lies past the end, the
    // length becomes -1: advance then stops a non-looping clip on its first step and holds a
    // looping one at its start.
    if (endFrame < 0) {
        length = d - start;
        if (!(length >= 0)) length = -1.0f;
    }
    auto animation = std::make_unique<InstanceAnimation>();
    clip->retain();
    animation->clip = clip;
    animation->transitionTime = transTime;
    animation->duration = d;
    // Frames become fractions of the clip. For a 2 s clip at 30 frames a second, frames 15 to 45
    // start at 0.5 s and last 1 s, giving a startFrac of 0.25 and a rangeFrac of 0.5.
    animation->startFrac = start / d;
    animation->rangeFrac = length / d;
    animation->playDuration = d;
    animation->loop = loop;
    animation->skeleton = templateSprite_->getSkeleton()->clone();
    animation->skeleton->retain();
    // A curve drives the skeleton bone of its name or, failing that, this node or a descendant so
    // named. A curve that finds neither is left out. Nodes are retained because they could leave
    // the scene while the clip still writes to them; bones live as long as the skeleton copy.
    for (const auto& [name, curve] : clip->getBoneCurves()) {
        if (Bone3D* bone = animation->skeleton->getBoneByName(name)) {
            animation->bones.emplace_back(bone, curve.get());
            continue;
        }
        Node* target = getName() == name ? this : getChildByNameRecursive(name);
        if (!target) continue;
        target->retain();
        animation->boundNodes.push_back(target);
        animation->nodes.emplace_back(target, curve.get());
    }
    animations_.push_back(std::move(animation));
    if (!updateScheduled_) {
        scheduleUpdate();
        updateScheduled_ = true;
    }
    // A step of zero poses the new instance and rebuilds the palette at once, so a draw before the
    // next scheduled update already has its matrices.
    update(0);
    return true;
}

// Moves one instance on and writes its pose to bones and nodes. The end test looks at the time
// before this step, so the step that crosses the end still poses, and the next one wraps or stops.
void Sprite3DBatchNode::advance(InstanceAnimation& a, float dt) {
    if (a.state == Sprite3DClipState::kIdle || a.state == Sprite3DClipState::kEnded) return;
    const float old = a.time;
    a.time = dt / a.playDuration + old;
    bool stopAfter = false;
    if (old >= a.rangeFrac) {
        if (!a.loop) {
            // An empty range, with equal start and end frames, is a single pose: it must be
            // applied once before the stop, which is therefore put off to the end of the method.
            if (a.rangeFrac != 0) {
                a.stop();
                return;
            }
            stopAfter = true;
        } else if (a.time > a.rangeFrac) {
            // The wrap keeps the overshoot: with a rangeFrac of 0.5, a time of 0.55 becomes 0.05,
            // so loops do not drift. A range that is tiny or negative restarts at 0 instead, which
            // also keeps fmod from a zero divisor.
            a.time = a.rangeFrac < 0.0001f ? 0.0f : float(std::fmod(double(a.time), double(a.rangeFrac)));
        }
    }
    const float u = a.startFrac + a.time;
    for (const auto& [bone, curve] : a.bones)
        applyClipPose(*bone, evaluateClipPose(*curve, u, EvaluateType::Linear, EvaluateType::QuatSlerp,
                                              EvaluateType::Linear),
                      this, 1.0f, false);
    for (const auto& [node, curve] : a.nodes)
        applyClipPose(*node, evaluateClipPose(*curve, u, EvaluateType::Linear, EvaluateType::QuatSlerp,
                                              EvaluateType::Linear));
    if (stopAfter) a.stop();
}

void Sprite3DBatchNode::appendPalette(InstanceAnimation& a) {
    // Looking bones up by name is done once per layout, not each frame. The pointers stay good
    // because the skeleton copy lives as long as the animation.
    if (a.paletteLayout != paletteLayoutVersion_) {
        a.paletteBones.clear();
        for (const std::string& name : paletteBoneNames_) a.paletteBones.push_back(a.skeleton->getBoneByName(name));
        a.paletteLayout = paletteLayoutVersion_;
    }
    // A bone missing from the skeleton still takes its row, filled with the inverse bind pose
    // alone. Skipping it would shift all later rows and break the fixed block size the bone
    // offsets rely on.
    for (std::size_t i = 0; i < a.paletteBones.size(); ++i)
        matrixPalette_.push_back(a.paletteBones[i] ? a.paletteBones[i]->getWorldMat() * inverseBindPoses_[i]
                                                   : inverseBindPoses_[i]);
}

// Builds the palette from nothing in instance order, so instance i's block starts at i times the
// block size. The bones are posed first, then their world matrices are updated, then the rows are
// read. Ended instances add their rows too, to keep the blocks aligned.
void Sprite3DBatchNode::update(float dt) {
    matrixPalette_.clear();
    for (const std::unique_ptr<InstanceAnimation>& animation : animations_) {
        advance(*animation, dt);
        animation->skeleton->updateBoneMatrix();
        appendPalette(*animation);
    }
}

// Brings the arrays up to date before drawing and tells whether the instance matrices must be
// rebuilt. Destroyed instances are dropped here, and the shown bytes and the hidden count are
// refreshed for fillInstanceMatrices and drawInstances.
bool Sprite3DBatchNode::takeInstanceChanges() {
    bool changed = drawnSetChanged_;
    // Each instance's visibility and life are read only after some 3D sprite's changed or an
    // instance was added: with 10,000 instances each read is a cache miss a frame.
    const bool lookAtEach = drawnSetChanged_ || showingSeen_ != Sprite3D::showingChanges();
    showingSeen_ = Sprite3D::showingChanges();
    drawnSetChanged_ = false;
    if (!lookAtEach) {
        // The flags are taken from each instance even after a change was found, because taking
        // them also resets them; stopping early would leave stale flags for the next frame.
        for (Sprite3D* instance : instances_) changed |= instance->takeDirtyFlags() != 0;
        return changed;
    }
    // One pass keeps the instances in order whatever number were destroyed; the locals spare
    // the loop reloading the members after each byte written.
    bool shownChanged = false;
    const bool animated = !animations_.empty();
    Sprite3D** instances = instances_.data();
    std::uint8_t* shown = shown_.data();
    const std::size_t count = instances_.size();
    std::size_t kept = 0, hidden = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Sprite3D* instance = instances[i];
        if (instance->isDestroyed()) {
            instance->release();
            shownChanged = true;
            continue;
        }
        const std::uint8_t visible = instance->isVisible() ? 1 : 0;
        hidden += visible ^ 1;
        if (visible != shown[i]) shownChanged = true;
        changed |= instance->takeDirtyFlags() != 0;
        // Survivors move down over the gaps: if B of A, B, C was destroyed, C goes from index 2 to
        // 1 and its animation goes with it. Since kept never passes i, no entry is overwritten
        // before it has been read.
        if (kept != i) {
            instances[kept] = instance;
            if (animated) animations_[kept] = std::move(animations_[i]);
        }
        if (kept != i || visible != shown[i]) shown[kept] = visible;
        ++kept;
    }
    // What lies past the kept entries are pointers already moved or released, so cutting the
    // arrays must not release them again.
    if (kept != count) {
        instances_.resize(kept);
        shown_.resize(kept);
        if (animated) animations_.resize(kept);
    }
    hiddenInstances_ = hidden;
    // This has the bone offsets rebuilt, since they depend on which instances are shown and at
    // which index.
    if (shownChanged) instancesChanged_ = true;
    return changed || shownChanged;
}

// The template's own transform belongs in a static instance's matrix. An animated batch gets its
// placement through the bone matrices, and combined meshes are built from the template itself, so
// both get a default matrix here.
Mat4 Sprite3DBatchNode::copyBase() const {
    if (animatedBatch_ || !templateSprite_ || !instancingSupported_) return Mat4();
    return templateSprite_->getNodeToParentTransform();
}

// Reads visibility and life from the sprites themselves, not from the shown bytes, so the answer
// is right between visits too. The skeleton pointer is null for a static copy and carries no
// reference for the caller.
std::vector<Sprite3DBatchNode::DrawnCopy> Sprite3DBatchNode::drawnCopies() const {
    std::vector<DrawnCopy> copies;
    const Mat4 base = copyBase();
    for (std::size_t i = 0; i < instances_.size(); ++i) {
        const Sprite3D* instance = instances_[i];
        if (!instance->isVisible() || instance->isDestroyed()) continue;
        copies.push_back({instance->getNodeToParentTransform() * base,
                          i < animations_.size() ? animations_[i]->skeleton : nullptr});
    }
    return copies;
}

void Sprite3DBatchNode::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    retainable_ = false;
    if (!isVisible()) return;
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Both early returns come before the matrix push, so the push and pop below stay paired.
    if (!updateVisitFlags(isVisitableByVisitingCamera(), flags)) return;
    // One light bit in common with the scene is enough: masks 6 and 4 share bit 4, so the batch is
    // lit. With no running scene the last answer stands.
    if (const Scene* scene = Scene::getRunningScene()) lit_ = (scene->getLightMask() & lightMask_) != 0;
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(modelViewTransform_));
    // Must come before the matrices are filled, because copyBase leaves out the template's
    // transform once the batch is animated.
    if (!matrixPalette_.empty()) animatedBatch_ = true;
    if (!children_.empty() || !instances_.empty()) {
        const bool changed = takeInstanceChanges();
        if (instancingSupported_) {
            // Without a change nothing is uploaded, and the matrices sent on an earlier visit stay
            // in use.
            if (changed) {
                fillInstanceMatrices();
                static_assert(sizeof(Mat4) == 64);
                uploadVertexBuffer(BatchVertexBufferRecord::kKindMatrices, 64, std::uint32_t(instanceMatrices_.size()),
                                   kDynamicDraw, instanceMatrices_.data());
            }
            if (hasCloneChildren_) applySettingsToChildren();
        } else if (hasCloneChildren_) {
            applySettingsToChildren();
        } else if (changed && templateSprite_) {
            fillInstanceMatrices();
            // The old combined meshes are released before new ones are built from the current
            // matrices. As the mesh list is now different, the next draw record must carry it.
            releaseAll(batchMeshes_);
            templateSprite_->getCombineMeshes(*batchMeshDatas_, *batchMaterialDatas_, *batchNodeDatas_,
                                              instanceMatrices_, batchMeshes_);
            meshesChanged_ = true;
        }
        visitChildrenAndDraw(isVisitableByVisitingCamera(), flags | RenderCommand::kFlag3D);
    }
    director->popMatrix(MatrixStack::ModelView);
}

// Writes one matrix per shown instance. It relies on the shown bytes and hidden count that
// takeInstanceChanges has just refreshed. With none hidden the bytes need not be read at all.
void Sprite3DBatchNode::fillInstanceMatrices() {
    instanceMatrices_.clear();
    const Mat4 base = copyBase();
    if (hiddenInstances_ == 0) {
        for (Sprite3D* instance : instances_) instanceMatrices_.push_back(instance->getNodeToParentTransform() * base);
        return;
    }
    Sprite3D* const* instances = instances_.data();
    const std::uint8_t* shown = shown_.data();
    for (std::size_t i = 0, count = instances_.size(); i < count; ++i)
        if (shown[i]) instanceMatrices_.push_back(instances[i]->getNodeToParentTransform() * base);
}

void Sprite3DBatchNode::draw(const Mat4& transform, std::uint32_t flags) {
    if (instancingSupported_)
        drawInstances(transform, flags);
    else
        drawCombined(transform, flags);
}

// Sends a new vertex buffer and its contents to the render side through one command record. An
// empty upload is skipped. The data is copied into the record, so the caller may refill its vector
// straight away.
void Sprite3DBatchNode::uploadVertexBuffer(std::uint32_t kind, std::uint32_t elementSize, std::uint32_t count,
                                           unsigned usage, const void* data) {
    using R = BatchVertexBufferRecord;
    if (!count || !batchProxy_) return;
    auto* buffer = new VertexBuffer();
    if (!buffer->init(int(elementSize), int(count), usage)) {
        delete buffer;
        logError("_mat4Buffer init failed");
        return;
    }
    std::uint8_t* record = beginCommandRecord(commands(), std::uint32_t(R::sizeFor(count, elementSize)), R::kId, 0);
    if (!record) {
        // The record would have carried the buffer's pointer away; without a record this method
        // still owns the buffer and has to delete it.
        delete buffer;
        return;
    }
    // These five words are copied in one block, so their order has to match the record's layout
    // from kElementSize on.
    const std::uint32_t fields[5] = {elementSize, count, 0, kind, kStaticDraw};
    std::memcpy(record + R::kElementSize, fields, sizeof fields);
    writeCommandField(record, R::kProxy, batchProxy_);
    writeCommandField(record, R::kBuffer, buffer);
    copyBytes(record + R::kData, data, std::size_t(elementSize) * count);
}

void Sprite3DBatchNode::uploadMatrixPalette() {
    using R = BatchMatrixPaletteRecord;
    const auto count = static_cast<std::uint32_t>(matrixPalette_.size());
    std::uint8_t* record = beginCommandRecord(commands(), std::uint32_t(R::sizeFor(count)), R::kId, 0);
    if (!record) return;
    writeCommandField(record, R::kProxy, batchProxy_);
    writeCommandField(record, R::kMatrixSize, std::uint32_t(64));
    writeCommandField(record, R::kCount, count);
    copyBytes(record + R::kData, matrixPalette_.data(), 64 * std::size_t(count));
}

void Sprite3DBatchNode::drawInstances(const Mat4& transform, std::uint32_t flags) {
    // With no shown instance there is nothing to draw, and the division by the instance count
    // below is not reached.
    if (instanceMatrices_.empty()) return;
    const auto n = static_cast<int>(instances_.size());
    // Three instances of 30 matrices make a palette of 90; if the visit has dropped one, 60 are
    // expected and the sizes differ. Only the rows are built again; the clips do not move on.
    if (animatedBatch_ && matrixPalette_.size() != animations_.size() * paletteMatricesPerInstance()) {
        // Instances left after this frame's update: the palette follows them before it goes.
        matrixPalette_.clear();
        for (const std::unique_ptr<InstanceAnimation>& animation : animations_) appendPalette(*animation);
    }
    if (animatedBatch_) {
        matricesPerInstance_ = static_cast<int>(matrixPalette_.size()) / n;
        uploadMatrixPalette();
        if (instancesChanged_) {
            instancesChanged_ = false;
            boneOffsets_.clear();
            // The palette holds every instance; the shown ones point at their own rows.
            for (int i = 0; i < n; ++i)
                if (shown_[std::size_t(i)]) boneOffsets_.push_back(float(i * matricesPerInstance_));
            uploadVertexBuffer(BatchVertexBufferRecord::kKindBoneOffsets, 4, std::uint32_t(boneOffsets_.size()),
                               kStaticDraw, boneOffsets_.data());
        }
    }
    writeDrawRecord(transform, flags);
}

void Sprite3DBatchNode::drawCombined(const Mat4& transform, std::uint32_t flags) {
    if (castShadowMap_ && isShadowPassActive()) flags |= Sprite3D::kFlagShadowPass;
    writeDrawRecord(transform, flags);
}

void Sprite3DBatchNode::writeDrawRecord(const Mat4& transform, std::uint32_t flags) {
    using R = BatchDrawRecord;
    if (!batchProxy_ || batchMeshes_.empty()) return;
    if (!(flags & kFlagOwnKey)) {
        // The key packs the second draw order into the top 8 bits and the camera depth into the
        // low 24, so the order outweighs any depth: order 2 at depth 0x123 gives 0x02000123.
        // Without a visiting camera, or when the caller's flags already claim their own key, the
        // earlier key stays.
        if (const Camera* camera = Camera::getVisitingCamera())
            drawOrderKey_ = (std::uint32_t(secondDrawOrder_) << 24) | (camera->getDepthInView(transform) & 0xFFFFFFu);
    }
    flags |= (flags & kFlagOwnKey) || noDepthTest_ ? kFlagOwnKey : kFlagKeyed;
    std::uint32_t counts = 0;
    bool setChanged = false, dataChanged = false;
    for (Mesh* mesh : batchMeshes_) mesh->gatherLights(mesh->hasNormal(), lightMask_, counts, setChanged, dataChanged);
    // The mesh list is part of the record only after the set has changed, and the record's size
    // depends on it, so this is settled before the record is begun.
    const bool withList = meshesChanged_;
    const auto meshCount = static_cast<std::uint32_t>(batchMeshes_.size());
    std::uint8_t* record = beginCommandRecord(commands(), std::uint32_t(R::sizeFor(withList, meshCount)), R::kId, 0);
    if (!record) return;
    writeCommandField(record, R::kFlags, flags);
    const float colour[4] = {getDisplayedColor().r / 255.0f, getDisplayedColor().g / 255.0f,
                             getDisplayedColor().b / 255.0f, getDisplayedOpacity() / 255.0f};
    writeCommandField(record, R::kColor, colour);
    writeCommandField(record, R::kProxy, batchProxy_);
    writeCommandField(record, R::kModelView, transform.m);
    writeCommandField(record, R::kGlobalZ, getGlobalZOrder());
    const std::uint8_t bytes[6] = {std::uint8_t(instancingSupported_), std::uint8_t(lit_), std::uint8_t(setChanged),
                                   std::uint8_t(dataChanged), std::uint8_t(animatedBatch_), std::uint8_t(withList)};
    writeCommandField(record, R::kInstancing, bytes);
    // Four 32-bit words, hence the 16 bytes copied. Combined meshes already contain all their
    // copies and are drawn once, so their instance count is 1.
    const std::uint32_t words[4] = {counts, drawOrderKey_, meshCount,
                                    instancingSupported_ ? std::uint32_t(instanceMatrices_.size()) : 1u};
    std::memcpy(record + R::kLightCounts, words, 16);
    if (withList) {
        for (std::uint32_t i = 0; i < meshCount; ++i)
            writeCommandField(record, R::kSize + i * std::uint32_t(sizeof(void*)), batchMeshes_[i]->getProxy());
        // Cleared only once the list is written: if no record could be begun, the early return
        // above leaves the flag set and the next draw sends the list.
        meshesChanged_ = false;
    }
}

void Sprite3DBatchNode::postToTwin(std::function<void(Sprite3DBatchNodeProxy&)> task) {
    if (!batchProxy_) return;
    // The task holds the proxy pointer and copies of its values, not this node, so the render
    // thread reads nothing the game thread may be changing.
    ThreadTaskManager::getInstance()->postRenderTask([twin = batchProxy_, task = std::move(task)] { task(*twin); });
}

void Sprite3DBatchNode::enableAlphaTest(bool on) {
    if (on == alphaTestEnabled_) return;
    alphaTestEnabled_ = on;
    // This setting, like fog, light mask, specular and shadow, goes two ways: at once to the
    // proxy, and by its changed flag to cloned children on a later visit.
    alphaTestChanged_ = true;
    postToTwin([on](Sprite3DBatchNodeProxy& twin) { twin.enableAlphaTest(on); });
}

void Sprite3DBatchNode::enableFog(bool on) {
    if (on == fogEnabled_) return;
    fogEnabled_ = on;
    fogChanged_ = true;
    postToTwin([on](Sprite3DBatchNodeProxy& twin) { twin.enableFog(on); });
}

void Sprite3DBatchNode::setLightMask(std::uint32_t mask) {
    if (mask == lightMask_) return;
    lightMask_ = mask;
    // Besides the proxy and the children, the mask decides in visit whether the batch is lit and
    // in writeDrawRecord which lights are gathered.
    lightMaskChanged_ = true;
    postToTwin([mask](Sprite3DBatchNodeProxy& twin) { twin.setLightMask(mask); });
}

void Sprite3DBatchNode::enableSpecular(bool on, float intensity, float power, Texture2D* texture) {
    if (on == specularEnabled_ && intensity == specularIntensity_ && power == specularPower_ &&
        texture == specularTexture_)
        return;
    const Mesh* first = batchMeshes_.empty() ? nullptr : batchMeshes_.front();
    // A negative intensity or power asks for the first batch mesh's own value, or for 1 and 2 when
    // there is no mesh yet.
    if (intensity < 0) intensity = first ? first->getSpecularIntensity() : 1.0f;
    if (power < 0) power = first ? first->getSpecularPower() : 2.0f;
    specularEnabled_ = on;
    specularIntensity_ = intensity;
    specularPower_ = power;
    // The new texture is retained before the old one is released, because both may be the same
    // object and this node may hold its last reference.
    if (texture) texture->retain();
    if (specularTexture_) specularTexture_->release();
    specularTexture_ = texture;
    specularChanged_ = true;
    Texture2DProxy* twinTexture = texture ? texture->getProxy() : nullptr;
    postToTwin([on, intensity, power, twinTexture](Sprite3DBatchNodeProxy& twin) {
        twin.enableSpecular(on, intensity, power, twinTexture);
    });
}

// Records the shadow settings and registers the template sprite as the caster for the whole batch.
// The registry's type picks the way: type 2 uses a ground shadow, any other the shadow map.
// Switching one on first takes the template out of the other, so it is not registered twice.
void Sprite3DBatchNode::setCastShadow(bool on, float groundHeight, std::int16_t offsetX, std::int16_t offsetZ) {
    if (on == castShadow_) return;
    castShadow_ = on;
    groundHeight_ = groundHeight;
    shadowOffsetX_ = offsetX, shadowOffsetZ_ = offsetZ;
    castShadowChanged_ = true;
    ShadowRegistry* registry = shadowRegistry();
    if (registry && templateSprite_) {
        const std::uint16_t casterBit = Sprite3D::kShadowCasterCameraBit;
        if (registry->shadowType() == 2) {
            if (on != castGroundShadow_) {
                castGroundShadow_ = on;
                if (on && castShadowMap_) {
                    registry->removeShadowCaster(templateSprite_);
                    // Only the shadow-map way uses the caster bit in the camera mask, so a change
                    // to the ground shadow has to remove it.
                    setCameraMask(getCameraMask() & std::uint16_t(~casterBit), true);
                    castShadowMap_ = false;
                }
                if (on) registry->addShadowCaster(templateSprite_);
                else registry->removeShadowCaster(templateSprite_);
            }
        } else if (on != castShadowMap_) {
            castShadowMap_ = on;
            if (on && castGroundShadow_) {
                registry->removeShadowCaster(templateSprite_);
                castGroundShadow_ = false;
            }
            if (on) registry->addShadowCaster(templateSprite_);
            else registry->removeShadowCaster(templateSprite_);
            setCameraMask(on ? std::uint16_t(getCameraMask() | casterBit) : std::uint16_t(getCameraMask() & ~casterBit),
                          true);
        }
    }
    // The render side does not read the game thread's shadow settings: their values go along.
    const MeshEffectServices& services = meshEffectServices();
    Sprite3DBatchNodeProxy::GroundShadowScene scene;
    const Vec4 colour = services.shadowColor();
    scene.colour = {colour.x, colour.y, colour.z, colour.w};
    // Without a global light the direction is the normalized (-1, -1, -1), about -0.577 on each
    // axis.
    scene.lightDir = services.globalLightDirection().value_or(Vec3{-1, -1, -1}).normalized();
    scene.height = services.groundShadowHeight();
    postToTwin([map = castShadowMap_, ground = castGroundShadow_, groundHeight, offsetX, offsetZ,
                scene](Sprite3DBatchNodeProxy& twin) {
        twin.setCastShadow(map, ground, groundHeight, offsetX, offsetZ, scene);
    });
}

// Passes on only the settings that changed since the last call, so values set on a child directly
// survive changes to other settings. Children that are not 3D sprites get the depth-test setting
// alone.
void Sprite3DBatchNode::applySettingsToChildren() {
    if (!(fogChanged_ || alphaTestChanged_ || castShadowChanged_ || lightMaskChanged_ || specularChanged_)) return;
    for (Node* child : children_) {
        child->setNoDepthTest(noDepthTest_, false);
        auto* sprite = dynamic_cast<Sprite3D*>(child);
        if (!sprite) continue;
        if (lightMaskChanged_) sprite->setLightMask(lightMask_);
        if (castShadowChanged_) sprite->setCastShadow(castShadow_, groundHeight_, 0, 0);
        if (alphaTestChanged_) sprite->enableAlphaTest("", alphaTestEnabled_);
        if (fogChanged_) sprite->enableFog("", fogEnabled_);
        if (specularChanged_)
            sprite->enableSpecular("", specularEnabled_, specularIntensity_, specularPower_, specularTexture_);
    }
    // Cleared after the loop, since each child has to see the same flags.
    fogChanged_ = alphaTestChanged_ = castShadowChanged_ = lightMaskChanged_ = specularChanged_ = false;
}

// Gives -1 for a static instance or an index out of range. Indices move down when an earlier
// instance is removed or dropped in a visit, so a caller should not keep one across frames.
int Sprite3DBatchNode::getInstanceClipState(std::size_t instance) const {
    return instance < animations_.size() ? int(animations_[instance]->state) : -1;
}

// The time is a fraction of the whole clip counted from the start of the played range; 0 also
// stands for no animation.
float Sprite3DBatchNode::getInstanceClipTime(std::size_t instance) const {
    return instance < animations_.size() ? animations_[instance]->time : 0.0f;
}

// The animation keeps its reference; a caller that needs the skeleton beyond the instance's life
// must retain it.
Skeleton3D* Sprite3DBatchNode::getInstanceSkeleton(std::size_t instance) const {
    return instance < animations_.size() ? animations_[instance]->skeleton : nullptr;
}

}  // namespace engine
