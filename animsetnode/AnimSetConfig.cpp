/*
 * Keeps the process-wide limits and one owned reference to the script configuration dictionary,
 * from which factories are looked up by section and key.
 */
#include "animsetnode/AnimSetConfig.h"

namespace engine::extension {

namespace {
PyObject* g_config = nullptr;
}

AnimSetLimits& animSetLimits() {
    static AnimSetLimits limits;
    return limits;
}

PyObject* animPyConfig() { return g_config; }

void setAnimPyConfig(PyObject* config) {
    // The old dictionary is released last: its destruction can run script code, which must already
    // see the new value.
    PyObject* old = g_config;
    g_config = config && PyDict_Check(config) ? Py_NewRef(config) : nullptr;
    Py_XDECREF(old);
}

PyObject* animPyFactory(const char* section, PyObject* key) {
    if (!g_config || !key) return nullptr;
    PyObject* table = PyDict_GetItemString(g_config, section);
    if (!table || !PyDict_Check(table)) return nullptr;
    PyObject* factory = PyDict_GetItemWithError(table, key);
    // An unhashable key raises an error while a missing one does not; both end as a plain null.
    if (!factory) PyErr_Clear();
    return factory;
}

}  // namespace engine::extension
