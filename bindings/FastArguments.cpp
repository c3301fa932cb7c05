/*
 * Reads positional Python arguments straight into C variables, following a format string like the
 * ones the interpreter's parser takes. parsePositionalFast walks the units and hands each one,
 * with its item and its output pointer, to convert, which accepts a narrow set of types and
 * refuses the rest. A refusal leaves no new Python error pending, but outputs before it may
 * already be overwritten, so the fallback parse has to write them again.
 */
#include "bindings/FastArguments.h"

#include <climits>
#include <cstring>

namespace engine::bindings {
namespace {

// Exact ints and bools: what the parser's integer units read without calling script code.
bool isPlainInteger(PyObject* item) { return PyLong_CheckExact(item) || PyBool_Check(item); }

bool convert(char unit, PyObject* item, void* out) {
    switch (unit) {
        case 'O': *static_cast<PyObject**>(out) = item; return true;
        case 'f': {
            double value;
            if (PyFloat_CheckExact(item)) {
                value = PyFloat_AS_DOUBLE(item);
            } else if (isPlainInteger(item)) {
                value = PyLong_AsDouble(item);
                if (value == -1.0 && PyErr_Occurred()) return false;
            } else {
                return false;
            }
            *static_cast<float*>(out) = static_cast<float>(value);
            return true;
        }
        case 'i':
        case 'l': {
            if (!isPlainInteger(item)) return false;
            const long value = PyLong_AsLong(item);
            if (value == -1 && PyErr_Occurred()) return false;
            if (unit == 'l') {
                *static_cast<long*>(out) = value;
                return true;
            }
            // A long can be wider than an int: where it has 64 bits, 2147483648 gets through
            // PyLong_AsLong and is refused only here.
            if (value < INT_MIN || value > INT_MAX) return false;
            *static_cast<int*>(out) = static_cast<int>(value);
            return true;
        }
        case 'I':
        case 'B': {
            if (!isPlainInteger(item)) return false;
            const unsigned long value = PyLong_AsUnsignedLongMask(item);
            // The mask conversion wraps instead of failing, so -1 gives all bits set without an
            // error. Only a pending error tells that result from a failure.
            if (value == static_cast<unsigned long>(-1) && PyErr_Occurred()) return false;
            if (unit == 'I') *static_cast<unsigned*>(out) = static_cast<unsigned>(value);
            else *static_cast<unsigned char*>(out) = static_cast<unsigned char>(value);
            return true;
        }
        case 's': {
            if (!PyUnicode_Check(item)) return false;
            Py_ssize_t length = 0;
            const char* text = PyUnicode_AsUTF8AndSize(item, &length);
            // A text with a zero character inside is refused, as a C string would end there. The
            // pointer belongs to item and is valid only while item lives.
            if (!text || std::strlen(text) != static_cast<size_t>(length)) return false;
            *static_cast<const char**>(out) = text;
            return true;
        }
        default: return false;
    }
}

}  // namespace

bool parsePositionalFast(PyObject* const* items, Py_ssize_t count, const char* format, void* const* outs) {
    Py_ssize_t index = 0;
    bool optional = false;
    for (const char* unit = format; *unit && *unit != ':' && *unit != ';'; ++unit) {
        if (*unit == '|') {
            optional = true;
            continue;
        }
        if (unit[1] == '*' || unit[1] == '#' || unit[1] == '!' || unit[1] == '&') return false;
        // Items ran out: for "ii|f", two items succeed here at f, while one item fails at the
        // second i.
        if (index == count) {
            if (!optional) return false;
            return true;
        }
        if (!convert(*unit, items[index], outs[index])) {
            PyErr_Clear();
            return false;
        }
        ++index;
    }
    // Items left over after the last unit make the call fail.
    return index == count;
}

}  // namespace engine::bindings
