/*
 * Keeps the reference counts of a pass record's twins and its program state. Slot changes here go
 * through replaceTwin, and the destructor gives up what is left by way of reset.
 */
#include "engine/renderer/MaterialHolderRT.h"

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

namespace {

template <class Twin>
void replaceTwin(Twin*& slot, Twin* twin) {
    if (slot == twin) return;
    // The new twin is retained before the old one is released, so a release that frees the old one
    // cannot take the new one with it.
    if (twin) twin->retain();
    if (slot) slot->release();
    slot = twin;
}

}  // namespace

MaterialHolderRT::~MaterialHolderRT() { reset(); }

void MaterialHolderRT::reset() {
    for (Texture2DProxy** slot : {&albedo, &metallic, &roughness, &paraboloid, &envCube, &normal, &secUV}) replace(*slot, nullptr);
    replace(secUVCode, nullptr);
    replace(customCode, nullptr);
    setProgramState(nullptr);
    albedoIsModelTexture = false;
    pinned = false;
}

void MaterialHolderRT::replace(Texture2DProxy*& slot, Texture2DProxy* texture) { replaceTwin(slot, texture); }

void MaterialHolderRT::replace(ShaderCodeContainerProxy*& slot, ShaderCodeContainerProxy* code) {
    replaceTwin(slot, code);
}

void MaterialHolderRT::setProgramState(GLProgramState* state) { replaceTwin(programState, state); }

}  // namespace engine
