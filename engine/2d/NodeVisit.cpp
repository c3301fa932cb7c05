// Node: the visit of a camera pass — flags, clip culling, the camera-mask test, the draw-order
// key and the order of children and self.
#include <cmath>
#include <typeinfo>

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"

namespace engine {

// The walk starts from the director's current model-view matrix. Passing kTransformDirty treats
// the root as moved, so its matrix is rebuilt against that parent instead of being reused from an
// earlier pass.
void Node::visit() {
    visit(fromDirectorMatrix(Director::getInstance()->getMatrix(MatrixStack::ModelView)), visit_flag::kTransformDirty);
}

void Node::visit(const dmath::Mat4& parentTransform, std::uint32_t flags) {
    visit(fromDirectorMatrix(parentTransform), flags);
}

// typeid compares the exact dynamic type, so a subclass of Node or Sprite fails the first two
// tests. It gets kOwnLean only if it is a Sprite whose hasOwnLeanVisit() agrees, otherwise kOther.
Node::VisitKind Node::findVisitKind() const {
    const std::type_info& type = typeid(*this);
    if (type == typeid(Node)) return VisitKind::kNode;
    if (type == typeid(Sprite)) return VisitKind::kSprite;
    const auto* sprite = dynamic_cast<const Sprite*>(this);
    return sprite && sprite->hasOwnLeanVisit() ? VisitKind::kOwnLean : VisitKind::kOther;
}

void Node::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!visible_) {
        // Writes nothing until shown again, which marks the change.
        retainable_ = isPlainForRetain();
        return;
    }
    visitAndDraw(parentTransform, parentFlags, true);
}

// Flattened: the steps are small and run for every visited node, their calls cost as much.
[[gnu::flatten]] void Node::visitAndDraw(const Mat4& parentTransform, std::uint32_t parentFlags, bool ready) {
    // Cleared first because the early return below would otherwise leave a true value from an
    // earlier pass.
    retainable_ = false;
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // A pass that moves or re-culls the subtree changes state that kept records stand for.
    if (flags & (visit_flag::kDirtyMask | visit_flag::kCameraChanged)) invalidateRetainedRecords();
    if (flags & visit_flag::kDirtyMask) {
        updateClipCulling();
        onVisitTransformDirty();
    }
    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!updateVisitFlags(visibleByCamera, flags)) return;
    const bool plain = isPlainForRetain();
    // Only children and subclasses' draws read the director's matrix: a plain leaf skips it.
    Director* director = plain && children_.empty() ? nullptr : Director::getInstance();
    if (director) director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(modelViewTransform_));
    // A failed clip test or a false ready suppresses only this node's own draw; its children are
    // still visited.
    const bool retainable = visitChildrenAndDraw(visibleByCamera && clipVisible_ && ready, flags);
    if (director) director->popMatrix(MatrixStack::ModelView);
    retainable_ = retainable && !multiCamera_ && !missedTransformChange_ && plain;
}

std::uint32_t Node::processParentFlags(const Mat4& parentTransform, std::uint32_t parentFlags) {
    // Runs before the flags are gathered, so a position recomputed here counts in the same pass.
    // With normalizedPosition_.x at 0.5 and a parent 200 wide, position.x becomes 100.
    if (usingNormalizedPosition_ && parent_ &&
        ((parentFlags & visit_flag::kContentSizeDirty) || normalizedPositionDirty_)) {
        const Size s = parent_->contentSize_;
        transformState_.position.x = normalizedPosition_.x * s.width;
        transformState_.position.y = normalizedPosition_.y * s.height;
        markTransformDirty();
        normalizedPositionDirty_ = false;
    }
    std::uint32_t flags = parentFlags;
    if (transformUpdated_) flags |= visit_flag::kTransformDirty;
    if (contentSizeDirty_) flags |= visit_flag::kContentSizeDirty;
    if (flags & visit_flag::kDirtyMask) Mat4::multiply(parentTransform, getNodeToParentTransform(), modelViewTransform_);
    // Written only when set: an unchanged node's line stays clean.
    if (transformUpdated_) transformUpdated_ = false;
    if (contentSizeDirty_) contentSizeDirty_ = false;
    return flags;
}

void Node::updateClipCulling() {
    clipVisible_ = true;
    if (clipRect_.size.isZero()) {
        // A zero rectangle is either "no clip" or an empty clip.
        if (hasClipRect_) {
            clipVisible_ = false;
            return;
        }
        if (!parent_ || !parent_->hasClipRect_) return;
        // A node without a clip of its own takes its parent's rectangle; if that is zero too, the
        // parent has an empty clip and this node is culled with it.
        setClipRect(parent_->clipRect_);
        if (clipRect_.size.isZero()) {
            clipVisible_ = false;
            return;
        }
    }
    clipVisible_ = getBoundingBoxInWorldSpace().intersectsRect(clipRect_);
}

bool Node::isVisitableByVisitingCamera() const {
    const Camera* camera = Camera::getVisitingCamera();
    // Outside a camera pass every node qualifies. Otherwise one shared bit is enough: camera flag
    // 2 against mask 3 gives 2, so the node is visible.
    return !camera || (camera->getCameraFlag() & cameraMask_) != 0;
}

// Returns whether the visit goes on. flags is a reference because bits added here must reach the
// draw and the children.
bool Node::updateVisitFlags(bool visibleByCamera, std::uint32_t& flags) {
    if (visibleByCamera) {
        // The pass that missed the change already cleared transformUpdated_, so the dirty bits are
        // put back for the first camera that does see the node.
        if (missedTransformChange_) {
            flags |= visit_flag::kDirtyMask;
            missedTransformChange_ = false;
        }
        if ((flags & (visit_flag::kDepthSorted | visit_flag::kSharedKey)) &&
            (flags & (visit_flag::kDirtyMask | visit_flag::kCameraChanged))) {
            if (flags & visit_flag::kSharedKey) {
                for (Node* child : children_) child->setDrawOrderKey(drawOrderKey_, false);
            } else if (const Camera* camera = Camera::getVisitingCamera()) {
                // The second draw order fills the top 8 bits and outranks depth, which is masked
                // to 24 bits so it cannot spill over: order 2 and depth 5 give 0x02000005.
                drawOrderKey_ = (std::uint32_t(secondDrawOrder_) << 24) | (getCameraDepth(camera) & 0xFFFFFFu);
            }
        }
        return true;
    }
    if (flags & visit_flag::kDirtyMask) {
        missedTransformChange_ = true;
        invalidateRetainedRecords();
    }
    // A node hidden from this camera still lets its children be visited, unless it asks to stop
    // the tree there; an active shadow pass overrides that request.
    return !(stopVisitTreeOnDiffCam_ && !isShadowPassActive());
}

void Node::drawAt(std::uint32_t flags) {
    if (flags & visit_flag::kSnap) {
        // Only a copy is floored, so modelViewTransform_ keeps its fraction for later passes. A
        // translation of 10.7 draws at 10, and -0.5 at -1.
        Mat4 snapped = modelViewTransform_;
        snapped.m[12] = std::floor(snapped.m[12]);
        snapped.m[13] = std::floor(snapped.m[13]);
        draw(snapped, flags);
    } else {
        draw(modelViewTransform_, flags);
    }
}

bool Node::visitChildrenAndDraw(bool drawSelf, std::uint32_t flags) {
    // Set in the local flags, so it reaches this node's draw and its subtree but not its siblings.
    if (posRoundUpInteger_) flags |= visit_flag::kSnap;
    if (children_.empty()) {
        if (drawSelf) drawAt(flags);
        return true;
    }
    // The count below relies on sorted order: with z orders -2, -1, 0, 3 it stops at 2, so two
    // children draw behind this node and two in front.
    sortAllChildren();
    std::size_t firstNonNegative = 0;
    while (firstNonNegative < children_.size() && children_[firstNonNegative]->localZOrder_ < 0) ++firstNonNegative;
    const bool retainable = visitChildrenRange(0, firstNonNegative, flags);
    if (drawSelf) drawAt(flags);
    // The call stands left of && on purpose: the other way round, a non-retainable back range
    // would skip visiting the front children.
    return visitChildrenRange(firstNonNegative, children_.size(), flags) && retainable;
}

}  // namespace engine
