#pragma once
// The render-thread twin every drawable node's twin extends: the program state it draws with.
// Render thread only.
#include "engine/base/HugePageHeap.h"
#include "engine/base/Ref.h"

namespace engine {

class GLProgram;
class GLProgramState;

// Twins live on the huge-page heap: a frame's draw walks thousands of them.
class NodeProxy : public RefProxy, public HugePageObject {
public:
    ~NodeProxy() override;
    // Retains the new state and releases the old; nothing for the current one.
    virtual void setGLProgramState(GLProgramState* state);
    // Takes the shared state of the program unless the current state is already bound to it.
    virtual void setGLProgram(GLProgram* program);
    GLProgramState* getGLProgramState() const { return programState_; }
    GLProgram* getGLProgram() const;

private:
    GLProgramState* programState_ = nullptr;
};

}  // namespace engine
