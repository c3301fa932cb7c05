/*
 * Builds one triangle strip from the ribbons of a batch's emitters on each draw and records the
 * draw command. createProxy sizes the vertex array from the emitters' capacities; until it has
 * run, draw and fill do nothing. fill gets the ribbons from the derived batch through collect,
 * loads one ribbon's points at a time through loadPoints and lays out the strip itself. The
 * addCapacity sums have to cover the vertex count fill needs per ribbon.
 */
#include "effects/RibbonBatches.h"

#include "effects/BatchProxies.h"
#include "effects/BatchRecords.h"
#include "effects/Effect.h"
#include "effects/EffectRes.h"
#include "effects/EffectShaderCache.h"
#include "effects/EmitterResKinds.h"
#include "effects/RibbonEmitter.h"
#include "effects/UnitMath.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/kit/Math.h"

#include <algorithm>

namespace Eff3D {

using engine::Color4B;
using engine::Mat4;
using engine::Vec3;
using unit_math::Normalize;

namespace {

enum Face { kFaceY = 0, kFaceCamUp = 1, kFaceXZ = 3 };

const char* faceName(int face) { return face == kFaceCamUp ? "fillCamUp" : face == kFaceXZ ? "fillXZ" : "fillY"; }

const CRibbonEmitterRes& ribbonRes(const CEmitter& e) { return static_cast<const CRibbonEmitterRes&>(*e.Res()); }

std::uint8_t fadedAlpha(float alpha, float factor) {
    return engine::clampedByte(alpha * factor);
}

// Side vectors of a strip's points, before the widths.
void sides(int face, const Mat4& view, const std::vector<RibbonStripPoint>& p, std::vector<Vec3>& out) {
    out.resize(p.size());
    // The view matrix is stored by columns, so the camera's right and up axes are its first two
    // rows, read four elements apart.
    const Vec3 right{view.m[0], view.m[4], view.m[8]}, up{view.m[1], view.m[5], view.m[9]};
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec3 prev = p[i ? i - 1 : 0].position, next = p[std::min(i + 1, p.size() - 1)].position;
        if (face == kFaceCamUp) {
            const Vec3 d = Normalize(next - prev);
            // Turns the direction a quarter turn within the view plane: a ribbon along right gets
            // up as its side, one along up gets minus right. The part along the view axis drops
            // out, so a ribbon running straight at the camera narrows to nothing.
            out[i] = up * d.dot(right) - right * d.dot(up);
        } else if (face == kFaceXZ) {
            const Vec3 t = (p[i].position - prev) + (next - p[i].position);
            out[i] = Normalize({-t.z, 0, t.x});
        } else {
            out[i] = {0, 1, 0};
        }
    }
}

}  // namespace

bool RibbonBatch::reversed() const { return effect && effect->IsReversed(); }

void RibbonBatch::releaseVertexData() {
    vertices.reset();
    vertexCapacity = 0;
}

void RibbonBatch::createProxy() {
    std::uint64_t a = 0, b = 0;
    for (const CEmitter* e : emitters) addCapacity(*e, a, b);
    // With no emitters both sums stay 0, so this return also guards the front() call below.
    if (a == 0 || b == 0) return;
    vertices.reset(static_cast<RibbonVertex*>(std::calloc(a + b, sizeof(RibbonVertex))));
    if (!vertices) {
        engine::logError("%s", failureLine());
        vertexCapacity = 0;
        return;
    }
    vertexCapacity = a + b;
    auto* twin = new RibbonEmitterBatchProxy();
    twin->initFromResource(ribbonRes(*emitters.front()), twinFlags());
    proxy = twin;
}

void RibbonBatch::draw(const Mat4& model, const Mat4& view, const Mat4& viewProjection, std::uint16_t batchFlags,
                       std::uint32_t drawFlags) {
    if (!vertices || !proxy) return;
    const std::uint32_t count = fill(view);
    engine::ZQCommandBuffer* buffer = engine::Director::getInstance()->getCommandBuffer();
    if (count == 0 || !buffer) return;
    WriteRibbonDraw(*buffer, proxy, vertices.get(), count, drawValues(model, view, viewProjection, batchFlags, drawFlags));
}

// Each ribbon is a repeated first vertex, its points and a repeated last vertex. With twoVertices
// a point gives two edges, 2n + 2 in all. Otherwise one pass writes edge and centre, two joining
// vertices lead back to the start, and a second pass writes centre and opposite edge, 4n + 4 in
// all. For 3 points that is 8 or 16. Both counts are even, so every ribbon starts at an even index
// and keeps the same winding.
std::uint32_t RibbonBatch::fill(const Mat4& view) {
    if (!vertices || !res) return 0;
    const int face = static_cast<const CRibbonEmitterRes&>(*res).m_RibbonFace;
    if (face != kFaceY && face != kFaceCamUp && face != kFaceXZ) return 0;
    m_Ribbons.clear();
    collect(m_Ribbons);
    RibbonVertex* v = vertices.get();
    std::uint64_t w = 0;
    for (const CRibbonEffectBase* ribbon : m_Ribbons) {
        m_Points.clear();
        loadPoints(*ribbon, m_Points);
        const std::uint64_t n = m_Points.size();
        const bool two = ribbon->twoVertices;
        const std::uint64_t needed = two ? 2 * n + 2 : 4 * n + 4;
        // Checked before any of this ribbon is written; on overflow the earlier ribbons are still
        // drawn, while this one and the rest are dropped.
        if (w + needed > vertexCapacity) {
            engine::logError("%s %s: invalid num of vertices (%d + %d > %d)! gfx(%s)", kindName(), faceName(face),
                             int(needed), int(w), int(vertexCapacity),
                             effect && effect->m_Res ? effect->m_Res->GetName().c_str() : "");
            break;
        }
        sides(face, view, m_Points, m_Sides);
        const bool swap = ribbon->swapUV != 0;
        auto make = [swap](Vec3 position, float u, float vc, Color4B color) {
            return swap ? RibbonVertex{position, vc, u, color} : RibbonVertex{position, u, vc, color};
        };
        const std::uint64_t s = w++;
        for (std::size_t i = 0; i < n; ++i) {
            const RibbonStripPoint& p = m_Points[i];
            const Vec3 side = m_Sides[i] * p.width;
            v[w++] = make(p.position + side, p.u, p.vA, p.color);
            if (two)
                v[w++] = make(p.position - side, p.u, p.vB, p.color);
            else
                v[w++] = make(p.position, p.u, (p.vA + p.vB) * 0.5f, p.color);
        }
        v[s] = v[s + 1];
        if (!two) {
            // Last centre, then first centre: zero-area triangles carry the strip back to the
            // ribbon's start without drawing anything.
            v[w] = v[w - 1];
            v[w + 1] = v[s + 2];
            w += 2;
            for (std::size_t i = 0; i < n; ++i) {
                const RibbonStripPoint& p = m_Points[i];
                const RibbonVertex centre = v[s + 2 + 2 * i];
                v[w++] = centre;
                // Only the position and the coordinate across the ribbon differ from the centre;
                // with swapUV that coordinate is held in u.
                RibbonVertex mirrored = centre;
                mirrored.position = p.position - m_Sides[i] * p.width;
                (swap ? mirrored.u : mirrored.v) = p.vB;
                v[w++] = mirrored;
            }
        }
        v[w] = v[w - 1];
        ++w;
    }
    return std::uint32_t(w);
}

// --- a ribbon per unit ---

std::uint32_t RibbonEmitterBatch::twinFlags() const {
    return reversed() ? std::uint32_t(EffectShaderCache::kZReversed) : 0u;
}

void RibbonEmitterBatch::addCapacity(const CEmitter& e, std::uint64_t& a, std::uint64_t& b) const {
    const std::uint64_t c = e.m_UnitCapacity;
    // One sample per 16 ms is slightly denser than 60 a second, so for lives up to m_LifeMax this
    // covers maxPoints: 500 ms gives 32 samples against 31 points. With 10 units at 4 vertices, a
    // grows by 1280 and b by 40.
    const std::uint64_t life = std::uint64_t(std::clamp(res ? res->m_LifeMax : 0, 0, 65535));
    const std::uint64_t samples = life / 16 + 1;
    const std::uint64_t perPoint = ribbonRes(e).m_RibbonNarrow ? 2 : 4;
    a += perPoint * c * samples;
    b += perPoint * c;
}

// loadPoints relies on the minimum of two points: it reads the front one and divides by the span
// of the ordinals.
void RibbonEmitterBatch::collect(std::vector<const CRibbonEffectBase*>& out) const {
    for (const CEmitter* e : emitters) {
        const auto& emitter = static_cast<const CRibbonEmitter&>(*e);
        for (std::uint16_t i : emitter.Store().Live())
            if (const CRibbonEffect2* r = emitter.Ribbon(i); r && r->points.size() >= 2) out.push_back(r);
    }
}

void RibbonEmitterBatch::loadPoints(const CRibbonEffectBase& base, std::vector<RibbonStripPoint>& out) const {
    const auto& r = static_cast<const CRibbonEffect2&>(base);
    const bool flip = uvFlip == 1, four = !r.twoVertices;
    const float vA = flip ? r.vEnd : r.vStart, vB = flip ? r.vStart : r.vEnd;
    const float first = r.points.front().ordinal, counter = float(r.pointCounter);
    for (const RibbonPoint& p : r.points) {
        Vec3 position = r.PointPosition(p.localPos, p.worldPos);
        if (reversed()) position.z = -position.z;
        // Ordinals are fixed at sampling, so in the repeating form a point keeps its coordinate
        // while older ones drop off. The stretched form runs from 1 at the oldest to 0 at the
        // newest: ordinals 5, 6, 7 with the counter at 8 give 1, 0.5, 0.
        const float u = r.distanceUV ? -(p.ordinal * r.uvScale) : 1.0f - (p.ordinal - first) / (counter - first - 1.0f);
        const float g = r.lifetime > 0 ? p.life / r.lifetime : 0.0f;
        Color4B colour = r.color;
        colour.a = fadedAlpha(float(r.color.a), g);
        out.push_back({position, u, vA, vB, four ? p.width * g : p.width, colour});
    }
}

// --- one ribbon through the live units ---

void RibbonEmitterJoinBatch::addCapacity(const CEmitter& e, std::uint64_t& a, std::uint64_t& b) const {
    const std::uint64_t perPoint = ribbonRes(e).m_RibbonNarrow ? 2 : 4;
    a += perPoint * e.m_UnitCapacity;
    b += perPoint;
}

void RibbonEmitterJoinBatch::collect(std::vector<const CRibbonEffectBase*>& out) const {
    for (const CEmitter* e : emitters)
        if (e->LiveCount() >= 2) out.push_back(static_cast<const CRibbonEmitterJoin&>(*e).m_Join.get());
}

void RibbonEmitterJoinBatch::loadPoints(const CRibbonEffectBase& base, std::vector<RibbonStripPoint>& out) const {
    const auto& join = static_cast<const CRibbonEffectJoin&>(base);
    const CRibbonEmitterJoin& e = *join.emitter;
    const CEffectUnitStore& s = e.Store();
    const std::vector<std::uint16_t>& live = s.Live();
    const bool flip = uvFlip == 1, four = !join.twoVertices;
    const auto lifeMax = float(std::uint32_t(e.Res()->m_LifeMax));
    const float n = float(live.size());
    for (std::size_t i = 0; i < live.size(); ++i) {
        const std::uint16_t k = live[i];
        Vec3 position = join.PointPosition(s.m_Position[k], s.m_WorldPos[k]);
        if (reversed()) position.z = -position.z;
        // The repeating form follows the place in the live list, and m_UVScroll makes up for units
        // that have left. The stretched form gives four units 1, 0.75, 0.5 and 0.25.
        float u = join.distanceUV ? -(float(i) * join.uvScale) - e.m_UVScroll : 1.0f - float(i) / n;
        float vStart = join.vStart, vEnd = join.vEnd;
        if (s.m_UVOffset) {
            u += s.m_UVOffset[k].x;
            vStart += s.m_UVOffset[k].y;
            vEnd += s.m_UVOffset[k].y;
        }
        // A resource without a life range keeps its units unfaded.
        const float life = lifeMax > 0 ? 1.0f - float(s.m_Age[k]) / lifeMax : 1.0f;
        const float width = 50.0f * s.m_WorldScale[k].x;
        Color4B colour = s.m_Color ? s.m_Color[k] : Color4B{255, 255, 255, 255};
        colour.a = fadedAlpha(float(colour.a), life);
        if (join.hideDistanceSq > 0) {
            // Measured from the point pushed before, so out has to arrive empty, as it does from
            // fill. The first point is compared with itself and turns transparent whenever hiding
            // is on.
            const Vec3 d = position - (i ? out.back().position : position);
            if (d.dot(d) <= join.hideDistanceSq) colour.a = 0;
        }
        out.push_back({position, u, flip ? vEnd : vStart, flip ? vStart : vEnd, four ? width * life : width, colour});
    }
}

}  // namespace Eff3D
