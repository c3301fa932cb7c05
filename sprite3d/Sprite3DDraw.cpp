// A 3D sprite in the frame: its visit (culling, shadow pass, draw-order key, bone update for
// attachments), its draw (one draw per mesh) and its bounds.
#include <algorithm>
#include <cstring>

#include "engine/2d/Camera.h"
#include "engine/2d/ComponentContainer.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/3d/Mesh.h"
#include "engine/base/Director.h"
#include "engine/renderer/RenderCommand.h"
#include "sprite3d/AttachNode.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3D.h"

namespace engine {
namespace {

constexpr std::uint8_t kInverseKinematicsComponent = 3;

// Compares bits, so 0 and -0 count as different; such a mismatch costs calculateAABB one more
// computation.
bool sameBits(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

AABB visibleMeshesBox(const std::vector<Mesh*>& meshes) {
    AABB box;
    for (const Mesh* mesh : meshes)
        if (mesh->isVisible()) box.merge(mesh->getAABB());
    return box;
}

}  // namespace

void Sprite3D::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    retainable_ = false;
    if (componentContainer_) componentContainer_->visit(0);
    if (!visible_) return;
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Kept apart from flags, which gains bits below: the shared-key tests ask what
    // processParentFlags answered.
    const std::uint32_t processed = flags;
    const bool shadowPass = castShadow_ && isShadowPassActive();
    if (shadowPass) {
        flags |= kFlagShadowPass;
        // A change seen in the shadow pass is noted, so that the next ordinary pass renews the
        // draw-order key and the culling result even if its own flags are clean.
        if (flags & visit_flag::kDirtyMask) recheckVisibility_ = true;
    }
    const bool cameraOK = isVisitableByVisitingCamera();
    Camera* camera = Camera::getVisitingCamera();
    if (cameraOK) {
        // A change that arrived under a camera that does not visit this sprite was noted in the
        // else branch below; it is replayed now, or this pass would take the old state as current.
        if (missedTransformChange_) {
            flags |= visit_flag::kDirtyMask;
            missedTransformChange_ = false;
        }
        if (!shadowPass && ((flags & 7) || recheckVisibility_ || multiCamera_) && camera) {
            if (processed & visit_flag::kSharedKey) {
                for (Node* child : children_) child->setDrawOrderKey(drawOrderKey_, false);
            } else {
                // The second draw order sits above the 24 depth bits and so outranks depth: order
                // 2 and depth 0x1234 give 0x02001234.
                drawOrderKey_ =
                    (std::uint32_t(secondDrawOrder_) << 24) | (camera->getDepthInView(modelViewTransform_) & 0xFFFFFFu);
                if (noDepthTest_)
                    for (Node* child : children_) child->setDrawOrderKey(drawOrderKey_, false);
            }
        }
        // Attachments need current bone matrices before the visit goes on to the children, so the
        // update cannot wait for draw, which does it when there are none. The inverse kinematics
        // run afterwards, on the updated bones.
        if (skeleton_ && !attachments_.empty() && skeletonDirty_) {
            skeletonDirty_ = false;
            skeleton_->updateBoneMatrix();
            if (componentContainer_)
                if (Component* ik = componentContainer_->getComponentByKind(kInverseKinematicsComponent)) ik->update(0);
            bonesChanged_ = true;
        }
    } else {
        if (flags & visit_flag::kDirtyMask) missedTransformChange_ = true;
        // Leaves before pushMatrix, so the matrix stack stays balanced.
        if (stopVisitTreeOnDiffCam_ && !isShadowPassActive()) return;
    }
    if ((processed & visit_flag::kSharedKey) || noDepthTest_)
        flags |= RenderCommand::kFlagOverlay;
    else if (!force2DRender_)
        flags |= RenderCommand::kFlag3D;

    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(modelViewTransform_));
    // Without a trigger cull answers with its last result. A shadow pass does not count
    // recheckVisibility_, which waits for the ordinary pass.
    const bool triggered = (flags & 7) || multiCamera_ || (!shadowPass && recheckVisibility_);
    bool drawIt = cameraOK && !notReady_;
    const bool inside = cull(modelViewTransform_, triggered, shadowPass, drawIt);
    if (cullEffectChildren_) flags |= inside ? visit_flag::kInsideView : visit_flag::kOutsideView;
    visitChildrenAndDraw(drawIt && inside, flags);
    director->popMatrix(MatrixStack::ModelView);
}

// Shadow and ordinary passes keep separate results, since each may reuse its last one and their
// views differ. With both kinds of culling off the sprite counts as visible, and a test made
// without a camera answers visible too.
bool Sprite3D::cull(const Mat4& modelView, bool triggered, bool shadowPass, bool drawIt) {
    bool& result = shadowPass ? shadowInFrustum_ : inFrustum_;
    Camera* camera = Camera::getVisitingCamera();
    if (!sphereCulling_ && !aabbCulling_) {
        result = true;
    } else if (drawIt && !sphereCulling_) {
        if (!camera) {
            result = true;
        } else if (triggered) {
            const AABB& box = calculateAABB(modelView);
            result = camera->isVisibleInFrustum(box.min, box.max);
        }
    } else if (drawIt && triggered) {
        result = !camera || camera->isSphereInFrustum(modelView.transformPoint(sphereCenter_), sphereRadius_);
    } else {
        // Returns early so that recheckVisibility_ stays set and the test is made up for once the
        // sprite can be drawn.
        return result;
    }
    if (!shadowPass) recheckVisibility_ = false;
    return result;
}

void Sprite3D::draw(const Mat4& transform, std::uint32_t flags) {
    // The counterpart of the update in visit, for sprites without attachments: nothing needs their
    // bones earlier, so the work is put off until the sprite is drawn.
    if (skeleton_ && attachments_.empty() && skeletonDirty_) {
        skeletonDirty_ = false;
        skeleton_->updateBoneMatrix();
        bonesChanged_ = true;
    }
    const Vec4 colour{displayedColor_.r / 255.0f, displayedColor_.g / 255.0f, displayedColor_.b / 255.0f,
                      displayedOpacity_ / 255.0f};
    if (Scene* scene = Scene::getRunningScene()) {
        const bool lit = (scene->getLightMask() & lightMask_) != 0;
        // Materials are refreshed when the light state flips, not on each draw.
        if (lit != usesLight_) {
            usesLight_ = lit;
            refreshPendingMeshMaterials();
        }
    }
    if (receiveShadow_)
        if (const ShadowRegistry* shadows = shadowRegistry(); shadows && shadows->shadowsActive())
            flags |= kFlagReceiveShadow;
    // Seen by cameras of more than one flag, each pass is another camera's for the meshes' uniforms.
    if (multiCamera_) flags |= visit_flag::kCameraChanged;
    for (Mesh* mesh : meshes_) {
        if (bonesChanged_) mesh->setPaletteRequest(true);
        mesh->draw(globalZOrder_, transform, flags, usesLight_, lightMask_, colour, drawOrderKey_, elapsedSinceDraw_);
    }
    // Cleared after the loop, as each mesh has to see it.
    bonesChanged_ = false;
    elapsedSinceDraw_ = 0;
}

void Sprite3D::refreshPendingMeshMaterials() {
    for (Sprite3D* sprite : ownedTree())
        for (Mesh* mesh : sprite->meshes_)
            if (mesh->hasNormal()) mesh->refreshProxyMaterial();
}

void Sprite3D::setVisible(bool visible) {
    // A repeated value returns here, so showingChanges_ counts real changes: true, false, false,
    // true on a visible sprite adds 2.
    if (visible == visible_) return;
    Node::setVisible(visible);
    ++showingChanges_;
    if (!visible) return;
    // While the sprite was hidden, visit returned before processing the parent's flags, so changes
    // made meanwhile were not taken in.
    markTransformDirty();
    refreshPendingMeshMaterials();
}

void Sprite3D::onEnter() {
    Node::onEnter();
    if (!notReady_) refreshPendingMeshMaterials();
}

const Mat4& Sprite3D::getNodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    const NodeTransformState& s = transformState_;
    Mat4 m = Mat4::rotation(s.rotationQuat);
    m.m[12] = s.position.x, m.m[13] = s.position.y, m.m[14] = s.position.z;
    // Scaling the rotation's columns applies scale first, then rotation, then translation: scaleX
    // = 2 doubles m[0] to m[2] and leaves m[12] to m[14] alone.
    const float scales[3] = {s.scaleX, s.scaleY, s.scaleZ};
    for (int axis = 0; axis < 3; ++axis)
        if (scales[axis] != 1.0f)
            for (int row = 0; row < 3; ++row) m.m[axis * 4 + row] *= scales[axis];
    // Multiplied on the right, so it acts on points before the sprite's own transform.
    if (useAdditionalTransform_ && additionalTransform_) m = m * *additionalTransform_;
    transform_ = m;
    transformDirty_ = false;
    return transform_;
}

const AABB& Sprite3D::calculateAABB(const Mat4& transform) {
    // The result is reused until aabbDirty_ is set or the matrix differs. The returned reference
    // is to the one cached box, which a later call with another matrix overwrites.
    if (!aabbDirty_ && sameBits(transform, cachedAABBTransform_)) return cachedAABB_;
    cachedAABB_.reset();
    // The set box wins over the meshes, even when there are none or they are hidden.
    if (useFileAABB_) {
        cachedAABB_ = fileAABB_;
    } else if (meshes_.empty()) {
        return cachedAABB_;
    } else {
        cachedAABB_ = visibleMeshesBox(meshes_);
    }
    cachedAABB_.transform(transform);
    cachedAABBTransform_ = transform;
    aabbDirty_ = false;
    return cachedAABB_;
}

// 255 selects every mesh; another value selects those whose draw priority equals it. The boxes are
// merged without the sprites' transforms, unlike in getAABB.
AABB Sprite3D::getMeshesAABB(std::uint8_t skinFilter) {
    AABB box;
    for (Sprite3D* sprite : ownedTree()) {
        std::vector<Mesh*> selected;
        for (Mesh* mesh : sprite->meshes_)
            if (skinFilter == 255 || mesh->getDrawPriority() == skinFilter) selected.push_back(mesh);
        box.merge(visibleMeshesBox(selected));
    }
    return box;
}

AABB Sprite3D::getAABB() {
    AABB box;
    for (Sprite3D* sprite : ownedTree()) box.merge(sprite->calculateAABB(sprite->getNodeToWorldTransform()));
    return box;
}

AABB Sprite3D::getAABB(const std::vector<std::string>& includeNames, const std::vector<std::string>& excludeNames) {
    auto listed = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    AABB box;
    for (Sprite3D* sprite : ownedTree()) {
        std::vector<Mesh*> selected;
        for (Mesh* mesh : sprite->meshes_) {
            // A non-empty include list decides alone: with "body" in both lists, body is taken.
            // With both lists empty, each mesh is.
            const bool take = !includeNames.empty()   ? listed(includeNames, mesh->getName())
                              : !excludeNames.empty() ? !listed(excludeNames, mesh->getName())
                                                      : true;
            if (take) selected.push_back(mesh);
        }
        if (selected.empty()) continue;
        AABB own = visibleMeshesBox(selected);
        own.transform(sprite->getNodeToWorldTransform());
        box.merge(own);
    }
    return box;
}

Rect Sprite3D::getBoundingBox() const {
    const AABB box = const_cast<Sprite3D*>(this)->getAABB();
    if (box.isEmpty()) return Rect();
    // Depth is dropped: min (1, 2) and max (4, 6) give Rect(1, 2, 3, 4).
    return Rect(box.min.x, box.min.y, box.max.x - box.min.x, box.max.y - box.min.y);
}

void Sprite3D::setCustomLocalAABB(const AABB& box) { useFileAABB(box, true); }

void Sprite3D::enableCheckBoundingSphereVisible(bool enable, float radius, bool effectChild) {
    sphereCulling_ = enable;
    if (!enable) {
        sphereRadius_ = 0;
        cullEffectChildren_ = false;
        inFrustum_ = true;
        sphereCenter_ = Vec3();
        return;
    }
    sphereRadius_ = radius;
    cullEffectChildren_ = effectChild;
    // The two kinds of culling exclude each other. This switch affects this sprite alone, while
    // enableCheckAABBVisible goes through the owned tree.
    aabbCulling_ = false;
    markTransformDirty();
    // Without a visible mesh the box is empty: the sphere shrinks to the origin.
    const AABB box = visibleMeshesBox(meshes_);
    sphereCenter_ = box.isEmpty() ? Vec3() : (box.min + box.max) * 0.5f;
    // A negative radius asks for half the box's diagonal: (0, 0, 0) to (2, 4, 4) has diagonal 6,
    // so the centre is (1, 2, 2) and the radius 3.
    if (radius < 0) sphereRadius_ = box.isEmpty() ? 0 : (box.max - box.min).length() * 0.5f;
}

void Sprite3D::enableCheckAABBVisible(bool enable, bool effectChild) {
    for (Sprite3D* sprite : ownedTree()) {
        sprite->aabbCulling_ = enable;
        if (enable && sprite->sphereCulling_) {
            sprite->sphereCulling_ = false;
            sprite->sphereRadius_ = 0;
            sprite->sphereCenter_ = Vec3();
            sprite->markTransformDirty();
        }
        sprite->cullEffectChildren_ = enable && effectChild;
        // Counts as visible until the next test, so that an old result does not keep the sprite
        // hidden.
        sprite->inFrustum_ = true;
    }
}

float Sprite3D::intersectRayWithWorld(const Ray& ray, const Mat4& world, Vec3* outPoint, float maxDistance, bool recursive,
                                      bool returnIfFound, Vec3, Vec3, Vec3) {
    constexpr float kHitLimit = 1.01f;
    float best = Ray::kMiss;
    // With recursive this sprite's own box is enough, as the loop below asks the children; without
    // it the box covers the owned tree.
    const AABB box = recursive ? calculateAABB(getNodeToWorldTransform()) : getAABB();
    Vec3 hit;
    const float t = ray.intersectsAABB(box, &hit, maxDistance);
    // outPoint must not be null: a hit is written through it.
    if (t <= kHitLimit) {
        *outPoint = hit;
        best = t;
        if (returnIfFound) return t;
    }
    if (!recursive) return best;
    for (Node* child : children_) {
        if (!child) continue;
        Vec3 c0, c1, c2, childHit;
        const Size size = child->getContentSize();
        contentCorners(Rect(0, 0, size.width, size.height), c0, c1, c2);
        // best limits the child's search, so the loop ends with the nearest hit; with
        // returnIfFound the first hit ends it instead, nearest or not. The strict comparison below
        // keeps an echoed best from counting as a new hit.
        const float distance =
            child->intersectRayWithTransform(ray, world, &childHit, best, true, returnIfFound, c0, c1, c2);
        // A child without a hit answers the best it was given.
        if (distance <= kHitLimit && distance < best) {
            *outPoint = childHit;
            best = distance;
            if (returnIfFound) break;
        }
    }
    return best;
}

}  // namespace engine
