/*
 * Keeps the accumulated lines and triangles in two vertex buffers on the render thread and draws
 * them through the render queues. Render tasks run init, append blocks and clear, while the record
 * handler passes each draw record to addDrawCommands, which queues one command per non-empty
 * buffer. drawBuffer runs later, when the queue executes that command, and uploads the vertices
 * only if they changed since the last upload. All of it needs the thread that owns the GL context.
 */
#include "engine/3d/DrawNode3DProxy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLDebugCheck.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"

namespace engine {

namespace {
constexpr const char* kSource = "engine\\3d\\CCDrawNode3D";
constexpr const char* kDrawFunctions[2] = {"engine::DrawNode3DProxy::onDraw",
                                           "engine::DrawNode3DProxy::onDrawTriangles"};
constexpr int kFirstRoom = 16;

// Describes the vertex to whichever array buffer is bound, so the buffer must be bound first.
// Position is three floats at byte 0; colour is four bytes at 12, normalised so that 255 reads as
// 1.0 in the shader.
void setAttributePointers() {
    constexpr GLsizei stride = sizeof(DrawNode3DVertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(12));
}

// The three switches of a draw, as the global state block holds them.
struct Switches {
    bool depthTest, depthWrite, blend;
    static Switches current() {
        // Must come first, as the state block is dereferenced right after it.
        RenderState::initialize();
        const StateBlock& gl = *StateBlock::_glState;
        return {gl.depthTest, gl.depthWrite, gl.blend};
    }
    void apply() const {
        applyGLDepthTest(depthTest);
        applyGLDepthWrite(depthWrite);
        applyGLBlend(blend);
    }
};
}  // namespace

DrawNode3DProxy::~DrawNode3DProxy() {
    const bool vao = GL::isVAOSupported();
    // Unbound first, so that neither vertex array is current while it is deleted.
    if (vao) GL::bindVAO(0);
    for (Buffer& b : buffers_) b.deleteGLObjects(vao);
}

bool DrawNode3DProxy::init() {
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(program_key::kPositionColor));
    const bool vao = GL::isVAOSupported();
    for (Buffer& b : buffers_) {
        b.grow(kFirstRoom);
        if (vao) {
            glGenVertexArrays(1, &b.vao);
            // Bound before the attribute calls below, because a vertex array records the attribute
            // setup made while it is bound. drawBuffer then needs to bind only the array.
            GL::bindVAO(b.vao);
        }
        glGenBuffers(1, &b.vbo);
        b.uploadWhole();
        if (vao) {
            glEnableVertexAttribArray(0);
            glEnableVertexAttribArray(1);
            setAttributePointers();
        }
    }
    if (vao) GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    checkGLErrorInDebug(kSource, "engine::DrawNode3DProxy::init", __LINE__);
    // Nothing has been appended yet, so the first draw has to upload the real vertices.
    for (Buffer& b : buffers_) b.dirty = true;
    return true;
}

void DrawNode3DProxy::appendVerified(Kind kind, std::uint32_t offset, std::uint32_t check) {
    const ZQCommandBuffer* rendered = Renderer::getInstance()->getCommandBuffer();
    constexpr std::uint32_t kHeader = DataBlockRecord::kSize;
    // The block's header lies directly in front of the payload. An offset smaller than the header
    // would wrap below zero in unsigned arithmetic, so it is refused before the subtraction.
    const std::uint8_t* header = rendered && offset >= kHeader ? rendered->dataAt(offset - kHeader, kHeader) : nullptr;
    const DataBlockTicket ticket{offset, header ? readCommandField<std::uint32_t>(header, DataBlockRecord::kLength) : 0,
                                 check};
    // With no header the length and so the count are 0, and the test below stops before rendered
    // is dereferenced. A length that is not a whole number of vertices is refused as well.
    const std::uint32_t count = ticket.length / sizeof(DrawNode3DVertex);
    const std::uint8_t* payload =
        count && ticket.length % sizeof(DrawNode3DVertex) == 0 ? ticket.find(*rendered) : nullptr;
    if (!payload) {
        logError("ERROR: DrawNode3D::addLine value verified failed!");
        return;
    }
    // Copied as bytes straight behind the buffer's vertices: the payload is only 4-byte aligned.
    Buffer& b = buffers_[kind];
    // Room is made before data() is taken, since growing can move the vertices; count still marks
    // the old end until the copy is done.
    b.grow(static_cast<int>(count));
    std::memcpy(b.vertices.data() + b.count, payload, ticket.length);
    b.count += static_cast<int>(count);
    b.dirty = true;
}

void DrawNode3DProxy::clearBuffers() {
    for (Buffer& b : buffers_) b.clear();
}

// Takes one reference for each temporary command addDrawCommands will create, skipping empty
// buffers by the same test: lines and triangles together take two. The counts must therefore not
// change between this call and the handling of the record.
void DrawNode3DProxy::retainForTemporaryCommands() {
    for (const Buffer& b : buffers_)
        if (b.count) retain();
}

void DrawNode3DProxy::drawBuffer(Kind kind, const DrawState& state) {
    GLProgram* program = getGLProgram();
    if (!program) return;
    Buffer& b = buffers_[kind];
    program->use();
    program->setUniformsForBuiltins(state.transform);
    if (kind == kTriangles)
        program->setUniformLocationWith4f(program->getUniformLocation("u_color"), state.color[0] / 255.0f,
                                          state.color[1] / 255.0f, state.color[2] / 255.0f, state.color[3] / 255.0f);
    // The switches are read back before being changed and restored after the draw, so this node's
    // settings do not leak into the next command.
    const Switches saved = Switches::current();
    Switches{depthTest_, depthWrite_, blend_}.apply();
    GL::blendFunc(state.src, state.dst);
    if (b.dirty) {
        b.uploadWhole();
        b.dirty = false;
    }
    if (b.vao) {
        GL::bindVAO(b.vao);
    } else {
        // Without vertex arrays, bits 0 and 1 enable attributes 0 and 1, and the pointers are set
        // again for every draw.
        GL::enableVertexAttribs(1u | 2u);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        setAttributePointers();
    }
    // A width of 0, the node's default, leaves the current GL line width alone.
    if (kind == kLines && lineWidth_ > 0) glLineWidth(lineWidth_);
    glDrawArrays(kind == kLines ? GL_LINES : GL_TRIANGLES, 0, b.count);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (b.vao) GL::bindVAO(0);
    saved.apply();
    Renderer::getInstance()->addDrawStats(1, static_cast<std::uint32_t>(b.count));
    checkGLErrorInDebug(kSource, kDrawFunctions[kind], __LINE__);
}

void DrawNode3DProxy::takeRecordStates(const std::uint8_t* record) {
    using R = DrawNode3DDrawRecord;
    depthTest_ = record[R::kDepthTest] != 0;
    depthWrite_ = record[R::kDepthWrite] != 0;
    blend_ = record[R::kTransparent] != 0;
}

void DrawNode3DProxy::addDrawCommands(const std::uint8_t* record) {
    using R = DrawNode3DDrawRecord;
    takeRecordStates(record);
    DrawState state;
    // Copied bytewise, sixteen floats, so the record needs no particular alignment.
    std::memcpy(state.transform.m.data(), record + R::kTransform, 64);
    state.src = readCommandField<std::uint32_t>(record, R::kBlendSrc);
    state.dst = readCommandField<std::uint32_t>(record, R::kBlendDst);
    std::memcpy(state.color, record + R::kColor, 4);
    const auto flags = readCommandField<std::uint32_t>(record, R::kFlags);
    const float globalZ = readCommandField<float>(record, R::kGlobalZ);
    const auto key = readCommandField<std::uint32_t>(record, R::kOrderKey);
    const float lineWidth = readCommandField<float>(record, R::kLineWidth);
    // commands_ holds one reusable command per kind, so a render-target pass gets fresh ones and
    // cannot overwrite those queued for the ordinary pass.
    const bool temporary = record[R::kRenderTarget] != 0;
    for (Kind kind : {kLines, kTriangles}) {
        if (!buffers_[kind].count) continue;
        // The retain task of this pass already took the reference the queues give back.
        CustomCommand& command = temporary ? *new CustomCommand() : commands_[kind];
        if (temporary) RenderQueues::getInstance()->addTempCommand(&command, this);
        command.init(globalZ, state.transform, flags);
        if (kind == kLines && std::fabs(lineWidth_ - lineWidth) > 1e-6f) lineWidth_ = lineWidth;
        // state is captured by value because this function has returned by the time the queue runs
        // the command.
        command.func = [this, kind, state] { drawBuffer(kind, state); };
        command.setDepth(key);
        command.setTransparent(blend_);
        RenderQueues::getInstance()->addCommand(&command);
    }
}

std::uint32_t RCMD_DrawNode3DDraw_impl(const std::uint8_t* record) {
    if (auto* twin = readCommandField<DrawNode3DProxy*>(record, DrawNode3DDrawRecord::kProxy))
        twin->addDrawCommands(record);
    // The size is returned even when the twin is null, so the reader still steps to the next
    // record.
    return DrawNode3DDrawRecord::kSize;
}

}  // namespace engine
