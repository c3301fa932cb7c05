/*
 * Checks how C++ holds Python callables, calls them through argument and result format strings,
 * and passes engine events to script methods. A CallableObject keeps a bound method as a weak
 * reference to its instance plus a name that is looked up again later, while CallableObjectEx
 * keeps an object weakly and gets the name with the call. Their calls answer 0 on success and -1
 * on failure, and write the result only through the pointer given. The PythonEngine tests build on
 * the same calls but answer with booleans or event results.
 */
#include "ProbeType.h"
#include "ScriptTestHost.h"
#include "script/Call.h"
#include "script/Callable.h"
#include "script/PythonEngine.h"
#include "script/RefObject.h"
#include "script/Interpreter.h"
#include "script/StackTrace.h"

namespace engine::testing {
namespace {

using namespace Python;

using CallTest = ScriptTest;

// hit() and yes() record their arguments in seen, so a test can tell a call that ran from one that
// was refused before reaching the script.
const char* kPrelude = R"(
import gc
seen = []
class Target:
    def hit(self, a, b):
        seen.append((a, b))
        return a + b
    def nothing(self):
        return None
    def yes(self, *args):
        seen.append(args)
        return True
def add(a, b): return a + b
)";

// A holder can end after the interpreter, as a background load's completion does when the
// program exits before it was run: it neither calls nor releases what went with the interpreter.
TEST(CallableAfterTheInterpreter, HoldersNeitherCallNorReleaseOnceItHasEnded) {
    // This test uses no fixture because it has to end the interpreter itself while the holders
    // still exist.
    ASSERT_TRUE(startInterpreter());
    PyObject* globals = PyDict_New();
    PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    PyRef done = PyRef::steal(PyRun_String("class T:\n    def f(self, v): return v + 1\nt = T()\n", Py_file_input,
                                           globals, globals));
    ASSERT_TRUE(done);
    PyRef function = PyRef::steal(PyRun_String("lambda v: v * 2", Py_eval_input, globals, globals));
    PyRef method = PyRef::steal(PyRun_String("t.f", Py_eval_input, globals, globals));
    ASSERT_TRUE(function && method);
    // The three holders differ in what they keep: the function itself, a method's instance with
    // its name, and an object whose method is named at the call.
    auto* plain = new CallableObject(function.get());
    auto* bound = new CallableObject(method.get());
    auto* named = new CallableObjectEx(PyDict_GetItemString(globals, "t"));
    int answer = 0;
    EXPECT_EQ(plain->call("i", &answer, "(i)", 3), 0);
    EXPECT_EQ(answer, 6);
    EXPECT_EQ(bound->call("i", &answer, "(i)", 3), 0);
    EXPECT_EQ(answer, 4);
    EXPECT_EQ(named->call("f", "i", &answer, "(i)", 4), 0);
    EXPECT_EQ(answer, 5);
    // These references and globals must go while the interpreter still runs, since releasing a
    // Python object needs one. Only the holders are left to outlive it.
    function = PyRef();
    method = PyRef();
    done = PyRef();
    Py_DECREF(globals);
    stopInterpreter();
    // Cleared so that the check after the three refused calls shows that none of them stored a
    // result.
    answer = 0;
    EXPECT_EQ(plain->call("i", &answer, "(i)", 3), -1);
    EXPECT_EQ(bound->call("i", &answer, "(i)", 3), -1);
    EXPECT_EQ(named->call("f", "i", &answer, "(i)", 4), -1);
    EXPECT_EQ(answer, 0);
    // Deleting the holders now is part of the test: their destructors must not touch references
    // whose interpreter has ended.
    delete plain;
    delete bound;
    delete named;
}

TEST_F(CallTest, BoundMethodsAreHeldWeakly) {
    run(kPrelude);
    run("t = Target()");
    // Reading t.hit makes a new method object that dies with this expression. A weak reference to
    // that object would be dead at once, so the holder refers to the instance and keeps the name.
    CallableObject holder(eval("t.hit").get());
    EXPECT_EQ(holder.getMethodName(), "hit");
    EXPECT_TRUE(PyWeakref_CheckRef(holder.getTarget()));
    ASSERT_TRUE(holder.isValid());
    int sum = 0;
    EXPECT_EQ(holder.call("i", &sum, "(ii)", 2, 3), 0);
    EXPECT_EQ(sum, 5);
    run("t.hit = add");  // the name now answers a plain function, not a method
    EXPECT_FALSE(holder.isValid());
    EXPECT_EQ(holder.call("i", &sum, "(ii)", 2, 3), -1);
    // Removing the instance attribute uncovers the class's method again. Validity is worked out
    // from the present lookup and not remembered from the earlier failure.
    run("del t.hit");
    EXPECT_TRUE(holder.isValid());
    run("import weakref\nprobe = weakref.ref(t)\ndel t\ngc.collect()");
    EXPECT_EQ(eval("probe()").get(), Py_None);  // the holder did not keep the instance alive
    EXPECT_FALSE(holder.isValid());
    EXPECT_EQ(holder.call(nullptr, nullptr, "(ii)", 1, 1), -1);
    // Only the first call got through: neither the one made while add stood in for the method nor
    // the one after the instance died left a tuple.
    EXPECT_EQ(evalText("seen"), "[(2, 3)]");
    EXPECT_EQ(engineLog().find("Error"), std::string::npos);  // dead instances fail quietly
}

TEST_F(CallTest, WhatIsSplitIntoAWeakInstanceAndAName) {
    run(kPrelude);
    run("t = Target(); items = [1]\n"
        "class Nameless:\n    def f(self): return 1\n    f.__name__ = ''\n"
        "n = Nameless()");
    struct Case {
        const char* callable;
        BoundKinds kinds;
        const char* name;  // null: not split
    };
    for (const Case& c : {Case{"t.hit", BoundKinds::Methods, "hit"},
                          Case{"items.append", BoundKinds::Methods, nullptr},
                          Case{"items.append", BoundKinds::MethodsAndBuiltins, "append"},
                          Case{"gc.collect", BoundKinds::MethodsAndBuiltins, nullptr},  // a module's function
                          Case{"add", BoundKinds::MethodsAndBuiltins, nullptr},
                          Case{"n.f", BoundKinds::Methods, nullptr}}) {  // no name to look up later
        // The reference keeps the callable alive, and with it the instance it is bound to, while
        // it is split.
        PyRef callable = eval(c.callable);
        PyObject* instance = nullptr;
        std::string name;
        EXPECT_EQ(splitBoundMethod(callable.get(), c.kinds, instance, name), c.name != nullptr) << c.callable;
        if (c.name) { EXPECT_EQ(name, c.name) << c.callable; }
    }
    CallableObject nameless(eval("n.f").get());  // held as it is, and still callable
    EXPECT_TRUE(nameless.getMethodName().empty());
    int one = 0;
    EXPECT_EQ(nameless.call("i", &one, "()"), 0);
    EXPECT_EQ(one, 1);
    PyRef weak = PyRef::steal(PyWeakref_NewRef(eval("t").get(), nullptr));
    // A live method comes back as a new reference that the caller owns. When there is none the
    // answer is null with no Python error left pending.
    PyRef method = PyRef::steal(liveBoundMethod(weak.get(), "hit", BoundKinds::Methods));
    EXPECT_TRUE(method && PyMethod_Check(method.get()));
    EXPECT_EQ(liveBoundMethod(weak.get(), "missing", BoundKinds::Methods), nullptr);
    EXPECT_FALSE(PyErr_Occurred());
}

TEST_F(CallTest, PlainCallablesAndResults) {
    run(kPrelude);
    CallableObject holder(eval("add").get());
    // A plain function has no instance to refer to, so the target is the function itself and not a
    // weak reference.
    EXPECT_EQ(holder.getTarget(), eval("add").get());
    int sum = 0;
    EXPECT_EQ(holder.call("i", &sum, "(ii)", 4, 5), 0);
    EXPECT_EQ(sum, 9);
    PyObject* object = nullptr;
    EXPECT_EQ(holder.call("O", &object, "(ss)", "a", "b"), 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(PyUnicode_CompareWithASCIIString(object, "ab"), 0);
    Py_DECREF(object);  // "O" hands the reference over
    // The call itself runs and returns "ab"; it is the conversion to int that fails, so -1 does
    // not prove that the callable was not run.
    EXPECT_EQ(holder.call("i", &sum, "(ss)", "a", "b"), -1);  // a str is no int: printed
    EXPECT_NE(engineLog().find("TypeError"), std::string::npos);
    holder.reset(eval("Target().nothing").get());
    EXPECT_FALSE(holder.isValid());  // its instance died with the expression
    holder.reset(nullptr);
    EXPECT_EQ(holder.getTarget(), nullptr);
    CallableObject* assigned = nullptr;
    // The null pointer is filled with a new holder, which the caller then owns and deletes.
    assignCallable(assigned, eval("add").get());
    ASSERT_NE(assigned, nullptr);
    EXPECT_TRUE(assigned->isValid());
    delete assigned;
}

TEST_F(CallTest, NoneResultsAndCallFunctions) {
    run(kPrelude);
    run("t = Target()");
    PyRef target = eval("t");
    int value = 7;
    // None cannot fill an int, so asking for a result turns it into a failure. With a null result
    // format, as in the next call, the returned value does not matter.
    EXPECT_EQ(callMethod(target.get(), "nothing", "i", &value, "()"), -1);  // None is a failure
    EXPECT_EQ(callMethod(target.get(), "nothing", nullptr, nullptr, "()"), 0);
    EXPECT_EQ(callMethod(nullptr, "nothing", nullptr, nullptr, "()"), -1);
    EXPECT_EQ(callMethod(target.get(), "missing", nullptr, nullptr, "()"), -1);
    EXPECT_EQ(callModuleFunction("operator", "add", "i", &value, "(ii)", 20, 22), 0);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(callModuleFunction("no_such_module_here", "f", nullptr, nullptr, "()"), -1);
    EXPECT_EQ(callModuleFunction("operator", "no_such_function", nullptr, nullptr, "()"), -1);
    Py_ssize_t size = 0;
    // The variable has to match the format: "n" stores a Py_ssize_t, and an int here would be
    // overrun.
    EXPECT_EQ(getModuleAttr("sys", "maxsize", "n", &size), 0);
    EXPECT_EQ(size, PY_SSIZE_T_MAX);
    EXPECT_EQ(getModuleAttr("sys", "no_such_attribute", "n", &size), -1);
    // The failures above must have consumed their exceptions, because one left pending would
    // surface in some unrelated later Python call.
    EXPECT_FALSE(PyErr_Occurred());
    const std::string log = engineLog();
    EXPECT_NE(log.find("Can't load no_such_module_here"), std::string::npos);
    EXPECT_NE(log.find("Can't get operator.no_such_function"), std::string::npos);
    EXPECT_NE(log.find("Can't get sys.no_such_attribute"), std::string::npos);
}

TEST_F(CallTest, NamedMethodsOfAWeakObject) {
    run(kPrelude);
    run("t = Target()");
    CallableObjectEx holder(eval("t").get());
    PyObject* weak = holder.getTarget();
    holder.reset(eval("t").get());
    EXPECT_EQ(holder.getTarget(), weak);  // the same object changes nothing
    int sum = 0;
    EXPECT_EQ(holder.call("hit", "i", &sum, "(ii)", 1, 2), 0);
    EXPECT_EQ(sum, 3);
    // The name is looked up at the call. On a live object a missing method is reported as an
    // AttributeError, whereas the dead object further down just gives -1.
    EXPECT_EQ(holder.call("missing", nullptr, nullptr, "()"), -1);
    EXPECT_NE(engineLog().find("AttributeError"), std::string::npos);
    run("del t\ngc.collect()");
    EXPECT_FALSE(holder.isValid());
    EXPECT_EQ(holder.call("hit", nullptr, nullptr, "(ii)", 1, 2), -1);
}

TEST_F(CallTest, WeakReferencesResolve) {
    run(kPrelude);
    run("import weakref\nt = Target()\nr = weakref.ref(t)\np = weakref.proxy(t)");
    // A weak reference and a proxy both resolve to the object behind them, an object that is
    // neither resolves to itself, and null stays null. The raw pointers can be compared safely
    // because the script's names keep t and seen alive.
    EXPECT_EQ(resolveWeakRef(eval("r").get()), eval("t").get());
    EXPECT_EQ(resolveWeakRef(eval("p").get()), eval("t").get());
    EXPECT_EQ(resolveWeakRef(eval("seen").get()), eval("seen").get());
    EXPECT_EQ(resolveWeakRef(nullptr), nullptr);
    EXPECT_EQ(getWeakRefTarget(eval("r").get()), eval("t").get());
    run("del t\ngc.collect()");
    EXPECT_EQ(resolveWeakRef(eval("r").get()), nullptr);
    EXPECT_EQ(getWeakRefTarget(eval("r").get()), nullptr);
}

TEST_F(CallTest, StackText) {
    run(R"(
import C_debug
def inner():
    return C_debug.GetCurPyStack()
def outer():
    return inner()
text = outer()
)");
    // rfind() limited to position 0 tests for a prefix only.
    const std::string text = evalText("text");
    EXPECT_EQ(text.rfind("Recent Traceback:", 0), 0u) << text;
    EXPECT_NE(text.find("in outer"), std::string::npos);
    EXPECT_NE(text.find("in inner"), std::string::npos);
    // Asked by the engine while no script runs, the stack has no entries (not the traceback
    // module's own frame).
    EXPECT_EQ(GetCurStackTrace(), "Recent Traceback:");
}

TEST_F(CallTest, ScriptEngineCallbacks) {
    run(kPrelude);
    run("t = Target()");
    PyRef target = eval("t");
    PythonEngine* engine = PythonEngine::getInstance();
    EXPECT_EQ(engine->scriptKind(), 1);
    EXPECT_TRUE(engine->executeCallback(target.get(), "yes"));
    EXPECT_TRUE(engine->executeCallbackII(target.get(), "yes", 1, 2));
    EXPECT_TRUE(engine->executeCallbackSS(target.get(), "yes", "a", "b"));
    EXPECT_TRUE(engine->executeCallbackS(eval("t.yes").get(), "", "c"));
    EXPECT_FALSE(engine->executeCallback(target.get(), "nothing"));  // None reads as false
    // Without a node the method is not called at all: yes() would have returned True and left a
    // fifth tuple in seen.
    EXPECT_FALSE(engine->executeCallFuncN(target.get(), "yes", nullptr));
    EXPECT_EQ(evalText("seen"), "[(), (1, 2), ('a', 'b'), ('c',)]");
    // The engine object is shared by whoever calls getInstance(), so a test that used it destroys
    // it and leaves no state to the next.
    PythonEngine::destroyInstance();
}

TEST_F(CallTest, ScriptEngineEvents) {
    bind("CProbe", reinterpret_cast<PyObject*>(probeType()));
    run(R"(
events = []
class Node(CProbe):
    def OnNodeEnter(self): events.append('enter')
    def OnNodeCleanup(self): events.append('cleanup')
    def OnKeypad(self, key):
        events.append(key)
        return 5
    def OnAcceleration(self, x, y, z, t):
        events.append((x, y, z, t))
        return 1
n = Node(1)
)");
    Ref* node = refOf(eval("n").get());
    PythonEngine* engine = PythonEngine::getInstance();
    // Action 0 reaches OnNodeEnter and 4 reaches OnNodeCleanup; 9 has no handler in the script,
    // yet the event still answers 1.
    for (int action : {0, 4, 9}) {
        NodeEventData data{node, &action};
        ScriptEvent event{kScriptEventNode, &data};
        EXPECT_EQ(engine->sendEvent(&event), 1);
    }
    for (int key : {7, 8, 18}) {
        KeypadEventData data{key, node};
        ScriptEvent event{kScriptEventKeypad, &data};
        // The script's own return value, 5, becomes the event's result. Key 8 is answered with 0
        // and leaves no entry in events.
        EXPECT_EQ(engine->sendEvent(&event), key == 8 ? 0 : 5);  // only 7 and 18 reach the script
    }
    Acceleration record{0.5, 1.0, -1.0, 2.0};
    AccelerationEventData acceleration{node, &record};
    ScriptEvent accelerated{kScriptEventAcceleration, &acceleration};
    EXPECT_EQ(engine->sendEvent(&accelerated), 1);
    EXPECT_EQ(evalText("events"), "['enter', 'cleanup', 7, 18, (0.5, 1.0, -1.0, 2.0)]");
    EXPECT_TRUE(engine->executeCallFuncN(eval("lambda n: n is not None").get(), "", node));
    bind("CProbeNode", reinterpret_cast<PyObject*>(probeNodeType()));
    run("class Item(CProbeNode):\n    def OnMenuClicked(self, tag):\n        events.append(('menu', tag))\n        return 3\n"
        "item = Item()");
    auto* item = static_cast<Node*>(refOf(eval("item").get()));
    // The menu event carries only the item. The 12 that OnMenuClicked receives is read from the
    // item's tag.
    item->setTag(12);
    MenuEventData menu{item};
    ScriptEvent clicked{kScriptEventMenu, &menu};
    EXPECT_EQ(engine->sendEvent(&clicked), 3);
    MenuEventData noItem{nullptr};
    ScriptEvent empty{kScriptEventMenu, &noItem};
    EXPECT_EQ(engine->sendEvent(&empty), 0);
    // Taking the menu entry off again leaves five events: enter, cleanup, 7, 18 and the
    // acceleration. The count below relies on this.
    run("assert events.pop() == ('menu', 12)");
    // The extra reference keeps the node alive when del n drops the wrapper; otherwise the event
    // below could carry a dangling pointer. It is given back at the end.
    node->retain();
    run("del n");  // the wrapper is gone: node events answer 1 and call nothing
    int enter = 0;
    NodeEventData data{node, &enter};
    ScriptEvent event{kScriptEventNode, &data};
    EXPECT_EQ(engine->sendEvent(&event), 1);
    EXPECT_EQ(evalLong("len(events)"), 5);
    EXPECT_EQ(engine->sendEvent(nullptr), 0);
    node->release();
    PythonEngine::destroyInstance();
}

}  // namespace
}  // namespace engine::testing
