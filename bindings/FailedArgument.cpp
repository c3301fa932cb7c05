#include "bindings/FailedArgument.h"

#include <cstring>
#include <string>
#include <vector>

#include "script/PyRef.h"

namespace engine::bindings {
namespace {

using Python::PyRef;

constexpr std::size_t kShownValue = 60;
// The format units that read one value into one output of at most eight bytes.
constexpr const char* kPlainUnits = "bBhHiIlkKLnfdcCpsSzyUYO";

// Whether the value converts by the one format unit alone.
bool converts(PyObject* value, char unit) {
    const char format[] = {unit, 0};
    alignas(16) unsigned char out[32];
    PyRef one = PyRef::steal(PyTuple_Pack(1, value));
    if (!one) return true;
    const bool ok = PyArg_ParseTuple(one.get(), format, out) != 0;
    PyErr_Clear();
    return ok;
}

std::string shownValue(PyObject* value) {
    PyRef text = PyRef::steal(PyObject_Repr(value));
    const char* utf8 = text ? PyUnicode_AsUTF8(text.get()) : nullptr;
    if (!utf8) {
        PyErr_Clear();
        return "?";
    }
    std::string shown = utf8;
    if (shown.size() > kShownValue) shown = shown.substr(0, kShownValue) + "...";
    return shown;
}

}  // namespace

void nameFailedArgument(PyObject* args, PyObject* kwargs, const char* format,
                        std::initializer_list<const char*> keywords) {
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) return;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyRef text = PyRef::steal(value ? PyObject_Str(value) : nullptr);
    const char* message = text ? PyUnicode_AsUTF8(text.get()) : nullptr;
    // The parser's own wordings of counts, keywords and positions name what they mean.
    if (!message || std::strstr(message, "argument")) {
        PyErr_Clear();
        PyErr_Restore(type, value, traceback);
        return;
    }
    const std::vector<const char*> names(keywords);
    const Py_ssize_t given = args ? PyTuple_GET_SIZE(args) : 0;
    std::size_t index = 0;
    for (const char* unit = format; *unit && *unit != ':' && *unit != ';'; ++unit) {
        if (*unit == '|' || *unit == '$') continue;
        if (*unit == '(') break;  // a nested tuple: the places are no longer one unit each
        const char* name = index < names.size() ? names[index] : "";
        if (unit[1] && std::strchr("*#!&", unit[1])) {  // a unit with a modifier is not tried
            ++unit;
            ++index;
            continue;
        }
        if (!std::strchr(kPlainUnits, *unit)) break;  // a unit of two letters ("es") or none known
        PyObject* item = static_cast<Py_ssize_t>(index) < given ? PyTuple_GET_ITEM(args, index)
                         : kwargs && *name                        ? PyDict_GetItemString(kwargs, name)
                                                                  : nullptr;
        if (item && *unit != 'O' && !converts(item, *unit)) {
            const std::string keyword = *name ? std::string(name) + ", " : std::string();
            PyErr_Format(PyExc_TypeError, "argument %zu (%s%s): %s", index + 1, keyword.c_str(),
                         shownValue(item).c_str(), message);
            Py_XDECREF(type);
            Py_XDECREF(value);
            Py_XDECREF(traceback);
            return;
        }
        ++index;
    }
    PyErr_Restore(type, value, traceback);
}

}  // namespace engine::bindings
