#pragma once
// The two global state blocks the render thread keeps: what GL is known to hold and the
// default 3D state. Render thread only.
namespace engine {

struct StateBlockValues {
    bool depthWrite = false;
    bool depthTest = false;
    bool blend = true;
    bool cullFace = false;
    unsigned cullFaceSide = 0x0405;  // GL_BACK
};

struct RenderStateMirror {
    StateBlockValues glState;
    StateBlockValues defaultState;
};

}  // namespace engine
