/*
 * Checks how a Python wrapper and its engine object share their lives: one wrapper per object,
 * reference counts, dead wrappers, ownership through Entrust and Destroy, repeated construction,
 * subclasses and asynchronous completion. The tests create wrappers in Python and reach the engine
 * object behind them with refOf, or start from the engine object and wrap it. A wrapper counts as
 * dead once its object has been told to detach, which killEngineObject does without deleting
 * anything.
 */
#include <vector>

#include "ProbeType.h"
#include "ScriptTestHost.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "script/RefObject.h"

namespace engine::testing {
namespace {

using namespace Python;

class RefObjectTest : public ScriptTest {
protected:
    void SetUp() override {
        // The interpreter has to be up before a type can be readied or bound to a name.
        ScriptTest::SetUp();
        bind("CProbe", reinterpret_cast<PyObject*>(probeType()));
    }
    // What the engine does when it queues an object for deletion.
    static void killEngineObject(PyObject* wrapper) { refOf(wrapper)->detachPyObject(); }
};

TEST_F(RefObjectTest, OneEngineObjectHasOneWrapper) {
    auto* probe = new Probe(5);
    PyRef first = PyRef::steal(wrapEngineObject(probe, probeType(), true));
    // The second call finds the wrapper that the object already has, so both references are to the
    // same Python object and the engine count rises only once.
    PyRef second = PyRef::steal(wrapEngineObject(probe, probeType(), true));
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(probe->getReferenceCount(), 2);  // ours and the wrapper's
    EXPECT_EQ(wrapEngineObject<Probe>(nullptr, probeType(), true), Py_None);
    bind("w", first.get());
    EXPECT_EQ(evalLong("w.GetValue()"), 5);
    EXPECT_EQ(evalLong("w.GetID()"), probe->getID());
    EXPECT_EQ(evalLong("w.GetResState()"), 3);
    probe->release();
}

TEST_F(RefObjectTest, DeadWrappersWarnAndAnswerNone) {
    // The hash is taken while the object lives, to compare it with the one of the dead wrapper.
    run("p = CProbe(4)\nh = hash(p)\nq = CProbe(1)");
    PyRef p = eval("p");
    PyRef q = eval("q");
    EXPECT_TRUE(eval("p == p and p != q and not (p == q)").get() == Py_True);
    killEngineObject(p.get());
    killEngineObject(q.get());
    EXPECT_EQ(eval("p.GetValue()").get(), Py_None);
    // Number getters of the base answer 0 on a dead wrapper, while GetValue answers None.
    EXPECT_EQ(evalLong("p.GetID()"), 0);
    EXPECT_EQ(evalLong("p.GetResState()"), 0);
    EXPECT_EQ(eval("hash(p) == h").get(), Py_True);  // the hash outlives the engine object
    EXPECT_EQ(eval("p == q").get(), Py_False);       // two dead wrappers are different objects
    EXPECT_EQ(eval("p == p").get(), Py_True);
    EXPECT_EQ(eval("{p: 1}[p]").get() != nullptr, true);
    char expected[128];
    // The address in the message is the wrapper's own, which is still valid when the engine object
    // is gone.
    std::snprintf(expected, sizeof expected, "Warning: Node getValue failed!( %p is inexistence! )",
                  static_cast<void*>(p.get()));
    EXPECT_NE(engineLog().find(expected), std::string::npos) << engineLog();
}

TEST_F(RefObjectTest, EntrustDestroyAndDrop) {
    bind("CProbeNode", reinterpret_cast<PyObject*>(probeNodeType()));
    Node* parent = Node::create();
    // Holds the parent across the script calls; the release at the end gives this reference back.
    parent->retain();
    run("owned = CProbeNode()\nkept = CProbeNode()\ndropped = CProbeNode()\nflag = CProbe(1)");
    for (const char* name : {"owned", "kept", "dropped"}) parent->addChild(static_cast<Node*>(refOf(eval(name).get())));
    ASSERT_EQ(parent->getChildren().size(), 3u);
    // Taken before Destroy, so that the node can be inspected afterwards.
    auto* owned = static_cast<Node*>(refOf(eval("owned").get()));
    run("owned.Destroy()");
    EXPECT_EQ(parent->getChildren().size(), 2u);  // the node left its parent
    EXPECT_TRUE(owned->isDestroyed());
    run("owned.Destroy()\nflag.Destroy()\nflag.Destroy()\nassert flag.GetValue() == 1");  // twice: nothing more
    // The last Entrust call decides, so kept ends up entrusted. Deleting its wrapper then leaves
    // the node with the parent, while dropped still belongs to the script and its node leaves: of
    // two children one remains.
    run("kept.Entrust()\nkept.Entrust(False)\nkept.Entrust(trusted=True)\ndel kept\ndel dropped");
    ASSERT_EQ(parent->getChildren().size(), 1u);  // only the script-owned wrapper took its node away
    Node* kept = parent->getChildren()[0];
    EXPECT_FALSE(kept->isDestroyed());
    // The node outlives its wrapper, so its pointer back must have been cleared, or a later wrap
    // would return freed memory.
    EXPECT_EQ(kept->getPyObject(), nullptr);
    run("dead = CProbe(4)");
    killEngineObject(eval("dead").get());
    // Both calls on a dead wrapper must return quietly; a raised exception would fail this run.
    run("dead.Entrust(False)\nassert dead.Destroy() is None");
    parent->release();
}

TEST_F(RefObjectTest, DestroyLeavesTheChildOfAParentQueuedForDeletion) {
    bind("CProbeNode", reinterpret_cast<PyObject*>(probeNodeType()));
    Node* parent = Node::create();
    parent->retain();
    run("child = CProbeNode()\nchild.Entrust()");
    auto* child = static_cast<Node*>(refOf(eval("child").get()));
    parent->addChild(child);
    // The parent waits for deletion but still has its child, which is the state in which Destroy
    // must leave the child alone.
    getDeleteQueue().add(parent);
    run("child.Destroy()");
    EXPECT_EQ(parent->getChildren().size(), 1u);
    EXPECT_FALSE(child->isDestroyed());
    // A node without a parent is destroyed as usual, so the refusal above comes from the parent's
    // state.
    run("lone = CProbeNode()\nlone.Destroy()");
    EXPECT_TRUE(static_cast<Node*>(refOf(eval("lone").get()))->isDestroyed());
}

TEST_F(RefObjectTest, SecondInitRelinksAndArgumentErrorsFail) {
    run("p = CProbe(1)");
    Ref* first = refOf(eval("p").get());
    // An extra reference keeps the first object readable after the wrapper has let go of it; the
    // count of 1 below is this reference alone.
    first->retain();
    run("p.__init__(2)");
    EXPECT_EQ(evalLong("p.GetValue()"), 2);
    EXPECT_EQ(first->getPyObject(), nullptr);  // the replaced object no longer points at p
    EXPECT_EQ(first->getReferenceCount(), 1);
    first->release();
    run(R"(
try:
    p.SetValue('x')
    outcome = None
except TypeError as e:
    outcome = str(e)
)");
    EXPECT_EQ(evalText("outcome").rfind("SetValue:", 0), 0u) << evalText("outcome");
    const std::string log = engineLog();
    EXPECT_NE(log.find("ERROR: Instance is __init__ more than one!:Recent Traceback:"), std::string::npos) << log;
    EXPECT_NE(log.find("stack:Recent Traceback:"), std::string::npos);
    EXPECT_NE(log.find("<class 'Exception'>: SetValue"), std::string::npos);
}

TEST_F(RefObjectTest, EmptyWrapperDeallocationIsReported) {
    // Calling __new__ without __init__ gives a wrapper that was never linked, so deallocation
    // finds no engine object.
    run("e = CProbe.__new__(CProbe)\ndel e");
    EXPECT_NE(engineLog().find("Error: tp_dealloc() c++ instance is null <CProbe>"), std::string::npos);
}

TEST_F(RefObjectTest, ScriptSubclassesKeepTheWrapperRules) {
    run(R"(
class Mine(CProbe):
    def __init__(self, v):
        CProbe.__init__(self, v)
        self.extra = v * 2
m = Mine(3)
assert m.GetValue() == 3 and m.extra == 6
m.note = 'attributes live in the instance dictionary'
)");
    Ref* ref = refOf(eval("m").get());
    // Asking with the base type still returns the existing Mine instance, so attributes set by
    // scripts, such as extra, are not lost when the engine hands the object back.
    PyRef again = PyRef::steal(wrapEngineObject(static_cast<Probe*>(ref), probeType(), true));
    EXPECT_EQ(again.get(), eval("m").get());
}

TEST_F(RefObjectTest, AsyncCompletionCallsOnAsyncDone) {
    run(R"(
got = []
class Loader(CProbe):
    def OnAsyncDone(self, parameter):
        got.append(parameter)
l = Loader(1)
l.EnableAsync(True, callbackParam='param')
)");
    Ref* ref = refOf(eval("l").get());
    ref->notifyAsyncDone();
    // Each notification is followed by one scheduler step before the result is read, so the
    // callback may run inside either of them.
    getGameScheduler()->update(0.0f);
    // Enabling again without callbackParam must not keep the earlier 'param': the second entry is
    // None.
    run("l.EnableAsync(True)");
    ref->notifyAsyncDone();
    getGameScheduler()->update(0.0f);
    EXPECT_EQ(evalText("got"), "['param', None]");
}

}  // namespace
}  // namespace engine::testing
