#pragma once
// The interpreter for the harnesses whose parsers reach scripts (C_marshal, rplstr, JSON text,
// animation-set blocks).
#include <string>
#include <string_view>

#include "script/Interpreter.h"
#include "script/MarshalFormat.h"
#include "script/Rplstr.h"
#include "script/RplstrSeam.h"

namespace fuzz {

inline bool startScripts(bool useRplstr) {
    if (!engine::Python::startInterpreter()) return false;
    if (useRplstr) engine::Python::rplstrSupport()->enable();
    return true;
}

// Loads one value; a value that loads is flattened when it is an rplstr, written and read back.
inline void loadAndReload(std::string_view text) {
    using namespace engine::Python;
    size_t consumed = 0;
    PyObject* value = marshalReadTop(text, consumed);
    if (!value) {
        PyErr_Clear();
        return;
    }
    if (isRplstr(value)) Py_XDECREF(flattenRplstr(value));
    std::string written;
    marshalWriteObject(value, written);
    Py_DECREF(value);
    PyObject* again = marshalReadTop(written, consumed);
    Py_XDECREF(again);
    PyErr_Clear();
}

}  // namespace fuzz
