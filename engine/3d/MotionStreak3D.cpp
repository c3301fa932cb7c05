/*
 * Game-side half of a ribbon stretched between two moving nodes. Each visit samples both world
 * positions and sends them with the delta and colour in an update record; draw sends the
 * transform, texture, blending and order in a second record. Both go to the render-side twin,
 * which start, stop and initProxy reach through render tasks, so their effect comes later than the
 * call. The nodes are held weakly, and the last known points stand in for a node that is gone.
 */
#include "engine/3d/MotionStreak3D.h"

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/2d/SceneServices.h"
#include "engine/3d/MotionStreak3DProxy.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {

void installMotionStreak3DCommandHandlers() {
    installCommandHandler(MotionStreak3DUpdateRecord::kId, &RCMD_MotionStreak3DUpdate_impl);
    installCommandHandler(MotionStreak3DDrawRecord::kId, &RCMD_MotionStreak3DDraw_impl);
}

WeakRef* holdWeakly(Node* node) {
    // Keeps the weak handle alive, not the node, so a streak does not prolong the life of what it
    // follows; the destructor gives the handle back.
    WeakRef* weak = node->getWeakRef();
    weak->retain();
    return weak;
}

Vec3 worldPoint(const Node& node) {
    const Mat4 world = node.getNodeToWorldTransform();
    // Elements 12 to 14 are the matrix's translation, which is where the node's own origin lands
    // in the world.
    return {world.m[12], world.m[13], world.m[14]};
}

}  // namespace

MotionStreak3D* MotionStreak3D::create(Node* node1, Node* node2, float fade, float minSeg, const Color3B& colour,
                                       Texture2D* texture) {
    return createNode<MotionStreak3D>([&](MotionStreak3D& streak) {
        return streak.init(node1, node2, fade, minSeg, colour, texture);
    });
}

MotionStreak3D::~MotionStreak3D() {
    for (WeakRef* weak : {node1_, node2_})
        if (weak) weak->release();
    if (texture_) texture_->release();
}

bool MotionStreak3D::init(Node* node1, Node* node2, float fade, float minSeg, const Color3B& colour,
                          Texture2D* texture) {
    // A fade of 0 or less would leave no room for the two samples a ribbon needs.
    if (!node1 || !node2 || !(fade > 0)) {
        // The test !(fade > 0) also sends a NaN fade here. Neither node is held yet at this point.
        logError("ERROR:Motion Streak has not pass a valid param.");
        return false;
    }
    setPosition3D({0, 0, 0});
    setAnchorPoint({0, 0});
    setIgnoreAnchorPointForPosition(true);
    node1_ = holdWeakly(node1);
    node2_ = holdWeakly(node2);
    // First values for the fallback that sample answers when a node is already gone.
    last1_ = worldPoint(*node1);
    last2_ = worldPoint(*node2);
    // Comes before setTexture, which swaps in another pair for a premultiplied texture; set
    // afterwards, it would undo that.
    blend_ = {770, 771};
    setTexture(texture);
    setColor(colour);
    realOpacity_ = displayedOpacity_ = 0;
    scheduleUpdate();
    return initProxy(fade, minSeg);
}

bool MotionStreak3D::initProxy(float fade, float minSeg) {
    installCommandHandlersOnce(&installMotionStreak3DCommandHandlers);
    if (proxy_) proxy_->releaseOnRenderThreadAndClear(&proxy_->node);
    proxy_ = new MotionStreak3DProxy();
    proxy_->node = this;
    // The task captures the twin itself, so it does not depend on a later change of proxy_.
    MotionStreak3DProxy* twin = proxy_;
    ThreadTaskManager::getInstance()->postRenderTask([twin, fade, minSeg] {
        twin->init(fade, minSeg, Director::getInstance()->getAnimationInterval());
    });
    return true;
}

void MotionStreak3D::onRelease() { releaseTwin(proxy_, &MotionStreak3DProxy::node, fence_); }

void MotionStreak3D::start() {
    if (MotionStreak3DProxy* twin = proxy_) ThreadTaskManager::getInstance()->postRenderTask([twin] { twin->start(); });
}

void MotionStreak3D::stop(bool removeExist) {
    if (MotionStreak3DProxy* twin = proxy_)
        ThreadTaskManager::getInstance()->postRenderTask([twin, removeExist] { twin->stop(removeExist); });
}

void MotionStreak3D::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    if (texture) {
        if (texture->hasPremultipliedAlpha()) blend_ = {1, 771};
        texture->lruRetain();
    }
    if (texture_) texture_->release();
    texture_ = texture;
}

Vec3 MotionStreak3D::sample(WeakRef* node, Vec3 last) const {
    const auto* target = static_cast<const Node*>(node->getTarget());
    // A node can be marked destroyed while its weak reference still has a target, so both are
    // tested.
    return target && !target->isDestroyed() ? worldPoint(*target) : last;
}

void MotionStreak3D::writeUpdateRecord() {
    last1_ = sample(node1_, last1_);
    last2_ = sample(node2_, last2_);
    // A node that died ends the sampling; what is there fades out.
    if (!nodeLost_ && (!node1_->getTarget() || !node2_->getTarget())) {
        // The flag makes the stop go out once, not on each later visit. Update records go on with
        // the frozen points, so the twin still receives the delta.
        nodeLost_ = true;
        stop(false);
    }
    using R = MotionStreak3DUpdateRecord;
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), R::kSize, R::kId, kCommandFlagPrepass);
    if (!record) return;
    writeCommandField(record, R::kProxy, proxy_);
    writeCommandField(record, R::kDelta, delta_);
    const std::uint8_t colour[4] = {displayedColor_.r, displayedColor_.g, displayedColor_.b, 0};
    writeCommandField(record, R::kColor, colour);
    writeCommandField(record, R::kPoint1, last1_);
    writeCommandField(record, R::kPoint2, last2_);
}

void MotionStreak3D::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    // The update goes ahead of Node::visit, so the new points are recorded before a draw record of
    // the same visit.
    if (proxy_) writeUpdateRecord();
    Node::visit(parentTransform,
                parentFlags | (noDepthTest_ ? RenderCommand::kFlagOverlay : RenderCommand::kFlag3D));
}

void MotionStreak3D::draw(const Mat4& transform, std::uint32_t flags) {
    if (!proxy_) return;
    using R = MotionStreak3DDrawRecord;
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), R::kSize, R::kId, 0);
    if (!record) return;
    writeCommandField(record, R::kProxy, proxy_);
    writeCommandField(record, R::kTransform, transform.m);
    writeCommandField(record, R::kFlags, flags);
    writeCommandField(record, R::kTexture, texture_ ? texture_->getProxy() : nullptr);
    writeCommandField(record, R::kBlendSrc, blend_.src);
    writeCommandField(record, R::kBlendDst, blend_.dst);
    const std::uint32_t target = isRenderTargetActive() ? 1 : 0;
    writeCommandField(record, R::kRenderTarget, target);
    writeCommandField(record, R::kGlobalZ, globalZOrder_);
    writeCommandField(record, R::kOrderKey, drawOrderKey_);
    // Either bit counts: visit adds the overlay one when depth testing is off and the 3D one
    // otherwise.
    const std::uint32_t is3D = (flags & (RenderCommand::kFlag3D | RenderCommand::kFlagOverlay)) ? 1 : 0;
    writeCommandField(record, R::kIs3D, is3D);
}

}  // namespace engine
