/*
 * Keeps the four corner vertices of a coloured rectangle and draws them as a triangle strip. Size
 * and colour changes only edit the vertices in memory and mark them dirty; the next draw uploads
 * them once, however many changes came before. The record handler does not draw either, but fills
 * a custom command whose closure calls onDraw when the queues or canvas run it. Drawing needs the
 * buffer and program that initWithColor sets up.
 */
#include "engine/2d/LayerColorProxy.h"

#include <cstring>

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/2d/Node.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/renderer/GLDebugCheck.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"

namespace engine {

namespace {
constexpr const char* kSource = "engine/2d/LayerColorProxy";

// A channel in 0..1 to a byte, truncated; values outside (or not a number) are pinned first.
std::uint8_t unitToByte(float value) {
    // Written so that NaN fails the first comparison and becomes 0. A value of 0.5 gives 127,
    // since 127.5 is truncated.
    const float pinned = value >= 0 ? (value <= 1 ? value : 1) : 0;
    return static_cast<std::uint8_t>(pinned * 255);
}

void setLayerAttributePointers() {
    // Two floats of position come first, so the four colour bytes start at offset 8; GL_TRUE maps
    // them from 0..255 to 0..1. The offsets refer to the buffer bound at the time of the call.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(LayerVertex), nullptr);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LayerVertex), reinterpret_cast<void*>(8));
}
}  // namespace

LayerColorProxy::~LayerColorProxy() { deleteBuffers(); }

// Shared by the destructor and a repeated set-up. The names are zeroed after deletion, so a second
// call finds nothing to delete.
void LayerColorProxy::deleteBuffers() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    vbo_ = 0;
    if (vao_ && GL::isVAOSupported()) {
        GL::bindVAO(0);
        glDeleteVertexArrays(1, &vao_);
    }
    vao_ = 0;
}

bool LayerColorProxy::initWithColor(float width, float height) {
    deleteBuffers();
    // Wipes the colours too, leaving the rectangle fully transparent until setColor or setGradient
    // runs.
    for (LayerVertex& v : vertices_) v = {};
    setSize(width, height);
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(program_key::kPositionColor));
    if (GL::isVAOSupported()) {
        glGenVertexArrays(1, &vao_);
        GL::bindVAO(vao_);
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof vertices_, vertices_, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // The vertex array object remembers these pointers and the enabled attributes, so onDraw
        // only has to bind it. Without such objects the pointers are set at every draw.
        setLayerAttributePointers();
        GL::bindVAO(0);
    } else {
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof vertices_, vertices_, GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // setSize marked the vertices dirty, but they have just been uploaded.
    verticesDirty_ = false;
    checkGLErrorInDebug(kSource, "engine::LayerColorProxy::initWithColor", 719);
    return true;
}

void LayerColorProxy::setSize(float width, float height) {
    // Corner order is lower left, lower right, upper left, upper right, which the triangle strip
    // and the factors in setGradient both depend on.
    vertices_[0].x = vertices_[0].y = 0;
    vertices_[1].x = width, vertices_[1].y = 0;
    vertices_[2].x = 0, vertices_[2].y = height;
    vertices_[3].x = width, vertices_[3].y = height;
    verticesDirty_ = true;
}

void LayerColorProxy::setColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    for (LayerVertex& v : vertices_) v.r = r, v.g = g, v.b = b, v.a = a;
    verticesDirty_ = true;
}

void LayerColorProxy::setGradient(float c, float ux, float uy, const float start[4], const float end[4]) {
    // Each factor is the share of the start colour at one corner, 1 for all start and 0 for all
    // end. For c = 1.414 and u = (0, -1.414) the lower corners get (1.414 - 1.414) / 2.828 = 0 and
    // the upper ones 1, so the colour runs from start at the top to end at the bottom.
    const float factors[4] = {(c + ux + uy) / (2 * c), (c - ux + uy) / (2 * c), (c + ux - uy) / (2 * c),
                              (c - ux - uy) / (2 * c)};
    for (int i = 0; i < 4; ++i) {
        std::uint8_t* channels[4] = {&vertices_[i].r, &vertices_[i].g, &vertices_[i].b, &vertices_[i].a};
        for (int k = 0; k < 4; ++k)
            *channels[k] = unitToByte(end[k] + (start[k] - end[k]) * factors[i]);
    }
    verticesDirty_ = true;
}

void LayerColorProxy::onDraw(GLenum blendSource, GLenum blendDestination, const dmath::Mat4& modelView) {
    GLProgram* program = getGLProgram();
    // Without a buffer, as before initWithColor, or without a program there is nothing to draw
    // with.
    if (!vbo_ || !program) return;
    program->use();
    program->setUniformsForBuiltins(modelView);
    GL::blendFunc(blendSource, blendDestination);
    if (verticesDirty_) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof vertices_, vertices_, GL_STATIC_DRAW);
        verticesDirty_ = false;
    }
    if (vao_) {
        GL::bindVAO(vao_);
    } else {
        // The value 3 is a bit mask that enables attributes 0 and 1, position and colour.
        GL::enableVertexAttribs(3);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        setLayerAttributePointers();
    }
    // Four vertices make two triangles, 0-1-2 and 1-2-3, which cover the rectangle.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (vao_) GL::bindVAO(0);
    Renderer::getInstance()->addDrawStats(1, 4);
    checkGLErrorInDebug(kSource, "engine::LayerColorProxy::onDraw", 770);
}

std::uint32_t RCMD_LayerColorDraw_impl(const std::uint8_t* record) {
    auto* twin = readCommandField<LayerColorProxy*>(record, LayerColorDrawRecord::kProxy);
    if (!twin) return LayerColorDrawRecord::kSize;
    const bool temporary = record[LayerColorDrawRecord::kRenderTarget] != 0;
    const auto flags = readCommandField<std::uint32_t>(record, LayerColorDrawRecord::kFlags);
    const auto src = readCommandField<std::uint32_t>(record, LayerColorDrawRecord::kBlendSrc);
    const auto dst = readCommandField<std::uint32_t>(record, LayerColorDrawRecord::kBlendDst);
    dmath::Mat4 transform;
    std::memcpy(transform.m.data(), record + LayerColorDrawRecord::kTransform, 64);

    // The twin has a single command of its own, so a render-texture pass uses a temporary one
    // rather than overwrite it. Passing the twin as owner retains it for as long as the queues
    // hold that command, because the closure below has only a plain pointer.
    CustomCommand& command = recordCommand(temporary, twin->command(), twin);
    command.init(readCommandField<float>(record, LayerColorDrawRecord::kGlobalZ), transform, flags);
    // Blend factors and transform are copied, so the later draw does not depend on the record.
    command.func = [twin, src, dst, transform] { twin->onDraw(src, dst, transform); };
    applyDrawOrderKey(command, flags, readCommandField<std::uint32_t>(record, LayerColorDrawRecord::kOrderKey));
    addToCanvasOrQueues(command, readCommandField<RenderCommandSink*>(record, LayerColorDrawRecord::kCanvas));
    return LayerColorDrawRecord::kSize;
}

}  // namespace engine
