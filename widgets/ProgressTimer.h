#pragma once
// Shows part of a sprite by percentage: a radial sector around a midpoint (optionally between
// a start and an end angle, clockwise from 12 o'clock) or a bar growing from the midpoint. The
// geometry is rebuilt lazily as indexed triangles and drawn by a private sprite of the same
// texture. The progress actions drive it as their ProgressTarget. Game thread.
#include <cstdint>
#include <vector>

#include "engine/2d/ActionProgress.h"
#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"

namespace engine {

class ProgressTimer : public Node, public ProgressTarget {
public:
    enum Type { Radial = 0, Bar = 1 };

    static ProgressTimer* create();
    ~ProgressTimer() override;

    int getResState() override { return resState_; }

    bool initWithSprite(Sprite* sprite);
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_; }
    void setType(int type);
    int getType() const { return type_; }
    void setPercentage(float percentage) override;
    float getPercentage() const override { return percentage_; }
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 rate) { barChangeRate_ = rate; }
    Vec2 getBarChangeRate() const { return barChangeRate_; }
    void setReverseProgress(bool reverse);
    bool isReverseDirection() const { return reverse_; }
    void setStartAngle(int degrees);
    int getStartAngle() const { return startAngle_; }
    void setEndAngle(int degrees);
    int getEndAngle() const { return endAngle_; }
    bool isDirty() const { return dirty_; }

    // The geometry as it would be drawn now (rebuilt when dirty).
    const std::vector<V3F_C4B_T2F>& vertices();
    const std::vector<std::uint16_t>& indices();

    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(const Mat4& transform, std::uint32_t flags) override;
    using Node::visit;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void setGlobalZOrder(float z) override;
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;

private:
    void makeDrawer();
    void dropGeometry();
    void rebuild();
    void updateRadial();
    void updateRadialArc();
    void updateBar();
    void setVertex(std::size_t i, Vec2 alpha);
    void fan(int vertexCount);
    Vec2 texCoordFromAlpha(Vec2 alpha) const;
    Vec2 vertexFromAlpha(Vec2 alpha) const;
    Vec2 boundaryTexCoord(int i) const;
    // From the midpoint towards the point: the boundary hit and its edge index.
    Vec2 radialHit(Vec2 point, int& index) const;
    void updateColour();

    int resState_ = 0;
    int type_ = Radial;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    float percentage_ = 0;
    Sprite* sprite_ = nullptr;
    Sprite* drawer_ = nullptr;  // draws the triangles with the sprite's texture
    int startAngle_ = 0;
    int endAngle_ = 0;
    bool reverse_ = false;
    bool dirty_ = false;
    std::vector<V3F_C4B_T2F> vertices_;
    std::vector<std::uint16_t> indices_;
};

}  // namespace engine
