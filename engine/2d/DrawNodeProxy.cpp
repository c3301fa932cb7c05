/*
 * Keeps the vertices of one draw node in three buffers, one per primitive kind, and draws them on
 * the render thread. Posted tasks append to or clear the arrays and only mark them dirty. Each
 * draw record becomes up to one queued command per non-empty kind, and the upload to GL waits
 * until such a command runs. init has to come before the first draw, as it makes the GL objects
 * and picks the triangle program.
 */
#include "engine/2d/DrawNodeProxy.h"

#include <algorithm>
#include <cstring>

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/renderer/GLDebugCheck.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"

namespace engine {

namespace {
constexpr const char* kSource = "engine\\2d\\CCDrawNode";
// Counted in vertices and indexed by Kind, like the other tables of three here.
constexpr int kFirstCapacity[3] = {512, 256, 64};
constexpr const char* kDrawFunctions[3] = {"engine::DrawNodeProxy::onDraw", "engine::DrawNodeProxy::onDrawGLLine",
                                           "engine::DrawNodeProxy::onDrawGLPoint"};

// The offsets follow DrawNodeVertex: position at 0, colour bytes at 8, (u, v) at 12, 20 bytes in
// all. Colour is normalised, so byte 255 arrives as 1.0. GL takes the pointers relative to the
// buffer bound to GL_ARRAY_BUFFER, so the vbo must be bound first.
void setAttributePointers() {
    constexpr GLsizei stride = sizeof(DrawNodeVertex);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
}

}  // namespace

DrawNodeProxy::~DrawNodeProxy() {
    const bool vao = GL::isVAOSupported();
    // Unbound first, so that no vertex array is deleted while it is the current one.
    if (vao) GL::bindVAO(0);
    for (Buffer& b : buffers_) b.deleteGLObjects(vao);
}

bool DrawNodeProxy::init() {
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(program_key::kPositionLengthTextureColor));
    for (int k = 0; k < 3; ++k) buffers_[k].grow(kFirstCapacity[k]);
    const bool vao = GL::isVAOSupported();
    for (Buffer& b : buffers_) {
        if (vao) {
            glGenVertexArrays(1, &b.vao);
            GL::bindVAO(b.vao);
        }
        glGenBuffers(1, &b.vbo);
        // Leaves the vbo bound, which the attribute pointers set next rely on. With vertex arrays
        // the layout is recorded once here and draw only has to bind it.
        b.uploadWhole();
        if (vao) {
            for (GLuint attribute = 0; attribute < 3; ++attribute) glEnableVertexAttribArray(attribute);
            setAttributePointers();
            GL::bindVAO(0);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    checkGLErrorInDebug(kSource, "engine::DrawNodeProxy::init", __LINE__);
    for (Buffer& b : buffers_) b.dirty = true;
    return true;
}

// A full buffer of 512 that receives 6 vertices grows to 1024; one that receives 1000 grows to
// 1512.
void DrawNodeProxy::append(Kind kind, const DrawNodeVertex* vertices, int count) {
    buffers_[kind].append(vertices, count);
}

// Capacity stays, so a node that is cleared and redrawn every frame soon stops allocating.
void DrawNodeProxy::clearBuffers() {
    for (Buffer& b : buffers_) b.clear();
}

// The test for empty buffers must match the one in addDrawCommands, or references taken and given
// back would differ.
void DrawNodeProxy::retainForTemporaryCommands() {
    for (const Buffer& b : buffers_)
        if (b.count) retain();
}

void DrawNodeProxy::draw(Kind kind, const DrawState& state) {
    static const char* const kCachedPrograms[3] = {nullptr, program_key::kPositionLengthTextureColor,
                                                   program_key::kPositionColorTexAsPointsize};
    // Triangles use the program state chosen in init, the other kinds look theirs up by key.
    // Without a program nothing is drawn and the buffer stays dirty for a later try.
    GLProgram* program = kind == kTriangles ? getGLProgram()
                                            : GLProgramCache::getInstance()->getGLProgram(kCachedPrograms[kind]);
    if (!program) return;
    Buffer& b = buffers_[kind];
    program->use();
    program->setUniformsForBuiltins(state.transform);
    // The node's displayed colour and opacity go in as a uniform from 0 to 1, so tinting or fading
    // it leaves the vertices untouched.
    program->setUniformLocationWith4f(program->getUniformLocation("u_color"), state.color[0] / 255.0f,
                                      state.color[1] / 255.0f, state.color[2] / 255.0f, state.color[3] / 255.0f);
    GL::blendFunc(state.src, state.dst);
    // Any number of appends since the last draw cost a single upload.
    if (b.dirty) {
        b.uploadWhole();
        b.dirty = false;
    }
    if (b.vao) {
        GL::bindVAO(b.vao);
    } else {
        // Bits 0 to 2 stand for the three attributes. Without a vertex array they and the pointers
        // must be set for each draw.
        GL::enableVertexAttribs(1u | 2u | 4u);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        setAttributePointers();
    }
    static const GLenum kModes[3] = {GL_TRIANGLES, GL_LINES, GL_POINTS};
    if (kind == kLines) glLineWidth(state.lineWidth);
    // The upload covers the whole capacity, but only the first count vertices are current.
    glDrawArrays(kModes[kind], 0, b.count);
    // A vertex array does not record the GL_ARRAY_BUFFER binding, so unbinding before or after it
    // leaves the same state.
    if (b.vao && kind != kTriangles) GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (b.vao && kind == kTriangles) GL::bindVAO(0);
    Renderer::getInstance()->addDrawStats(1, static_cast<std::uint32_t>(b.count));
    checkGLErrorInDebug(kSource, kDrawFunctions[kind], __LINE__);
}

void DrawNodeProxy::addDrawCommands(const std::uint8_t* record) {
    using R = DrawNodeDrawRecord;
    // Everything a command needs is copied out of the record, and the lambda below holds its own
    // copy, so the record is not read again when the command runs.
    DrawState state;
    std::memcpy(state.transform.m.data(), record + R::kTransform, 64);
    state.flags = readCommandField<std::uint32_t>(record, R::kFlags);
    state.src = readCommandField<std::uint32_t>(record, R::kBlendSrc);
    state.dst = readCommandField<std::uint32_t>(record, R::kBlendDst);
    std::memcpy(state.color, record + R::kColor, 4);
    state.lineWidth = readCommandField<float>(record, R::kLineWidth);
    const float globalZ = readCommandField<float>(record, R::kGlobalZ);
    const auto key = readCommandField<std::uint32_t>(record, R::kOrderKey);
    const bool temporary = record[R::kRenderTarget] != 0;
    // Each kind has a single command in commands_, which the next init overwrites. A render
    // texture pass therefore gets commands of its own and leaves those of the normal pass alone.
    for (Kind kind : {kTriangles, kPoints, kLines}) {
        if (!buffers_[kind].count) continue;
        // The retain task of this pass already took the reference the queues give back.
        CustomCommand& command = temporary ? *new CustomCommand() : commands_[kind];
        if (temporary) RenderQueues::getInstance()->addTempCommand(&command, this);
        command.init(globalZ, state.transform, state.flags);
        // Captures the twin itself, so it must stay alive until the command has run; the vertex
        // count is read at that time, not now.
        command.func = [this, kind, state] { draw(kind, state); };
        applyDrawOrderKey(command, state.flags, key);
        RenderQueues::getInstance()->addCommand(&command);
    }
}

// Returns the record size even when there is no twin, so the reader can step on to the next
// record.
std::uint32_t RCMD_DrawNodeDraw_impl(const std::uint8_t* record) {
    if (auto* twin = readCommandField<DrawNodeProxy*>(record, DrawNodeDrawRecord::kProxy)) twin->addDrawCommands(record);
    return DrawNodeDrawRecord::kSize;
}

}  // namespace engine
