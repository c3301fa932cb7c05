/*
 * Hands out slices of shared vertex buffers by moving one offset forward, going on to a later
 * buffer or a new one when a slice does not fit. The pool holds a reference to each buffer and
 * gives it up in emptyPool. A slice lasts until resetFrame, after which the same room is handed
 * out again.
 */
#include "engine/renderer/BufferPool.h"

#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/VertexBuffer.h"

namespace engine {

VertexBufferAllocator::VertexBufferAllocator(int vertexSize, int capacity, FrameBeginCommandList* frameBegin)
    : frameBegin_(frameBegin), vertexSize_(vertexSize), capacity_(capacity) {}

VertexBufferAllocator::~VertexBufferAllocator() {
    emptyPool();
    // The command's function captures this pool, so it must leave the list before either is gone.
    if (resetCommand_ && frameBegin_) frameBegin_->removeFrameBeginCommand(resetCommand_);
    delete resetCommand_;
}

void VertexBufferAllocator::addUsage(int delta) {
    users_ += delta;
    if (users_ >= 1 && !resetCommand_) {
        resetCommand_ = new CustomCommand();
        resetCommand_->func = [this] { resetFrame(); };
        if (frameBegin_) frameBegin_->addFrameBeginCommand(resetCommand_);
    } else if (users_ == 0) {
        emptyPool();
        if (resetCommand_ && frameBegin_) frameBegin_->removeFrameBeginCommand(resetCommand_);
        delete resetCommand_;
        resetCommand_ = nullptr;
    }
}

void VertexBufferAllocator::emptyPool() {
    for (VertexBuffer* buffer : buffers_) buffer->release();
    buffers_.clear();
    resetFrame();
}

void VertexBufferAllocator::resetFrame() {
    offset_ = 0;
    index_ = 0;
}

long long VertexBufferAllocator::roomAt(std::size_t index) const {
    if (index < 2 || index >= buffers_.size()) return capacity_;
    return buffers_[index]->getVertexNumber();
}

bool VertexBufferAllocator::allocate(int count, VertexBuffer** outBuffer, int* outOffset) {
    if (count < 1) return false;
    // With capacity 1000, two slices of 600 land in two buffers; the sum is taken in long long so
    // that it cannot overflow.
    if (offset_ + static_cast<long long>(count) > roomAt(index_)) {
        offset_ = 0;
        ++index_;
        while (index_ < buffers_.size() && buffers_[index_]->getVertexNumber() < count) ++index_;
    }
    if (index_ >= buffers_.size()) {
        // An oversized request gets a quarter more than it asks: 2000 vertices with capacity 1000
        // make a buffer of 2500.
        const long long size = count > capacity_ ? static_cast<long long>(count * 1.25) : capacity_;
        auto* buffer = new VertexBuffer();
        if (size > 0x7FFFFFFF || !buffer->init(vertexSize_, static_cast<int>(size), GL_DYNAMIC_DRAW)) {
            delete buffer;
            return false;
        }
        buffer->initGL();
        buffers_.push_back(buffer);
        // The slice comes from the buffer just made, wherever the index had moved to.
        index_ = buffers_.size() - 1;
    }
    *outBuffer = buffers_[index_];
    *outOffset = offset_;
    offset_ += count;
    return true;
}

}  // namespace engine
