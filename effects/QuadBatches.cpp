#include "effects/QuadBatches.h"

#include "effects/BatchProxies.h"
#include "effects/BatchRecords.h"
#include "effects/EffectRes.h"
#include "effects/EffectShaderCache.h"
#include "effects/EmitterKinds.h"
#include "effects/EmitterResKinds.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLHeaders.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Eff3D {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;
using F = EffectShaderCache::Flag;

namespace {

constexpr float kCornerY[4] = {1, 1, -1, -1};
constexpr float kCornerX[4] = {1, -1, -1, 1};
constexpr float kCornerXFlipped[4] = {-1, 1, 1, -1};
constexpr float kCornerUV[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};

template <class T>
void put(std::uint8_t* vertex, std::int32_t offset, const T& value) {
    std::memcpy(vertex + offset, &value, sizeof(T));
}

// Colour and UV animation, shared by both layouts; the next free offset goes on from 28.
void addCommonAttributes(EffectVertexLayout& l, const CEffectUnitStore& s, bool reversed) {
    std::int32_t next = 28;
    if (s.m_Color) {
        l.shaderFlags |= F::kChangeColor;
        l.attributeMask |= 8;
        l.color = next;
        next += 4;
    }
    if (s.m_TexGrid || s.m_UVOffset) {
        l.shaderFlags |= s.m_TexGrid ? F::kGridAni : F::kUVOffset;
        l.attributeMask |= 0x10;
        l.uvAni = next;
        next += 8;
    }
    if (reversed) l.shaderFlags |= F::kZReversed;
    l.stride = next;
}

}  // namespace

EffectVertexLayout LineVertexLayout(const CEmitter& first) {
    EffectVertexLayout l;
    l.shaderFlags = F::kTransform43;
    l.attributeMask = 1;
    addCommonAttributes(l, first.Store(), first.Res()->IsReversed());
    return l;
}

EffectVertexLayout QuadVertexLayout(const CEmitter& first) {
    const CEffectUnitStore& s = first.Store();
    const CEmitterRes& res = *first.Res();
    EffectVertexLayout l;
    if (s.m_WorldMatrix) l.shaderFlags |= F::kTransform43;
    addCommonAttributes(l, s, res.IsReversed());
    const auto* quad = dynamic_cast<const CQuadEmitterRes*>(&res);
    if (quad && quad->m_MaskTexture) l.shaderFlags |= F::kMaskTex;
    if (res.m_UseAlphaCull && s.m_AlphaCull) {
        l.shaderFlags |= F::kAlphaCulling;
        l.attributeMask |= 0x40;
        l.alphaCulling = l.stride;
        l.stride += 4;
    }
    if (res.m_FillSwitch == 1 || res.m_FillSwitch == 2) {
        l.shaderFlags |= F::kTransform43LockMask | (res.m_FillSwitch == 1 ? F::kLockMask : F::kLockTex);
        l.attributeMask |= 0x20;
        l.rotation = l.stride;
        l.stride += 4;
    }
    return l;
}

void QuadVertexBatch::releaseVertexData() {
    vertices.reset();
    capacity = 0;
}

void QuadVertexBatch::createProxy() {
    std::uint64_t total = 0;
    for (const CEmitter* e : emitters) total += e->m_UnitCapacity;
    if (total == 0 || emitters.empty()) return;
    if (total > kMaxBatchQuads) {
        engine::logError("%s batch capacity %llu cut to %u quads", kindName(), static_cast<unsigned long long>(total),
                         kMaxBatchQuads);
        total = kMaxBatchQuads;
    }
    layout = computeLayout(*emitters.front());
    vertices.reset(new (std::nothrow) std::uint8_t[total * 4 * std::uint64_t(layout.stride)]());
    if (!vertices) {
        engine::logError(drawRecordId() == BatchDrawRecord::kLineId ? "LineEmitterBatchProxy new failed!"
                                                                    : "QuadEmitterBatchProxy new failed!");
        capacity = 0;
        return;
    }
    capacity = std::uint32_t(total);
    for (std::uint32_t v = 0; v < capacity * 4; ++v) {
        put(vertex(v), 8, kCornerUV[v & 3][0]);
        put(vertex(v), 12, kCornerUV[v & 3][1]);
    }
    makeTwin();
}

void QuadVertexBatch::makeTwin() {
    LineEmitterBatchProxy* twin = newTwin();
    EffectVertexLayout twinLayout = layout;
    // Only quads take the z mirror into their program.
    if (drawRecordId() == BatchDrawRecord::kLineId) twinLayout.shaderFlags &= ~std::uint32_t(F::kZReversed);
    // A twin without vertex buffer stays: its records come, and its draw skips it.
    twin->initFromResource(static_cast<const CTexturedEmitterRes&>(*res), capacity, twinLayout);
    proxy = twin;
}

void QuadVertexBatch::draw(const Mat4& model, const Mat4& view, const Mat4& viewProjection, std::uint16_t batchFlags,
                           std::uint32_t drawFlags) {
    if (!vertices || !proxy) return;
    const std::uint32_t quads = updateVertices(view);
    engine::ZQCommandBuffer* buffer = engine::Director::getInstance()->getCommandBuffer();
    auto* twin = static_cast<LineEmitterBatchProxy*>(proxy);
    if (quads == 0 || !buffer || !twin->vertexBuffer) return;
    const std::uint32_t count = 4 * quads;
    if (std::uint8_t* payload = engine::writeVertexBufferUpdate(*buffer, twin->vertexBuffer, int(count), 0,
                                                                GL_DYNAMIC_DRAW, 0))
        std::memcpy(payload, vertices.get(), std::size_t(count) * std::size_t(layout.stride));
    WriteBatchDraw(*buffer, drawRecordId(), twin, std::int32_t(quads), drawValues(model, view, viewProjection, batchFlags, drawFlags));
}

template <class Fill>
std::uint32_t QuadVertexBatch::fillEmitters(Fill fill) {
    std::uint32_t written = 0;
    for (CEmitter* e : emitters) {
        const std::uint64_t n = e->LiveCount();
        if (n == 0) continue;
        if (written + n > capacity) {
            engine::logError("%s: updateVertices invalid num of vertices %d > %d", kindName(), int(4 * (written + n)),
                             int(4 * capacity));
            break;
        }
        fill(*e, written);
        written += std::uint32_t(n);
    }
    return written;
}

void QuadVertexBatch::writeUnitAttributes(const CEffectUnitStore& s, std::uint16_t unit, std::uint32_t quad,
                                          bool alphaCull) {
    if (s.m_Color && layout.color >= 0) writeEach(quad, layout.color, s.m_Color[unit]);
    if (layout.uvAni >= 0) {
        if (s.m_TexGrid)
            writeEach(quad, layout.uvAni, float(s.m_TexGrid[unit].m_Frame));
        else if (s.m_UVOffset)
            writeEach(quad, layout.uvAni, s.m_UVOffset[unit]);
    }
    if (alphaCull && layout.alphaCulling >= 0 && s.m_AlphaCull) writeEach(quad, layout.alphaCulling, s.m_AlphaCull[unit]);
}

LineEmitterBatchProxy* LineEmitterBatch::newTwin() const { return new LineEmitterBatchProxy(); }
std::uint16_t LineEmitterBatch::drawRecordId() const { return BatchDrawRecord::kLineId; }
LineEmitterBatchProxy* QuadEmitterBatch::newTwin() const { return new QuadEmitterBatchProxy(); }
std::uint16_t QuadEmitterBatch::drawRecordId() const { return BatchDrawRecord::kQuadId; }

std::uint32_t LineEmitterBatch::updateVertices(const Mat4& view) {
    if (capacity == 0) return 0;
    const float* cornerX = uvFlip ? kCornerXFlipped : kCornerX;
    const Mat4 inverseView = view.inverse();
    return fillEmitters([&](CEmitter& e, std::uint32_t first) {
        const auto& line = static_cast<const CLineEmitter&>(e);
        const Vec3 a = line.m_LineStart, b = line.m_LineEnd;
        const Vec3 d = b - a;
        const Vec4 onScreen = view * Vec4{d.x, d.y, d.z, 0};
        const Vec3 dir = Vec3{onScreen.x, onScreen.y, 0}.normalized();
        const Vec4 across = inverseView * Vec4{-dir.y, dir.x, 0, 0};
        const Vec3 side{across.x, across.y, across.z};
        const Vec3 half = (a - b) * 0.5f, mid = (a + b) * 0.5f;
        const CEffectUnitStore& s = e.Store();
        std::uint32_t quad = first;
        for (std::uint16_t i : s.Live()) {
            const float w = s.m_WorldScale[i].x;
            for (int k = 0; k < 4; ++k)
                put(vertex(4 * quad + k), layout.offset, mid + half * kCornerY[k] + side * (w * cornerX[k]));
            writeUnitAttributes(s, i, quad, false);
            ++quad;
        }
    });
}

std::uint32_t QuadEmitterBatch::updateVertices(const Mat4&) {
    if (capacity == 0) return 0;
    const float* cornerX = uvFlip ? kCornerXFlipped : kCornerX;
    const bool alphaCull = res && res->m_UseAlphaCull;
    const bool writesRotation = layout.rotation >= 0;
    return fillEmitters([&](CEmitter& e, std::uint32_t first) {
        const CEffectUnitStore& s = e.Store();
        std::uint32_t quad = first;
        for (std::uint16_t i : s.Live()) {
            if (s.m_WorldMatrix) {
                // M × (x, 0, y, 1): the first and third columns and the translation.
                const float* m = s.m_WorldMatrix[i].m;
                const Vec3 ax{m[0], m[1], m[2]}, ay{m[8], m[9], m[10]}, t{m[12], m[13], m[14]};
                for (int k = 0; k < 4; ++k)
                    put(vertex(4 * quad + k), layout.offset, t + ax * cornerX[k] + ay * kCornerY[k]);
            } else if (s.m_WorldPos) {
                const float x = s.m_WorldScale[i].x, z = s.m_WorldScale[i].z;
                // A flipped billboard turns by half a turn.
                const float sign = uvFlip ? -1.0f : 1.0f;
                const float cx[4] = {x * sign, -x * sign, -x * sign, x * sign};
                const float cz[4] = {z * sign, z * sign, -z * sign, -z * sign};
                double sine = 0, cosine = 1;
                if (s.m_Angle) sine = std::sin(double(s.m_Angle[i])), cosine = std::cos(double(s.m_Angle[i]));
                for (int k = 0; k < 4; ++k) {
                    std::uint8_t* v = vertex(4 * quad + k);
                    put(v, 0, float(cx[k] * cosine - cz[k] * sine));
                    put(v, 4, float(cx[k] * sine + cz[k] * cosine));
                    put(v, layout.offset, s.m_WorldPos[i]);
                }
            }
            writeUnitAttributes(s, i, quad, alphaCull);
            if (writesRotation) writeEach(quad, layout.rotation, s.m_Angle ? s.m_Angle[i] : 0.0f);
            ++quad;
        }
    });
}

}  // namespace Eff3D
