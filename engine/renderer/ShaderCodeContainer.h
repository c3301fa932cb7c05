#pragma once
// Script-supplied shader code: named sets of GLSL pieces (vertex declarations and code, fragment
// declarations and colour code) kept in a process-wide cache by key, on the game thread. Each
// container has a render twin carrying the same pieces; materials hand the twin to their
// render-thread holders, which take private copies of it (clones) so that a later update of the
// container (its version moves) makes them rebuild the program under the key.
#include <cstdint>
#include <string>

#include "engine/base/Fence.h"
#include "engine/base/Ref.h"

namespace engine {

class GLProgramState;
class ShaderState;

// Render thread only.
class ShaderCodeContainerProxy : public RefProxy {
public:
    ~ShaderCodeContainerProxy() override;
    // A new autoreleased twin with the same key, pieces, version and copy flag, its own copy of
    // the program state, and this twin (retained) as its parent.
    ShaderCodeContainerProxy* clone();
    void setProgramState(GLProgramState* state);
    GLProgramState* getProgramState() const { return programState_; }
    ShaderCodeContainerProxy* getParent() const { return parent_; }
    // A copy whose parent moved on takes the parent's pieces and version; true when it did (the
    // program built from it must then be rebuilt).
    bool catchUpWithParent();

    std::string key;
    std::string vertVarCode, vertCode, fragVarCode, fragCode;
    std::uint8_t version = 0;
    std::uint8_t clonePerHolder = 1;

private:
    GLProgramState* programState_ = nullptr;
    ShaderCodeContainerProxy* parent_ = nullptr;
};

// Game thread only.
class ShaderCodeContainer : public Ref {
public:
    // Stores new pieces under the key, or updates the cached container (its version moves). The
    // uniform state's render-thread program state, when it has one, becomes the twin's.
    static void addShaderCodesToCache(const std::string& key, const std::string& vertVarCode,
                                      const std::string& vertCode, const std::string& fragVarCode,
                                      const std::string& fragCode, ShaderState* uniformState);
    static ShaderCodeContainer* getShaderCodeFromCache(const std::string& key);
    static void clearCache();

    ~ShaderCodeContainer() override = default;
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    // The version moves; a render task gives the twin the new colour code and version.
    void setFragCode(const std::string& code);
    const std::string& getKey() const { return key_; }
    std::uint8_t getVersion() const { return version_; }
    ShaderCodeContainerProxy* getProxy() const { return proxy_; }

private:
    ShaderCodeContainer() = default;
    void setProxyData(const std::string& vertVarCode, const std::string& vertCode, const std::string& fragVarCode,
                      const std::string& fragCode, ShaderState* uniformState);

    ShaderCodeContainerProxy* proxy_ = nullptr;
    RenderFence fence_;
    std::string key_;
    std::uint8_t version_ = 0;
};

}  // namespace engine
