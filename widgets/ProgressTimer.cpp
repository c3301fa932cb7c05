/*
 * Builds the triangles that cover the visible share of a picture and lets a private sprite draw
 * them. A dirty flag defers the work: rebuild runs at the next draw or geometry query and picks
 * the sector, arc or bar builder. The builders work in a unit square, (0, 0) bottom left and (1,
 * 1) top right, which setVertex maps onto the drawer's quad for position and texture. The drawer
 * exists only once the sprite's texture is ready, which visit waits for.
 */
#include "widgets/ProgressTimer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/2d/SpriteFrame.h"

namespace engine {
namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr int kCorners = 4;

Vec2 lerp(Vec2 a, Vec2 b, float t) { return a * (1 - t) + b * t; }

// Counter-clockwise rotation about the pivot.
Vec2 rotate(Vec2 p, Vec2 pivot, float angle) {
    const Vec2 d = p - pivot;
    const float c = std::cos(angle), s = std::sin(angle);
    return Vec2(d.x * c - d.y * s, d.x * s + d.y * c) + pivot;
}

// Where the lines AB and CD cross: s along AB, t along CD; false when parallel and apart.
bool linesCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float& s, float& t) {
    if (a == b || c == d) return false;
    const Vec2 ba = b - a, dc = d - c, ac = a - c;
    const float denom = dc.y * ba.x - dc.x * ba.y;
    s = dc.x * ac.y - dc.y * ac.x;
    t = ba.x * ac.y - ba.y * ac.x;
    if (denom == 0) return s == 0 || t == 0;
    s /= denom;
    t /= denom;
    return true;
}

}  // namespace

ProgressTimer* ProgressTimer::create() {
    auto* timer = new ProgressTimer();
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer() {
    if (drawer_) drawer_->release();
    if (sprite_) sprite_->release();
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    // Marked here because setSprite returns early, without marking anything, when the sprite stays
    // the same.
    if (percentage_ != 0) dirty_ = true;
    percentage_ = 0;
    dropGeometry();
    setAnchorPoint({0.5f, 0.5f});
    type_ = Radial;
    reverse_ = false;
    midpoint_ = {0.5f, 0.5f};
    barChangeRate_ = {1, 1};
    setSprite(sprite);
    if (sprite_ && sprite_->getResState() == 2) resState_ = 2;
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == sprite_) return;
    // The new sprite is retained before the old one is released, in case the old one holds the
    // last other reference to it.
    if (sprite) sprite->retain();
    if (sprite_) sprite_->release();
    sprite_ = sprite;
    setContentSize(sprite_ ? sprite_->getContentSize() : Size());
    dropGeometry();
    dirty_ = true;
    resState_ = sprite_ && sprite_->getResState() == 2 ? 2 : 0;
    makeDrawer();
}

void ProgressTimer::makeDrawer() {
    if (drawer_) drawer_->release();
    drawer_ = nullptr;
    if (!sprite_ || !sprite_->getTexture() || resState_ != 2) return;
    drawer_ = Sprite::createWithTexture(sprite_->getTexture(), sprite_->getTextureRect(), false);
    if (!drawer_) return;
    // Held by this node but not as a child, so colour, z order, camera mask and the visit itself
    // are passed on by hand.
    drawer_->retain();
    // The sprite's own quad places the geometry (its offset and rotation included).
    drawer_->setSpriteFrame(sprite_->getSpriteFrame());
    drawer_->setAnchorPoint({0, 0});
    drawer_->setPosition(0, 0);
    drawer_->setBlendFunc(sprite_->getBlendFunc());
    updateColour();
}

void ProgressTimer::dropGeometry() {
    vertices_.clear();
    indices_.clear();
}

void ProgressTimer::setType(int type) {
    if (type == type_) return;
    dropGeometry();
    type_ = type;
    dirty_ = true;
}

void ProgressTimer::setReverseProgress(bool reverse) {
    if (reverse == reverse_) return;
    reverse_ = reverse;
    dropGeometry();
    dirty_ = true;
}

void ProgressTimer::setPercentage(float percentage) {
    if (percentage == percentage_) return;
    percentage_ = std::clamp(percentage, 0.0f, 100.0f);
    dirty_ = true;
}

void ProgressTimer::setMidpoint(Vec2 midpoint) {
    midpoint_ = {std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f)};
}

void ProgressTimer::setStartAngle(int degrees) {
    // 360 becomes 359, not 0; a full turn is asked for with two equal angles.
    startAngle_ = std::clamp(degrees, 0, 359);
    dirty_ = true;
}

void ProgressTimer::setEndAngle(int degrees) {
    endAngle_ = std::clamp(degrees, 0, 359);
    dirty_ = true;
}

// ---- geometry ----

Vec2 ProgressTimer::boundaryTexCoord(int i) const {
    // Two bits per corner, x above y. Forward, i = 0 to 3 reads (1, 1), (1, 0), (0, 0), (0, 1):
    // clockwise from the top right. Reversed, the same pairs are read backwards, counter-clockwise
    // from the top left.
    constexpr unsigned kBits = 0x4B;
    if (i >= kCorners) return {0, 0};
    auto bit = [](int n) { return static_cast<float>((kBits >> n) & 1); };
    return reverse_ ? Vec2(bit(7 - 2 * i), bit(6 - 2 * i)) : Vec2(bit(2 * i + 1), bit(2 * i));
}

Vec2 ProgressTimer::texCoordFromAlpha(Vec2 alpha) const {
    const SpriteQuad& q = drawer_->getQuad();
    const SpriteFrame* frame = drawer_->peekSpriteFrame();
    const bool rotated = frame && frame->isRotated();
    // A rotated frame lies on its side in the texture, so moving across the picture moves along v
    // there.
    if (rotated) std::swap(alpha.x, alpha.y);
    return Vec2(q.bl.u * (1 - alpha.x) + q.tr.u * alpha.x, q.bl.v * (1 - alpha.y) + q.tr.v * alpha.y);
}

Vec2 ProgressTimer::vertexFromAlpha(Vec2 alpha) const {
    const SpriteQuad& q = drawer_->getQuad();
    return Vec2(q.bl.x * (1 - alpha.x) + q.tr.x * alpha.x, q.bl.y * (1 - alpha.y) + q.tr.y * alpha.y);
}

// Cuts the ray from the midpoint through the point with the line of each edge and keeps the
// nearest crossing ahead. From inside the square that crossing is on the border, although edges 1
// to 3 are not checked for their ends. The index equals the number of corners between 12 o'clock
// and the hit, which the builders rely on.
Vec2 ProgressTimer::radialHit(Vec2 point, int& index) const {
    float best = FLT_MAX;
    index = 0;
    for (int i = 0; i <= kCorners; ++i) {
        Vec2 a = boundaryTexCoord(i % kCorners), b = boundaryTexCoord((i + kCorners - 1) % kCorners);
        // The top edge is split at the midpoint into edges 0 and 4.
        if (i == 0) b = lerp(a, b, 1 - midpoint_.x);
        if (i == kCorners) a = lerp(a, b, 1 - midpoint_.x);
        float s = 0, t = 0;
        if (!linesCross(a, b, midpoint_, point, s, t)) continue;
        // Both halves lie on the same line and give the same t, so only s can tell which of them
        // was hit.
        if ((i == 0 || i == kCorners) && !(s >= 0 && s <= 1)) continue;
        if (t >= 0 && t < best) {
            best = t;
            index = i;
        }
    }
    return midpoint_ + (point - midpoint_) * best;
}

void ProgressTimer::setVertex(std::size_t i, Vec2 alpha) {
    V3F_C4B_T2F& v = vertices_[i];
    const Vec2 p = vertexFromAlpha(alpha), t = texCoordFromAlpha(alpha);
    v.x = p.x, v.y = p.y, v.z = 0, v.u = t.x, v.v = t.y;
}

void ProgressTimer::fan(int vertexCount) {
    vertices_.assign(static_cast<std::size_t>(vertexCount), V3F_C4B_T2F{});
    indices_.clear();
    for (int k = 0; k + 2 < vertexCount; ++k) {
        for (int i : {0, k + 1, k + 2}) indices_.push_back(static_cast<std::uint16_t>(i));
    }
}

void ProgressTimer::updateRadial() {
    const float alpha = percentage_ / 100;
    const Vec2 top(midpoint_.x, 1);
    // The rotation is counter-clockwise, so forward progress turns by the remainder. At 25 percent
    // and a centred midpoint it turns 270 degrees to (1, 0.5); the hit is on edge 1, and the fan
    // is midpoint, top, corner (1, 1) and hit.
    const Vec2 point = rotate(top, midpoint_, kTwoPi * (reverse_ ? alpha : 1 - alpha));
    int index = 0;
    Vec2 hit = top;
    // At 100 percent the ray points straight up again and could not be told from 0 percent, so all
    // four corners are taken outright.
    if (alpha == 1) {
        index = kCorners;
    } else if (alpha != 0) {
        hit = radialHit(point, index);
    }
    fan(index + 3);
    setVertex(0, midpoint_);
    setVertex(1, top);
    for (int i = 0; i < index; ++i) setVertex(static_cast<std::size_t>(i + 2), boundaryTexCoord(i));
    setVertex(static_cast<std::size_t>(index + 2), hit);
}

void ProgressTimer::updateRadialArc() {
    const float alpha = percentage_ / 100;
    const Vec2 top(midpoint_.x, 1);
    Vec2 startHit = top, currentHit = top;
    int b = 0, n = 0;
    if (alpha != 0) {
        const float start = static_cast<float>(startAngle_), end = static_cast<float>(endAngle_);
        float c = 0;
        if (!reverse_) {
            // Equal angles span a full turn, and a range through 12 o'clock wraps: 270 to 90 spans
            // 180 degrees, so at 75 percent c is 405, brought back to 45.
            c = start + (start < end ? end - start : end - start + 360) * alpha;
            if (c >= 360) c -= 360;
        } else {
            c = start - (end < start ? start - end : start - end + 360) * alpha;
            if (c < 0) c += 360;
        }
        const Vec2 startPoint = rotate(top, midpoint_, (1 - start / 360) * kTwoPi);
        const Vec2 currentPoint = rotate(top, midpoint_, (1 - c / 360) * kTwoPi);
        int f = 0;
        startHit = radialHit(startPoint, b);
        currentHit = radialHit(currentPoint, f);
        // n counts the corners between the two hits. From 90 to 180 degrees around a centred
        // midpoint the hits lie on edges 1 and 2, so n = 1 and only corner 1, (1, 0), is inserted.
        // When the arc passes 12 o'clock and f falls below b, four is added.
        n = f - b;
        if (b > f) n += kCorners;
        // Two hits on one edge mean either a sliver or nearly a whole turn; the side of the start
        // on which c lies decides between no corner and all four.
        if (b == f) n = (!reverse_ ? c <= start : c >= start) ? kCorners : 0;
    }
    fan(n + 3);
    setVertex(0, midpoint_);
    std::size_t v = 1;
    // Both orders run counter-clockwise around the midpoint: forward from the current angle back
    // to the start, reversed from the start on to the current angle.
    if (!reverse_) {
        setVertex(v++, currentHit);
        for (int k = n - 1; k >= 0; --k) setVertex(v++, boundaryTexCoord((b + k) % kCorners));
        setVertex(v, startHit);
    } else {
        setVertex(v++, startHit);
        for (int k = 0; k < n; ++k) setVertex(v++, boundaryTexCoord((b + k) % kCorners));
        setVertex(v, currentHit);
    }
}

void ProgressTimer::updateBar() {
    const float alpha = percentage_ / 100;
    // Half the bar's extent. With rate (1, 0), midpoint (0, 0.5) and 40 percent it is (0.2, 0.5),
    // spanning x from -0.2 to 0.2; shift moves that to 0 to 0.4. A rate of 0 keeps the axis at
    // full size.
    const Vec2 offset =
        Vec2((1 - barChangeRate_.x) + alpha * barChangeRate_.x, (1 - barChangeRate_.y) + alpha * barChangeRate_.y) * 0.5f;
    Vec2 lo = midpoint_ - offset, hi = midpoint_ + offset;
    // Shifted back into the unit square, keeping the extent.
    auto shift = [](float& a, float& b) {
        if (a < 0) b += -a, a = 0;
        if (b > 1) a -= b - 1, b = 1;
    };
    shift(lo.x, hi.x);
    shift(lo.y, hi.y);
    const Vec2 inner[] = {{lo.x, hi.y}, {lo.x, lo.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    if (!reverse_) {
        vertices_.assign(4, V3F_C4B_T2F{});
        indices_ = {0, 1, 2, 3, 2, 1};
        for (std::size_t i = 0; i < 4; ++i) setVertex(i, inner[i]);
    } else {
        // Reversed, the bar is the gap: one quad runs from the left border to it, another from it
        // to the right border. In the 40 percent example the left quad has no width and the right
        // one covers 0.4 to 1.
        vertices_.assign(8, V3F_C4B_T2F{});
        indices_ = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
        const Vec2 outer[] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
        for (std::size_t i : {0u, 1u}) setVertex(i, outer[i]);
        for (std::size_t i : {6u, 7u}) setVertex(i, outer[i - 4]);
        for (std::size_t i = 0; i < 4; ++i) setVertex(i + 2, inner[i]);
    }
}

void ProgressTimer::rebuild() {
    dirty_ = false;
    // Without a drawer the geometry is empty; setSprite and visit mark it dirty again when they
    // try to make one.
    if (!sprite_ || !drawer_) {
        dropGeometry();
        return;
    }
    if (type_ == Radial) {
        if (startAngle_ != endAngle_ || startAngle_ != 0) {
            updateRadialArc();
        } else {
            updateRadial();
        }
    } else {
        updateBar();
    }
    PolygonInfo polygon;
    polygon.setTriangles(vertices_.data(), indices_.data(), static_cast<int>(vertices_.size()),
                         static_cast<int>(indices_.size()));
    drawer_->setPolygonInfo(polygon);
}

const std::vector<V3F_C4B_T2F>& ProgressTimer::vertices() {
    if (dirty_) rebuild();
    return vertices_;
}

const std::vector<std::uint16_t>& ProgressTimer::indices() {
    if (dirty_) rebuild();
    return indices_;
}

// ---- colour ----

void ProgressTimer::updateColour() {
    if (!drawer_) return;
    drawer_->setColor(getDisplayedColor());
    drawer_->setOpacity(getDisplayedOpacity());
}

void ProgressTimer::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    updateColour();
}

void ProgressTimer::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    updateColour();
}

void ProgressTimer::setGlobalZOrder(float z) {
    Node::setGlobalZOrder(z);
    if (drawer_) drawer_->setGlobalZOrder(z);
}

void ProgressTimer::setCameraMask(std::uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (drawer_) drawer_->setCameraMask(mask, true);
}

// ---- drawing ----

void ProgressTimer::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (resState_ == 0 && sprite_) {
        if (sprite_->checkTextureReady()) {
            resState_ = 2;
            // Read again because setSprite may have copied the size before the texture had loaded.
            setContentSize(sprite_->getContentSize());
            makeDrawer();
            dirty_ = true;
            if (isAsyncEnabled()) notifyAsyncDone();
        } else if (sprite_->getResState() == 3) {
            // A texture that failed ends the wait, reported once like a success.
            resState_ = 3;
            if (isAsyncEnabled()) notifyAsyncDone();
        }
    }
    Node::visit(parentTransform, parentFlags);
}

void ProgressTimer::draw(const Mat4& transform, std::uint32_t flags) {
    if (resState_ != 2) return;
    if (dirty_) rebuild();
    if (vertices_.empty() || !drawer_ || !drawer_->getTexture()) return;
    drawer_->visit(transform, flags);
}

}  // namespace engine
