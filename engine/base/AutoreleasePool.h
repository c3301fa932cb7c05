#pragma once
// Autorelease pools: the game thread's stack of pools (the first is "engine autorelease
// pool") and, apart from it, the render thread's "Render Thread Pool". Each is drained once
// per frame; entries are released in the order they were added.
#include <string>
#include <vector>

namespace engine {

class Ref;
class RefProxy;

class AutoreleasePool {
public:
    // Pushes itself on the pool manager's stack.
    explicit AutoreleasePool(std::string name);
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;
    // Releases what it still holds, then pops the top of the stack.
    ~AutoreleasePool();

    void addObject(Ref* object);
    // Game thread: releases every entry, then empties the pool.
    void clear();
    const std::string& getName() const { return name_; }
    std::size_t size() const { return objects_.size(); }

private:
    std::string name_;
    std::vector<Ref*> objects_;
};

// The render thread's pool of twins.
class RenderAutoreleasePool {
public:
    RenderAutoreleasePool();
    RenderAutoreleasePool(const RenderAutoreleasePool&) = delete;
    RenderAutoreleasePool& operator=(const RenderAutoreleasePool&) = delete;
    ~RenderAutoreleasePool();

    void addObject(RefProxy* proxy);
    // Render thread: releases every entry, then empties the pool.
    void clearRenderPool();
    const std::string& getName() const { return name_; }
    std::size_t size() const { return proxies_.size(); }

private:
    std::string name_ = "Render Thread Pool";
    std::vector<RefProxy*> proxies_;
};

class PoolManager {
public:
    // Creates the manager, its render pool and the game thread's first pool on first call.
    static PoolManager* getInstance();
    // Destroys the pools from the top of the stack down.
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const { return pools_.back(); }
    RenderAutoreleasePool* getRenderPool() { return &renderPool_; }
    std::size_t poolCount() const { return pools_.size(); }

private:
    friend class AutoreleasePool;
    PoolManager();
    ~PoolManager();
    void push(AutoreleasePool* pool) { pools_.push_back(pool); }
    void pop() { pools_.pop_back(); }

    std::vector<AutoreleasePool*> pools_;
    RenderAutoreleasePool renderPool_;
};

}  // namespace engine
