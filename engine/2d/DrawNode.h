#pragma once
// A node that accumulates 2D primitives (dots, lines, points, polylines, circles, Bezier curves,
// thick segments, polygons, triangles) until cleared. The game thread only turns each call into
// vertices and posts them to the render-thread twin, which keeps and draws them every frame;
// the node keeps its bounds, line width and blend function and writes record 44 per visit.
// Calls whose shape is degenerate (polygons under three points, no points, no segments) draw
// nothing. Game thread.
#include <vector>

#include "engine/2d/DrawNodeRecords.h"
#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Fence.h"

namespace engine {

class DrawNodeProxy;

class DrawNode : public Node {
public:
    static DrawNode* create(float defaultLineWidth);
    ~DrawNode() override;

    bool init() override;
    bool initProxy();
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    void drawDot(Vec2 centre, float radius, const Color4F& colour);
    void drawLine(Vec2 from, Vec2 to, const Color4F& colour, bool widenBounds);
    void drawPoint(Vec2 position, float pointSize, const Color4F& colour);
    void drawPoints(const Vec2* points, unsigned count, float pointSize, const Color4F& colour);
    void drawPoly(const Vec2* points, unsigned count, bool close, const Color4F& colour);
    void drawCircle(Vec2 centre, float radius, float angle, unsigned segments, bool lineToCentre, float scaleX,
                    float scaleY, const Color4F& colour);
    void drawSolidCircle(Vec2 centre, float radius, float angle, unsigned segments, float scaleX, float scaleY,
                         const Color4F& colour);
    void drawQuadraticBezier(Vec2 origin, Vec2 control, Vec2 destination, unsigned segments, const Color4F& colour);
    void drawCubicBezier(Vec2 origin, Vec2 control1, Vec2 control2, Vec2 destination, unsigned segments,
                         const Color4F& colour);
    void drawSegment(Vec2 from, Vec2 to, float radius, const Color4F& colour);
    void drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth, const Color4F& border);
    void drawTriangle(Vec2 p1, Vec2 p2, Vec2 p3, const Color4F& colour);
    void clear();

    void setLineWidth(float width) { lineWidth_ = width; }
    float getLineWidth() const { return lineWidth_; }
    void setBlendFunc(const SpriteBlendFunc& blend) { blend_ = blend; }
    const SpriteBlendFunc& getBlendFunc() const { return blend_; }

    void draw(const Mat4& transform, std::uint32_t flags) override;
    Rect getBoundingBox() const override;
    Rect getBoundingBoxInWorldSpace() const override;

    DrawNodeProxy* getProxy() const { return proxy_; }

private:
    void post(int kind, std::vector<DrawNodeVertex> vertices);
    void widen(Vec2 p);
    void resetBounds();
    Rect localBounds() const;

    DrawNodeProxy* proxy_ = nullptr;
    RenderFence fence_;
    SpriteBlendFunc blend_;
    float lineWidth_ = 0, defaultLineWidth_ = 0;
    float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

// Game thread: installs the handler of record 44 on the running render thread and on any
// started later (the first draw node made does it).
void ensureDrawNodeCommandHandler();

}  // namespace engine
