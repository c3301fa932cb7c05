#pragma once
// Binary values at the script boundary, as an extension of the argument and result table of
// BindingValues.h:
//  Bytes as an argument takes str (as UTF-8) or any bytes-like object ("s*") and keeps every
//  byte; as a result it is a bytes object.
// And the initialiser for types whose engine object the wrapper creates and owns alone.
#include <string>

#include "bindings/BindingFrame.h"

namespace engine::bindings {

struct Bytes {
    static constexpr const char* kScriptName = "bytes";
    std::string data;
};

template <>
struct ArgTraits<Bytes> {
    static constexpr const char* format = "s*";
    static constexpr const char* shown = "bytes";
    using Storage_ = Py_buffer;
    // Called once for each parsed buffer; the buffer is released here.
    static Bytes convert(const Py_buffer& buffer) {
        auto& owned = const_cast<Py_buffer&>(buffer);
        Bytes out{std::string(static_cast<const char*>(owned.buf), static_cast<std::size_t>(owned.len))};
        PyBuffer_Release(&owned);
        return out;
    }
};

inline PyObject* toPython(const Bytes& v) {
    return PyBytes_FromStringAndSize(v.data.data(), static_cast<Py_ssize_t>(v.data.size()));
}

// (ok, bytes): the answer of operations that give a flag and binary data.
inline PyObject* flagAndBytes(bool ok, const std::string& data) {
    return Py_BuildValue("(Ny#)", PyBool_FromLong(ok ? 1 : 0), data.data(), static_cast<Py_ssize_t>(data.size()));
}

// The __init__ of a type whose engine object is made with new for the wrapper: warns on a
// second __init__, and the wrapper takes over the object's only reference. Create(args,
// kwargs) answers the object or null (the wrapper stays unlinked).
template <auto Create>
int initOwned(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    if (auto* created = Create(args, kwargs)) {
        Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(self), created, false);
    }
    return 0;
}

}  // namespace engine::bindings
