/*
 * Implements the Python side of the two test types. Python calls reach the C functions through the
 * method tables; these check that the engine object still lives before they go through the
 * wrapper's object pointer. The types are static and are set up on the first call of their getter.
 */
#include "ProbeType.h"

namespace engine::testing {
namespace {

using namespace Python;

Probe* probeOf(PyObject* self) { return static_cast<Probe*>(reinterpret_cast<PyRefObject*>(self)->object); }

PyObject* probeGetValue(PyObject* self, PyObject*) {
    if (!checkAlive(self, "Node", "getValue")) Py_RETURN_NONE;
    return PyLong_FromLong(probeOf(self)->value);
}

PyObject* probeSetValue(PyObject* self, PyObject* args) {
    if (!checkAlive(self, "Node", "setValue")) Py_RETURN_NONE;
    int value;
    // argumentError sets the Python exception, and its result is the null that tells Python the
    // call failed.
    if (!PyArg_ParseTuple(args, "i", &value)) return argumentError("SetValue");
    probeOf(self)->value = value;
    Py_RETURN_NONE;
}

int probeInit(PyObject* self, PyObject* args, PyObject*) {
    warnIfInitialised(self);
    int value = 0;
    if (!PyArg_ParseTuple(args, "|i", &value)) {
        argumentError("Probe");
        // Bad constructor arguments are reported but raise nothing: returning 0 means success, and
        // this call links no Probe to the wrapper.
        PyErr_Clear();
        return 0;
    }
    // With false the wrapper takes over the reference that new Probe starts with, so nothing is
    // released here.
    linkWrapper(reinterpret_cast<PyRefObject*>(self), new Probe(value), false);
    return 0;
}

int probeNodeInit(PyObject* self, PyObject*, PyObject*) {
    warnIfInitialised(self);
    linkWrapper(reinterpret_cast<PyRefObject*>(self), Node::create());
    return 0;
}

// Six slots after the two own entries are left for the base methods that probeType copies in.
PyMethodDef g_methods[2 + 6] = {
    {"GetValue", probeGetValue, METH_NOARGS, ""},
    {"SetValue", probeSetValue, METH_VARARGS, ""},
};
PyTypeObject g_probeType = blankTypeObject("CProbe", sizeof(PyRefObject));
PyMethodDef g_nodeMethods[6];
PyTypeObject g_probeNodeType = blankTypeObject("CProbeNode", sizeof(PyRefObject));

}  // namespace

PyTypeObject* probeType() {
    if (!(g_probeType.tp_flags & Py_TPFLAGS_READY)) {
        // The base methods must be in the table before PyType_Ready, which turns the table into
        // attributes once.
        copyBaseMethodDefs(g_methods + 2);
        initWrapperType(g_probeType, "CProbe", g_methods, probeInit, false);
        PyType_Ready(&g_probeType);
    }
    return &g_probeType;
}

PyTypeObject* probeNodeType() {
    if (!(g_probeNodeType.tp_flags & Py_TPFLAGS_READY)) {
        copyBaseMethodDefs(g_nodeMethods);
        initWrapperType(g_probeNodeType, "CProbeNode", g_nodeMethods, probeNodeInit, false);
        PyType_Ready(&g_probeNodeType);
    }
    return &g_probeNodeType;
}

Ref* refOf(PyObject* wrapper) { return reinterpret_cast<PyRefObject*>(wrapper)->ref; }

}  // namespace engine::testing
