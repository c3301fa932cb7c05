/*
 * Holds the one process-wide pointer to the installed shadow registry and lets dying casters and
 * receivers take themselves off its lists.
 */
#include "engine/3d/ShadowRegistry.h"

namespace engine {

namespace {
ShadowRegistry* g_registry = nullptr;
}  // namespace

void setShadowRegistry(ShadowRegistry* registry) { g_registry = registry; }

ShadowRegistry* shadowRegistry() { return g_registry; }

ShadowCaster::~ShadowCaster() {
    if (g_registry) g_registry->removeShadowCaster(this);
}

ShadowReceiver::~ShadowReceiver() {
    if (g_registry) g_registry->removeShadowReceiver(this);
}

}  // namespace engine
