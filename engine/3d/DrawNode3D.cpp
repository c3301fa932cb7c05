/*
 * Turns shapes into coloured line and triangle vertices on the game thread and sends them to a
 * render-thread twin that stores them. The shape methods reduce to drawLine and drawTriangle,
 * which pass through addLines and addTriangles into ship; that copies the vertices into the
 * frame's command buffer and posts a task to append them. Shapes therefore accumulate and need no
 * redrawing each frame, while draw() writes just one record with the transform and states.
 * initProxy must have made the twin first, since without one both ship and draw do nothing.
 */
#include "engine/3d/DrawNode3D.h"

#include <cmath>
#include <vector>

#include "engine/2d/DrawNodeRecordHead.h"
#include "engine/2d/DrawVertexBuffer.h"
#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/2d/SceneServices.h"
#include "engine/3d/DrawNode3DProxy.h"
#include "engine/3d/MaterialObj.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/DataBlockPayload.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/kit/Math.h"

namespace engine {

namespace {

// Used by circlePoints where the quotient under the arctangent would have a zero divisor.
constexpr float kHalfPi = 1.5707964f;


DrawNode3DVertex vertex(Vec3 p, const Color4F& c) {
    return {p.x, p.y, p.z, channelByte(c.r), channelByte(c.g), channelByte(c.b), channelByte(c.a)};
}

// Ties the id of the records draw() writes to the function that reads them on the render thread.
void installDrawNode3DCommandHandler() { installCommandHandler(DrawNode3DDrawRecord::kId, &RCMD_DrawNode3DDraw_impl); }

// Points 0 .. count-1 of a circle of segments steps in the plane whose normal is given.
std::vector<Vec3> circlePoints(Vec3 c, float radius, float angle, unsigned segments, Vec3 n, float sx, float sy) {
    // A normal and its opposite describe the same plane, so both are brought to z >= 0 and the
    // arctangents below need no further quadrant handling.
    if (n.z < 0) n = n * -1.0f;
    // The circle is tilted about x, then turned about y, until its own z axis lies along the
    // normal. Only ratios are used, so the normal need not have unit length. For (0, 0, 1) both
    // angles are 0 and the points stay in the xy plane; for (0, 1, 0) they are pi/2 and -pi/2,
    // which lays the circle in the xz plane.
    const float tilt = n.x == 0 && n.z == 0 ? kHalfPi : std::atan(-n.y / std::sqrt(n.x * n.x + n.z * n.z));
    const float turn = n.z != 0 ? std::atan(-n.x / n.z) : (n.x >= 0 ? -kHalfPi : kHalfPi);
    const float cosTurn = std::cos(turn), sinTurn = std::sin(turn), sinTilt = std::sin(tilt), cosTilt = std::cos(tilt);
    // Callers rule out 0 segments, which would divide by zero here. With 4 segments the step is a
    // quarter turn.
    const float step = 6.2831855f / static_cast<float>(segments);
    std::vector<Vec3> points;
    // Two more than the loop fills: drawCircle appends the closing point and perhaps the centre.
    points.reserve(segments + 2);
    for (unsigned i = 0; i < segments; ++i) {
        const float a = angle + static_cast<float>(i) * step;
        const float x = std::cos(a) * radius * sx, y = std::sin(a) * radius * sy;
        points.push_back({c.x + x * cosTurn + y * sinTilt * -sinTurn, c.y + y * cosTilt,
                          c.z + x * sinTurn + y * sinTilt * cosTurn});
    }
    return points;
}

// The task carries no more than fits in a task's own storage (the kind is in its type, the
// count in the block's length): one task per line or triangle must not cost an allocation.
template <DrawNode3DProxy::Kind kind>
void postAppend(DrawNode3DProxy* twin, std::uint32_t offset, std::uint32_t check) {
    ThreadTaskManager::getInstance()->emplaceRenderTask(
        [twin, offset, check] { twin->appendVerified(kind, offset, check); });
}

}  // namespace

DrawNode3D* DrawNode3D::create() {
    return createNode<DrawNode3D>([](DrawNode3D& node) { return node.init(); });
}

DrawNode3D::~DrawNode3D() {
    if (material_) material_->release();
}

bool DrawNode3D::init() {
    blend_ = {770, 771};
    return initProxy();
}

bool DrawNode3D::initProxy() {
    installCommandHandlersOnce(&installDrawNode3DCommandHandler);
    // The old twin is let go on the render thread, where its GL objects live, and its pointer back
    // to this node is cleared.
    if (proxy_) proxy_->releaseOnRenderThreadAndClear(&proxy_->node);
    proxy_ = new DrawNode3DProxy();
    proxy_->node = this;
    DrawNode3DProxy* twin = proxy_;
    // GL objects can only be made where the context is current, so the twin sets itself up in a
    // render task. It is posted before proxy_ can be used for any append.
    ThreadTaskManager::getInstance()->postRenderTask([twin] { twin->init(); });
    return true;
}

// This is the fence isSafeToDelete() asks about, so the node waits for it before deletion.
void DrawNode3D::onRelease() { releaseTwin(proxy_, &DrawNode3DProxy::node, fence_); }

void DrawNode3D::ship(bool triangles, const DrawNode3DVertex* vertices, std::uint32_t count) {
    if (!proxy_ || !count) return;
    // The ticket carries the payload's offset and check word; the twin reads the length back from
    // the block's header. Without a ticket nothing is posted and the shape is dropped.
    const auto ticket = shipDataBlock(*getCommandBuffer(), vertices, count * sizeof(DrawNode3DVertex));
    if (!ticket) return;
    if (triangles)
        postAppend<DrawNode3DProxy::kTriangles>(proxy_, ticket->offset, ticket->check);
    else
        postAppend<DrawNode3DProxy::kLines>(proxy_, ticket->offset, ticket->check);
}

void DrawNode3D::addLines(const DrawNode3DVertex* vertices, std::uint32_t count) { ship(false, vertices, count); }
void DrawNode3D::addTriangles(const DrawNode3DVertex* vertices, std::uint32_t count) { ship(true, vertices, count); }

void DrawNode3D::drawLine(Vec3 from, Vec3 to, const Color4F& colour) {
    const DrawNode3DVertex line[2] = {vertex(from, colour), vertex(to, colour)};
    addLines(line, 2);
}

void DrawNode3D::drawTriangle(Vec3 p1, Vec3 p2, Vec3 p3, const Color4F& colour) {
    const DrawNode3DVertex triangle[3] = {vertex(p1, colour), vertex(p2, colour), vertex(p3, colour)};
    addTriangles(triangle, 3);
}

void DrawNode3D::drawCube(const Vec3 k[8], const Color4F& colour) {
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    // Each edge is a block and a task of its own, twelve per cube; many lines at once are cheaper
    // through addLines.
    for (const auto& edge : kEdges) drawLine(k[edge[0]], k[edge[1]], colour);
}

void DrawNode3D::drawCircle(Vec3 centre, float radius, float angle, unsigned segments, Vec3 normal, bool lineToCentre,
                            float scaleX, float scaleY, const Color4F& colour) {
    if (segments == 0) return;
    std::vector<Vec3> points = circlePoints(centre, radius, angle, segments, normal, scaleX, scaleY);
    // Repeating the first point closes the ring: 4 segments give 5 points and 4 lines. The centre,
    // if wanted, adds a fifth line from the starting point inwards.
    points.push_back(points.front());
    if (lineToCentre) points.push_back(centre);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) drawLine(points[i], points[i + 1], colour);
}

void DrawNode3D::drawSolidCircle(Vec3 centre, float radius, float angle, unsigned segments, Vec3 normal, float scaleX,
                                 float scaleY, const Color4F& colour) {
    if (segments == 0) return;
    const std::vector<Vec3> points = circlePoints(centre, radius, angle, segments, normal, scaleX, scaleY);
    // The modulo joins the last triangle to the first point: with 4 segments it is centre, 3, 0.
    for (unsigned i = 0; i < segments; ++i) drawTriangle(centre, points[i], points[(i + 1) % segments], colour);
}

void DrawNode3D::drawQuadraticBezier(Vec3 origin, Vec3 control, Vec3 destination, unsigned segments,
                                     const Color4F& colour) {
    if (segments == 0) return;
    const auto points = curvePoints(segments, destination, [&](float t) {
        const float s = 1 - t;
        return origin * (s * s) + control * (2 * s * t) + destination * (t * t);
    });
    // Reads points 0 to segments, one more than there are lines.
    for (unsigned i = 0; i < segments; ++i) drawLine(points[i], points[i + 1], colour);
}

void DrawNode3D::drawCubicBezier(Vec3 origin, Vec3 control1, Vec3 control2, Vec3 destination, unsigned segments,
                                 const Color4F& colour) {
    if (segments == 0) return;
    const auto points = curvePoints(segments, destination, [&](float t) {
        const float s = 1 - t;
        // The four weights add up to 1 for every t; at t = 0.5 they are 0.125, 0.375, 0.375 and
        // 0.125.
        return origin * (s * s * s) + control1 * (3 * s * s * t) + control2 * (3 * s * t * t) +
               destination * (t * t * t);
    });
    for (unsigned i = 0; i < segments; ++i) drawLine(points[i], points[i + 1], colour);
}

void DrawNode3D::drawPolygon(const Vec3* p, int count, const Color4F& fill, float width, const Color4F& border) {
    // A fan around p[0], which suits convex outlines: 5 points give (0,1,2), (0,2,3) and (0,3,4).
    // Fewer than three points give no fill.
    for (int i = 0; i + 2 < count; ++i) drawTriangle(p[0], p[i + 1], p[i + 2], fill);
    if (!(border.a > 0 && width > 0) || count <= 0) return;
    std::vector<Vec3> offsets(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Vec3 prev = p[(i - 1 + count) % count], next = p[(i + 1) % count];
        // The sum of the directions away from both neighbours points out of a convex corner. For a
        // corner at (0, 0) with neighbours (0, 1) and (1, 0) it is (-1, -1), normalised to about
        // (-0.71, -0.71).
        offsets[i] = ((p[i] - prev) + (p[i] - next)).normalized();
    }
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        // The border straddles the outline, moved by width to each side along the corner
        // direction. On a square that makes a strip about 1.41 times width across, as the offsets
        // run diagonally.
        const Vec3 inner0 = p[i] - offsets[i] * width, inner1 = p[j] - offsets[j] * width;
        const Vec3 outer0 = p[i] + offsets[i] * width, outer1 = p[j] + offsets[j] * width;
        drawTriangle(inner0, outer0, outer1, border);
        drawTriangle(inner0, outer1, inner1, border);
    }
}

void DrawNode3D::clear() {
    if (DrawNode3DProxy* twin = proxy_)
        ThreadTaskManager::getInstance()->postRenderTask([twin] { twin->clearBuffers(); });
}

void DrawNode3D::setMaterialObj(MaterialObj* material) {
    // Retaining first keeps the object alive when the same material is set again.
    if (material) material->retain();
    if (material_) material_->release();
    material_ = material;
    if (material && material->getNextMaterialObj())
        log("DrawNode3D not support next materialobj! only support transparent,depthtest,depthwrite");
}

void DrawNode3D::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    Node::visit(parentTransform, material_ ? parentFlags | RenderCommand::kFlag3D | RenderCommand::kFlagOverlay
                                           : parentFlags);
}

void DrawNode3D::draw(const Mat4& transform, std::uint32_t flags) {
    if (!proxy_) return;
    const bool renderTarget = isRenderTargetActive();
    // Render-target passes use temporary commands that each give back a reference to the twin, so
    // those references are taken before the record is written.
    if (renderTarget) retainTwinForRenderTarget(proxy_);
    if (material_ && material_->isDirty()) Director::getInstance()->keepUntilFrameEnd(material_);
    using R = DrawNode3DDrawRecord;
    std::uint8_t* record = writeDrawNodeRecordHead<R>(*this, transform, flags);
    if (!record) return;
    const MaterialParamData* params = material_ ? &material_->getParams() : nullptr;
    // Written in one go from kRenderTarget on, so the order here must match the record's fields:
    // render target, depth test, depth write, transparent. A material overrides the node's own
    // depth-test flag.
    const std::uint8_t states[4] = {
        std::uint8_t(renderTarget ? 1 : 0),
        std::uint8_t(params ? params->depthTest : (depthTest_ ? 1 : 0)),
        std::uint8_t(params ? params->forceDepthWrite : 0),
        std::uint8_t(params ? params->transparent : 0),
    };
    writeCommandField(record, R::kRenderTarget, states);
}

}  // namespace engine
