#pragma once
// Render thread: the holder chain of a mesh twin as material sends see it. The mesh twin
// implements it; a send's first pass restarts the chain, each later pass appends a holder.
#include <cstdint>

namespace engine {

class GLProgramState;
struct MaterialHolderRT;

class MaterialHolderChain {
public:
    virtual ~MaterialHolderChain() = default;
    // Drops every holder after the twin's own, sets the effect settings' PBR switch, the rebuild
    // byte (programs are rebuilt at the next draw) and the has-material byte; answers the twin's
    // own holder.
    virtual MaterialHolderRT* restartHolders(std::uint8_t pbrUsed, bool rebuild) = 0;
    // Takes the holder (made with new) onto the end of the chain.
    virtual void appendHolder(MaterialHolderRT* holder) = 0;
    // The program state of the twin's current pass, or null.
    virtual GLProgramState* getGLProgramState() = 0;
};

}  // namespace engine
