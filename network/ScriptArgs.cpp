/*
 * Converts between Python objects and byte strings without losing bytes that are not valid UTF-8:
 * the byte FF becomes the character U+DCFF in a str and turns back into FF.
 */
#include "network/ScriptArgs.h"

#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::net {

// Follows the converter protocol: 1 on success, 0 with a Python exception set.
int bytesArgument(PyObject* object, void* out) {
    std::string& into = *static_cast<std::string*>(out);
    if (PyUnicode_Check(object)) {
        Python::PyRef encoded = Python::PyRef::steal(PyUnicode_AsEncodedString(object, "utf-8", "surrogateescape"));
        if (!encoded) return 0;
        into.assign(PyBytes_AS_STRING(encoded.get()), static_cast<size_t>(PyBytes_GET_SIZE(encoded.get())));
        return 1;
    }
    Py_buffer view;
    if (PyObject_GetBuffer(object, &view, PyBUF_SIMPLE) != 0) {
        // Replaces the buffer protocol's own error with one that names both accepted kinds.
        PyErr_Format(PyExc_TypeError, "expected str or a bytes-like object, not %s", Py_TYPE(object)->tp_name);
        return 0;
    }
    // Copied before the release, after which the view's memory may no longer be used.
    into.assign(static_cast<const char*>(view.buf), static_cast<size_t>(view.len));
    PyBuffer_Release(&view);
    return 1;
}

PyObject* textResult(const std::string& bytes) {
    return PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
}

PyObject* bytesResult(const std::string& bytes) {
    return PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
}

PyObject* printedParseFailure() {
    // Comes before the return, since Python raises SystemError for a result returned with an
    // exception still set.
    Debug::printPythonError();
    Py_RETURN_NONE;
}

}  // namespace engine::net
