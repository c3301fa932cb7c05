// The platform utility core: named registries, script callback slots, the Python stack text
// on and off the game thread, and the platform task worker.
#include "SysTestHost.h"

#include <atomic>
#include <thread>

#include "engine/base/EngineRuntime.h"
#include "engine/base/PlatformTaskWorker.h"
#include "script/sys/GlobalFunc.h"
#include "../../support/StepUntil.h"

namespace engine::testing {
namespace {

// Counts destructions in an int owned by the test, which can still be read once the holder is gone
// and must outlive it.
struct CountedHolder {
    explicit CountedHolder(int* deaths) : deaths_(deaths) {}
    virtual ~CountedHolder() { ++*deaths_; }
    int* deaths_;
};

// join returns after the thread has finished, so text can be written through the reference and
// read here without a lock.
std::string onOtherThread(const std::function<std::string()>& read) {
    std::string text;
    std::thread([&] { text = read(); }).join();
    return text;
}

using GlobalFuncTest = SysTest;

// Both pointers use one name, and the later registration replaces the earlier, so clearing nulls
// second and leaves first at Py_None. A string is emptied, while a static pointer has its object
// deleted and is then nulled, which takes deaths from 0 to 1.
TEST_F(GlobalFuncTest, ClearStaticPointersEmptiesWhatWasRegisteredLast)
{
    PyObject* first = Py_None;
    PyObject* second = Py_None;
    GlobalFunc::RegisterCallbackPointer("g_JSCallback", &first);
    GlobalFunc::RegisterCallbackPointer("g_JSCallback", &second);
    std::string name = "OnPhoto";
    GlobalFunc::RegisterStaticString("g_strFetchPhotoFuncName", &name);
    int deaths = 0;
    CountedHolder* holder = new CountedHolder(&deaths);
    GlobalFunc::RegisterStaticPointer("Python::s_pClipboardCb", &holder);

    GlobalFunc::ClearStaticPointers();
    EXPECT_EQ(first, Py_None);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(name, "");
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(deaths, 1);

    // The maps were emptied: a second clear touches nothing, a new registration starts afresh.
    second = Py_None;
    GlobalFunc::ClearStaticPointers();
    EXPECT_EQ(second, Py_None);
    EXPECT_EQ(deaths, 1);
}

TEST_F(GlobalFuncTest, StoredCallbacksAreCalledOnceOrKept)
{
    run("got = []\ndef cb(*args): got.append(args)\ndef bad(): raise ValueError('boom')\n");
    // StoreCallback registers the address of the slot, and the registration can outlast the test
    // if an assertion returns early, so the slots are static.
    static PyObject* oneShot = nullptr;
    static PyObject* persistent = nullptr;
    GlobalFunc::StoreCallback("g_UnzipCallBack", oneShot, eval("cb").get());
    GlobalFunc::StoreCallback("g_ProgressCallBack", persistent, eval("cb").get());
    // The first call empties the one-shot slot, so the second finds nothing to call and (2,) is
    // missing from got. The persistent slot answers both times, and null arguments become an empty
    // tuple.
    GlobalFunc::InvokeStoredCallback(oneShot, GlobalFunc::CallbackSlot::OneShot, Py_BuildValue("(is)", 1, "done"));
    GlobalFunc::InvokeStoredCallback(oneShot, GlobalFunc::CallbackSlot::OneShot, Py_BuildValue("(i)", 2));
    GlobalFunc::InvokeStoredCallback(persistent, GlobalFunc::CallbackSlot::Persistent, Py_BuildValue("(i)", 3));
    GlobalFunc::InvokeStoredCallback(persistent, GlobalFunc::CallbackSlot::Persistent, nullptr);
    EXPECT_EQ(evalText("repr(got)"), "[(1, 'done'), (3,), ()]");
    EXPECT_EQ(oneShot, nullptr);
    ASSERT_NE(persistent, nullptr);

    // A raising callback is printed, not propagated; None empties the slot.
    GlobalFunc::StoreCallback("g_ProgressCallBack", persistent, eval("bad").get());
    GlobalFunc::InvokeStoredCallback(persistent, GlobalFunc::CallbackSlot::Persistent, nullptr);
    EXPECT_FALSE(PyErr_Occurred());
    EXPECT_NE(engineLog().find("<class 'ValueError'>: boom"), std::string::npos) << engineLog();
    GlobalFunc::StoreCallback("g_ProgressCallBack", persistent, Py_None);
    EXPECT_EQ(persistent, nullptr);

    // The slot is registered: the director's end nulls it.
    GlobalFunc::StoreCallback("g_ProgressCallBack", persistent, eval("cb").get());
    // Clearing nulls the variable but does not release the callable, so the test keeps the pointer
    // and drops the slot's reference itself.
    PyObject* held = persistent;
    GlobalFunc::ClearStaticPointers();
    EXPECT_EQ(persistent, nullptr);
    Py_DECREF(held);
}

// The order of the steps matters: until setGameThread records a thread, every thread tested counts
// as the main one and the stack text says Python has not started. Afterwards this thread alone
// passes, and another gets the refusal text.
TEST_F(GlobalFuncTest, PyStackTextDependsOnStartAndThread)
{
    const std::string notInit = "Python not init yet, can not print py stack:\n";
    // The interpreter runs, but the director has not recorded Python's start yet.
    EXPECT_TRUE(GlobalFunc::IsMainThread());
    EXPECT_EQ(onOtherThread([] { return GlobalFunc::IsMainThread() ? std::string("main") : ""; }), "main");
    EXPECT_EQ(GlobalFunc::GetPyStack(), notInit);
    EXPECT_EQ(onOtherThread(GlobalFunc::GetPyStack), notInit);

    Director::getInstance()->setGameThread();
    EXPECT_TRUE(GlobalFunc::IsMainThread());
    EXPECT_EQ(onOtherThread([] { return GlobalFunc::IsMainThread() ? std::string("main") : ""; }), "");
    EXPECT_EQ(onOtherThread(GlobalFunc::GetPyStack), "not in main thread, can not print py stack:\n");

    // PyCFunction_New keeps a pointer to this definition and not a copy, so it has to outlive the
    // function object. Calling GetPyStack from inside inner_frame gives it a Python frame to
    // report.
    static PyMethodDef stackOf{"stack_of", [](PyObject*, PyObject*) {
        return PyUnicode_FromString(GlobalFunc::GetPyStack().c_str());
    }, METH_NOARGS, nullptr};
    Python::PyRef function = Python::PyRef::steal(PyCFunction_New(&stackOf, nullptr));
    bind("stack_of", function.get());
    run("def inner_frame():\n    return stack_of()\ntext = inner_frame()\n");
    std::string stack = evalText("text");
    // Searching backwards from position 0 can match just at the start, so this checks the prefix.
    EXPECT_EQ(stack.rfind("Recent Traceback:", 0), 0u) << stack;
    EXPECT_NE(stack.find("inner_frame"), std::string::npos) << stack;
}

TEST_F(GlobalFuncTest, TaskWorkerRunsTasksInOrderAndCallsBackOnTheGameThread)
{
    // The first task holds the worker while the next two are posted: their signal arrives
    // while it is busy and must not be lost.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto started = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::string> results;
    std::vector<bool> onGameThread;
    const std::thread::id game = std::this_thread::get_id();
    auto collect = [&](std::any value) {
        results.push_back(std::any_cast<std::string>(value));
        onGameThread.push_back(std::this_thread::get_id() == game);
    };
    engine::threadtask::StartWorkThread();
    // The repeated start must not add a second worker, which could run the later tasks while the
    // first is still held.
    engine::threadtask::StartWorkThread();
    engine::threadtask::PostTask(
        [release, started] {
            started->store(true);
            while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::any(std::string("first"));
        },
        collect);
    ASSERT_TRUE(stepUntil([] {}, [&] { return started->load(); }));
    engine::threadtask::PostTask([] { return std::any(std::string("second")); }, collect);
    engine::threadtask::PostTask([] { return std::any(std::string("third")); }, collect);
    release->store(true);
    // The results are collected while this thread updates the game scheduler, so the vectors are
    // touched by one thread and need no lock.
    ASSERT_TRUE(stepUntil([] { getGameScheduler()->update(0.0f); }, [&] { return results.size() == 3; }));
    EXPECT_EQ(results, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(onGameThread, (std::vector<bool>{true, true, true}));
}

}  // namespace
}  // namespace engine::testing
