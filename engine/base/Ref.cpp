/*
 * Implements the three count families and their hand-over between threads. A Ref that drops to
 * zero first loses its weak observers, then runs onRelease, then waits on the delete queue, while
 * RefProxy and SimpleRef delete themselves on the spot. Work meant for another thread is posted as
 * a task with a bare this pointer, so the reference passed along with it is what keeps the object
 * alive until the task has run.
 */
#include "engine/base/Ref.h"

#include "engine/base/ClassName.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ScriptBridge.h"
#include "engine/base/ThreadTaskManager.h"

#include <atomic>

namespace engine {

namespace {
// Ids are never reused; the first object of each family gets 1. Objects are made on the
// game, render and worker threads alike.
std::atomic<int> g_nextRefId{0};
std::atomic<int> g_nextProxyId{0};

// Counts of the self-deleting families: a retain or release at 0 is logged and goes on.
template <class T>
void retainCounted(int& count, const char* assertFormat, const T& object) {
    if (count == 0) logError(assertFormat, classNameOf(object).c_str());
    ++count;
}

// Answers whether the count reached exactly zero.
template <class T>
bool releaseCounted(int& count, const char* assertFormat, const T& object) {
    if (count == 0) logError(assertFormat, classNameOf(object).c_str());
    // A release at 0 takes the count to -1, which does not answer true, so it starts no second
    // deletion.
    return --count == 0;
}
}  // namespace

// ---- Ref ----

Ref::Ref() : id_(++g_nextRefId) {}

Ref::~Ref() {
    // Does nothing after a release to zero; it covers a Ref deleted directly, whose observers
    // would otherwise keep a dangling target.
    cutWeakRef();
    script::releaseObject(asyncArgument_);
    asyncArgument_ = nullptr;
    detachPyObject();
}

bool Ref::retainIfAlive() {
    if (referenceCount_ == 0) {
        logError("ASSERT Retain Error:%s：reference count should be greater than 0 ",
                 classNameOf(*this).c_str());
        return false;
    }
    ++referenceCount_;
    return true;
}

void Ref::retain() { retainIfAlive(); }

void Ref::release() {
    if (!releaseCounted(referenceCount_,
                        "ASSERT Release Error:%s：reference count should be greater than 0 ", *this))
        return;
    cutWeakRef();
    onRelease();
    getDeleteQueue().add(this);
}

void Ref::cutWeakRef() {
    if (!weakRef_) return;
    WeakRef* weak = weakRef_;
    // The link is dropped first; holders that retained the WeakRef keep it past this release and
    // read a null target.
    weakRef_ = nullptr;
    weak->target_ = nullptr;
    weak->release();
}

Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

Ref* Ref::createAutoreleased() { return (new Ref())->autorelease(); }

WeakRef* Ref::getWeakRef() {
    // The creation reference of the WeakRef belongs to this object and is given up in cutWeakRef.
    if (!weakRef_) weakRef_ = new WeakRef(this);
    return weakRef_;
}

void Ref::setAsyncCallback(bool enabled, void* argument) {
    asyncEnabled_ = enabled;
    // Retaining before releasing keeps the argument alive when the same one is set again.
    script::retainObject(argument);
    script::releaseObject(asyncArgument_);
    asyncArgument_ = argument;
}

void* Ref::getPyObject() const {
    return pyObject_ && script::wrapperRefCount(pyObject_) > 0 ? pyObject_ : nullptr;
}

void Ref::detachPyObject() {
    if (!pyObject_ || script::isNone(pyObject_)) return;
    script::clearWrapperEngineObject(pyObject_);
    pyObject_ = nullptr;
}

void Ref::notifyAsyncDone() {
    // This reference is held until the queued function releases it, so the object outlives the
    // wait.
    if (!retainIfAlive()) return;
    getGameScheduler()->performFunctionInGameThread([this] {
        // Tested here, not when queueing, because the wrapper may be unlinked while the function
        // waits.
        if (pyObject_) script::callAsyncDone(pyObject_, asyncArgument_);
        release();
    });
}

void Ref::releaseOnMainThread() {
    getGameScheduler()->performFunctionInGameThread([this] { release(); });
}

// ---- DirtyRef ----

void DirtyRef::setDirty(bool dirty) {
    dirty_ = dirty;
    if (dirty) ++changeCount_;
}

// ---- RefProxy ----

RefProxy::RefProxy() : id_(++g_nextProxyId) {}

void RefProxy::retain() {
    retainCounted(referenceCount_,
                  "ASSERT Proxy Retain Error:%s：Proxy Retain---ref count should be >= 0 ", *this);
}

void RefProxy::release() {
    if (releaseCounted(referenceCount_,
                       "ASSERT Proxy Release Error:%s：Proxy Release---ref count should be >= 0 ",
                       *this))
        delete this;
}

RefProxy* RefProxy::autorelease() {
    PoolManager::getInstance()->getRenderPool()->addObject(this);
    return this;
}

void RefProxy::releaseOnRenderThread() { postRelease(nullptr); }

void RefProxy::postRelease(std::function<void()> beforeRelease) {
    ThreadTaskManager::getInstance()->postRenderTask([this, beforeRelease = std::move(beforeRelease)] {
        // Runs before the twin joins the release list, while its fields can still be written.
        if (beforeRelease) beforeRelease();
        getProxyReleaseList().add(this);
    });
}

// ---- SimpleRef ----

void SimpleRef::retain() {
    retainCounted(referenceCount_, "ASSERT Error:%s：SimpleRef Retain---ref count should be >= 0 ",
                  *this);
}

void SimpleRef::release() {
    if (releaseCounted(referenceCount_,
                       "ASSERT Error:%s：SimpleRef Release---ref count should be >= 0 ", *this))
        delete this;
}

}  // namespace engine
