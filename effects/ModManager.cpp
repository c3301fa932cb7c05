/*
 * Holds the installed manager in an atomic pointer; release and acquire let other threads see it
 * fully set up.
 */
#include "effects/ModManager.h"

#include <atomic>

namespace Eff3D {
namespace {

std::atomic<ModManager*> g_manager{nullptr};

}  // namespace

ModManager* ModManager::getInstance() { return g_manager.load(std::memory_order_acquire); }
void ModManager::setInstance(ModManager* manager) { g_manager.store(manager, std::memory_order_release); }

}  // namespace Eff3D
