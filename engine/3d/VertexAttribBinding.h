#pragma once
// The attribute layout of one sub-mesh for one program state, with its VAO. Bindings are cached
// process-wide by that pair, so passes drawing the same sub-mesh with the same state share one.
// Render thread only.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/UniformValue.h"

namespace engine {

class GLProgramState;
class MeshIndexDataProxy;

class VertexAttribBinding : public RefProxy {
public:
    // The cached binding of the pair, else a new autoreleased one; null when it cannot be set up.
    static VertexAttribBinding* create(MeshIndexDataProxy* indexData, GLProgramState* state);
    static std::size_t getCachedCount();
    ~VertexAttribBinding() override;

    void initVAO();
    void bind();
    void unbind();

    GLuint getVAO() const { return vao_; }
    std::uint32_t getEnabledMask() const { return enabledMask_; }
    MeshIndexDataProxy* getMeshIndexData() const { return indexData_; }
    GLProgramState* getGLProgramState() const { return state_; }

private:
    bool init(MeshIndexDataProxy* indexData, GLProgramState* state);
    void bindBuffers() const;
    void applyAttributes();

    GLuint vao_ = 0;
    MeshIndexDataProxy* indexData_ = nullptr;
    GLProgramState* state_ = nullptr;
    std::unordered_map<std::string, VertexAttribValue> attributes_;
    std::uint32_t enabledMask_ = 0;
    bool vaoMade_ = false;
};

std::uint32_t RCMD_VertexAttribBindingInitVAO_impl(const std::uint8_t* record);

}  // namespace engine
