#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineType(PyTypeObject& type, const char* name, PyMethodDef* methods, initproc init, bool entrustedAtCreation,
                bool registerInObject) {
    Py_SET_REFCNT(reinterpret_cast<PyObject*>(&type), 1);
    Python::initWrapperType(type, name, methods, init, entrustedAtCreation);
    if (registerInObject) Python::registerObjectType(&type);
}

int emptyInit(PyObject*, PyObject*, PyObject*) { return 0; }

const PyMethodDef* baseSet() { return Python::kBaseMethodDefs; }

}  // namespace engine::bindings
