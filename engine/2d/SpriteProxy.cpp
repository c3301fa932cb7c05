/*
 * Turns sprite records into queued triangle commands on the render thread, and keeps the vertices,
 * texture, program and gradient that those commands draw from. A set-quad record replaces a twin's
 * vertices; a draw record picks the polygon or the quad, then fills either the twin's own command
 * or a temporary one for a render-target pass. State set between draws stays on the twin, and the
 * changed mark on its triangles carries new vertices to the next camera-pass draw. A texture and a
 * program state must both be in place before a draw has any effect.
 */
#include "engine/2d/SpriteProxy.h"

#include <cstring>

#include "engine/2d/Node.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

namespace {
// With the corners stored top-left, bottom-left, top-right, bottom-right, these make triangles
// 0-1-2 and 3-2-1, which share the diagonal 1-2 and wind the same way.
const std::uint16_t kQuadIndices[6] = {0, 1, 2, 3, 2, 1};
}  // namespace

SpriteProxy::~SpriteProxy() {
    if (textureProxy_) textureProxy_->release();
}

void SpriteProxy::setTextureProxy(Texture2DProxy* texture, std::string texturePath) {
    // Retaining first keeps the texture alive when the same one is set again and the twin holds
    // its last reference.
    if (texture) texture->retain();
    if (textureProxy_) textureProxy_->release();
    textureProxy_ = texture;
    texturePath_ = std::move(texturePath);
}

// The triangles hold pointers into this twin, not copies: the four corners lie next to each other
// in the quad and are read as an array starting at the top-left one.
void SpriteProxy::pointTrianglesAtQuad() {
    triangles_.verts = &quad_.tl;
    triangles_.indices = kQuadIndices;
    triangles_.vertCount = 4;
    triangles_.indexCount = 6;
    triangles_.verticesChanged = true;
}

// Cheap for an unchanged twin, as each branch first compares where the vertices point. Once a
// polygon is emptied, the pointer no longer matches the quad, so the second branch switches back
// to it.
void SpriteProxy::selectTriangles() {
    if (polygon_.vertCount > 0) {
        if (!polygon_.dirty && triangles_.verts == polygon_.verts) return;
        triangles_ = polygon_.triangles();
        triangles_.verticesChanged = true;
        polygon_.dirty = false;
    } else if (triangles_.verts != &quad_.tl) {
        pointTrianglesAtQuad();
    }
}

void SpriteProxy::rebuildTriangles() {
    pointTrianglesAtQuad();
    updateProgram();
}

void SpriteProxy::updateProgram() {
    // A twin without a texture gets the plain program.
    const bool etc = textureProxy_ && textureProxy_->isETC();
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(etc ? program_key::kETCPositionTextureColor_noMVP
                                                                       : program_key::kPositionTextureColor_noMVP));
    command_.setSkipCopy(false);
}

// On a polygon twin this points the triangles at the quad only until the next draw, when the
// pointer mismatch makes selectTriangles return to the polygon.
void SpriteProxy::setQuad(const SpriteQuad& quad) {
    quad_ = quad;
    pointTrianglesAtQuad();
}

// Disabling also creates the gradient, so later corner updates are kept even while it is off.
void SpriteProxy::enableGradient(bool enable) {
    if (!gradient_) gradient_ = std::make_unique<GradualChangeColor>();
    gradient_->enabled = enable;
}

void SpriteProxy::setGradient(const GradualChangeColor& gradient) {
    gradient_ = std::make_unique<GradualChangeColor>(gradient);
}

void SpriteProxy::setGradientCorners(const SpriteQuad& quad) {
    if (!gradient_) return;
    // Corners go in as bottom-left, bottom-right, top-left, top-right, which is not the order the
    // quad stores them in.
    auto colour = [](const V3F_C4B_T2F& v) { return Color4B(v.r, v.g, v.b, v.a); };
    gradient_->c0 = colour(quad.bl), gradient_->c1 = colour(quad.br);
    gradient_->c2 = colour(quad.tl), gradient_->c3 = colour(quad.tr);
}

namespace {

// Twins live apart on the heap and draws come in runs: loading the twin a few draws ahead hides
// the miss its first read costs. The records come from the game thread's core, so the ones
// whose twin pointers are read next load further ahead still.
void prefetchTwinAhead(const std::uint8_t* record) {
    constexpr std::uint32_t kRecordsAhead = 16 * SpriteDrawRecord::kSize;
    if (const std::uint8_t* later = ZQCommandBuffer::bytesAhead(record, kRecordsAhead, SpriteDrawRecord::kSize)) {
        __builtin_prefetch(later);
        __builtin_prefetch(later + SpriteDrawRecord::kSize - 1);
    }
    // Six records of 116 bytes: 696 bytes ahead.
    constexpr std::uint32_t kAhead = 6 * SpriteDrawRecord::kSize;
    const std::uint8_t* ahead = ZQCommandBuffer::bytesAhead(record, kAhead, SpriteDrawRecord::kSize);
    if (!ahead || readCommandHeader(ahead).id != sprite_command::kDraw) return;
    auto* twin = readCommandField<SpriteProxy*>(ahead, SpriteDrawRecord::kProxy);
    __builtin_prefetch(twin);
    __builtin_prefetch(&twin->triangles());
    __builtin_prefetch(&twin->polygon().vertCount);
    twin->command().prefetchFrameFields();
}

std::uint32_t spriteDraw(const std::uint8_t* record) {
    prefetchTwinAhead(record);
    auto* twin = readCommandField<SpriteProxy*>(record, SpriteDrawRecord::kProxy);
    Texture2DProxy* texture = twin ? twin->getTextureProxy() : nullptr;
    // Leaving before the triangles are selected keeps a dirty polygon marked for the first draw
    // that has a texture.
    if (!texture || texture->getName() == 0) return SpriteDrawRecord::kSize;
    twin->selectTriangles();
    GLProgramState* state = twin->getGLProgramState();
    if (!state) {
        if (twin->sprite && !twin->getTexturePath().empty())
            logError("SpriteProxy should not exist empty programState, you should check whose tex:%s Sprite",
                     twin->getTexturePath().c_str());
        return SpriteDrawRecord::kSize;
    }
    auto* canvas = readCommandField<RenderCommandSink*>(record, SpriteDrawRecord::kCanvas);
    const float globalZ = readCommandField<float>(record, SpriteDrawRecord::kGlobalZ);
    const auto key = readCommandField<std::uint32_t>(record, SpriteDrawRecord::kDrawOrderKey);
    const auto src = readCommandField<std::uint32_t>(record, SpriteDrawRecord::kBlendSrc);
    const auto dst = readCommandField<std::uint32_t>(record, SpriteDrawRecord::kBlendDst);
    const std::uint8_t equation = record[SpriteDrawRecord::kBlendEquation];
    dmath::Mat4 transform;
    std::memcpy(transform.m.data(), record + SpriteDrawRecord::kTransform, 64);
    const auto flags = readCommandField<std::uint32_t>(record, SpriteDrawRecord::kFlags);
    const bool transformChanged = record[SpriteDrawRecord::kTransformChanged] != 0;
    // The order key is applied only under these flags; otherwise its value in the record is
    // ignored.
    const bool keyed = flags & (visit_flag::kDepthSorted | visit_flag::kSharedKey);
    RenderQueues* queues = RenderQueues::getInstance();
    TrianglesCommand* command;
    // The sprite stores 0x0101 over this byte and the one before it in a render-target pass, but 0
    // or 1 in a camera pass, so on a little-endian machine this byte is set only for the former.
    if (record[SpriteDrawRecord::kColorPresent]) {
        // A render-target pass: a command of its own for this frame. The renderer deletes it and
        // releases the twin after the frame; this retain is the one that release balances, taken
        // only once the command exists.
        command = new TrianglesCommand();
        if (transformChanged) command->setModelViewChanged();
        const GradualChangeColor* gradient = twin->gradient();
        // The gradient has four corner colours, so it applies only to the quad; a polygon takes
        // the record's colour.
        if (gradient && gradient->enabled && twin->polygon().vertCount == 0) {
            // The copy takes the gradient's corners instead of the record's single colour.
            SpriteQuad coloured = twin->quad();
            applyGradientCorners(coloured, *gradient);
            Triangles triangles = twin->triangles();
            // These vertices live on the stack, so the command must have its own copy before this
            // block ends.
            triangles.verts = &coloured.tl;
            command->initWithCopy(globalZ, texture, state, src, dst, triangles, transform, flags);
        } else {
            command->initWithCopy(globalZ, texture, state, src, dst, twin->triangles(), transform, flags);
            command->setVerticesColor(readCommandField<std::uint32_t>(record, SpriteDrawRecord::kColor));
        }
        if (keyed) command->setDepth(key);
        twin->retain();
        queues->addTempCommand(command, twin);
    } else {
        command = &twin->command();
        if (transformChanged) command->setModelViewChanged();
        command->init(globalZ, texture, state, src, dst, twin->triangles(), transform, flags);
        // Cleared only here, after the twin's own command has seen it: a render-target draw leaves
        // the mark for the next camera-pass draw.
        twin->triangles().verticesChanged = false;
        if (keyed) command->setDepth(key);
    }
    queues->addCommandWithBlendEquation(command, canvas, equation);
    return SpriteDrawRecord::kSize;
}

std::uint32_t spriteSetQuad(const std::uint8_t* record) {
    auto* twin = readCommandField<SpriteProxy*>(record, SpriteSetQuadRecord::kProxy);
    if (twin) {
        SpriteQuad quad;
        // The quad's 96 bytes start at offset 12 and end the record at 108, the size returned
        // below even when the twin is null.
        std::memcpy(&quad, record + SpriteSetQuadRecord::kQuad, sizeof quad);
        twin->setQuad(quad);
    }
    return SpriteSetQuadRecord::kSize;
}

}  // namespace

void installSpriteCommandHandlers() {
    installCommandHandler(sprite_command::kDraw, spriteDraw);
    installCommandHandler(sprite_command::kSetQuad, spriteSetQuad);
}

}  // namespace engine
