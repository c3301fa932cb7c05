/*
 * Manages what one pass of a material chain holds. Program state and code twin are retained by
 * their setters and given up in reset; each holder owns the next, so dropping one drops all behind
 * it.
 */
#include "spritex/MaterialHolderRT2D.h"

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderCodeContainer.h"

namespace engine {

void MaterialHolderRT2D::reset() {
    params = MaterialParamData2D{};
    materialId = 0;
    skipCopy = batchByMaterial = 0;
    reportedNoProgram = false;
    setProgramState(nullptr);
    setCodeTwin(nullptr);
    command.reset();
    next.reset();
}

void MaterialHolderRT2D::setProgramState(GLProgramState* state) {
    if (state == programState) return;
    if (state) state->retain();
    if (programState) programState->release();
    programState = state;
}

void MaterialHolderRT2D::setCodeTwin(ShaderCodeContainerProxy* twin) {
    if (twin == codeTwin) return;
    if (twin) twin->retain();
    if (codeTwin) codeTwin->release();
    codeTwin = twin;
}

bool MaterialHolderRT2D::adoptCodeTwin(ShaderCodeContainerProxy* twin) {
    if (!twin || !twin->clonePerHolder) {
        setCodeTwin(twin);
        return false;
    }
    // A private copy is kept as long as its parent is the given twin, and only this path can ask
    // for a new build.
    if (codeTwin && codeTwin->getParent() == twin) return codeTwin->catchUpWithParent();
    setCodeTwin(twin->clone());
    return false;
}

MaterialHolderRT2D* MaterialHolderRT2D::last() {
    MaterialHolderRT2D* holder = this;
    while (holder->next) holder = holder->next.get();
    return holder;
}

}  // namespace engine
