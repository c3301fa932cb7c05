/*
 * Gives each test a running interpreter and a private working folder, then takes both away again.
 * SetUp builds the folder, workers, log, interpreter, modules and namespace in that order, and the
 * helpers run or evaluate code against the one globals dictionary it leaves behind. Python errors
 * raised by that code end in takeError, which turns the pending exception into text for the test
 * failure.
 */
#include "ScriptTestHost.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/base/Debug.h"
#include "engine/base/Log.h"
#include "engine/base/LogFile.h"
#include "engine/base/ThreadTaskManager.h"
#include "script/BuiltinModules.h"
#include "script/Interpreter.h"
#include "script/ScriptModules.h"

namespace engine::testing {

using Python::PyRef;

void ScriptTest::SetUp() {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "zq-script-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer, and
    // pattern holds the real path only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::current_path(folder_);
    // The workers a program starts with: an earlier GL test's director end stopped them, and log
    // lines posted without them are dropped.
    ThreadTaskManager::getInstance();
    Common::Detail::CLog::getInstance().configure((folder_ / "EngineLog.txt").string(), false, false, 0, true);
    ASSERT_TRUE(Python::startInterpreter());
    for (auto [name, init] : {std::pair{"C_marshal", &PyInit_C_marshal}, std::pair{"C_debug", &PyInit_C_debug},
                              std::pair{"C_object", &PyInit_C_object}, std::pair{"C_slot", &PyInit_C_slot}}) {
        ASSERT_NE(Python::installModule(name, init), nullptr) << name;
    }
    globals_ = PyDict_New();
    // PyEval_GetBuiltins lends its reference and the dictionary takes its own, so nothing is
    // released here.
    PyDict_SetItemString(globals_, "__builtins__", PyEval_GetBuiltins());
}

void ScriptTest::TearDown() {
    // The dictionary is released while the interpreter still runs. The working directory moves
    // back before the folder it pointed to is deleted.
    Py_CLEAR(globals_);
    Python::stopInterpreter();
    drainLog();
    Debug::setErrorLog("", nullptr);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
}

std::string ScriptTest::takeError() {
    if (!PyErr_Occurred()) return "";
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    // The fetched value may be a bare argument or null; normalizing makes it an instance of type,
    // so str() gives the message.
    PyErr_NormalizeException(&type, &value, &traceback);
    std::string text = reinterpret_cast<PyTypeObject*>(type)->tp_name;
    if (PyRef message = PyRef::steal(value ? PyObject_Str(value) : nullptr)) {
        if (const char* utf8 = PyUnicode_AsUTF8(message.get())) text += std::string(": ") + utf8;
    }
    // Making the text can itself raise; that second error is dropped so the caller starts with
    // none pending.
    PyErr_Clear();
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return text;
}

void ScriptTest::run(const std::string& code) {
    PyRef result = PyRef::steal(PyRun_String(code.c_str(), Py_file_input, globals_, globals_));
    if (!result) ADD_FAILURE() << "Python error: " << takeError() << "\nin:\n" << code;
}

PyRef ScriptTest::eval(const std::string& expression) {
    PyRef result = PyRef::steal(PyRun_String(expression.c_str(), Py_eval_input, globals_, globals_));
    if (!result) ADD_FAILURE() << "Python error: " << takeError() << "\nin: " << expression;
    return result;
}

long ScriptTest::evalLong(const std::string& expression) {
    PyRef value = eval(expression);
    return value ? PyLong_AsLong(value.get()) : -1;
}

std::string ScriptTest::evalText(const std::string& expression) {
    PyRef value = eval(expression);
    PyRef text = PyRef::steal(value ? PyObject_Str(value.get()) : nullptr);
    const char* utf8 = text ? PyUnicode_AsUTF8(text.get()) : nullptr;
    // utf8 points into text, so it is copied into the result before text goes.
    return utf8 ? utf8 : "<error>";
}

void ScriptTest::bind(const char* name, PyObject* value) { PyDict_SetItemString(globals_, name, value); }

void ScriptTest::drainLog() { runOnLogWorker([] {}); }

std::string ScriptTest::readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ScriptTest::engineLog() {
    drainLog();
    return readFile(folder_ / "EngineLog.txt");
}

}  // namespace engine::testing
