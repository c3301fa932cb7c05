#pragma once
// The render-thread side of a 2D material pass: one holder per material of a shader sprite's
// chain (the first inside the sprite's twin, the others chained behind it), filled by the
// material records. Render thread only.
#include <cstdint>
#include <memory>

#include "engine/renderer/TrianglesCommand.h"
#include "spritex/MaterialObj2D.h"

namespace engine {

class GLProgramState;
class ShaderCodeContainerProxy;

class MaterialHolderRT2D {
public:
    MaterialHolderRT2D() = default;
    MaterialHolderRT2D(const MaterialHolderRT2D&) = delete;
    MaterialHolderRT2D& operator=(const MaterialHolderRT2D&) = delete;
    virtual ~MaterialHolderRT2D() { reset(); }
    // Default parameters; releases program state, code twin, command and the chain behind.
    virtual void reset();

    void setProgramState(GLProgramState* state);
    void setCodeTwin(ShaderCodeContainerProxy* twin);
    // A twin that asks for private copies is copied once per holder; the copy catches up when
    // the container was updated since (true: the program under the key must be built again).
    bool adoptCodeTwin(ShaderCodeContainerProxy* twin);
    MaterialHolderRT2D* last();

    MaterialParamData2D params;
    std::unique_ptr<TrianglesCommand> command;  // chained holders only
    GLProgramState* programState = nullptr;      // retained; the head's lives in the twin
    ShaderCodeContainerProxy* codeTwin = nullptr;  // retained
    std::uint32_t materialId = 0;
    std::uint8_t skipCopy = 0;
    std::uint8_t batchByMaterial = 0;
    // The pass was met without a program: said once, not at every frame it is skipped.
    bool reportedNoProgram = false;
    std::unique_ptr<MaterialHolderRT2D> next;
};

}  // namespace engine
