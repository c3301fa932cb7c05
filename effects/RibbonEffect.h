#pragma once
// The trails the ribbon emitters keep: one per unit, sampled 60 times a second with each point
// fading over the unit's life, or one joined ribbon running through an emitter's live units.
// What the vertex fill reads (matrix, blend, texture settings, bounds) sits in the base.
// Game thread only.
#include "engine/kit/Colors.h"
#include "engine/kit/Math.h"

#include <cfloat>
#include <cstdint>
#include <deque>
#include <utility>

namespace engine {
class Texture2D;
}

namespace Eff3D {

class CRibbonEmitterJoin;
class CRibbonEmitterRes;

class CRibbonEffectBase {
public:
    explicit CRibbonEffectBase(int mode) : ribbonMode(mode) {}
    virtual ~CRibbonEffectBase() = default;

    // The resource's texture, blend and texture-coordinate settings.
    void CopySettings(const CRibbonEmitterRes& res);
    // Empty bounds; the points are dropped, the counter keeps counting.
    void ResetTrail();
    void GrowBounds(engine::Vec3 p);
    bool HasBounds() const { return boundsMin.x <= boundsMax.x; }
    engine::Vec3 PointPosition(engine::Vec3 localPos, engine::Vec3 worldPos) const;

    int ribbonMode;
    engine::Texture2D* texture = nullptr;
    unsigned blendSrc = 0x0302, blendDst = 0x0303;
    int swapUV = 0;
    engine::Mat4 matrix;
    float followFactor = 0;
    std::uint8_t dirty = 1;
    std::uint8_t distanceUV = 0;
    float uvScale = 0.01f;
    float resetDistanceSq = FLT_MAX;
    std::uint8_t twoVertices = 0;
    // An empty box (min above max) that is never merged into the effect's box.
    engine::Vec3 boundsMin{FLT_MAX, FLT_MAX, FLT_MAX};
    engine::Vec3 boundsMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    float vStart = 0, vEnd = 1;
    std::int32_t pointCounter = 0;

protected:
    virtual void clearPoints() {}
};

struct RibbonPoint {
    engine::Vec3 worldPos;
    engine::Vec3 localPos;
    float life;
    float width;
    float ordinal;
};

class CRibbonEffect2 : public CRibbonEffectBase {
public:
    CRibbonEffect2(int mode, float lifetime);

    void AddPoint(engine::Vec3 worldPos, engine::Vec3 localPos, float width, float dt);
    void AgePoints(float dt);

    engine::Color4B color{1, 1, 1, 1};
    float lifetime;
    std::deque<RibbonPoint> points;
    float sampleRemainder = 0;
    std::int32_t maxPoints;

protected:
    void clearPoints() override { points.clear(); }
};

class CRibbonEffectJoin : public CRibbonEffectBase {
public:
    CRibbonEffectJoin(int mode, CRibbonEmitterJoin* owner) : CRibbonEffectBase(mode), emitter(owner) {}

    float hideDistanceSq = 0;
    CRibbonEmitterJoin* emitter;
};

}  // namespace Eff3D
