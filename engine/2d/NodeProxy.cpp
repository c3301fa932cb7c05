/*
 * Holds one counted reference to a program state, swapped by the setters and released on
 * destruction.
 */
#include "engine/2d/NodeProxy.h"

#include "engine/renderer/GLProgramState.h"

namespace engine {

NodeProxy::~NodeProxy() {
    if (programState_) programState_->release();
}

void NodeProxy::setGLProgramState(GLProgramState* state) {
    if (state == programState_) return;
    // Retaining before the release keeps the new state alive even if the old one held its last
    // reference.
    if (state) state->retain();
    if (programState_) programState_->release();
    programState_ = state;
}

void NodeProxy::setGLProgram(GLProgram* program) {
    if (programState_ && programState_->getGLProgram() == program) return;
    // A null program drops the current state.
    setGLProgramState(program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr);
}

GLProgram* NodeProxy::getGLProgram() const { return programState_ ? programState_->getGLProgram() : nullptr; }

}  // namespace engine
