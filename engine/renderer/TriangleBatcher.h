#pragma once
// The renderer's shared triangle arrays: queued triangles commands are copied in (in world
// space) as they are queued, consecutive commands of one material id become one
// glDrawElements, and each flush uploads each array once. A command that cannot fit the
// arrays, or whose indices reach past its own vertices, is refused with an error line: the
// arrays are never overrun and GL never reads outside the uploaded vertices.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/TrianglesCommand.h"

namespace engine {

struct TriBatchToDraw {
    const TrianglesCommand* cmd = nullptr;
    std::uint16_t indicesToDraw = 0;
    std::uint16_t offset = 0;
};

class TriangleBatcher {
public:
    static constexpr int kVboSize = 32768;
    static constexpr int kIndexVboSize = 49152;
    static constexpr int kInitialBatchCapacity = 500;

    TriangleBatcher();
    ~TriangleBatcher();

    // Queues the command, drawing what is queued first when it would not fit. False (with an
    // error line) for a command that can never fit.
    bool queue(const TrianglesCommand* command);
    void drawBatchedTriangles();
    // Forgets the queued commands without drawing them.
    void reset();
    // Deletes the vertex array and buffers (render thread, context current); the next upload
    // makes them again, in whatever context is current then.
    void releaseBuffers();
    void dumpBatchState(std::string& out) const;

    bool hasQueued() const { return !queued_.empty(); }
    int getFilledVertexCount() const { return filledVertices_; }
    int getFilledIndexCount() const { return filledIndices_; }
    int getBatchCapacity() const { return static_cast<int>(batches_.size()); }
    int getBatchCount() const { return batchCount_; }
    const TriBatchToDraw& getBatch(int i) const { return batches_[static_cast<std::size_t>(i)]; }
    const V3F_C4B_T2F* getVertices() const { return vertices_.data(); }
    const std::uint16_t* getIndices() const { return indices_.data(); }

private:
    // Copies one command into the arrays; false (nothing kept) when its data is unusable.
    bool fillVerticesAndIndices(const TrianglesCommand& command);
    // Joins the last batch when the command is batchable with the last one's material id.
    void addToBatches(const TrianglesCommand& command);
    void upload();
    void createBuffers();
    template <class Out>
    void writeBatchState(Out& out) const;
    static void writeBatchStateForCrash(int fd, void* context);

    std::vector<V3F_C4B_T2F> vertices_;
    std::vector<std::uint16_t> indices_;
    std::vector<const TrianglesCommand*> queued_;
    std::vector<TriBatchToDraw> batches_;
    int filledVertices_ = 0;
    int filledIndices_ = 0;
    int batchCount_ = 0;
    std::uint32_t previousId_ = 0;
    int currentDrawBatch_ = 0;
    bool drawingBatches_ = false;
    GLuint vao_ = 0;
    GLuint buffers_[2] = {0, 0};
};

}  // namespace engine
