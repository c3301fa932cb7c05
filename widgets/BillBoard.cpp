/*
 * Replaces a node's rotation with one that faces the visiting camera while keeping its position
 * and scale. A visit refreshes the node's own transform, lets updateOrientation choose between a
 * full turn in orientTo, a plain move or no change, then draws children and sprite in
 * billboardTransform_. That matrix lives on between visits, so ray tests and skipped updates work
 * with the last orientation. Mode and update requests are kept as flags, which orientTo lowers
 * once it has run.
 */
#include "widgets/BillBoard.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/Camera.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/RenderCommand.h"

namespace engine {

namespace {

// Below this a length counts as zero and is not divided by. The square root of the smallest
// positive float is about 3.7e-23, so in setFixAxis the test in effect catches axes whose squared
// length underflows to zero.
constexpr float kTinyLength = 2e-37f;

// Matrices are column-major: elements 12 to 14 hold the translation, and column i starts at
// element 4 * i. Columns 0 to 2 are the node's axes, their lengths its scale.
Vec3 translationOf(const Mat4& m) { return {m.m[12], m.m[13], m.m[14]}; }
Vec3 column(const Mat4& m, int i) { return {m.m[4 * i], m.m[4 * i + 1], m.m[4 * i + 2]}; }
void setColumn(Mat4& m, int i, Vec3 v) { m.m[4 * i] = v.x, m.m[4 * i + 1] = v.y, m.m[4 * i + 2] = v.z; }
void setTranslation(Mat4& m, Vec3 v) { m.m[12] = v.x, m.m[13] = v.y, m.m[14] = v.z; }
Mat4 translated(const Mat4& m, Vec2 by) { return m * Mat4::translation(by.x, by.y, 0); }

}  // namespace

BillBoard::BillBoard() { setAnchorPoint({0.5f, 0.5f}); }

BillBoard* BillBoard::create(int mode) {
    BillBoard* billboard = createNode<BillBoard>();
    if (!billboard) return nullptr;
    billboard->noSelfDraw_ = true;
    billboard->mode_ = isValidMode(mode) ? mode : kViewPointOriented;
    return billboard;
}

BillBoard* BillBoard::create(const std::string& file, int mode) {
    BillBoard* billboard = createNode<BillBoard>();
    // A billboard whose image fails goes with the pool at the frame's end, its twin with it.
    if (!billboard || !billboard->initWithFile(file)) return nullptr;
    billboard->mode_ = isValidMode(mode) ? mode : kViewPointOriented;
    return billboard;
}

BillBoard* BillBoard::createWithTexture(Texture2D* texture, int mode) {
    BillBoard* billboard = createNode<BillBoard>();
    if (!billboard || !billboard->initWithTexture(texture)) return nullptr;
    billboard->mode_ = isValidMode(mode) ? mode : kViewPointOriented;
    return billboard;
}

void BillBoard::setMode(int mode) {
    if (!isValidMode(mode)) {
        logError("ERROR: BillBoard::setMode: mode %d is not 0 to 3, kept %d", mode, mode_);
        return;
    }
    mode_ = mode;
    modeChanged_ = true;
}

void BillBoard::setFixAxis(Vec3 axis) {
    const float squared = axis.dot(axis);
    fixAxis_ = squared == 1.0f || std::sqrt(squared) < kTinyLength ? axis : axis * (1.0f / std::sqrt(squared));
}

void BillBoard::setIsUpdateIntensive(bool on) {
    updateIntensive_ = on;
    needsUpdate_ = true;
}

void BillBoard::enableCheckBoundingSphereVisible(bool enable, float radius, bool passToChildren) {
    checkSphere_ = enable;
    if (!enable) {
        sphereRadius_ = 0;
        passToChildren_ = false;
        insideBounds_ = true;
        return;
    }
    // Example: a 100 by 50 box anchored at its middle gives w = 50 and h = 25, so the radius is
    // 0.5 * 55.9, about 28.
    if (radius < 0) {
        const float w = contentSize_.width * std::max(anchorPoint_.x, 1 - anchorPoint_.x);
        const float h = contentSize_.height * std::max(anchorPoint_.y, 1 - anchorPoint_.y);
        radius = 0.5f * std::sqrt(w * w + h * h);
    }
    sphereRadius_ = radius;
    passToChildren_ = passToChildren;
    markTransformDirty();
}

void BillBoard::orientTo(Camera& camera) {
    camera.getViewMatrix();
    const Mat4& view = camera.getViewInverseMatrix();
    const Vec2 a = getAnchorPointInPoints();
    const Mat4 local = translated(modelViewTransform_, a);
    // f points from the camera towards the billboard, away from the viewer; that is why the third
    // column is written with a minus sign further down.
    Vec3 f;
    // An orthographic camera's eye lies at infinity along its viewing direction: its position
    // (the corner of the window for the 2D default camera) would turn the billboard edge-on.
    if (mode_ == kViewPlaneOriented || camera.getType() == Camera::kOrthographic)
        f = view.transformVector({0, 0, -1});
    else
        f = translationOf(local) - translationOf(view);
    modeChanged_ = false;
    // A billboard exactly at the camera's position gives a zero vector, which cannot be
    // normalised.
    if (f.length() < kTinyLength) f = column(view, 2);
    f = f.normalized();
    Vec3 x, y;
    if (mode_ == kViewPointOriented || mode_ == kViewPlaneOriented) {
        y = view.transformVector({0, 1, 0});
        x = f.cross(y).normalized();
    } else {
        const Vec3& axis = fixAxis_;
        // In own space the axis is turned by the node but not scaled: the scale comes in below.
        const Vec3 w = mode_ == kFixedAxisWorld ? axis : modelViewTransform_.transformVector(axis).normalized();
        // c is at right angles to the view direction and the axis, and w x c is f without its part
        // along the axis, so the billboard turns about that axis alone. With f = (0, 0, -1) and
        // axis (0, 1, 0), c becomes (1, 0, 0), the x axis, and f stays as it is.
        const Vec3 c = f.cross(w).normalized();
        f = w.cross(c);
        // A mostly horizontal axis becomes the billboard's x and a mostly upright one its y, so
        // the picture is not laid on its side.
        if (axis.x * axis.x + axis.z * axis.z > axis.y * axis.y) {
            x = w;
            y = c * -1.0f;
        } else {
            x = c;
            y = w;
        }
    }
    Mat4 b;
    // The lengths of the old columns bring back the node's scale, which the unit axes lack. The
    // origin is put on the anchor point first and moved back by the anchor offset last, so the
    // turn pivots about the anchor.
    setColumn(b, 0, x * column(local, 0).length());
    setColumn(b, 1, y * column(local, 1).length());
    setColumn(b, 2, f * -column(local, 2).length());
    setTranslation(b, translationOf(local));
    billboardTransform_ = translated(b, a * -1.0f);
    needsUpdate_ = false;
}

bool BillBoard::updateOrientation(bool visibleByCamera, std::uint32_t flags) {
    // With continuous updating off, needsUpdate_ stays false after a full turn until setMode,
    // setIsUpdateIntensive or updateBillboards asks again.
    if (updateIntensive_ || modeChanged_) needsUpdate_ = true;
    const Vec2 a = getAnchorPointInPoints();
    if (!needsUpdate_) {
        if (!(flags & visit_flag::kDirtyMask)) return false;
        // Only the position follows; the rotation stays as the last full update left it.
        if (!a.isZero()) modelViewTransform_ = translated(modelViewTransform_, a);
        setTranslation(billboardTransform_, translationOf(modelViewTransform_));
        if (!a.isZero()) billboardTransform_ = translated(billboardTransform_, a * -1.0f);
        return true;
    }
    Camera* camera = Camera::getVisitingCamera();
    // Seen by cameras of more than one flag, it turns to each in its pass.
    const bool changed =
        (flags & (visit_flag::kDirtyMask | visit_flag::kCameraChanged)) || modeChanged_ || multiCamera_;
    if (!visibleByCamera || !camera || !changed) return false;
    orientTo(*camera);
    return true;
}

void BillBoard::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    retainable_ = false;
    if (!visible_) return;
    const bool visibleByCamera = isVisitableByVisitingCamera();
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Camera* camera = Camera::getVisitingCamera();
    constexpr std::uint32_t kRecheck = visit_flag::kDirtyMask | visit_flag::kCameraChanged;
    if (visibleByCamera) {
        // A visit by a camera that does not see the billboard may have used up the change flag, so
        // the change is put back for the first camera that does.
        if (missedTransformChange_) {
            flags |= visit_flag::kDirtyMask;
            missedTransformChange_ = false;
        }
        if (((flags & kRecheck) || multiCamera_) && camera) {
            // The second draw order fills the top 8 bits and the depth the low 24, so the order
            // outweighs the depth: order 1 at depth 5 gives 0x01000005. A key shared by the parent
            // is left alone.
            if (!(parentFlags & visit_flag::kSharedKey))
                drawOrderKey_ =
                    (std::uint32_t(secondDrawOrder_) << 24) | (camera->getDepthInView(modelViewTransform_) & 0xFFFFFFu);
            for (Node* child : children_) child->setDrawOrderKey(drawOrderKey_, false);
        }
    } else {
        if (flags & visit_flag::kDirtyMask) missedTransformChange_ = true;
        if (children_.empty() || (stopVisitTreeOnDiffCam_ && !isShadowPassActive())) return;
    }
    if ((parentFlags & visit_flag::kSharedKey) || noDepthTest_)
        flags |= RenderCommand::kFlagOverlay;
    else if (!force2DRender_)
        flags |= RenderCommand::kFlag3D;
    if (updateOrientation(visibleByCamera, flags)) flags |= visit_flag::kTransformDirty;
    if (flags & visit_flag::kDirtyMask) transformChanged_ = true;

    bool drawSelf = visibleByCamera && !noSelfDraw_;
    if (checkSphere_) {
        if (drawSelf) {
            // The last result is reused while neither transform nor camera changed; a missing
            // camera counts as outside.
            if ((flags & kRecheck) || multiCamera_)
                insideBounds_ = camera && camera->isSphereInFrustum(translationOf(billboardTransform_), sphereRadius_);
            drawSelf = insideBounds_;
        }
        if (passToChildren_) flags |= insideBounds_ ? visit_flag::kInsideView : visit_flag::kOutsideView;
    }
    // The children and the billboard itself are drawn in the billboard's frame.
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(billboardTransform_));
    // Saved and restored because orientTo and the depth key take the node's own position and scale
    // from this matrix, not those of the turned frame.
    const Mat4 modelView = modelViewTransform_;
    modelViewTransform_ = billboardTransform_;
    visitChildrenAndDraw(drawSelf, flags);
    modelViewTransform_ = modelView;
    director->popMatrix(MatrixStack::ModelView);
}

void BillBoard::draw(const Mat4& transform, std::uint32_t flags) {
    flushPolygonToProxy();
    addDrawCommand(transform, flags);
}

bool BillBoard::checkIntersectWithRay(Vec3 start, Vec3 end, Vec3* outPoint, bool recursive, bool returnIfFound,
                                      int type, const Rect& rect) {
    return checkIntersectWithRayAt(billboardTransform_, start, end, outPoint, recursive, returnIfFound, type, rect);
}

}  // namespace engine
