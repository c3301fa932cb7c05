#include "script/BuiltinModules.h"

#include "script/PythonError.h"
#include "script/PyRef.h"

namespace engine::Python {

PyObject* installModule(const char* name, ModuleInitialiser initialiser) {
    PyRef module = PyRef::steal(initialiser());
    if (!module) {
        Debug::printPythonError();
        return nullptr;
    }
    PyObject* modules = PyImport_GetModuleDict();
    if (PyDict_SetItemString(modules, name, module.get()) < 0) {
        Debug::printPythonError();
        return nullptr;
    }
    return module.get();  // sys.modules keeps it
}

bool importInterpreterModule(const char* name) {
    PyRef module = PyRef::steal(PyImport_ImportModule(name));
    if (!module) Debug::printPythonError();
    return static_cast<bool>(module);
}

bool releaseAtInterpreterEnd(PyMethodDef& release) {
    PyRef atexit = PyRef::steal(PyImport_ImportModule("atexit"));
    PyRef function = PyRef::steal(PyCFunction_New(&release, nullptr));
    PyRef done = atexit && function ? PyRef::steal(PyObject_CallMethod(atexit.get(), "register", "O", function.get()))
                                    : PyRef();
    return static_cast<bool>(done);
}

}  // namespace engine::Python
