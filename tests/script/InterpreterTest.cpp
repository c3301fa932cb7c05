/*
 * Checks the embedded interpreter's life cycle and surroundings: its isolation, its module search
 * path, the built-in script modules, restarting, the script stack text and the handover of the
 * interpreter lock. The tests share one process-wide interpreter through the fixture, so a test
 * that stops it starts it again before it ends. Registering object types can't be undone, so that
 * test runs in a process of its own.
 */
#include <thread>

#include "ScriptTestHost.h"
#include "engine/base/Log.h"
#include "script/BuiltinModules.h"
#include "script/Interpreter.h"
#include "script/InterpreterLock.h"
#include "script/ObjectModule.h"
#include "script/RefObject.h"
#include "script/ScriptModules.h"
#include "tests/support/FreshProcess.h"

namespace engine::testing {
namespace {

using InterpreterTest = ScriptTest;

TEST_F(InterpreterTest, DebiansInterpreterIsolatedFromTheEnvironment) {
    run(R"(
import sys, site
assert sys.version_info[:2] == (3, 11), sys.version
assert sys.prefix == '/usr' and sys.executable == '/usr/bin/python3.11', (sys.prefix, sys.executable)
assert sys.flags.isolated == 1 and sys.flags.ignore_environment == 1
assert not site.ENABLE_USER_SITE
assert not any('.pyenv' in p for p in sys.path), sys.path
import ujson, select, _socket, _ctypes, datetime
assert ujson.loads('[1]') == [1]
assert issubclass(rplstr, str)
)");
    for (const char* name : {"select", "_socket", "_ctypes", "datetime", "ujson"}) {
        EXPECT_TRUE(Python::importInterpreterModule(name)) << name;
    }
    // The failed import must come back as false; the loop above shows that true is not simply the
    // answer to every name.
    EXPECT_FALSE(Python::importInterpreterModule("no_such_interpreter_module"));
}

TEST_F(InterpreterTest, TheScriptPathComesBeforeTheStandardLibrary) {
    ASSERT_TRUE(Python::setScriptSearchPath("/game/Data"));
    run("import sys\nassert sys.path[0] == '/game/Data', sys.path\nassert '/usr/lib/python3.11' in sys.path");
    ASSERT_TRUE(Python::setScriptSearchPath("/other/data.fls"));
    // A new path replaces the earlier script entry instead of stacking in front of it; otherwise
    // modules of the old folder could still be found.
    run("assert sys.path[0] == '/other/data.fls' and '/game/Data' not in sys.path");
    // An empty path takes the script entry away, which leaves a standard library entry in first
    // place.
    ASSERT_TRUE(Python::setScriptSearchPath(""));
    run("assert sys.path[0] == '/usr/lib/python311.zip' or sys.path[0].startswith('/usr')");
}

TEST_F(InterpreterTest, ModulesAreInSysModules) {
    run(R"(
import sys
for name in ('C_marshal', 'C_debug', 'C_object', 'C_slot'):
    assert name in sys.modules, name
import C_object
assert [n for n in dir(C_object) if not n.startswith('__')] == []
)");
}

TEST_F(InterpreterTest, RestartGivesAFreshInterpreter) {
    // The marker sits in builtins, which belong to one interpreter, so it can survive only if the
    // restart reuses old state.
    run("import builtins\nbuiltins.marker = 1");
    Python::stopInterpreter();
    EXPECT_FALSE(Python::isInterpreterRunning());
    ASSERT_TRUE(Python::startInterpreter());
    // The test starts the interpreter itself, so it also installs the one module that it needs
    // below.
    ASSERT_NE(Python::installModule("C_slot", PyInit_C_slot), nullptr);
    // Eval input takes a single expression, so imports go through __import__. The builtins serve
    // as globals, which keeps the check free of names defined by earlier scripts.
    Python::PyRef result = Python::PyRef::steal(PyRun_String("hasattr(__import__('builtins'), 'marker')", Py_eval_input,
                                             PyEval_GetBuiltins(), nullptr));
    ASSERT_TRUE(result);
    EXPECT_EQ(result.get(), Py_False);
    // The lambda builds a tuple to run its steps in order: connect the list's append, call the
    // signal with 3, then pick item 2, the list itself. One delivered call leaves it with length
    // 1.
    result = Python::PyRef::steal(PyRun_String(
        "(lambda s, got: (s.connect(got.append), s(3), got)[2])(__import__('C_slot').CSignal(), [])", Py_eval_input,
        PyEval_GetBuiltins(), nullptr));
    ASSERT_TRUE(result);
    EXPECT_EQ(PyList_GET_SIZE(result.get()), 1);  // the module's types work in the new interpreter
}

TEST_F(InterpreterTest, SceneErrorLinesGetTheScriptStackWhileTheInterpreterRuns) {
    EXPECT_EQ(currentScriptStack().rfind("Recent Traceback:", 0), 0u);
    Python::stopInterpreter();
    EXPECT_EQ(currentScriptStack(), "");
    // Leaves the interpreter running again for whatever the fixture does after the test.
    ASSERT_TRUE(Python::startInterpreter());
}

PyTypeObject g_first = blankTypeObject("CNode", sizeof(Python::PyRefObject));
PyTypeObject g_second = blankTypeObject("CWndInputManager", sizeof(Python::PyRefObject));
PyTypeObject g_third = blankTypeObject("CSpeed", sizeof(Python::PyRefObject));
PyTypeObject g_stranger = blankTypeObject("CNotInTheOrder", sizeof(Python::PyRefObject));

TEST_F(InterpreterTest, ObjectTypesAreAddedInTheirOrder) {
    // Registered types stay for the rest of the process: the program's other tests see none.
    inFreshProcess([this] {
        for (PyTypeObject* type : {&g_first, &g_second, &g_third}) {
            Python::initWrapperType(*type, type->tp_name, nullptr, nullptr, false);
        }
        // Registered out of order; the module lists them in C_object's order.
        EXPECT_TRUE(Python::registerObjectType(&g_second));
        EXPECT_TRUE(Python::registerObjectType(&g_third));
        EXPECT_TRUE(Python::registerObjectType(&g_first));
        EXPECT_FALSE(Python::registerObjectType(&g_stranger));
        // Installed after the registrations, because the module gets its types when it is built;
        // the same module is empty when nothing is registered.
        ASSERT_NE(Python::installModule("C_object", PyInit_C_object), nullptr);
        run(R"(
import C_object
names = [n for n in C_object.__dict__ if n.startswith('C')]
assert names == ['CNode', 'CSpeed', 'CWndInputManager'], names
n = C_object.CNode()
)");
        EXPECT_EQ(Python::kObjectTypeCount, 124);
        EXPECT_STREQ(Python::kObjectTypeOrder[0], "CNode");
        // With 124 entries the last index is 123, so this and the check before it pin both ends of
        // the order.
        EXPECT_STREQ(Python::kObjectTypeOrder[123], "CWndInputManager");
        EXPECT_NE(engineLog().find("C_object has no place for the type CNotInTheOrder"), std::string::npos);
        TearDown();
    });
}

TEST_F(InterpreterTest, OtherThreadsRunPythonWhileTheGameThreadGivesTheLockAway) {
    run("results = []");
    // A borrowed pointer: the script's own name "results" keeps the list alive while the worker
    // uses it.
    PyObject* results = eval("results").get();
    // Without giving the lock away here, the worker would wait in PyGILState_Ensure while this
    // thread waits in join, and neither could go on.
    void* saved = Python::directorScriptHost()->saveThread();
    std::thread worker([results] {
        const PyGILState_STATE gil = PyGILState_Ensure();
        Python::PyRef value = Python::PyRef::steal(PyLong_FromLong(7));
        PyList_Append(results, value.get());
        PyGILState_Release(gil);
    });
    worker.join();
    // This thread must hold the lock again before evalText touches Python.
    Python::directorScriptHost()->restoreThread(saved);
    EXPECT_EQ(evalText("results"), "[7]");
}

}  // namespace
}  // namespace engine::testing
