/*
 * Holds one process-wide pointer to the rplstr support table, null until one is set.
 */
#include "script/RplstrSeam.h"

namespace engine::Python {
namespace {
const RplstrSupport* g_support = nullptr;
}

void setRplstrSupport(const RplstrSupport* support) { g_support = support; }
const RplstrSupport* rplstrSupport() { return g_support; }

}  // namespace engine::Python
