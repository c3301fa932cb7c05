// JSON text from outside into Python values; what converts is written back as JSON, which must
// parse again.

#include "fuzz/ScriptSupport.h"
#include "script/PyJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::startScripts(false);
    if (!ready) return 0;
    using namespace engine::Python;
    PyObject* value = stringToPythonDict(std::string_view(reinterpret_cast<const char*>(data), size));
    if (value) {
        const std::string written = PyToJsonString(value);
        PyObject* again = stringToPythonDict(written);
        if (!again) __builtin_trap();
        Py_XDECREF(again);
        Py_DECREF(value);
    }
    PyErr_Clear();
    return 0;
}
