/*
 * Turns pending Python exceptions into text and adds function names and script places to them.
 * printPythonError takes the exception off the interpreter, describes it by its traceback or,
 * without one, by the running binding method and its script line, and hands the text to the
 * outputs. nameFailure and raiseWorded share a thread-local text: raiseWorded remembers what it
 * raised, and the next nameFailure on that thread uses the memory up and leaves a matching error
 * unprefixed.
 */
#include "script/PythonError.h"

#include <cstring>
#include <utility>

#include "engine/base/Debug.h"
#include "engine/base/LogFileText.h"
#include "script/PyRef.h"

namespace engine::Debug {
namespace {

using Python::PyRef;

// Null in gives null out and a failed lookup leaves no error behind, so lookups can be chained
// without checks in between. The clearing also drops an exception that was pending before the
// call, so callers must fetch theirs first.
PyRef attribute(PyObject* object, const char* name) {
    PyRef value = PyRef::steal(object ? PyObject_GetAttrString(object, name) : nullptr);
    if (!value) PyErr_Clear();
    return value;
}

std::string textOf(PyObject* object) {
    PyRef text = PyRef::steal(object ? PyObject_Str(object) : nullptr);
    const char* utf8 = text ? PyUnicode_AsUTF8(text.get()) : nullptr;
    if (!utf8) {
        PyErr_Clear();
        return "<unprintable>";
    }
    return utf8;
}

// "<method>, called at File '<file>', line <n> ,in '<function>': " for an error a binding method
// prints itself; empty outside a binding method and when the error's text names the method.
std::string callingLine(const std::string& message) {
    const char* method = Python::BindingCall::current();
    if (!method || message.find(method) != std::string::npos) return "";
    const std::string place = Python::currentScriptPlace();
    return std::string(method) + ", called at " + (place.empty() ? std::string("no script line") : place) + ": ";
}

}  // namespace

void formatTraceback(PyObject* traceback, std::string& text) {
    PyRef entry = PyRef::borrow(traceback);
    while (entry && entry.get() != Py_None) {
        PyRef code = attribute(attribute(entry.get(), "tb_frame").get(), "f_code");
        const std::string file = textOf(attribute(code.get(), "co_filename").get());
        const std::string function = textOf(attribute(code.get(), "co_name").get());
        PyRef line = attribute(entry.get(), "tb_lineno");
        // A missing or unreadable line number prints as -1, and the error a failed conversion
        // leaves is cleared so that the walk can go on.
        const long lineNumber = line ? PyLong_AsLong(line.get()) : -1;
        if (PyErr_Occurred()) PyErr_Clear();
        text += formatStatic("File '%s', line %li ,in '%s'\n", file.c_str(), lineNumber, function.c_str());
        entry = attribute(entry.get(), "tb_next");
    }
}

void printPythonError() {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    if (!type && !value) {
        Py_XDECREF(traceback);
        return;
    }
    // A fetched value may still be null or a bare argument; normalising makes it an exception
    // instance, so that textOf gives its real message.
    PyErr_NormalizeException(&type, &value, &traceback);
    std::string text;
    if (hasErrorCallback() || hasErrorLogPath()) text = dateTimeStampLine();
    if (traceback) formatTraceback(traceback, text);
    const std::string message = textOf(value);
    if (!traceback) text += callingLine(message);
    text += textOf(type) + ": " + message + "\n";
    printErrorText(text);
    writeErrorLog(text, traceback);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
}

}  // namespace engine::Debug

namespace engine::Python {
namespace {
// The text of the last failure raised through raiseWorded on this thread, until a name check.
thread_local std::string t_wordedText;
}  // namespace

// The text is remembered only after decoding succeeded. Malformed bytes are replaced rather than
// refused, and if no string can be made the interpreter's own error stays pending instead.
PyObject* raiseWorded(PyObject* type, const std::string& text) {
    PyRef message = PyRef::steal(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
    if (!message) return nullptr;
    t_wordedText = text;
    PyErr_SetObject(type, message.get());
    return nullptr;
}

PyObject* nameFailure(const char* function) {
    // Taken before the early returns, so that a text from one call cannot keep a later, unrelated
    // failure from being named.
    const std::string worded = std::exchange(t_wordedText, std::string());
    PyObject* kind = PyErr_Occurred();
    if (!kind) return nullptr;
    PyObject* named = nullptr;
    // Subclasses match their base and are raised again as that base: a UnicodeDecodeError that
    // gets the prefix comes out as a plain ValueError. Other kinds pass through untouched.
    for (PyObject* candidate : {PyExc_TypeError, PyExc_ValueError, PyExc_OverflowError}) {
        if (PyErr_GivenExceptionMatches(kind, candidate)) named = candidate;
    }
    if (!named) return nullptr;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyRef text = PyRef::steal(value ? PyObject_Str(value) : nullptr);
    const char* utf8 = text ? PyUnicode_AsUTF8(text.get()) : nullptr;
    if (!utf8 || std::strstr(utf8, function) || worded == utf8) {
        PyErr_Clear();
        PyErr_Restore(type, value, traceback);
        return nullptr;
    }
    PyErr_Format(named, "%s: %s", function, utf8);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return nullptr;
}

std::string currentScriptPlace() {
    PyFrameObject* frame = PyEval_GetFrame();
    if (!frame) return "";
    PyObject *type, *value, *traceback;
    // Set aside first, because attribute and textOf clear the error indicator when a lookup fails;
    // the restore at the end puts the caller's exception back.
    PyErr_Fetch(&type, &value, &traceback);
    PyRef code = PyRef::steal(reinterpret_cast<PyObject*>(PyFrame_GetCode(frame)));
    const std::string file = Debug::textOf(Debug::attribute(code.get(), "co_filename").get());
    const std::string function = Debug::textOf(Debug::attribute(code.get(), "co_name").get());
    const std::string place = formatStatic("File '%s', line %i ,in '%s'", file.c_str(), PyFrame_GetLineNumber(frame),
                                           function.c_str());
    PyErr_Restore(type, value, traceback);
    return place;
}

}  // namespace engine::Python
