#pragma once
// Carries posed skeleton triangles to the renderer. Game thread: scratch vertices and indices
// lent to one attachment at a time, all returned after the frame's draw step. Render thread:
// the handler of record 82 takes a pooled triangles command per record, pointing into the
// render thread's command buffer, and queues it; the pool restarts when a render frame begins.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/renderer/TrianglesCommand.h"

namespace engine {
class CustomCommand;
}

namespace spine {

class SkeletonBatch {
public:
    static constexpr int kInitialSize = 137;

    static SkeletonBatch* getInstance();
    virtual ~SkeletonBatch();

    // Game thread. Pointers stay valid until the next call that has to grow.
    engine::V3F_C4B_T2F* allocateVertices(int count);
    void deallocateVertices(int count) { usedVertices_ -= count; }
    std::uint16_t* allocateIndices(int count);
    void reset();

    // Render thread.
    engine::TrianglesCommand* nextFreeCommand();
    void restartPool() { nextFree_ = 0; }
    std::size_t poolSize() const { return commandPool_.size(); }
    int usedVertices() const { return usedVertices_; }
    std::size_t vertexCapacity() const { return vertices_.size(); }

private:
    SkeletonBatch();

    std::vector<std::unique_ptr<engine::TrianglesCommand>> commandPool_;
    int nextFree_ = 0;
    std::vector<engine::V3F_C4B_T2F> vertices_;
    int usedVertices_ = 0;
    std::vector<std::uint16_t> indices_;
    std::size_t usedIndices_ = 0;
};

// The handler of record 82.
std::uint32_t RCMD_SkeletonTriangles_impl(const std::uint8_t* record);
// Game thread: installs the handler (and the pool restart) on the render thread once.
void ensureSkeletonBatchCommandHandler();

}  // namespace spine
