/*
 * Keeps one process-wide viewport, all zeros until first set, copied on return.
 */
#include "engine/window/DefaultViewport.h"

namespace engine {

namespace {
DefaultViewport g_viewport;
}

void setDefaultViewport(const DefaultViewport& viewport) { g_viewport = viewport; }
DefaultViewport getDefaultViewport() { return g_viewport; }

}  // namespace engine
