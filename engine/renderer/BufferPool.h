#pragma once
// A pool of shared dynamic vertex buffers from which drawers take slices every frame. Slices
// are never freed one by one: a frame-begin command rewinds the pool to its first buffer, and
// buffers are added only when a frame needs more room than the pool has. Render thread only.
#include <vector>

namespace engine {

class CustomCommand;
class VertexBuffer;

// Where the pool's rewind command runs: the renderer's frame-begin commands.
class FrameBeginCommandList {
public:
    virtual ~FrameBeginCommandList() = default;
    virtual void addFrameBeginCommand(CustomCommand* command) = 0;
    virtual void removeFrameBeginCommand(CustomCommand* command) = 0;
};

class VertexBufferAllocator {
public:
    VertexBufferAllocator(int vertexSize, int capacity, FrameBeginCommandList* frameBegin);
    ~VertexBufferAllocator();
    VertexBufferAllocator(const VertexBufferAllocator&) = delete;
    VertexBufferAllocator& operator=(const VertexBufferAllocator&) = delete;

    // The first user installs the rewind command; the last one empties the pool.
    void addUsage(int delta);
    // A slice of count vertices: the buffer and the offset in vertices. False for a count below
    // 1 or a buffer that could not be made.
    bool allocate(int count, VertexBuffer** outBuffer, int* outOffset);
    void resetFrame();

    std::size_t getBufferCount() const { return buffers_.size(); }
    VertexBuffer* getBuffer(std::size_t index) const { return index < buffers_.size() ? buffers_[index] : nullptr; }
    int getUsage() const { return users_; }
    bool hasFrameResetCommand() const { return resetCommand_ != nullptr; }

private:
    // Room of the buffer at the index: the capacity for the first two, their own size after.
    long long roomAt(std::size_t index) const;
    void emptyPool();

    std::vector<VertexBuffer*> buffers_;
    CustomCommand* resetCommand_ = nullptr;
    FrameBeginCommandList* frameBegin_;
    int vertexSize_;
    int capacity_;
    int offset_ = 0;
    std::size_t index_ = 0;
    int users_ = 0;
};

}  // namespace engine
