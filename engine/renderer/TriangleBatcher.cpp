/*
 * Collects triangle commands and draws them in fewer GL calls where neighbours share a material.
 * Queueing copies a command's vertices and rebased indices to the end of two fixed arrays and
 * either extends the last batch or opens a new one. Drawing uploads the filled part of both
 * arrays, issues one indexed draw for each batch and then empties the queue. A command that does
 * not fit in the space left triggers such a draw first. Commands are kept as bare pointers, so
 * they must stay alive until the next draw. The same state can be written out as text, also from a
 * crash handler.
 */
#include "engine/renderer/TriangleBatcher.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/Texture2DProxy.h"
#include "platform/CrashInfo.h"
#include "platform/SignalSafeWriter.h"

namespace engine {

namespace {

// Refusals are reported at most ten times a run, then once more to say the rest is silent.
void reportRefusal(const char* format, int a, int b) {
    static int reports = 0;
    if (reports < 10) {
        char line[200];
        std::snprintf(line, sizeof line, format, a, b);
        logError("%s", line);
    } else if (reports == 10) {
        logError("ERROR: too many refused triangles commands, ignore other print!!");
    }
    if (reports <= 10) ++reports;
}

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out += buffer;
}

}  // namespace

// Both arrays get their full size here and do not grow; the GL buffers are made at the first
// upload, so construction makes no GL calls.
TriangleBatcher::TriangleBatcher()
    : vertices_(kVboSize), indices_(kIndexVboSize), batches_(kInitialBatchCapacity) {
    queued_.reserve(64);
}

TriangleBatcher::~TriangleBatcher() { releaseBuffers(); }

void TriangleBatcher::releaseBuffers() {
    if (buffers_[0]) glApi().deleteBuffers(2, buffers_);
    if (vao_) glApi().deleteVertexArrays(1, &vao_);
    buffers_[0] = buffers_[1] = 0;
    vao_ = 0;
}

// False is returned only for counts that are negative or could never fit. A command refused for
// its data returns true, though it is not drawn.
bool TriangleBatcher::queue(const TrianglesCommand* command) {
    const int vertexCount = command->getVertexCount();
    const int indexCount = command->getIndexCount();
    if (vertexCount < 0 || indexCount < 0 || vertexCount > kVboSize || indexCount > kIndexVboSize) {
        reportRefusal("ERROR: triangles command of %d vertices and %d indices exceeds the renderer's arrays; not drawn",
                      vertexCount, indexCount);
        return false;
    }
    // After this draw both arrays are empty, and the check above proved that the command fits in
    // empty arrays.
    if (filledVertices_ + vertexCount > kVboSize || filledIndices_ + indexCount > kIndexVboSize)
        drawBatchedTriangles();
    // Copied now, while the command's lines are loaded: nothing runs between queueing and the
    // draw that could change a queued command (every other kind of command draws the queue
    // first), so the arrays hold what a copy at draw time would.
    if (!fillVerticesAndIndices(*command)) return true;
    addToBatches(*command);
    queued_.push_back(command);
    return true;
}

// Commands that follow each other with one material share a batch. Six indices each with materials
// 5, 5 and 7 give a batch of 12 at offset 0 and one of 6 at offset 12.
void TriangleBatcher::addToBatches(const TrianglesCommand& command) {
    std::uint32_t id = command.getMaterialID();
    const bool batchable = !command.isSkipBatching();
    const auto count = static_cast<std::uint16_t>(command.getIndexCount());
    if (batchable && batchCount_ > 0 && id == previousId_) {
        TriBatchToDraw& batch = batches_[static_cast<std::size_t>(batchCount_ - 1)];
        batch.indicesToDraw = static_cast<std::uint16_t>(batch.indicesToDraw + count);
        batch.cmd = &command;
    } else {
        std::uint16_t offset = 0;
        if (batchCount_ > 0) {
            const TriBatchToDraw& last = batches_[static_cast<std::size_t>(batchCount_ - 1)];
            offset = static_cast<std::uint16_t>(last.offset + last.indicesToDraw);
        }
        batches_[static_cast<std::size_t>(batchCount_++)] = {&command, count, offset};
        // Zero is remembered instead of the id, so the next command does not join this batch
        // through an equal non-zero material.
        if (!batchable) id = 0;
    }
    // Grown as soon as the last slot is taken, so the append above finds a free one next time: 64
    // entries become 89.
    if (batchCount_ >= static_cast<int>(batches_.size()))
        batches_.resize(static_cast<std::size_t>(static_cast<double>(batches_.size()) * 1.4));
    previousId_ = id;
}

void TriangleBatcher::reset() {
    queued_.clear();
    filledVertices_ = filledIndices_ = 0;
    batchCount_ = 0;
    previousId_ = 0;
}

// The fill counts move only at the very end. A refusal halfway through the indices leaves some
// written slots beyond the filled part, where the next command overwrites them.
bool TriangleBatcher::fillVerticesAndIndices(const TrianglesCommand& command) {
    const Triangles& triangles = command.getDrawTriangles();
    const int vertexCount = triangles.vertCount;
    const int indexCount = triangles.indexCount;
    // Succeeds without copying vertices, so the command is still queued and adds 0 indices to a
    // batch.
    if (indexCount == 0) return true;
    if (!triangles.verts || !triangles.indices) {
        reportRefusal("ERROR: triangles command without data (%d vertices, %d indices); not drawn", vertexCount,
                      indexCount);
        return false;
    }
    // Every index must name one of the command's own vertices, or GL would read past them.
    const std::uint16_t* source = triangles.indices;
    std::uint16_t* target = indices_.data() + filledIndices_;
    // Indices are rebased to the command's place in the shared array: with 8 vertices filled, its
    // index 2 becomes 10.
    const auto base = static_cast<std::uint16_t>(filledVertices_);
    for (int i = 0; i < indexCount; ++i) {
        if (source[i] >= vertexCount) {
            reportRefusal("ERROR: triangles command index %d is outside its %d vertices; not drawn", source[i],
                          vertexCount);
            return false;
        }
        target[i] = static_cast<std::uint16_t>(base + source[i]);
    }
    V3F_C4B_T2F* vertices = vertices_.data() + filledVertices_;
    std::memcpy(vertices, triangles.verts, static_cast<std::size_t>(vertexCount) * sizeof(V3F_C4B_T2F));
    // One draw call can cover several commands, so each one's own model-view has to be applied to
    // its positions here, in place; world-space positions are taken as they are.
    if (!command.isWorldSpace()) transformPositions(vertices, vertices, vertexCount, command.getModelView());
    filledVertices_ += vertexCount;
    filledIndices_ += indexCount;
    return true;
}

void TriangleBatcher::createBuffers() {
    glApi().genBuffers(2, buffers_);
    if (!GL::isVAOSupported()) return;
    glApi().genVertexArrays(1, &vao_);
    GL::bindVAO(vao_);
    glApi().bindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    for (GLuint i = 0; i < 3; ++i) glApi().enableVertexAttribArray(i);
    // A vertex is 24 bytes: three position floats at 0, four colour bytes at 12, scaled to 0..1,
    // and two texture coordinates at 16.
    glApi().vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(0));
    glApi().vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(12));
    glApi().vertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(16));
    // The element buffer binding is part of the VAO's state, so it is made while the VAO is bound
    // and undone only after the VAO is unbound; the other order would strip the index buffer from
    // it.
    glApi().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    GL::bindVAO(0);
    glApi().bindBuffer(GL_ARRAY_BUFFER, 0);
    glApi().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TriangleBatcher::upload() {
    if (!buffers_[0]) createBuffers();
    const auto vertexBytes = static_cast<GLsizeiptr>(filledVertices_) * 24;
    if (GL::isVAOSupported()) {
        GL::bindVAO(vao_);
        glApi().bindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        glApi().bufferData(GL_ARRAY_BUFFER, vertexBytes, vertices_.data(), GL_DYNAMIC_DRAW);
        glApi().bindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        glApi().bindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        glApi().bufferData(GL_ARRAY_BUFFER, vertexBytes, vertices_.data(), GL_DYNAMIC_DRAW);
        // Without a VAO nothing keeps the layout, so it is set again on each upload, while the
        // vertex buffer is still bound for the pointers to refer to.
        GL::enableVertexAttribs(7);
        glApi().vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(0));
        glApi().vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(12));
        glApi().vertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(16));
    }
    glApi().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    glApi().bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(filledIndices_) * 2, indices_.data(),
                       GL_STATIC_DRAW);
}

void TriangleBatcher::drawBatchedTriangles() {
    if (queued_.empty()) return;
    drawingBatches_ = true;
    currentDrawBatch_ = 0;
    // A crash while the batches draw reports the batching state.
    platform::setCrashWriter(platform::CrashSlot::BatchedTriangles, &writeBatchStateForCrash, this);
    upload();
    Renderer* renderer = Renderer::getInstance();
    for (int i = 0; i < batchCount_; ++i) {
        const TriBatchToDraw& batch = batches_[static_cast<std::size_t>(i)];
        batch.cmd->useMaterial();
        // The last argument is a byte offset into the bound index buffer: index offset 12 at 2
        // bytes each is 24.
        glApi().drawElements(GL_TRIANGLES, batch.indicesToDraw, GL_UNSIGNED_SHORT,
                             reinterpret_cast<void*>(static_cast<std::uintptr_t>(batch.offset) * 2));
        renderer->addDrawStats(1, batch.indicesToDraw);
        currentDrawBatch_ = i;
    }
    drawingBatches_ = false;
    platform::setCrashWriter(platform::CrashSlot::BatchedTriangles, nullptr, nullptr);
    // The VAO is unbound before the element buffer, as in createBuffers, so that it keeps its
    // index buffer.
    if (GL::isVAOSupported())
        GL::bindVAO(0);
    else
        glApi().bindBuffer(GL_ARRAY_BUFFER, 0);
    glApi().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    reset();
    if (isDebugCheckEnabled())
        if (GLenum error = glApi().getError())
            logGLError("OpenGL error 0x%04X in %s %s %d\n", error, "engine/renderer/TriangleBatcher",
                       "engine::Renderer::drawBatchedTriangles", 1586);
}

namespace {

// Text output for the batch-state picture: into a string, or straight to a crash dump.
struct StringBatchOut {
    std::string& text;
    void put(std::string_view piece) { text += piece; }
    void number(long value) { text += std::to_string(value); }
    void fixed2(float value) { appendf(text, "%.2f", value); }
};

// Inside the crash handler: no allocation and no stdio, so floats are written by hand.
struct CrashBatchOut {
    platform::SignalSafeWriter& out;
    void put(std::string_view piece) { out.put(piece); }
    void number(long value) { out.putSigned(value); }
    void fixed2(float value) {
        if (!(value == value)) {
            out.put("nan");
            return;
        }
        if (value < 0) out.put("-");
        const double magnitude = value < 0 ? -double(value) : double(value);
        // The limit keeps the multiplication by 100 within 64 bits; finite values this large are
        // printed as inf too.
        if (magnitude >= 1e15) {
            out.put("inf");
            return;
        }
        // Rounded to hundredths: 3.046 becomes 305, written as 3, then .0 because 5 has one digit,
        // then 5.
        const auto hundredths = static_cast<std::uint64_t>(magnitude * 100.0 + 0.5);
        out.putUnsigned(hundredths / 100).put(hundredths % 100 < 10 ? ".0" : ".").putUnsigned(hundredths % 100);
    }
};

}  // namespace

// One body serves both sinks through put, number and fixed2. It runs in the crash handler too, so
// a change here must not allocate or take a lock.
template <class Out>
void TriangleBatcher::writeBatchState(Out& out) const {
    out.put("Renderer filledVertexNum:");
    out.number(filledVertices_);
    out.put(" filledVertexData:\n");
    for (int i = 0; i < filledVertices_; ++i) {
        const V3F_C4B_T2F& v = vertices_[static_cast<std::size_t>(i)];
        out.put("(");
        out.fixed2(v.x);
        out.put(", ");
        out.fixed2(v.y);
        out.put(", ");
        out.fixed2(v.z);
        out.put(")(");
        out.fixed2(v.u);
        out.put(", ");
        out.fixed2(v.v);
        out.put(")-");
    }
    out.put("\nRenderer filledIndexNum:");
    out.number(filledIndices_);
    out.put(" filledIndexData:\n");
    for (int i = 0; i + 2 < filledIndices_; i += 3) {
        out.put("(");
        out.number(indices_[i]);
        out.put(",");
        out.number(indices_[i + 1]);
        out.put(",");
        out.number(indices_[i + 2]);
        out.put(")-");
    }
    out.put("\nqueuedTriangleCommands TotalNum:");
    out.number(static_cast<long>(queued_.size()));
    out.put(" currentDrawBatches:");
    out.number(currentDrawBatch_);
    out.put(":\n");
    // Outside a draw the report ends here, without following command or texture pointers.
    if (!drawingBatches_) return;
    std::size_t next = 0;
    for (int i = 0; i <= currentDrawBatch_ && i < batchCount_; ++i) {
        const TriBatchToDraw& batch = batches_[static_cast<std::size_t>(i)];
        const Texture2DProxy* twin = batch.cmd ? batch.cmd->getTexture() : nullptr;
        const Texture2D* owner = twin ? twin->getOwner() : nullptr;
        out.put("batch:");
        out.number(i);
        out.put(" indexToDraw:");
        out.number(batch.indicesToDraw);
        out.put(" offset:");
        out.number(batch.offset);
        if (owner) {
            out.put(" texPath:");
            out.put(owner->getPath());
            out.put(" texType:");
            out.number(owner->getUsageType());
            out.put(";\n");
        } else {
            out.put(" texture:not found;\n");
        }
        int counted = 0;
        // Batches do not list their commands, so these are found by counting: a batch of 12 takes
        // queued commands until their indices add up to 12, and the next batch carries on from
        // there.
        while (next < queued_.size() && counted < batch.indicesToDraw) {
            const int count = queued_[next]->getIndexCount();
            out.put("-->triCommand:");
            out.number(static_cast<long>(next));
            out.put(" indexCount:");
            out.number(count);
            out.put(";\n");
            counted += count;
            ++next;
        }
    }
}

void TriangleBatcher::dumpBatchState(std::string& out) const {
    StringBatchOut sink{out};
    writeBatchState(sink);
}

// The context is the batcher itself, handed over when drawBatchedTriangles installed the writer.
void TriangleBatcher::writeBatchStateForCrash(int fd, void* context) {
    platform::SignalSafeWriter out(fd);
    CrashBatchOut sink{out};
    static_cast<const TriangleBatcher*>(context)->writeBatchState(sink);
}

}  // namespace engine
