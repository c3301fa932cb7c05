#pragma once
// Reference counting of engine objects.
//  Ref       game-thread objects; the last release queues the object on the delete queue,
//            which destroys it once isSafeToDelete() answers true.
//  RefProxy  render-thread twins; destroyed at once by their last release (render thread).
//  SimpleRef resource objects that never meet scripts or the render thread; deleted at zero.
// Counts are plain integers: each family belongs to one thread (see each class).
#include <cstdint>
#include <functional>

#include "engine/base/AutoreleasePool.h"

namespace engine {

class WeakRef;

class Ref {
public:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    virtual void release();
    virtual void notifyAsyncDone();
    // Runs when the count reaches zero, before the object is queued.
    virtual void onRelease() {}
    virtual bool isSafeToDelete() { return true; }
    // 2 = ready; resources report their own load state.
    virtual int getResState() { return 2; }
    virtual ~Ref();
    virtual bool isRunning() const { return false; }

    // A count of 0 means the object is already queued: it is logged and left queued.
    void retain();
    // Adds to the current pool; adding twice releases twice.
    Ref* autorelease();
    // A bare Ref, already autoreleased.
    static Ref* createAutoreleased();
    // Created on first call; owned by this object until it is released to zero.
    WeakRef* getWeakRef();
    // Keeps one script reference to the argument handed to "OnAsyncDone".
    void setAsyncCallback(bool enabled, void* argument);
    bool isAsyncEnabled() const { return asyncEnabled_; }
    void* getAsyncArgument() const { return asyncArgument_; }
    // The wrapper, if there is one and it is still referenced by scripts.
    void* getPyObject() const;
    // Set by the script host when it links a wrapper (borrowed, no reference).
    void setPyObject(void* wrapper) { pyObject_ = wrapper; }
    // Unlinks the wrapper in both directions.
    void detachPyObject();
    // Release at the game thread's next scheduler pass.
    void releaseOnMainThread();

    int getReferenceCount() const { return referenceCount_; }
    int getID() const { return id_; }
    bool isPendingDelete() const { return pendingDelete_; }

protected:
    // Retains unless the count is 0 (logged); answers whether it retained.
    bool retainIfAlive();
    // For releases that bypass the delete queue: drops one reference, answers the new count.
    int dropReference() { return --referenceCount_; }

private:
    friend class DeleteQueue;
    void cutWeakRef();

    int referenceCount_ = 1;
    void* asyncArgument_ = nullptr;
    WeakRef* weakRef_ = nullptr;
    int id_;
    bool pendingDelete_ = false;
    bool asyncEnabled_ = false;
    void* pyObject_ = nullptr;
};

// Keeps a Ref alive for a scope, across calls (script callbacks) that may release it; its last
// release then waits for the end of the scope.
class ScopedRetain {
public:
    explicit ScopedRetain(Ref* ref) : ref_(ref) { ref_->retain(); }
    ~ScopedRetain() { ref_->release(); }
    ScopedRetain(const ScopedRetain&) = delete;
    ScopedRetain& operator=(const ScopedRetain&) = delete;

private:
    Ref* ref_;
};

// Observes a Ref without keeping it alive; the target turns null when the Ref is released
// to zero or destroyed. Holders retain the WeakRef and test getTarget() before use.
class WeakRef : public Ref {
public:
    explicit WeakRef(Ref* target) : target_(target) {}
    Ref* getTarget() const { return target_; }

private:
    friend class Ref;
    Ref* target_;
};

// A Ref whose parameters travel to the render thread: the change counter tells the twin
// which version it has.
class DirtyRef : public Ref {
public:
    virtual void setDirty(bool dirty);
    bool isDirty() const { return dirty_; }
    std::uint8_t getChangeCount() const { return changeCount_; }

private:
    std::uint8_t changeCount_ = 1;
    bool dirty_ = true;
};

// Base of the render-thread twins. Retained and released on the render thread only.
class RefProxy {
public:
    RefProxy();
    RefProxy(const RefProxy&) = delete;
    RefProxy& operator=(const RefProxy&) = delete;
    virtual ~RefProxy() = default;
    virtual void release();

    void retain();
    // Render thread: adds to the render-thread pool.
    RefProxy* autorelease();
    // Game thread: the twin is released on the render thread after the frame whose tasks
    // handed it over.
    void releaseOnRenderThread();
    // As releaseOnRenderThread, but the render task first nulls the twin's back link to its
    // owner (a field of the twin).
    template <class Owner>
    void releaseOnRenderThreadAndClear(Owner** ownerLink) {
        postRelease([ownerLink] { *ownerLink = nullptr; });
    }

    int getReferenceCount() const { return referenceCount_; }
    int getID() const { return id_; }

private:
    void postRelease(std::function<void()> beforeRelease);

    int id_;
    int referenceCount_ = 1;
};

// Retains the new object, releases the one the slot held, stores the new one.
template <class T>
void assignRetained(T*& slot, T* value) {
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

// Game thread: hands a twin back (its link to the owner cleared on the render thread) and
// forgets it.
template <class Twin, class Owner>
void releaseTwin(Twin*& twin, Owner* Twin::*ownerLink) {
    if (!twin) return;
    twin->releaseOnRenderThreadAndClear(&(twin->*ownerLink));
    twin = nullptr;
}

// Deleted at once by its last release.
class SimpleRef {
public:
    SimpleRef() = default;
    SimpleRef(const SimpleRef&) = delete;
    SimpleRef& operator=(const SimpleRef&) = delete;
    virtual ~SimpleRef() = default;
    virtual void release();

    void retain();
    int getReferenceCount() const { return referenceCount_; }

private:
    int referenceCount_ = 1;
};

}  // namespace engine
