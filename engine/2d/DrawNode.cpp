/*
 * Turns each drawing call into DrawNodeVertex lists on the game thread and posts them to the twin
 * on the render thread, which keeps them until clear. The curve, circle and poly calls reduce to
 * point lists that go through drawPoly or drawPolygon, and vertices leave the node through post.
 * Bounds are widened here as shapes are added, because the node keeps no copy of the vertices to
 * measure later. Per visit, draw writes only one record with the transform, colour, blend and line
 * width, so an unchanged shape costs no new vertices. initProxy has to run first: without a twin,
 * post and draw do nothing.
 */
#include "engine/2d/DrawNode.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/2d/DrawNodeProxy.h"
#include "engine/2d/DrawNodeRecordHead.h"
#include "engine/2d/DrawVertexBuffer.h"
#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/kit/Math.h"

namespace engine {

namespace {

// Bounds start here and at every clear; only the maximum float would mean "nothing drawn".
constexpr float kResetMinimum = -1.17549435e-38f;


DrawNodeVertex vertex(Vec2 p, const Color4F& c, float u = 0, float v = 0) {
    return {p.x, p.y, channelByte(c.r), channelByte(c.g), channelByte(c.b), channelByte(c.a), u, v};
}
DrawNodeVertex vertex(Vec2 p, const Color4F& c, Vec2 uv) { return vertex(p, c, uv.x, uv.y); }

// Quarter turn counter-clockwise with y up: (1, 0) becomes (0, 1). Applied twice it gives the
// opposite vector, which drawSegment relies on.
Vec2 perp(Vec2 v) { return {-v.y, v.x}; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// A zero vector comes back unchanged, so coinciding points do not cause a division by zero.
Vec2 normalized(Vec2 v) {
    const float length = std::sqrt(dot(v, v));
    return length > 0 ? v * (1.0f / length) : v;
}

void installDrawNodeCommandHandler() { installCommandHandler(DrawNodeDrawRecord::kId, &RCMD_DrawNodeDraw_impl); }

}  // namespace

void ensureDrawNodeCommandHandler() { installCommandHandlersOnce(&installDrawNodeCommandHandler); }

DrawNode* DrawNode::create(float defaultLineWidth) {
    return createNode<DrawNode>([defaultLineWidth](DrawNode& node) {
        node.lineWidth_ = node.defaultLineWidth_ = defaultLineWidth;
        return node.init();
    });
}

DrawNode::~DrawNode() = default;

bool DrawNode::init() {
    // Plain GL blend factors; they travel in the draw record and reach GL::blendFunc as they are.
    blend_ = {1, 771};
    resetBounds();
    return initProxy();
}

// The handler goes in before the node can write a record that needs it. An earlier twin is let go
// first, so calling this again replaces the twin and the shapes it held.
bool DrawNode::initProxy() {
    ensureDrawNodeCommandHandler();
    if (proxy_) proxy_->releaseOnRenderThreadAndClear(&proxy_->node);
    proxy_ = new DrawNodeProxy();
    proxy_->node = this;
    DrawNodeProxy* twin = proxy_;
    // The twin's init makes GL objects, so it has to run on the render thread. Posting it here
    // puts it ahead of the appends posted later. The task captures the twin and not the node, so
    // it does not read proxy_ from another thread.
    ThreadTaskManager::getInstance()->postRenderTask([twin] { twin->init(); });
    return true;
}

// The fence is posted after the twin's release, and isSafeToDelete reports on that fence.
void DrawNode::onRelease() {
    releaseTwin(proxy_, &DrawNodeProxy::node);
    fence_.post();
}

void DrawNode::resetBounds() { minX_ = minY_ = kResetMinimum; }

void DrawNode::widen(Vec2 p) {
    minX_ = std::min(minX_, p.x), minY_ = std::min(minY_, p.y);
    maxX_ = std::max(maxX_, p.x), maxY_ = std::max(maxY_, p.y);
}

// The vertices are moved into the task, so callers may pass points that die when the call returns.
// The kind travels as an int because the header only forward-declares DrawNodeProxy.
void DrawNode::post(int kind, std::vector<DrawNodeVertex> vertices) {
    if (vertices.empty() || !proxy_) return;
    DrawNodeProxy* twin = proxy_;
    ThreadTaskManager::getInstance()->postRenderTask([twin, kind, vertices = std::move(vertices)] {
        twin->append(static_cast<DrawNodeProxy::Kind>(kind), vertices.data(), static_cast<int>(vertices.size()));
    });
}

// A square of two triangles around the centre. The edge coordinates run from -1 to 1, so their
// length is exactly 1 at distance r from the centre: with centre (10, 10) and r 2, the point (12,
// 10) gets (1, 0).
void DrawNode::drawDot(Vec2 c, float r, const Color4F& colour) {
    const DrawNodeVertex a = vertex({c.x - r, c.y - r}, colour, -1, -1), b = vertex({c.x - r, c.y + r}, colour, -1, 1),
                         d = vertex({c.x + r, c.y - r}, colour, 1, -1), e = vertex({c.x + r, c.y + r}, colour, 1, 1);
    widen({c.x - r, c.y - r});
    widen({c.x + r, c.y + r});
    post(DrawNodeProxy::kTriangles, {a, b, e, a, e, d});
}

// With widenBounds false the line is drawn but the node's bounds stay as they were.
void DrawNode::drawLine(Vec2 from, Vec2 to, const Color4F& colour, bool widenBounds) {
    if (widenBounds) {
        widen(from);
        widen(to);
    }
    post(DrawNodeProxy::kLines, {vertex(from, colour), vertex(to, colour)});
}

void DrawNode::drawPoint(Vec2 position, float pointSize, const Color4F& colour) {
    drawPoints(&position, 1, pointSize, colour);
}

// The size goes into u of each vertex, so points of different sizes share one buffer and one draw
// call.
void DrawNode::drawPoints(const Vec2* points, unsigned count, float pointSize, const Color4F& colour) {
    std::vector<DrawNodeVertex> vertices;
    vertices.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        vertices.push_back(vertex(points[i], colour, pointSize, 0));
        widen(points[i]);
    }
    post(DrawNodeProxy::kPoints, std::move(vertices));
}

// Lines are drawn as separate pairs, so inner points are stored twice. Four closed points give 3
// pairs plus the closing one, 8 vertices, which is the 2 * count reserved. A single open point
// gives no pair, and post drops the empty list.
void DrawNode::drawPoly(const Vec2* points, unsigned count, bool close, const Color4F& colour) {
    // Also guards points[count - 1] below, where an unsigned zero would wrap.
    if (count == 0) return;
    std::vector<DrawNodeVertex> vertices;
    vertices.reserve(2u * count);
    for (unsigned i = 0; i + 1 < count; ++i) {
        vertices.push_back(vertex(points[i], colour));
        vertices.push_back(vertex(points[i + 1], colour));
    }
    if (close) {
        vertices.push_back(vertex(points[count - 1], colour));
        vertices.push_back(vertex(points[0], colour));
    }
    for (unsigned i = 0; i < count; ++i) widen(points[i]);
    post(DrawNodeProxy::kLines, std::move(vertices));
}

namespace {
// The step depends on segments and the number of points on count, so a caller can ask for one
// point more than a full turn. Segments must not be zero. One spare slot is reserved for the
// centre that drawCircle may add.
std::vector<Vec2> circlePoints(Vec2 c, float radius, float angle, unsigned count, unsigned segments, float sx,
                               float sy) {
    const float step = 6.2831855f / static_cast<float>(segments);
    std::vector<Vec2> points;
    points.reserve(count + 1);
    for (unsigned i = 0; i < count; ++i) {
        const float a = angle + static_cast<float>(i) * step;
        points.push_back({std::cos(a) * radius * sx + c.x, std::sin(a) * radius * sy + c.y});
    }
    return points;
}
}  // namespace

// Asks for segments + 1 points, so the last falls back on the first up to rounding. With 4
// segments that is 5 points and 4 sides. When the centre is added, the path runs from the last
// point to the centre, and closing it leads back to the first point along the same radius.
void DrawNode::drawCircle(Vec2 centre, float radius, float angle, unsigned segments, bool lineToCentre, float scaleX,
                          float scaleY, const Color4F& colour) {
    if (segments == 0) return;
    std::vector<Vec2> points = circlePoints(centre, radius, angle, segments + 1, segments, scaleX, scaleY);
    if (lineToCentre) points.push_back(centre);
    drawPoly(points.data(), static_cast<unsigned>(points.size()), true, colour);
}

// Needs no repeated point, since the triangle fan of drawPolygon covers the whole outline. One or
// two segments give too few points and draw nothing; the zero border width turns the outline off.
void DrawNode::drawSolidCircle(Vec2 centre, float radius, float angle, unsigned segments, float scaleX, float scaleY,
                               const Color4F& colour) {
    if (segments == 0) return;
    const std::vector<Vec2> points = circlePoints(centre, radius, angle, segments, segments, scaleX, scaleY);
    drawPolygon(points.data(), static_cast<int>(points.size()), colour, 0, Color4F{0, 0, 0, 0});
}

// The weights sum to 1 for every t: at t = 0.5 they are 0.25, 0.5 and 0.25. The curve passes
// through origin and destination, while control only pulls it.
void DrawNode::drawQuadraticBezier(Vec2 origin, Vec2 control, Vec2 destination, unsigned segments,
                                   const Color4F& colour) {
    if (segments == 0) return;
    const auto points = curvePoints(segments, destination, [&](float t) {
        const float s = 1 - t;
        return origin * (s * s) + control * (2 * s * t) + destination * (t * t);
    });
    drawPoly(points.data(), static_cast<unsigned>(points.size()), false, colour);
}

// Same scheme with four weights: 0.125, 0.375, 0.375 and 0.125 at t = 0.5. Segments + 1 points
// left open give exactly that many lines.
void DrawNode::drawCubicBezier(Vec2 origin, Vec2 control1, Vec2 control2, Vec2 destination, unsigned segments,
                               const Color4F& colour) {
    if (segments == 0) return;
    const auto points = curvePoints(segments, destination, [&](float t) {
        const float s = 1 - t;
        return origin * (s * s * s) + control1 * (3 * s * s * t) + control2 * (3 * s * t * t) +
               destination * (t * t * t);
    });
    drawPoly(points.data(), static_cast<unsigned>(points.size()), false, colour);
}

void DrawNode::drawSegment(Vec2 a, Vec2 b, float r, const Color4F& colour) {
    // n is the unit normal of the segment and t points from b back towards a. For a = (0, 0), b =
    // (10, 0), r = 1 they are (0, 1) and (-1, 0), so c0 to c3 are (11, -1), (11, 1), (10, -1),
    // (10, 1) and c4 to c7 are (0, -1), (0, 1), (-1, -1), (-1, 1).
    const Vec2 n = normalized(perp(b - a)), t = perp(n);
    const Vec2 nw = n * r, tw = t * r;
    const Vec2 c0 = b - (nw + tw), c1 = b + (nw - tw), c2 = b - nw, c3 = b + nw;
    const Vec2 c4 = a - nw, c5 = a + nw, c6 = a - (nw - tw), c7 = a + (nw + tw);
    const Vec2 minusN = n * -1.0f;
    auto v = [&](Vec2 p, Vec2 uv) { return vertex(p, colour, uv); };
    // Two triangles for the cap beyond b, two for the body, two for the cap beyond a. The edge
    // coordinates have length 1 along the sides and are longer at the cap corners, which lie
    // outside the circle of radius r around the end.
    post(DrawNodeProxy::kTriangles,
         {v(c0, (n + t) * -1.0f), v(c1, n - t), v(c2, minusN),  //
          v(c3, n), v(c1, n - t), v(c2, minusN),                //
          v(c3, n), v(c4, minusN), v(c2, minusN),               //
          v(c3, n), v(c4, minusN), v(c5, n),                    //
          v(c6, t - n), v(c4, minusN), v(c5, n),                //
          v(c6, t - n), v(c7, n + t), v(c5, n)});
    widen(a - Vec2(r, r));
    widen(a + Vec2(r, r));
    widen(b - Vec2(r, r));
    widen(b + Vec2(r, r));
}

void DrawNode::drawPolygon(const Vec2* p, int count, const Color4F& fill, float borderWidth, const Color4F& border) {
    if (count < 3) return;
    const bool outline = border.a > 0 && borderWidth > 0;
    std::vector<DrawNodeVertex> vertices;
    // The fill takes count - 2 triangles and the outline 2 * count. An outlined square needs 2 + 8
    // = 10 triangles, 30 vertices.
    vertices.reserve(static_cast<std::size_t>(3 * (outline ? 3 * count - 2 : count - 2)));
    // A fan around p[0], which fills the outline exactly when the polygon is convex.
    for (int i = 0; i + 2 < count; ++i) {
        vertices.push_back(vertex(p[0], fill));
        vertices.push_back(vertex(p[i + 1], fill));
        vertices.push_back(vertex(p[i + 2], fill));
    }
    if (outline) {
        std::vector<Vec2> offsets(static_cast<std::size_t>(count)), edges(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Adding count before the remainder keeps the index of the point before p[0] from
            // going negative.
            const Vec2 prev = p[(i - 1 + count) % count], next = p[(i + 1) % count];
            const Vec2 d1 = normalized(perp(p[i] - prev)), d2 = normalized(perp(next - p[i]));
            // The mitre offset: its projection on both neighbouring normals is 1, so the border
            // keeps its width along each edge. At a right angle with normals (1, 0) and (0, 1) the
            // dot product is 0 and the offset is (1, 1).
            offsets[i] = (d1 + d2) * (1.0f / (dot(d1, d2) + 1.0f));
            edges[i] = d2;
        }
        // A second pass, because each edge's quad needs the offsets of both its ends. The quad
        // reaches borderWidth to either side of the edge, so the outline is twice that wide, and
        // neighbouring quads share their corners.
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const Vec2 e = edges[i], minusE = e * -1.0f;
            const Vec2 inner0 = p[i] - offsets[i] * borderWidth, inner1 = p[j] - offsets[j] * borderWidth;
            const Vec2 outer0 = p[i] + offsets[i] * borderWidth, outer1 = p[j] + offsets[j] * borderWidth;
            for (const auto& [q, uv] : {std::pair{inner0, minusE}, {inner1, minusE}, {outer1, e}, {inner0, minusE},
                                        {outer0, e}, {outer1, e}})
                vertices.push_back(vertex(q, border, uv));
        }
    }
    for (int i = 0; i < count; ++i) widen(p[i]);
    post(DrawNodeProxy::kTriangles, std::move(vertices));
}

void DrawNode::drawTriangle(Vec2 p1, Vec2 p2, Vec2 p3, const Color4F& colour) {
    widen(p1);
    widen(p2);
    widen(p3);
    post(DrawNodeProxy::kTriangles, {vertex(p1, colour), vertex(p2, colour), vertex(p3, colour)});
}

// The line width returns to the one given at creation, undoing setLineWidth. The buffers are
// emptied by a posted task, in turn with the appends, so shapes drawn after this call are kept.
void DrawNode::clear() {
    lineWidth_ = defaultLineWidth_;
    resetBounds();
    if (DrawNodeProxy* twin = proxy_) ThreadTaskManager::getInstance()->postRenderTask([twin] { twin->clearBuffers(); });
}

void DrawNode::draw(const Mat4& transform, std::uint32_t flags) {
    if (!proxy_) return;
    const bool renderTarget = isRenderTargetActive();
    // Posted before the record is written, so the twin holds the extra references before its
    // temporary commands are queued.
    if (renderTarget) retainTwinForRenderTarget(proxy_);
    std::uint8_t* record = writeDrawNodeRecordHead<DrawNodeDrawRecord>(*this, transform, flags);
    if (!record) return;
    const std::uint32_t target = renderTarget ? 1 : 0;
    // Written as 32 bits to fill the record up to its size of 108, unused bytes included; the
    // handler tests only the first byte.
    writeCommandField(record, DrawNodeDrawRecord::kRenderTarget, target);
}

Rect DrawNode::localBounds() const {
    if (minX_ == FLT_MAX) return Rect();
    return Rect(minX_, minY_, maxX_ - minX_, maxY_ - minY_);
}

Rect DrawNode::getBoundingBox() const { return transformedRectBounds(getNodeToParentTransform(), localBounds()); }

// Uses modelViewTransform_ as it stands, without working it out again from the parents.
Rect DrawNode::getBoundingBoxInWorldSpace() const { return transformedRectBounds(modelViewTransform_, localBounds()); }

}  // namespace engine
