/*
 * Moves skeleton triangles from game thread to render thread. The game thread borrows scratch
 * vertices and indices, which are handed back by resetting counters after the draw. The render
 * thread decodes each record into a pooled command and queues it. The pool index rewinds at the
 * start of a render frame, so a command must not be reused before then.
 */
#include "spinenode/SkeletonBatch.h"

#include <cstring>

#include "engine/base/CommandHandlers.h"
#include "engine/base/DirectorMath.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/InputListeners.h"
#include "spinenode/SkeletonTrianglesRecord.h"

namespace spine {

namespace {

SkeletonBatch* s_batch = nullptr;

void installSkeletonBatchCommandHandler() {
    engine::installCommandHandler(SkeletonTrianglesRecord::kId, &RCMD_SkeletonTriangles_impl);
    // Queued commands of the previous render frame are drawn by the time the next one begins.
    static engine::CustomCommand restart;
    restart.func = [] {
        // The handler can be installed before the batch exists, since the function that installs
        // it is also callable on its own.
        if (s_batch) s_batch->restartPool();
    };
    // Removing before adding keeps a single registration if the installation runs again.
    engine::Renderer::getInstance()->removeFrameBeginCommand(&restart);
    engine::Renderer::getInstance()->addFrameBeginCommand(&restart);
}

}  // namespace

void ensureSkeletonBatchCommandHandler() { engine::installCommandHandlersOnce(&installSkeletonBatchCommandHandler); }

SkeletonBatch* SkeletonBatch::getInstance() {
    if (!s_batch) s_batch = new SkeletonBatch();
    return s_batch;
}

SkeletonBatch::SkeletonBatch() {
    // Commands are held by unique_ptr, so their addresses stay the same when the pool vector
    // grows; the render queues hold such addresses.
    for (int i = 0; i < kInitialSize; ++i) commandPool_.push_back(std::make_unique<engine::TrianglesCommand>());
    vertices_.resize(kInitialSize);
    indices_.resize(kInitialSize);
    ensureSkeletonBatchCommandHandler();
    auto* listener = engine::EventListenerCustom::create("director_after_draw", [this](engine::EventCustom*) { reset(); });
    engine::EventDispatcher::getInstance()->addEventListenerWithFixedPriority(listener, 1);
}

SkeletonBatch::~SkeletonBatch() = default;

void SkeletonBatch::reset() {
    // The buffers keep their size, so later frames reuse the memory.
    usedVertices_ = 0;
    usedIndices_ = 0;
}

engine::V3F_C4B_T2F* SkeletonBatch::allocateVertices(int count) {
    // Grows past the need to make further growth rare: with size 137, 100 used and 50 wanted, 37
    // are free, so the size becomes (50 + 137) * 2 + 1 = 375. Resizing may move the buffer, and
    // earlier pointers then dangle.
    if (vertices_.size() - std::size_t(usedVertices_) < std::size_t(count))
        vertices_.resize((std::size_t(count) + vertices_.size()) * 2 + 1);
    engine::V3F_C4B_T2F* first = vertices_.data() + usedVertices_;
    usedVertices_ += count;
    return first;
}

std::uint16_t* SkeletonBatch::allocateIndices(int count) {
    // Indices grow to the exact need: 100 used and 50 wanted give 150.
    if (indices_.size() - usedIndices_ < std::size_t(count)) indices_.resize(usedIndices_ + std::size_t(count));
    std::uint16_t* first = indices_.data() + usedIndices_;
    usedIndices_ += std::size_t(count);
    return first;
}

engine::TrianglesCommand* SkeletonBatch::nextFreeCommand() {
    // Adds two commands when the pool runs out, and they stay in it for later frames.
    if (std::size_t(nextFree_) >= commandPool_.size())
        for (int i = 0; i < 2; ++i) commandPool_.push_back(std::make_unique<engine::TrianglesCommand>());
    return commandPool_[std::size_t(nextFree_++)].get();
}

std::uint32_t RCMD_SkeletonTriangles_impl(const std::uint8_t* record) {
    using R = SkeletonTrianglesRecord;
    const auto vertCount = engine::readCommandField<std::int32_t>(record, R::kVertCount);
    const auto indexCount = engine::readCommandField<std::int32_t>(record, R::kIndexCount);
    // The size is worked out before any early exit because the return value tells the reader how
    // far to step, even for a record that draws nothing.
    const std::uint32_t size = R::size(vertCount, indexCount);
    auto* texture = engine::readCommandField<engine::Texture2D*>(record, R::kTexture);
    if (!s_batch || !texture || vertCount <= 0 || indexCount <= 0) return size;
    engine::Triangles triangles;
    // The triangles stay in the render thread's buffer, which lives until this frame is drawn.
    triangles.verts = reinterpret_cast<engine::V3F_C4B_T2F*>(const_cast<std::uint8_t*>(record) + R::kHeaderSize);
    // The indices follow directly after the vertices, so their start depends on the vertex count.
    triangles.indices = reinterpret_cast<const std::uint16_t*>(record + R::kHeaderSize + R::vertexBytes(vertCount));
    triangles.vertCount = vertCount;
    triangles.indexCount = indexCount;
    engine::dmath::Mat4 transform;
    // Copied by bytes, so the matrix need not be aligned within the record.
    std::memcpy(transform.m.data(), record + R::kTransform, 64);
    engine::TrianglesCommand* command = s_batch->nextFreeCommand();
    command->init(engine::readCommandField<float>(record, R::kGlobalZ), texture->getProxy(),
                  engine::GLProgramState::getOrCreateWithGLProgramName(engine::program_key::kPositionTextureColor_noMVP),
                  engine::readCommandField<std::uint32_t>(record, R::kBlendSrc),
                  engine::readCommandField<std::uint32_t>(record, R::kBlendDst), triangles, transform,
                  engine::readCommandField<std::uint32_t>(record, R::kFlags));
    // The queue receives a pointer, so the command has to stay untouched until it is drawn.
    engine::RenderQueues::getInstance()->addCommand(command);
    return size;
}

}  // namespace spine
