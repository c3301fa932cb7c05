/*
 * Holds one process-wide pointer to the mesh effect services, with a static default object behind
 * it whose stencil calls just queue the command, ignoring reference and mode.
 */
#include "engine/3d/MeshEffectServices.h"

#include <atomic>

#include "engine/renderer/RenderQueues.h"

namespace engine {

namespace {

MeshEffectServices g_defaults;
std::atomic<MeshEffectServices*> g_services{nullptr};

}  // namespace

void MeshEffectServices::addCommandToStencilCmdsHolder(RenderCommand* command, std::uint8_t) {
    RenderQueues::getInstance()->addCommand(command);
}

void MeshEffectServices::addStencilWriteCommand(RenderCommand* command, std::uint8_t, std::uint8_t) {
    RenderQueues::getInstance()->addCommand(command);
}

void setMeshEffectServices(MeshEffectServices* services) { g_services = services; }

MeshEffectServices& meshEffectServices() {
    // Read once into a local, so a swap on another thread cannot turn it null between test and
    // use.
    MeshEffectServices* services = g_services;
    return services ? *services : g_defaults;
}

}  // namespace engine
