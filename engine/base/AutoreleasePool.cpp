/*
 * Collects objects whose release is put off and releases them when a pool is cleared or destroyed.
 * Pools register themselves with the manager on construction and unregister on destruction, so
 * they must be destroyed in reverse order of creation.
 */
#include "engine/base/AutoreleasePool.h"

#include <utility>

#include "engine/base/Ref.h"

namespace engine {

namespace {
PoolManager* g_poolManager = nullptr;
constexpr std::size_t kPoolReserve = 150;
constexpr std::size_t kStackReserve = 10;

// Releases the entries present when the drain starts, by index: an entry added by a release
// stays for the next drain instead of being walked half-way.
template <class T>
void releaseEntries(std::vector<T*>& entries) {
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count; ++i) entries[i]->release();
    // Removes just the released entries: if 3 were present and a release added a fourth, that one
    // moves to index 0.
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(count));
}
}  // namespace

AutoreleasePool::AutoreleasePool(std::string name) : name_(std::move(name)) {
    objects_.reserve(kPoolReserve);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    PoolManager::getInstance()->pop();
}

void AutoreleasePool::addObject(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::clear() {
    releaseEntries(objects_);
}

RenderAutoreleasePool::RenderAutoreleasePool() { proxies_.reserve(kPoolReserve); }

RenderAutoreleasePool::~RenderAutoreleasePool() { clearRenderPool(); }

void RenderAutoreleasePool::addObject(RefProxy* proxy) { proxies_.push_back(proxy); }

void RenderAutoreleasePool::clearRenderPool() {
    releaseEntries(proxies_);
}

PoolManager::PoolManager() { pools_.reserve(kStackReserve); }

PoolManager::~PoolManager() = default;

PoolManager* PoolManager::getInstance() {
    if (!g_poolManager) {
        // Set before the first pool is made, because that pool's constructor calls getInstance
        // again to push itself.
        g_poolManager = new PoolManager();
        new AutoreleasePool("engine autorelease pool");
    }
    return g_poolManager;
}

void PoolManager::destroyInstance() {
    if (!g_poolManager) return;
    while (!g_poolManager->pools_.empty()) delete g_poolManager->pools_.back();
    delete g_poolManager;
    // Cleared last, since each pool's destructor still reaches the manager to pop itself.
    g_poolManager = nullptr;
}

}  // namespace engine
