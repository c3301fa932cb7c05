/*
 * Keeps the sampled trail of a ribbon: AddPoint appends or refreshes the newest point, AgePoints
 * drops expired ones, and PointPosition places a stored point for drawing. The bounds grow with
 * the points added. Expiring points do not shrink them; they start afresh when the trail is reset
 * or AddPoint leaves a single point.
 */
#include "effects/RibbonEffect.h"

#include "effects/Emitter.h"
#include "effects/EmitterResKinds.h"

#include <algorithm>

namespace Eff3D {

using engine::Vec3;

void CRibbonEffectBase::CopySettings(const CRibbonEmitterRes& res) {
    texture = res.m_Texture;
    blendSrc = res.m_BlendFunc.first;
    blendDst = res.m_BlendFunc.second;
    swapUV = res.m_RibbonSwapUV;
    followFactor = res.m_RibbonBlend;
    distanceUV = res.m_RibbonTexRepeat;
    uvScale = res.m_RibbonTexScale;
    twoVertices = res.m_RibbonNarrow;
}

void CRibbonEffectBase::ResetTrail() {
    boundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
    boundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    clearPoints();
}

void CRibbonEffectBase::GrowBounds(Vec3 p) {
    boundsMin = {std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y), std::min(boundsMin.z, p.z)};
    boundsMax = {std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y), std::max(boundsMax.z, p.z)};
}

// A followFactor of 0 leaves the point where it was sampled, 1 carries it along with the matrix;
// at 0.25 a matrix x of 8 and a sampled x of 4 give 5.
Vec3 CRibbonEffectBase::PointPosition(Vec3 localPos, Vec3 worldPos) const {
    return matrix.transformPoint(localPos) * followFactor + worldPos * (1.0f - followFactor);
}

// Truncated from life × 60 so that a 500 ms life keeps 31 points.
CRibbonEffect2::CRibbonEffect2(int mode, float life)
    : CRibbonEffectBase(mode), lifetime(life), maxPoints(std::int32_t(life * 60.0f) + 1) {}

void CRibbonEffect2::AddPoint(Vec3 worldPos, Vec3 localPos, float width, float dt) {
    sampleRemainder += dt;
    // At most one point is sampled per call, and the excess time carries over. Between samples the
    // newest point just moves with the unit and has its life renewed.
    if (sampleRemainder >= CEmitter::kStep) {
        sampleRemainder -= CEmitter::kStep;
        if (!points.empty()) {
            const Vec3 d = worldPos - points.back().worldPos;
            const float lengthSq = d.dot(d);
            if (lengthSq < 0.001f) return;
            // A jump beyond the limit starts a new trail, so no strip is stretched across it.
            if (lengthSq > resetDistanceSq) ResetTrail();
        }
        points.push_back({worldPos, localPos, lifetime, width, float(pointCounter)});
        ++pointCounter;
        while (points.size() > std::size_t(std::max(maxPoints, 1))) points.pop_front();
    } else if (!points.empty()) {
        RibbonPoint& head = points.back();
        head.worldPos = worldPos;
        head.localPos = localPos;
        head.life = lifetime;
    }
    if (points.size() == 1)
        boundsMin = boundsMax = worldPos;
    else if (!points.empty())
        GrowBounds(worldPos);
}

void CRibbonEffect2::AgePoints(float dt) {
    for (RibbonPoint& p : points) p.life -= dt;
    points.erase(std::remove_if(points.begin(), points.end(), [](const RibbonPoint& p) { return !(p.life > 0); }),
                 points.end());
}

}  // namespace Eff3D
