#pragma once
// A node that accumulates 3D lines and triangles (boxes, circles in any plane, Bezier curves,
// polygons with an outline) until cleared. Every line or triangle travels to the render-thread
// twin as its own data block in the frame's command buffer, with a posted task that appends it
// once its check word still matches there. A material may supply depth test, depth writes and
// transparency; without one the node's depth-test flag applies and depth writes and blending
// are off. Game thread.
#include <cstdint>

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/3d/DrawNode3DRecords.h"
#include "engine/base/Fence.h"

namespace engine {

class DrawNode3DProxy;
class MaterialObj;

class DrawNode3D : public Node {
public:
    static DrawNode3D* create();
    ~DrawNode3D() override;

    bool init() override;
    bool initProxy();
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    void drawLine(Vec3 from, Vec3 to, const Color4F& colour);
    // Corners 0-3 and 4-7 are the two faces, corner i of one facing corner i + 4 of the other.
    void drawCube(const Vec3 corners[8], const Color4F& colour);
    void drawCircle(Vec3 centre, float radius, float angle, unsigned segments, Vec3 normal, bool lineToCentre,
                    float scaleX, float scaleY, const Color4F& colour);
    void drawSolidCircle(Vec3 centre, float radius, float angle, unsigned segments, Vec3 normal, float scaleX,
                         float scaleY, const Color4F& colour);
    void drawQuadraticBezier(Vec3 origin, Vec3 control, Vec3 destination, unsigned segments, const Color4F& colour);
    void drawCubicBezier(Vec3 origin, Vec3 control1, Vec3 control2, Vec3 destination, unsigned segments,
                         const Color4F& colour);
    void drawPolygon(const Vec3* points, int count, const Color4F& fill, float borderWidth, const Color4F& border);
    void drawTriangle(Vec3 p1, Vec3 p2, Vec3 p3, const Color4F& colour);
    void addLines(const DrawNode3DVertex* vertices, std::uint32_t count);
    void addTriangles(const DrawNode3DVertex* vertices, std::uint32_t count);
    // Empties the twin's buffers; the line width stays.
    void clear();

    void setLineWidth(float width) { lineWidth_ = width; }
    float getLineWidth() const { return lineWidth_; }
    void setBlendFunc(const SpriteBlendFunc& blend) { blend_ = blend; }
    const SpriteBlendFunc& getBlendFunc() const { return blend_; }
    void setDepthTestEnabled(bool on) { depthTest_ = on; }
    // Only the first material of a chain counts, and only its depth-test, depth-write and
    // transparent settings.
    void setMaterialObj(MaterialObj* material);
    MaterialObj* getMaterialObj() const { return material_; }

    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    void draw(const Mat4& transform, std::uint32_t flags) override;

    DrawNode3DProxy* getProxy() const { return proxy_; }

private:
    void ship(bool triangles, const DrawNode3DVertex* vertices, std::uint32_t count);

    DrawNode3DProxy* proxy_ = nullptr;
    RenderFence fence_;
    SpriteBlendFunc blend_;
    float lineWidth_ = 0;
    bool depthTest_ = true;
    MaterialObj* material_ = nullptr;
};

}  // namespace engine
