/*
 * Two blocks take turns: the one at next_ is handed out to be filled, and onReadDone makes it the
 * ready one and points next_ at its partner. Every remake goes through clear, where next_ becomes
 * -1 if a read is still out, so nextBlock gives null until onReadDone has swallowed that result.
 */
#include "windows/CaptureBuffers.h"

#include <sys/mman.h>

#include "engine/base/Log.h"

namespace engine {
namespace {

void* mapPages(std::size_t size) {
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void unmapPages(void* block, std::size_t size) { munmap(block, size); }

}  // namespace

CaptureBlock::CaptureBlock(std::size_t size, Allocate allocate, Free free) : free_(free) {
    // A size of 0 takes the failure path too. Then block_ stays null and size_ stays 0, and the
    // destructor frees nothing.
    block_ = size ? static_cast<std::uint8_t*>(allocate(size)) : nullptr;
    if (!block_) {
        logError("VirtualAllocObject->memory not enough!! dwSize:%u", static_cast<unsigned>(size));
        return;
    }
    size_ = size;
}

CaptureBlock::~CaptureBlock() {
    if (block_) free_(block_, size_);
}

CaptureBuffers::CaptureBuffers() : CaptureBuffers(&mapPages, &unmapPages) {}

CaptureBuffers::CaptureBuffers(CaptureBlock::Allocate allocate, CaptureBlock::Free free)
    : allocate_(allocate), free_(free) {}

CaptureBuffers::~CaptureBuffers() { clear(false); }

void CaptureBuffers::clear(bool readInFlight) {
    for (CaptureBlock*& block : blocks_) {
        // Only this reference is given up; the fence posted on release decides when the memory
        // goes.
        if (block) block->release();
        block = nullptr;
    }
    ready_ = -1;
    next_ = readInFlight ? -1 : 0;
}

void CaptureBuffers::reset(std::size_t bytes, bool readInFlight) {
    clear(readInFlight);
    for (CaptureBlock*& block : blocks_) block = new CaptureBlock(bytes, allocate_, free_);
}

CaptureBlock* CaptureBuffers::nextBlock() const {
    if (next_ < 0) return nullptr;
    CaptureBlock* block = blocks_[next_];
    return block && block->data() ? block : nullptr;
}

bool CaptureBuffers::onReadDone(int width, int height) {
    if (next_ < 0) {
        next_ = 0;
        return false;
    }
    // From next_ 0 the first result gives ready_ 0 and next_ 1, the second gives ready_ 1 and
    // next_ 0.
    ready_ = next_;
    next_ = 1 - next_;
    capturedWidth_ = width;
    capturedHeight_ = height;
    return true;
}

const std::uint8_t* CaptureBuffers::readyPicture() const {
    if (ready_ < 0 || !blocks_[ready_] || capturedWidth_ <= 0 || capturedHeight_ <= 0) return nullptr;
    return blocks_[ready_]->data();
}

}  // namespace engine
