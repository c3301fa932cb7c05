/*
 * Fills the line and quad batches' vertex arrays from the emitters' live units and records their
 * upload and drawing. createProxy runs first: it settles the layout from the front emitter,
 * allocates the vertices, writes the corner texture coordinates and makes the twin. Each draw then
 * refills positions and attributes through fill, where fillEmitters walks the emitters in batch
 * order and fillUnits the units of one. The update record is sized before the fill, so
 * fittingQuads and fillEmitters have to stop at the same emitter.
 */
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

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Eff3D {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;
using F = EffectShaderCache::Flag;

namespace {

// The corner tables share one vertex order: (1, 1), (-1, 1), (-1, -1), (1, -1) take the texture
// corners (1, 0), (0, 0), (0, 1), (1, 1). Reordering one table alone would twist the image.
constexpr float kCornerY[4] = {1, 1, -1, -1};
constexpr float kCornerX[4] = {1, -1, -1, 1};
// Mirrors x while the stored texture coordinates stay as they are, so a flip needs no rewrite of
// them.
constexpr float kCornerXFlipped[4] = {-1, 1, 1, -1};
constexpr float kCornerUV[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};

template <class T>
void put(std::uint8_t* vertex, std::int32_t offset, const T& value) {
    // T decides how many bytes are written, so callers pass exactly the type the layout reserves;
    // memcpy puts no alignment demand on the byte offset.
    std::memcpy(vertex + offset, &value, sizeof(T));
}

// One value into the four vertices of a quad.
template <class T>
void putEach(std::uint8_t* quad, std::size_t stride, std::int32_t offset, const T& value) {
    for (std::size_t k = 0; k < 4; ++k) std::memcpy(quad + k * stride + offset, &value, sizeof(T));
}

// An emitter's per-unit attributes besides the corners: which arrays go where, settled once
// per emitter so the unit loop neither branches on the layout nor rereads it.
struct UnitAttributes {
    // An array left null here means write skips that attribute. The grid wins over UV offsets, the
    // same choice addCommonAttributes makes for the shader flag, and the two must agree.
    UnitAttributes(const EffectVertexLayout& l, const CEffectUnitStore& s, bool alphaCull, bool rotation) {
        if (l.color >= 0) color = s.m_Color.get(), colorAt = l.color;
        if (l.uvAni >= 0) {
            grid = s.m_TexGrid.get(), uvAt = l.uvAni;
            if (!grid) uvOffset = s.m_UVOffset.get();
        }
        if (alphaCull && l.alphaCulling >= 0) alphaCulling = s.m_AlphaCull.get(), alphaCullingAt = l.alphaCulling;
        if (rotation) angle = s.m_Angle.get(), rotationAt = l.rotation;
    }

    void write(std::uint8_t* quad, std::size_t stride, std::uint16_t unit) const {
        if (color) putEach(quad, stride, colorAt, color[unit]);
        // The frame goes out as one float, the first four of the eight bytes reserved for UV
        // animation; a UV offset fills all eight.
        if (grid)
            putEach(quad, stride, uvAt, float(grid[unit].m_Frame));
        else if (uvOffset)
            putEach(quad, stride, uvAt, uvOffset[unit]);
        if (alphaCulling) putEach(quad, stride, alphaCullingAt, alphaCulling[unit]);
        // Rotation differs from the others: once the layout has it, a store without angles writes
        // 0 instead of leaving the bytes alone.
        if (rotationAt >= 0) putEach(quad, stride, rotationAt, angle ? angle[unit] : 0.0f);
    }

    const engine::Color4B* color = nullptr;
    const TexGridState* grid = nullptr;
    const engine::Vec2* uvOffset = nullptr;
    const float* alphaCulling = nullptr;
    const float* angle = nullptr;
    std::int32_t colorAt = 0, uvAt = 0, alphaCullingAt = 0, rotationAt = -1;
};

// Units per run copied on while the run's quads are in cache.
constexpr std::size_t kCopyRun = 32;

// Each live unit's quad: its corners by `corners`, then its attributes; with `copy`, each run
// of quads copied there. Everything the loop reads is a local, so the byte stores cannot make
// it reload them.
template <class Corners>
void fillUnits(const CEffectUnitStore& s, std::uint8_t* quad, std::uint8_t* copy, std::size_t stride,
               const UnitAttributes attributes, Corners corners) {
    const std::uint16_t* live = s.Live().data();
    const std::size_t count = s.LiveCount();
    for (std::size_t at = 0; at < count;) {
        std::uint8_t* const run = quad;
        // With 70 live units the runs are 32, 32 and 6.
        for (const std::size_t end = std::min(count, at + kCopyRun); at < end; ++at) {
            corners(quad, live[at]);
            attributes.write(quad, stride, live[at]);
            quad += 4 * stride;
        }
        // Whole vertices are copied, including the corner texture coordinates written by
        // createProxy, so the copy needs no pass of its own. At stride 28 a full run is 32 × 4 ×
        // 28 = 3584 bytes.
        if (copy) {
            std::memcpy(copy, run, std::size_t(quad - run));
            copy += quad - run;
        }
    }
}

// Colour and UV animation, shared by both layouts; the next free offset goes on from 28.
void addCommonAttributes(EffectVertexLayout& l, const CEffectUnitStore& s, bool reversed) {
    // Bytes 0 to 7 hold the two corner floats, 8 to 15 the texture coordinates and 16 to 27 the
    // position. With colour and UV animation, colour lands at 28, the animation at 32, and the
    // stride becomes 40.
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

// Lines set the transform flag unconditionally because their fill writes finished corners at the
// position offset and leaves the two corner floats at zero.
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
    // The flag follows the same test as the fill: with world matrices the corners are transformed
    // on the CPU, without them corner and centre are written apart.
    if (s.m_WorldMatrix) l.shaderFlags |= F::kTransform43;
    addCommonAttributes(l, s, res.IsReversed());
    // The pointer cast gives null for a resource of another kind, which then simply has no mask
    // flag.
    const auto* quad = dynamic_cast<const CQuadEmitterRes*>(&res);
    if (quad && quad->m_MaskTexture) l.shaderFlags |= F::kMaskTex;
    // The optional parts are appended at the current stride, so their order fixes the offsets.
    // With everything present: colour 28, UV animation 32, alpha culling 40, rotation 44, stride
    // 48.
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

// Draw returns early without vertices, and the zero capacity makes a direct fill write nothing.
void QuadVertexBatch::releaseVertexData() {
    vertices.reset();
    capacity = 0;
}

void QuadVertexBatch::createProxy() {
    // Summed in 64 bits so that many large emitters cannot wrap below the cap.
    std::uint64_t total = 0;
    for (const CEmitter* e : emitters) total += e->m_UnitCapacity;
    if (total == 0 || emitters.empty()) return;
    if (total > kMaxBatchQuads) {
        engine::logError("%s batch capacity %llu cut to %u quads", kindName(), static_cast<unsigned long long>(total),
                         kMaxBatchQuads);
        total = kMaxBatchQuads;
    }
    // The stride is needed for the allocation and by vertex(), so the layout comes first. It is
    // taken from the front emitter, and the others are written in that same layout.
    layout = computeLayout(*emitters.front());
    // The trailing parentheses zero the array, so an attribute no fill has written yet reads as
    // zero. The nothrow form gives null on failure, which is handled below.
    vertices.reset(new (std::nothrow) std::uint8_t[total * 4 * std::uint64_t(layout.stride)]());
    if (!vertices) {
        engine::logError(drawRecordId() == BatchDrawRecord::kLineId ? "LineEmitterBatchProxy new failed!"
                                                                    : "QuadEmitterBatchProxy new failed!");
        capacity = 0;
        return;
    }
    capacity = std::uint32_t(total);
    // The low two bits of the index pick the corner: vertex 6 is corner 2 and gets (0, 1). The
    // fills never touch bytes 8 to 15, so a new array must pass through here.
    for (std::uint32_t v = 0; v < capacity * 4; ++v) {
        put(vertex(v), 8, kCornerUV[v & 3][0]);
        put(vertex(v), 12, kCornerUV[v & 3][1]);
    }
    makeTwin();
}

void QuadVertexBatch::makeTwin() {
    LineEmitterBatchProxy* twin = newTwin();
    // A copy, so clearing the z mirror for the twin leaves the batch's own layout as computed.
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
    engine::ZQCommandBuffer* buffer = engine::Director::getInstance()->getCommandBuffer();
    // The vertex update is recorded before the draw record that relies on it. Without a command
    // buffer the array is still filled, but nothing is recorded.
    const std::uint32_t quads = buffer ? recordVertices(*buffer, view) : updateVertices(view);
    auto* twin = static_cast<LineEmitterBatchProxy*>(proxy);
    if (quads == 0 || !buffer || !twin->vertexBuffer) return;
    WriteBatchDraw(*buffer, drawRecordId(), twin, std::int32_t(quads), drawValues(model, view, viewProjection, batchFlags, drawFlags));
}

std::uint32_t QuadVertexBatch::recordVertices(engine::ZQCommandBuffer& buffer, const Mat4& view) {
    auto* twin = static_cast<LineEmitterBatchProxy*>(proxy);
    // The quads are counted ahead because the record's size must be known before its payload can
    // be filled. A count of zero leaves the payload null, and fill then writes the array alone.
    const std::uint32_t quads = twin && twin->vertexBuffer ? fittingQuads() : 0;
    std::uint8_t* payload = nullptr;
    if (quads)
        payload = engine::writeVertexBufferUpdate(buffer, twin->vertexBuffer, int(4 * quads), 0, GL_DYNAMIC_DRAW, 0);
    return fill(view, payload);
}

// Must keep the stopping rule of fillEmitters, or the payload would be overrun or left partly
// unwritten. With capacity 100 and live counts 60, 50 and 10 both give 60: the third emitter would
// fit but is not tried.
std::uint32_t QuadVertexBatch::fittingQuads() const {
    std::uint64_t written = 0;
    for (const CEmitter* e : emitters) {
        const std::uint64_t n = e->LiveCount();
        if (written + n > capacity) break;
        written += n;
    }
    return std::uint32_t(written);
}

template <class Fill>
std::uint32_t QuadVertexBatch::fillEmitters(std::uint8_t* copy, Fill fill) {
    std::uint32_t written = 0;
    for (CEmitter* e : emitters) {
        const std::uint64_t n = e->LiveCount();
        if (n == 0) continue;
        if (written + n > capacity) {
            engine::logError("%s: updateVertices invalid num of vertices %d > %d", kindName(), int(4 * (written + n)),
                             int(4 * capacity));
            break;
        }
        // The copy runs parallel to the array from quad 0: after 60 quads at stride 40 the next
        // emitter starts 9600 bytes in.
        fill(*e, written, copy ? copy + std::size_t(written) * 4 * std::size_t(layout.stride) : nullptr);
        written += std::uint32_t(n);
    }
    return written;
}

LineEmitterBatchProxy* LineEmitterBatch::newTwin() const { return new LineEmitterBatchProxy(); }
std::uint16_t LineEmitterBatch::drawRecordId() const { return BatchDrawRecord::kLineId; }
LineEmitterBatchProxy* QuadEmitterBatch::newTwin() const { return new QuadEmitterBatchProxy(); }
std::uint16_t QuadEmitterBatch::drawRecordId() const { return BatchDrawRecord::kQuadId; }

// Each live unit is a strip along its emitter's whole segment, turned to face the screen, so the
// units of one emitter differ just in width and attributes.
std::uint32_t LineEmitterBatch::fill(const Mat4& view, std::uint8_t* copy) {
    if (capacity == 0) return 0;
    const float* cornerX = uvFlip ? kCornerXFlipped : kCornerX;
    const Mat4 inverseView = view.inverse();
    const std::size_t stride = std::size_t(layout.stride);
    const std::int32_t offset = layout.offset;
    return fillEmitters(copy, [&](CEmitter& e, std::uint32_t first, std::uint8_t* copyAt) {
        const auto& line = static_cast<const CLineEmitter&>(e);
        const Vec3 a = line.m_LineStart, b = line.m_LineEnd;
        const Vec3 d = b - a;
        // The zero w drops the view's translation, as this is a direction. Its screen part is
        // turned by a quarter and brought back to the world, giving the axis the strip widens
        // along.
        const Vec4 onScreen = view * Vec4{d.x, d.y, d.z, 0};
        const Vec3 dir = Vec3{onScreen.x, onScreen.y, 0}.normalized();
        const Vec4 across = inverseView * Vec4{-dir.y, dir.x, 0, 0};
        const Vec3 side{across.x, across.y, across.z};
        const Vec3 half = (a - b) * 0.5f, mid = (a + b) * 0.5f;
        const CEffectUnitStore& s = e.Store();
        const Vec3* scale = s.m_WorldScale.get();
        const UnitAttributes attributes(layout, s, false, false);
        fillUnits(s, vertex(4 * first), copyAt, stride, attributes, [&](std::uint8_t* quad, std::uint16_t i) {
            // The scale is half the width. For an identity view, a segment from (0, 0, 0) to (10,
            // 0, 0) and w = 2, side is (0, 1, 0) and the unflipped corners are (0, 2), (0, -2),
            // (10, -2), (10, 2).
            const float w = scale[i].x;
            for (int k = 0; k < 4; ++k)
                put(quad + k * stride, offset, mid + half * kCornerY[k] + side * (w * cornerX[k]));
        });
    });
}

// Writes corners in one of three ways per emitter: finished world corners from matrices, turned
// corner offsets beside the unit's centre, or none. The view is not needed in any of them.
std::uint32_t QuadEmitterBatch::fill(const Mat4&, std::uint8_t* copy) {
    if (capacity == 0) return 0;
    const float* cornerX = uvFlip ? kCornerXFlipped : kCornerX;
    // A flipped billboard turns by half a turn.
    const float sign = uvFlip ? -1.0f : 1.0f;
    const bool alphaCull = res && res->m_UseAlphaCull;
    const bool writesRotation = layout.rotation >= 0;
    const std::size_t stride = std::size_t(layout.stride);
    const std::int32_t offset = layout.offset;
    return fillEmitters(copy, [&](CEmitter& e, std::uint32_t first, std::uint8_t* copyAt) {
        const CEffectUnitStore& s = e.Store();
        std::uint8_t* quads = vertex(4 * first);
        const UnitAttributes attributes(layout, s, alphaCull, writesRotation);
        // Matrices win over positions, as in QuadVertexLayout.
        if (const Mat4* world = s.m_WorldMatrix.get()) {
            fillUnits(s, quads, copyAt, stride, attributes, [&](std::uint8_t* quad, std::uint16_t i) {
                // M × (x, 0, y, 1): the first and third columns and the translation.
                const float* m = world[i].m;
                const Vec3 ax{m[0], m[1], m[2]}, ay{m[8], m[9], m[10]}, t{m[12], m[13], m[14]};
                for (int k = 0; k < 4; ++k) put(quad + k * stride, offset, t + ax * cornerX[k] + ay * kCornerY[k]);
            });
        } else if (const Vec3* position = s.m_WorldPos.get()) {
            const Vec3* scale = s.m_WorldScale.get();
            const float* angle = s.m_Angle.get();
            fillUnits(s, quads, copyAt, stride, attributes, [&](std::uint8_t* quad, std::uint16_t i) {
                // Half extents: the corners lie at plus and minus the scale, so a scale of 1 gives
                // a quad two units wide. A store with positions must hold scales as well.
                const float x = scale[i].x, z = scale[i].z;
                const float cx[4] = {x * sign, -x * sign, -x * sign, x * sign};
                const float cz[4] = {z * sign, z * sign, -z * sign, -z * sign};
                double sine = 0, cosine = 1;
                if (angle) sine = std::sin(double(angle[i])), cosine = std::cos(double(angle[i]));
                // Turns the corner about the centre. With x = 2, z = 1 and a quarter turn, corner
                // 0 goes from (2, 1) to (-1, 2). Without angles, sine 0 and cosine 1 keep it in
                // place.
                for (int k = 0; k < 4; ++k) {
                    std::uint8_t* v = quad + k * stride;
                    put(v, 0, float(cx[k] * cosine - cz[k] * sine));
                    put(v, 4, float(cx[k] * sine + cz[k] * cosine));
                    // All four vertices carry the same centre; they differ in the two floats at 0
                    // and 4.
                    put(v, offset, position[i]);
                }
            });
        } else {
            // The empty corner step still lets the attributes be written and the runs copied,
            // while positions keep what the array held.
            fillUnits(s, quads, copyAt, stride, attributes, [](std::uint8_t*, std::uint16_t) {});
        }
    });
}

}  // namespace Eff3D
