#pragma once
// The game-thread handle of a program state. The program and its state are built on the render
// thread by a posted task; the handle only points at the result, which stays null until that
// task ran and for good when the compile failed. The last release posts a task that gives the
// state up behind the frame and then passes the handle's fence; the handle is deleted after it.
//
// GLEmptyProgram is the program without GL code under an empty shader state's uniform values.
#include <string>

#include "engine/base/Fence.h"
#include "engine/base/Ref.h"
#include "engine/renderer/GLProgram.h"

namespace engine {

class GLProgramState;

class GLEmptyProgram : public GLProgram {
public:
    GLEmptyProgram() = default;
    ~GLEmptyProgram() override = default;
};

class ShaderState : public Ref {
public:
    // Game thread. Null (with an error line) when a shader file is missing. requestedBy, when
    // given, is the script stack that asked: a compile that fails later names it.
    static ShaderState* create(const std::string& vertexFile, const std::string& fragmentFile,
                               const std::string& defines, bool useProgramCache, bool useSharedState,
                               const std::string& requestedBy = {});
    // Game thread. Never null: the compile runs later on the render thread.
    static ShaderState* createWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource,
                                             const std::string& defines, const std::string& cacheKey,
                                             bool useProgramCache, bool useSharedState,
                                             const std::string& requestedBy = {});
    ShaderState() = default;
    ~ShaderState() override = default;

    bool initWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource,
                            const std::string& defines, const std::string& cacheKey, bool useProgramCache,
                            bool useSharedState, const std::string& requestedBy = {});
    bool initWithEmptyProgram();

    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    // Render thread only.
    GLProgramState* getProgramState() const { return programState_; }
    // Takes a reference on the new state and drops the old one.
    void setProgramState(GLProgramState* state);

private:
    GLProgramState* programState_ = nullptr;
    RenderFence fence_;
};

}  // namespace engine
