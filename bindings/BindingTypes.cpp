/*
 * Fills static type objects and adds finished types to modules that already exist. defineType must
 * come first for a type, because addTypesToModule only readies and publishes what was filled in.
 */
#include "bindings/BindingTypes.h"

#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::bindings {

void defineType(PyTypeObject& type, const char* name, PyMethodDef* methods, initproc init, bool entrustedAtCreation,
                bool registerInObject, const char* creation) {
    Py_SET_REFCNT(reinterpret_cast<PyObject*>(&type), 1);
    Python::initWrapperType(type, name, methods, init, entrustedAtCreation);
    // Set after initWrapperType so that the creation text is the one that stays.
    if (creation) type.tp_doc = creation;
    if (registerInObject) Python::registerObjectType(&type);
}

int emptyInit(PyObject*, PyObject*, PyObject*) { return 0; }

const PyMethodDef* baseSet() { return Python::kBaseMethodDefs; }

void addTypesToModule(const char* module, std::initializer_list<std::pair<const char*, PyTypeObject*>> types) {
    Python::PyRef target = Python::PyRef::steal(PyImport_ImportModule(module));
    if (!target) {
        PyErr_Clear();
        return;
    }
    for (const auto& [name, type] : types) {
        // PyModule_AddObjectRef takes its own reference, so the type's count of 1 remains; a type
        // that fails does not stop the next.
        if (PyType_Ready(type) == 0) PyModule_AddObjectRef(target.get(), name, reinterpret_cast<PyObject*>(type));
        Debug::printPythonError();
    }
}

}  // namespace engine::bindings
