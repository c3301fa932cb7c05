#include "script/StackTrace.h"

#include <algorithm>

#include "script/PyRef.h"

namespace engine::Python {
namespace {

// Appends each entry of the list; false when an entry is not text.
bool appendEntries(PyObject* entries, std::string& text) {
    PyRef iterator = PyRef::steal(PyObject_GetIter(entries));
    if (!iterator) return false;
    while (PyRef entry = PyRef::steal(PyIter_Next(iterator.get()))) {
        const char* utf8 = PyUnicode_Check(entry.get()) ? PyUnicode_AsUTF8(entry.get()) : nullptr;
        if (!utf8) return false;
        // Each entry is its "File" line and then the source line: only the file's path gets
        // '/', the source is quoted as written.
        std::string line = utf8;
        const std::size_t pathEnd = std::min(line.find('\n'), line.size());
        std::replace(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(pathEnd), '\\', '/');
        text += line;
    }
    return !PyErr_Occurred();
}

std::string buildStackText() {
    // Called from the engine with no script running, format_stack would list its own frame.
    if (!PyEval_GetFrame()) return "Recent Traceback:";
    PyRef traceback = PyRef::steal(PyImport_ImportModule("traceback"));
    if (!traceback) return "Do not have traceback module";
    std::string text;
    PyRef formatStack = PyRef::steal(PyObject_GetAttrString(traceback.get(), "format_stack"));
    PyRef entries;
    if (formatStack && PyCallable_Check(formatStack.get())) {
        entries = PyRef::steal(PyObject_CallNoArgs(formatStack.get()));
    }
    if (!entries || entries.get() == Py_None) return text + "Can not get Traceback!";
    text = "Recent Traceback:";
    if (!appendEntries(entries.get(), text)) text += "GetCurStackTrace exception!Can not get Traceback!";
    return text;
}

}  // namespace

std::string GetCurStackTrace() {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    std::string text = buildStackText();
    PyErr_Clear();
    PyErr_Restore(type, value, traceback);
    return text;
}

}  // namespace engine::Python
