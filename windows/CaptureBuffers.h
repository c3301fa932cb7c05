#pragma once
// Capture mode's two picture buffers. Each frame the render thread reads the chat render
// texture into the next buffer; once that read has come back it becomes the ready buffer the
// window paints and the other one is filled next, so the window never paints a buffer being
// written. A read still in flight when the buffers are remade belongs to the old size: its
// result is dropped. A block that could not be allocated is never read into. Game thread.
#include <cstddef>
#include <cstdint>

#include "engine/base/Fence.h"
#include "engine/base/Ref.h"

namespace engine {

// One buffer's memory. The render thread may still be writing into it when it is dropped, so
// it is deleted only once a render fence posted at its last release has passed.
class CaptureBlock : public Ref {
public:
    using Allocate = void* (*)(std::size_t size);
    using Free = void (*)(void* block, std::size_t size);

    CaptureBlock(std::size_t size, Allocate allocate, Free free);
    ~CaptureBlock() override;
    void onRelease() override { fence_.post(); }
    bool isSafeToDelete() override { return fence_.isPassed(); }

    std::uint8_t* data() const { return block_; }
    std::size_t size() const { return size_; }

private:
    std::uint8_t* block_ = nullptr;
    std::size_t size_ = 0;
    Free free_;
    RenderFence fence_;
};

class CaptureBuffers {
public:
    // Anonymous pages by default; tests hand in an allocator that fails.
    CaptureBuffers();
    CaptureBuffers(CaptureBlock::Allocate allocate, CaptureBlock::Free free);
    ~CaptureBuffers();
    CaptureBuffers(const CaptureBuffers&) = delete;
    CaptureBuffers& operator=(const CaptureBuffers&) = delete;

    // New blocks of the given size; a read in flight (whose result is then stale) makes the
    // next read skip.
    void reset(std::size_t bytes, bool readInFlight);
    // Drops both blocks, with the same rule for a read in flight.
    void clear(bool readInFlight);
    // The block the next read fills, or null when none should be requested: the result of a
    // read in flight is stale, or the block could not be allocated.
    CaptureBlock* nextBlock() const;
    // A read has come back with a picture of (width, height): true when it became the ready
    // picture, false when it was dropped.
    bool onReadDone(int width, int height);

    // The picture the window may paint (bottom-up BGRA rows), null while there is none.
    const std::uint8_t* readyPicture() const;
    int readyIndex() const { return ready_; }
    int nextIndex() const { return next_; }
    int capturedWidth() const { return capturedWidth_; }
    int capturedHeight() const { return capturedHeight_; }

private:
    CaptureBlock::Allocate allocate_;
    CaptureBlock::Free free_;
    CaptureBlock* blocks_[2] = {};
    int ready_ = -1;
    int next_ = 0;  // -1: drop the result of the read in flight
    int capturedWidth_ = 0, capturedHeight_ = 0;
};

}  // namespace engine
