/*
 * Follows reference-counted objects from creation to destruction along their different routes: a
 * queue that is purged, a list filled by render tasks, autorelease pools, or deletion on the last
 * release. Objects report their end through a flag owned by the test, so each step can be checked
 * before and after the purge, drain or frame that should cause it. The queue, the pools and the
 * task manager are shared by the whole process, so many cases run in a fresh one and others purge
 * what they queued. The last part puts a fake bridge in place of the script host and checks the
 * order of its calls.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Fence.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ScriptBridge.h"
#include "engine/base/ThreadTaskManager.h"
#include "tests/engine/base/TrackedRef.h"
#include "tests/support/FreshProcess.h"

using namespace engine;
using engine::testing::inFreshProcess;
using enginetest::TrackedRef;

namespace {

// Reports its destruction through the caller's flag, which must therefore outlive the proxy.
class TrackedProxy : public RefProxy {
public:
    explicit TrackedProxy(bool* destroyed) : destroyed_(destroyed) {}
    ~TrackedProxy() override { *destroyed_ = true; }
    // Stands for the pointer an owner keeps to its proxy. It starts non-null so that a test can
    // see when the render task clears it. It lies inside the proxy, so it may be read only while
    // the proxy is alive.
    void* owner = this;

private:
    bool* destroyed_;
};

class TrackedSimpleRef : public SimpleRef {
public:
    explicit TrackedSimpleRef(bool* destroyed) : destroyed_(destroyed) {}
    ~TrackedSimpleRef() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

// Runs what the render thread would run at its next frame, on this thread.
void runRenderFrame() {
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    // The swap comes first, so that the run below takes the tasks posted up to now.
    manager->swapRenderTasks();
    manager->runRenderTasks();
}

}  // namespace

// Runs in a process of its own, so these are the first objects of each family.
TEST(RefIds, FirstRefAndFirstProxyBothGetOneAndCountIndependently) {
    inFreshProcess([&] {
        Ref* first = new Ref();
        Ref* second = new Ref();
        bool proxyGone = false;
        RefProxy* proxy = new TrackedProxy(&proxyGone);
        EXPECT_EQ(first->getID(), 1);
        EXPECT_EQ(second->getID(), 2);
        EXPECT_EQ(proxy->getID(), 1);
        EXPECT_EQ(first->getReferenceCount(), 1);
        EXPECT_EQ(proxy->getReferenceCount(), 1);
        // The last release destroys a proxy on the spot, with no purge in between.
        proxy->release();
        EXPECT_TRUE(proxyGone);
        // Deleted directly with the count still at 1, which bypasses the delete queue.
        delete first;
        delete second;
    });
}

// Objects and proxies are made on several threads at once: no id is handed out twice.
TEST(RefIds, ThreadsMakingObjectsAtOnceNeverShareAnId) {
    constexpr int kThreads = 8;
    constexpr int kEach = 20000;
    std::vector<std::vector<int>> refIds(kThreads), proxyIds(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                Ref* ref = new Ref();
                // A thread writes only to its own vector, so the lists need no lock; the outer
                // vectors have their full size before the threads start.
                refIds[t].push_back(ref->getID());
                delete ref;
                bool gone = false;
                RefProxy* proxy = new TrackedProxy(&gone);
                proxyIds[t].push_back(proxy->getID());
                proxy->release();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // The families are checked apart because they count separately and the same number may occur
    // in both. Each must give 8 * 20000 = 160000 distinct ids.
    for (auto* family : {&refIds, &proxyIds}) {
        std::set<int> distinct;
        for (const auto& ids : *family) distinct.insert(ids.begin(), ids.end());
        EXPECT_EQ(distinct.size(), std::size_t(kThreads) * kEach);
    }
}

TEST(RefRelease, ZeroQueuesTheObjectAndDeletionWaitsUntilItIsSafe) {
    inFreshProcess([&] {
        bool destroyed = false;
        // The false makes the object answer that it is not yet safe to delete, until
        // setSafe(true).
        auto* object = new TrackedRef(&destroyed, false);
        object->retain();
        object->release();
        // The count went from 1 to 2 and back to 1; only reaching zero puts an object in the
        // queue.
        EXPECT_EQ(getDeleteQueue().size(), 0u);
        object->release();
        EXPECT_FALSE(destroyed);
        EXPECT_TRUE(object->isPendingDelete());
        EXPECT_EQ(getDeleteQueue().size(), 1u);

        // A purge passes over an unsafe object and keeps it queued. The second purge shows that
        // the first did not lose or delete it.
        getDeleteQueue().purge();
        getDeleteQueue().purge();
        EXPECT_FALSE(destroyed);

        object->setSafe(true);
        getDeleteQueue().purge();
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(getDeleteQueue().size(), 0u);
    });
}

TEST(RefRelease, RetainOfAQueuedObjectDoesNotReviveIt) {
    inFreshProcess([&] {
        bool destroyed = false;
        auto* object = new TrackedRef(&destroyed);
        object->release();
        // Once queued, an object is bound to be deleted: this retain is ignored and the count
        // stays at 0. Code that still holds a raw pointer cannot save the object this way.
        object->retain();
        EXPECT_EQ(object->getReferenceCount(), 0);
        EXPECT_EQ(getDeleteQueue().size(), 1u);
        getDeleteQueue().purge();
        EXPECT_TRUE(destroyed);
    });
}

TEST(RefRelease, WeakRefOutlivesItsTargetWithANullTarget) {
    bool destroyed = false;
    auto* object = new TrackedRef(&destroyed);
    WeakRef* weak = object->getWeakRef();
    EXPECT_EQ(object->getWeakRef(), weak);
    EXPECT_EQ(weak->getTarget(), object);
    // The test takes a reference of its own next to the object's, so the weak reference survives
    // when the object lets go of it and the count falls back to 1.
    weak->retain();
    object->release();
    // The target is cleared when the object is queued, not when it is destroyed: at this point the
    // purge has not run and the object still exists in memory.
    EXPECT_EQ(weak->getTarget(), nullptr);
    EXPECT_EQ(weak->getReferenceCount(), 1);
    getDeleteQueue().purge();
    EXPECT_TRUE(destroyed);
    weak->release();
    getDeleteQueue().purge();
}

TEST(DeleteQueue, ObjectReleasedDuringAPurgeWaitsOnTheSideList) {
    inFreshProcess([&] {
        bool innerDestroyed = false;
        bool outerDestroyed = false;
        auto* inner = new TrackedRef(&innerDestroyed, false);
        auto* outer = new TrackedRef(&outerDestroyed);
        // Releases the inner object from within the outer one's destruction, in the middle of the
        // walk over the queue.
        outer->onDestroy = [inner] { inner->release(); };
        outer->release();
        getDeleteQueue().purge();
        EXPECT_TRUE(outerDestroyed);
        EXPECT_FALSE(innerDestroyed);
        // By the end of the purge the side list has been moved into the queue, where the inner
        // object waits for a later purge. It is marked unsafe, so it could not have been deleted
        // in this one in any case.
        EXPECT_EQ(getDeleteQueue().sideListSize(), 0u);
        EXPECT_EQ(getDeleteQueue().size(), 1u);
        EXPECT_TRUE(inner->isPendingDelete());
        inner->setSafe(true);
        getDeleteQueue().purge();
        EXPECT_TRUE(innerDestroyed);
    });
}

TEST(DeleteQueue, DeleteImmediatelyDestroysSafeObjectsAtOnce) {
    bool safeDestroyed = false;
    bool unsafeDestroyed = false;
    auto* unsafe = new TrackedRef(&unsafeDestroyed, false);
    getDeleteQueue().setDeleteImmediately(true);
    (new TrackedRef(&safeDestroyed))->release();
    // Immediate deletion still asks whether the object is safe. This one is not, so it goes to the
    // side list instead of being destroyed.
    unsafe->release();
    EXPECT_TRUE(safeDestroyed);
    EXPECT_FALSE(unsafeDestroyed);
    EXPECT_EQ(getDeleteQueue().sideListSize(), 1u);
    getDeleteQueue().setDeleteImmediately(false);
    unsafe->setSafe(true);
    getDeleteQueue().purge();  // the side list joins the queue after this walk
    // The first purge walks the queue before the side list has joined it, so the object needs a
    // second purge although it is already safe.
    EXPECT_FALSE(unsafeDestroyed);
    getDeleteQueue().purge();
    EXPECT_TRUE(unsafeDestroyed);
}

TEST(AutoreleasePool, ObjectAddedTwiceIsReleasedTwiceAtTheDrain) {
    PoolManager* manager = PoolManager::getInstance();
    AutoreleasePool* pool = manager->getCurrentPool();
    EXPECT_EQ(pool->getName(), "engine autorelease pool");
    EXPECT_EQ(manager->getRenderPool()->getName(), "Render Thread Pool");

    bool destroyed = false;
    auto* object = new TrackedRef(&destroyed);
    object->retain();
    object->autorelease();
    object->autorelease();
    // Adding to the pool leaves the count at 2. The pool keeps one entry per call, not per object,
    // so the drain releases twice and takes the count to 0.
    EXPECT_EQ(object->getReferenceCount(), 2);
    pool->clear();
    EXPECT_EQ(object->getReferenceCount(), 0);
    EXPECT_EQ(pool->size(), 0u);
    getDeleteQueue().purge();
    EXPECT_TRUE(destroyed);
}

TEST(AutoreleasePool, NestedPoolTakesObjectsUntilItIsDestroyed) {
    PoolManager* manager = PoolManager::getInstance();
    AutoreleasePool* outer = manager->getCurrentPool();
    // The constructor makes the new pool the current one, and its destruction hands that place
    // back to the outer pool.
    auto* inner = new AutoreleasePool("inner");
    EXPECT_EQ(manager->getCurrentPool(), inner);
    Ref* object = Ref::createAutoreleased();
    EXPECT_EQ(inner->size(), 1u);
    delete inner;
    // The object can still be read here: the drain only brought it to the delete queue, and the
    // purge below destroys it.
    EXPECT_EQ(object->getReferenceCount(), 0);
    EXPECT_EQ(manager->getCurrentPool(), outer);
    getDeleteQueue().purge();
    PoolManager::destroyInstance();
}

TEST(RefProxy, ReleaseOnRenderThreadWaitsForTheFrameThatRanItsTask) {
    inFreshProcess([&] {
        bool destroyed = false;
        auto* proxy = new TrackedProxy(&destroyed);
        // Only posts a task. The frame that runs it clears the owner's pointer and puts the proxy
        // on the release list; the reference itself is dropped later, by releasePending().
        proxy->releaseOnRenderThreadAndClear(&proxy->owner);
        EXPECT_NE(proxy->owner, nullptr);
        runRenderFrame();
        EXPECT_EQ(proxy->owner, nullptr);
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(getProxyReleaseList().size(), 1u);
        getProxyReleaseList().releasePending();
        EXPECT_TRUE(destroyed);
        ThreadTaskManager::destroyInstance();
    });
}

TEST(RefProxy, RenderPoolReleasesItsProxiesAtTheDrain) {
    // An autoreleased proxy goes to the render pool, not to the current pool, and lives until that
    // pool is drained.
    bool destroyed = false;
    (new TrackedProxy(&destroyed))->autorelease();
    EXPECT_FALSE(destroyed);
    PoolManager::getInstance()->getRenderPool()->clearRenderPool();
    EXPECT_TRUE(destroyed);
}

TEST(SimpleRef, LastReleaseDeletesAtOnce) {
    bool destroyed = false;
    auto* object = new TrackedSimpleRef(&destroyed);
    object->retain();
    object->release();
    EXPECT_FALSE(destroyed);
    // No purge is needed: this family does not use the delete queue.
    object->release();
    EXPECT_TRUE(destroyed);
}

TEST(DirtyRef, SettingDirtyCountsChangesAndWrapsAt256) {
    DirtyRef object;
    EXPECT_TRUE(object.isDirty());
    EXPECT_EQ(object.getChangeCount(), 1);
    object.setDirty(false);
    EXPECT_EQ(object.getChangeCount(), 1);
    // The object starts dirty with a count of 1, and setDirty(false) did not add to it. 255 more
    // changes make 256, which wraps to 0, so an equal count does not prove that nothing changed in
    // between.
    for (int i = 0; i < 255; ++i) object.setDirty(true);
    EXPECT_EQ(object.getChangeCount(), 0);
}

TEST(RenderFence, OwnerWithATwinIsDeletedOnlyAfterTheFencePassed) {
    // The release posts the fence, and the object counts as safe only when the fence has passed.
    // The first purge therefore keeps it, and the purge after the render frame deletes it.
    struct Owner : TrackedRef {
        using TrackedRef::TrackedRef;
        RenderFence fence;
        void onRelease() override { fence.post(); }
        bool isSafeToDelete() override { return fence.isPassed(); }
    };
    bool destroyed = false;
    auto* owner = new Owner(&destroyed);
    owner->release();
    getDeleteQueue().purge();
    EXPECT_FALSE(destroyed);
    runRenderFrame();
    getDeleteQueue().purge();
    EXPECT_TRUE(destroyed);
    ThreadTaskManager::destroyInstance();
}

namespace {

// Stands in for the script host: objects are ints counting their references.
class FakeBridge : public ScriptBridge {
public:
    void retainObject(void* object) override {
        ++*static_cast<int*>(object);
        events.push_back("retain");
    }
    void releaseObject(void* object) override {
        --*static_cast<int*>(object);
        events.push_back("release");
    }
    // Wrappers and arguments are passed as the addresses of the test's own ints, so a test can
    // read or set a reference count directly.
    long wrapperRefCount(void* wrapper) override { return *static_cast<int*>(wrapper); }
    void clearWrapperEngineObject(void*) override { events.push_back("clear"); }
    bool isNone(const void* object) override { return object == &none; }
    // Only records the call, so a test can check when it came and with which pointers.
    void callAsyncDone(void* wrapper, void* argument) override {
        calls.push_back({wrapper, argument});
    }

    // Recognised by its address, not by its value.
    int none = 1;
    std::vector<std::string> events;
    std::vector<std::pair<void*, void*>> calls;
};

class ScriptBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { setScriptBridge(&bridge); }
    // The bridge is a member of the fixture, so the global pointer to it must be reset before the
    // fixture is destroyed.
    void TearDown() override { setScriptBridge(nullptr); }
    FakeBridge bridge;
};

}  // namespace

TEST_F(ScriptBridgeTest, AsyncArgumentTakesTheNewReferenceBeforeDroppingTheOld) {
    int first = 1;
    int second = 1;
    auto* object = new Ref();
    object->setAsyncCallback(true, &first);
    // Retaining before releasing matters when old and new are the same object with a single
    // reference: the other order would drop it to 0 first. Here first goes 1, 2, 1 and second ends
    // at 2.
    object->setAsyncCallback(true, &second);
    EXPECT_TRUE(object->isAsyncEnabled());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(bridge.events, (std::vector<std::string>{"retain", "retain", "release"}));
    // Destroying the object gives back the reference it held on its argument.
    delete object;
    EXPECT_EQ(second, 1);
}

TEST_F(ScriptBridgeTest, NotifyAsyncDoneCallsTheWrapperAtTheNextUpdateAndBalancesItsRetain) {
    int wrapper = 1;
    int argument = 1;
    auto* object = new Ref();
    object->setPyObject(&wrapper);
    object->setAsyncCallback(true, &argument);
    object->notifyAsyncDone();
    // The object holds itself with an extra reference until the call has been made, so it cannot
    // reach zero while the notification waits. The update makes the call and takes the count back
    // to 1.
    EXPECT_EQ(object->getReferenceCount(), 2);
    EXPECT_TRUE(bridge.calls.empty());
    getGameScheduler()->update(0.0f);
    ASSERT_EQ(bridge.calls.size(), 1u);
    EXPECT_EQ(bridge.calls[0].first, &wrapper);
    EXPECT_EQ(bridge.calls[0].second, &argument);
    EXPECT_EQ(object->getReferenceCount(), 1);
    delete object;
}

TEST_F(ScriptBridgeTest, NotifyAsyncDoneWithoutWrapperOnlyRetainsAndReleases) {
    // With no wrapper there is nobody to call, yet the retain and the release around the wait
    // still take place and must balance.
    auto* object = new Ref();
    object->notifyAsyncDone();
    EXPECT_EQ(object->getReferenceCount(), 2);
    getGameScheduler()->update(0.0f);
    EXPECT_TRUE(bridge.calls.empty());
    EXPECT_EQ(object->getReferenceCount(), 1);
    delete object;
}

TEST_F(ScriptBridgeTest, WrapperIsSeenOnlyWhileReferencedAndDetachedUnlessNone) {
    int wrapper = 1;
    Ref object;
    object.setPyObject(&wrapper);
    EXPECT_EQ(object.getPyObject(), &wrapper);
    // A wrapper whose count is 0 is no longer handed out, though the pointer is still stored: it
    // is seen again once the count is back at 1.
    wrapper = 0;
    EXPECT_EQ(object.getPyObject(), nullptr);
    wrapper = 1;

    // None is shared and not a wrapper of this object, so detaching from it must not clear
    // anything on the script side.
    object.setPyObject(&bridge.none);
    object.detachPyObject();
    EXPECT_TRUE(bridge.events.empty());

    object.setPyObject(&wrapper);
    object.detachPyObject();
    EXPECT_EQ(bridge.events, std::vector<std::string>{"clear"});
    EXPECT_EQ(object.getPyObject(), nullptr);
}

TEST_F(ScriptBridgeTest, QueuedObjectIsUnlinkedFromItsWrapper) {
    int wrapper = 1;
    // Unsafe, so that it stays in the queue: the link to the wrapper is seen to be cut at the last
    // release, before the object is destroyed. No flag is passed, as its destruction is not
    // checked here.
    auto* object = new TrackedRef(nullptr, false);
    object->setPyObject(&wrapper);
    object->release();
    EXPECT_EQ(bridge.events, std::vector<std::string>{"clear"});
    EXPECT_EQ(object->getPyObject(), nullptr);
    object->setSafe(true);
    getDeleteQueue().purge();
}
