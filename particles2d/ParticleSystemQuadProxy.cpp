/*
 * Turns the particle arrays of a system into textured quads and hands them to the renderer.
 * allocate and setTotalParticles size the vertex and index memory, updateQuads then rewrites the
 * corners and colours of the live particles, and texture coordinates come by a separate path,
 * either for all slots from a rectangle or for one slot from its grid cell. Both draw entry points
 * unpack a byte record and end in submit. Storage follows totalParticles while updates and draws
 * follow particleCount, so particleCount must not exceed the allocated slots.
 */
#include "particles2d/ParticleSystemQuadProxy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/CommandBufferRecord.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/Texture2DProxy.h"
#include "particles2d/ParticleRecords.h"
#include "particles2d/ParticleSystem.h"

namespace engine {

namespace {

constexpr std::size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
constexpr std::size_t kIndexBytes = 6 * sizeof(std::uint16_t);

// Unrotated, u grows from left to right and v from top to bottom. Rotated, the quad's vertical
// edges run along u, with uMin at the bottom, and its horizontal edges run along v. With u from 0
// to 0.5 a rotated quad has 0 at bl and br and 0.5 at tl and tr.
void setQuadUV(V3F_C4B_T2F_Quad& q, float uMin, float vMin, float uMax, float vMax, bool rotated) {
    if (!rotated) {
        q.tl.u = uMin, q.tl.v = vMin, q.tr.u = uMax, q.tr.v = vMin;
        q.bl.u = uMin, q.bl.v = vMax, q.br.u = uMax, q.br.v = vMax;
    } else {
        q.bl.u = uMin, q.bl.v = vMin, q.br.u = uMin, q.br.v = vMax;
        q.tl.u = uMax, q.tl.v = vMin, q.tr.u = uMax, q.tr.v = vMax;
    }
}

// Going through a 32-bit integer drops the fraction and keeps the low eight bits, so 254.9 gives
// 254 and 300 wraps to 44 instead of clamping to 255.
std::uint8_t lowByte(float value) { return std::uint8_t(std::int32_t(value)); }

}  // namespace

ParticleSystemQuadProxy::~ParticleSystemQuadProxy() {
    // The blocks come from calloc and realloc, so they must go back through free, which accepts
    // null when nothing was allocated.
    std::free(quads_);
    std::free(indices_);
}

// Drops the old blocks before making zeroed new ones, so nothing carries over. At least one
// element is requested, which keeps a count of 0 from looking like a failed allocation.
bool ParticleSystemQuadProxy::allocQuadBuffers(std::int32_t count) {
    std::free(quads_);
    std::free(indices_);
    quads_ = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(std::size_t(std::max(count, 1)), kQuadBytes));
    indices_ = static_cast<std::uint16_t*>(std::calloc(std::size_t(std::max(count, 1)), kIndexBytes));
    if (quads_ && indices_) return true;
    logDebug("Engine: Particle system: not enough memory");
    // Either block may have succeeded, and free ignores the null one. Both pointers are then
    // cleared so that the destructor cannot free them twice and the null tests elsewhere hold.
    std::free(quads_);
    std::free(indices_);
    quads_ = nullptr, indices_ = nullptr;
    return false;
}

// Needs totalParticles set and indices_ large enough for it. Slot 2 starts at vertex 8 and gets 8,
// 9, 10 and 11, 10, 9: two triangles sharing the edge 9-10. Vertex numbers are 16 bits wide, so
// the last slot with distinct numbers is 16383, using 65532 to 65535.
void ParticleSystemQuadProxy::initIndices() {
    for (std::int32_t i = 0; i < totalParticles; ++i) {
        const auto b = std::uint16_t(4 * i);
        std::uint16_t* out = indices_ + 6 * std::size_t(i);
        out[0] = b, out[1] = std::uint16_t(b + 1), out[2] = std::uint16_t(b + 2);
        out[3] = std::uint16_t(b + 3), out[4] = std::uint16_t(b + 2), out[5] = std::uint16_t(b + 1);
    }
}

bool ParticleSystemQuadProxy::allocate(std::int32_t count, std::int32_t frames, bool gravityMode) {
    // The base goes first, so its failure leaves the quad buffers untouched.
    if (!ParticleSystemProxy::allocate(count, frames, gravityMode)) return false;
    if (!allocQuadBuffers(count)) return false;
    initIndices();
    if (owner && owner->getMaterialObj()) return true;
    // The default program is set by a render task, since this method may run on the game thread.
    // The task holds a plain this pointer, so the proxy must still exist when it runs. Owners with
    // a material object skip this step.
    ThreadTaskManager::getInstance()->postRenderTask([this] {
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(program_key::kPositionTextureColor_noMVP));
    });
    return true;
}

// Resizing discards the live particles. totalParticles takes the new count only after both blocks
// have been resized, because the index and texture coordinate loops run up to it.
void ParticleSystemQuadProxy::setTotalParticles(std::int32_t count) {
    // The arrays come back in the system's own shape: its key frames and emitter mode.
    if (!arrays.init(count, frameCount, arrays.gravityMode())) {
        logDebug("Particle system: not enough memory");
        totalParticles = particleCount = 0;
        return;
    }
    particleCount = 0;
    // Never zero, because realloc with a size of zero may return null, which would be read as out
    // of memory below.
    const std::size_t n = std::size_t(std::max(count, 1));
    void* quads = std::realloc(quads_, n * kQuadBytes);
    void* indices = std::realloc(indices_, n * kIndexBytes);
    // A successful realloc has already given up the old block, so its result must be stored even
    // if the other call failed. After a failure the old block is still valid and its pointer
    // stays.
    if (quads) quads_ = static_cast<V3F_C4B_T2F_Quad*>(quads);
    if (indices) indices_ = static_cast<std::uint16_t*>(indices);
    if (!quads || !indices) {
        logDebug("Particle system: out of memory");
        return;
    }
    // realloc leaves any grown part uninitialised. Clearing everything also wipes the texture
    // coordinates, which is why they are rebuilt at the end.
    std::fill_n(quads_, n, V3F_C4B_T2F_Quad{});
    std::memset(indices_, 0, n * kIndexBytes);
    totalParticles = count;
    initIndices();
    initTexCoordsFromTexture();
}

// Each quad is a square of the particle's size, scaled per axis, turned about its centre and then
// moved to the particle's place. Texture coordinates are left as they are.
void ParticleSystemQuadProxy::updateQuads(const Mat4& m, Vec2 position, const Color4F& colour) {
    if (particleCount <= 0 || !quads_) return;
    const ParticleArrays& a = arrays;
    // The inverse is needed only by free particles, whose start point is taken back through the
    // transform before the particle's own offset is added. With a pure shift of 100, a start x of
    // 130 and an offset of 5, x becomes 30 + 5 = 35.
    const Mat4 inverse = positionType == kParticleFree ? m.inverse() : Mat4();
    for (std::int32_t i = 0; i < particleCount; ++i) {
        float x = a.posX[i], y = a.posY[i];
        if (positionType == kParticleFree) {
            const Vec3 s = inverse.transformPoint({a.startPosX[i], a.startPosY[i], 0});
            x += s.x, y += s.y;
        } else if (positionType == kParticleRelative) {
            // Cancels the movement of the system since the particle started: with position 50,
            // start 20 and offset 5, x is 5 - 30 = -25. Other position types use the stored offset
            // unchanged.
            x -= position.x - a.startPosX[i];
            y -= position.y - a.startPosY[i];
        }
        const float hw = a.size[i] * 0.5f * scaleX, hh = a.size[i] * 0.5f * scaleY;
        // Degrees to radians, negated so that a positive rotation turns clockwise with y up. At 90
        // degrees cosine is 0 and sine is -1, so a top right corner of (5, 5) lands at (5, -5).
        const double t = -(double(a.rotation[i]) * double(0.017453292f));
        const float c = float(std::cos(t)), s = float(std::sin(t));
        const float x1 = -hw, y1 = -hh, x2 = hw, y2 = hh;
        V3F_C4B_T2F_Quad& q = quads_[i];
        q.bl.x = x1 * c - y1 * s + x, q.bl.y = x1 * s + y1 * c + y;
        q.br.x = x2 * c - y1 * s + x, q.br.y = x2 * s + y1 * c + y;
        q.tr.x = x2 * c - y2 * s + x, q.tr.y = x2 * s + y2 * c + y;
        q.tl.x = x1 * c - y2 * s + x, q.tl.y = x1 * s + y2 * c + y;
        Color4B out;
        if (opacityModifyRGB) {
            // Alpha is multiplied into the colour channels here. Particle alpha 0.5 with full red
            // and a white tint gives 127.5, stored as 127 in both red and alpha; the other branch
            // would store red 255 and alpha 127.
            const float mA = a.colorA[i] * 255.0f * colour.a;
            out = {lowByte(a.colorR[i] * mA * colour.r), lowByte(a.colorG[i] * mA * colour.g),
                   lowByte(a.colorB[i] * mA * colour.b), lowByte(mA)};
        } else {
            out = {lowByte(a.colorR[i] * 255.0f * colour.r), lowByte(a.colorG[i] * 255.0f * colour.g),
                   lowByte(a.colorB[i] * 255.0f * colour.b), lowByte(a.colorA[i] * 255.0f * colour.a)};
        }
        for (V3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br}) v->r = out.r, v->g = out.g, v->b = out.b, v->a = out.a;
    }
}

// Takes points but works in pixels and keeps the pixel rectangle, which updateParticleUV later
// divides by the texture's pixel size. Every slot gets the first cell of the grid, so textureUNum
// and textureVNum must not be zero.
void ParticleSystemQuadProxy::setTextureWithRect(const Rect& rect, bool stretch) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect r(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale, rect.size.height * scale);
    // Without a texture the rectangle's own size is the divisor, which avoids depending on a null
    // proxy.
    const float W = textureProxy_ ? float(textureProxy_->getPixelsWide()) : r.size.width;
    const float H = textureProxy_ ? float(textureProxy_->getPixelsHigh()) : r.size.height;
    const float cols = float(std::uint32_t(textureUNum)), rows = float(std::uint32_t(textureVNum));
    float uMin, vMin, uMax, vMax;
    if (!spriteFrameRotated) {
        if (stretch) {
            // The stretch form pulls each edge in by half a texel, so filtering does not pick up
            // neighbouring texels. A 64 pixel wide cell at 0 in a 64 pixel texture runs from 1/128
            // to 127/128.
            uMin = (2 * r.origin.x + 1) / (2 * W);
            vMin = (2 * r.origin.y + 1) / (2 * H);
            uMax = uMin + (2 * r.size.width / cols - 2) / (2 * W);
            vMax = vMin + (2 * r.size.height / rows - 2) / (2 * H);
        } else {
            uMin = r.origin.x / W;
            vMin = r.origin.y / H;
            uMax = uMin + r.size.width / (cols * W);
            vMax = vMin + r.size.height / (rows * H);
        }
    } else {
        // In a rotated frame the rows lie along u in reverse order, so the first row sits at the
        // far end. With height 64 and 4 rows a cell is 16 wide and row 0 starts 48 pixels after
        // the origin.
        const float cell = r.size.height / rows;
        if (stretch) {
            uMin = ((2 * rows - 2) * cell + 2 * r.origin.x + 1) / (2 * W);
            uMax = uMin + (2 * cell - 2) / (2 * W);
            vMin = (2 * r.origin.y + 1) / (2 * H);
            vMax = vMin + (2 * r.size.width / cols - 2) / (2 * H);
        } else {
            uMin = ((rows - 1) * cell + r.origin.x) / W;
            uMax = uMin + cell / W;
            vMin = r.origin.y / H;
            vMax = vMin + (r.size.width / cols) / H;
        }
    }
    // The rectangle is recorded even when there are no quads to write to.
    if (quads_)
        for (std::int32_t i = 0; i < totalParticles; ++i)
            setQuadUV(quads_[i], uMin, vMin, uMax, vMax, spriteFrameRotated);
    textureRect_ = r;
}

void ParticleSystemQuadProxy::initTexCoordsFromTexture() {
    if (!textureProxy_) return;
    const TextureSize size = textureProxy_->getContentSize();
    float height = size.height;
    // ETC textures map only the first half of their height, less one point as a gap before the
    // second half: 256 becomes 128 and then 127.
    if (textureProxy_->isETC()) {
        height *= 0.5f;
        if (height > 1) height -= 1;
    }
    setTextureWithRect(Rect(0, 0, size.width, height), hasSpriteFrame || textureProxy_->isETC());
}

void ParticleSystemQuadProxy::updateParticleUV(std::int32_t index) {
    if (!textureProxy_) {
        logError("Error->ParticleSystemQuadProxy:_texProxy is nullptr!");
        return;
    }
    // Only the upper end is checked, so callers must pass an index of at least 0.
    if (index >= totalParticles || !quads_) return;
    const auto cols = std::uint32_t(textureUNum), rows = std::uint32_t(textureVNum);
    // The stored cell wraps at cellCount, which must not be zero. With 4 columns, cell 6 is row 1,
    // column 2.
    const std::uint32_t c = arrays.cellIndex[index] % std::uint32_t(cellCount);
    const std::uint32_t row = c / cols, col = c % cols;
    // Possible when cellCount exceeds columns times rows; the quad then keeps its earlier
    // coordinates.
    if (row >= rows) {
        logError("Error->ParticleSystemQuad:texFrameIndex is over the number of texFrame!");
        return;
    }
    float uMin, vMin, uMax, vMax;
    const bool rotated = hasSpriteFrame && spriteFrameRotated;
    if (!hasSpriteFrame) {
        // Without a sprite frame the grid divides the whole texture and textureRect_ is not used.
        // In a grid of 4 by 2, row 1, column 2 covers u 0.5 to 0.75 and v 0.5 to 1.
        uMin = float(col) / float(cols), vMin = float(row) / float(rows);
        uMax = uMin + 1.0f / float(cols), vMax = vMin + 1.0f / float(rows);
    } else {
        const Rect& t = textureRect_;
        const float W = float(textureProxy_->getPixelsWide()), H = float(textureProxy_->getPixelsHigh());
        const float cw = t.size.width / float(cols), ch = t.size.height / float(rows);
        const float uBase = (2 * t.origin.x + 1) / (2 * W), vBase = (2 * t.origin.y + 1) / (2 * H);
        if (!rotated) {
            uMin = float(col) * cw / W + uBase, vMin = float(row) * ch / H + vBase;
            uMax = uMin + (2 * cw - 2) / (2 * W), vMax = vMin + (2 * ch - 2) / (2 * H);
        } else {
            // Counts rows from the far end, matching the layout in setTextureWithRect; the last
            // row starts at uBase.
            uMin = float(rows - row - 1) * ch / W + uBase, uMax = uMin + (2 * ch - 2) / (2 * W);
            vMin = float(col) * cw / H + vBase, vMax = vMin + (2 * cw - 2) / (2 * H);
        }
    }
    setQuadUV(quads_[index], uMin, vMin, uMax, vMax, rotated);
}

// Copies texture coordinates alone, since updateQuads rewrites positions and colours anyway.
// Neither index is checked, so both must be allocated slots.
void ParticleSystemQuadProxy::copyParticleUV(std::int32_t to, std::int32_t from) {
    if (!quads_) return;
    V3F_C4B_T2F_Quad& t = quads_[to];
    const V3F_C4B_T2F_Quad& f = quads_[from];
    V3F_C4B_T2F* const out[] = {&t.tl, &t.bl, &t.tr, &t.br};
    const V3F_C4B_T2F* const in[] = {&f.tl, &f.bl, &f.tr, &f.br};
    for (int k = 0; k < 4; ++k) out[k]->u = in[k]->u, out[k]->v = in[k]->v;
}

void ParticleSystemQuadProxy::submit(QuadCommand& command, GLProgramState* state, const BlendFunc& blend,
                                     std::uint8_t equation, float globalZ, std::uint32_t key,
                                     const std::uint8_t* transform, std::uint32_t flags, RenderCommandSink* canvas) {
    if (positionType == kParticleFreeScaled) {
        command.setCopyTriangles(true);
        command.setSkipCopy(true);
    }
    dmath::Mat4 m;
    // The matrix lies inside a byte record with no promise of alignment, so its 64 bytes are
    // copied out rather than read through a cast pointer.
    std::memcpy(m.m.data(), transform, 64);
    command.init(globalZ, textureProxy_, state, blend, quads_, particleCount, indices_, m, flags);
    // The order key matters only to commands flagged 3D or overlay; others keep what init gave
    // them.
    if (flags & (RenderCommand::kFlag3D | RenderCommand::kFlagOverlay)) command.setDepth(key);
    RenderQueues::getInstance()->addCommandWithBlendEquation(&command, canvas, equation);
}

void ParticleSystemQuadProxy::draw(const std::uint8_t* record) {
    using R = ParticleQuadDrawRecord;
    if (particleCount <= 0 || !textureProxy_ || !quads_) return;
    const BlendFunc blend{readCommandField<std::uint32_t>(record, R::kBlendSrc),
                          readCommandField<std::uint32_t>(record, R::kBlendDst)};
    // The equation is stored as 32 bits in the record and narrowed to the byte that submit takes.
    submit(command_, getGLProgramState(), blend, std::uint8_t(readCommandField<std::uint32_t>(record, R::kEquation)),
           readCommandField<float>(record, R::kGlobalZ), readCommandField<std::uint32_t>(record, R::kOrderKey),
           record + R::kTransform, readCommandField<std::uint32_t>(record, R::kFlags),
           readCommandField<RenderCommandSink*>(record, R::kCanvas));
}

void ParticleSystemQuadProxy::drawWithMaterials(const std::uint8_t* record) {
    using R = ParticleMaterialDrawRecord;
    if (particleCount <= 0 || !textureProxy_ || !quads_) return;
    // Each holder brings its own blend settings and program, while depth, order key, transform,
    // flags and canvas come from the one record and are the same for all.
    for (MaterialHolderRT2D* holder = materialHolder_.get(); holder; holder = holder->next.get()) {
        GLProgramState* state = holder->programState ? holder->programState : getGLProgramState();
        // With neither a holder program nor a proxy program only this holder is skipped; the rest
        // of the list is still drawn.
        if (!state) {
            Texture2D* texture = owner ? owner->getTexture() : nullptr;
            if (texture)
                logError("ParticleSystemMatObj should not exist empty programState, you should check whose tex:%s ",
                         texture->getPath().c_str());
            continue;
        }
        // The cast gives null for a missing command or one of another kind, and the proxy's own
        // command is used then. A holder's own command is preferred because submit queues the
        // command by address.
        auto* own = dynamic_cast<QuadCommand*>(holder->command.get());
        const MaterialParamData2D& p = holder->params;
        submit(own ? *own : command_, state, {p.blendSrc, p.blendDst}, p.blendEquation,
               readCommandField<float>(record, R::kGlobalZ), readCommandField<std::uint32_t>(record, R::kOrderKey),
               record + R::kTransform, readCommandField<std::uint32_t>(record, R::kFlags),
               readCommandField<RenderCommandSink*>(record, R::kCanvas));
    }
}

}  // namespace engine
