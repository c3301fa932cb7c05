#pragma once
// Commands for the queue tests: triangles with a chosen material id that record when their
// material is used, and custom commands that record when they run.
#include <string>
#include <vector>

#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/TrianglesCommand.h"

namespace engine::testing {

inline std::vector<std::string>& executionLog() {
    static std::vector<std::string> log;
    return log;
}

// A quad-shaped run of triangles: vertexCount vertices, indices 0,1,2 repeated as needed.
class TestTriangles : public TrianglesCommand {
public:
    TestTriangles(std::string name, std::uint32_t materialId, int vertexCount = 4, int indexCount = 6)
        : name_(std::move(name)), id_(materialId), vertices_(static_cast<std::size_t>(vertexCount)),
          indices_(static_cast<std::size_t>(indexCount)) {
        for (std::size_t i = 0; i < indices_.size(); ++i) indices_[i] = static_cast<std::uint16_t>(i % 3);
        reinit(0);
    }
    void reinit(float globalZ) {
        Triangles t;
        t.verts = vertices_.data();
        t.indices = indices_.data();
        t.vertCount = static_cast<int>(vertices_.size());
        t.indexCount = static_cast<int>(indices_.size());
        init(globalZ, nullptr, nullptr, GL_ONE, GL_ZERO, t, dmath::Mat4::identity(), 0);
    }
    std::uint32_t getMaterialID() const override { return id_; }
    void useMaterial() const override { executionLog().push_back(name_); }
    std::vector<std::uint16_t>& indices() { return indices_; }
    std::vector<V3F_C4B_T2F>& vertices() { return vertices_; }

private:
    std::string name_;
    std::uint32_t id_;
    std::vector<V3F_C4B_T2F> vertices_;
    std::vector<std::uint16_t> indices_;
};

class RecordingCommand : public CustomCommand {
public:
    RecordingCommand(std::string name, float globalZ, std::uint32_t flags = 0, bool transparent = true,
                     std::uint32_t depth = 0) {
        init(globalZ, dmath::Mat4::identity(), flags);
        setTransparent(transparent);
        setDepth(depth);
        func = [name = std::move(name)] { executionLog().push_back(name); };
    }
};

}  // namespace engine::testing
