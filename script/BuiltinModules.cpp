#include "script/BuiltinModules.h"

#include <map>

#include "script/PythonError.h"
#include "script/PyRef.h"

namespace engine::Python {
namespace {

// A module function is called through a stand-in of the same name, flags for the fast call and
// doc, whose self is the function itself: its failure then names it, as a method's does.
PyObject* callNamed(PyObject* function, PyObject* const* args, Py_ssize_t count, PyObject* keywords) {
    PyObject* result = PyObject_Vectorcall(function, args, static_cast<std::size_t>(count), keywords);
    return result ? result : nameFailure(reinterpret_cast<PyCFunctionObject*>(function)->m_ml->ml_name);
}

// One stand-in entry per function entry, for the process: a restart's modules reuse them.
PyMethodDef* standInFor(PyMethodDef* entry) {
    static auto& entries = *new std::map<PyMethodDef*, PyMethodDef>();
    auto [at, added] = entries.try_emplace(entry);
    if (added)
        at->second = {entry->ml_name, asMethod(&callNamed),
                      METH_FASTCALL | METH_KEYWORDS, entry->ml_doc};
    return &at->second;
}

// Puts a stand-in in place of each of the module's own functions.
bool nameFailuresOfFunctions(PyObject* module) {
    PyObject* functions = PyModule_GetDict(module);
    PyRef moduleName = PyRef::steal(PyModule_GetNameObject(module));
    if (!moduleName) return false;
    PyObject *key, *value;
    Py_ssize_t position = 0;
    // Replacing values, not keys, keeps the walk valid.
    while (PyDict_Next(functions, &position, &key, &value)) {
        if (!PyCFunction_CheckExact(value) || PyCFunction_GET_SELF(value) != module) continue;
        PyMethodDef* entry = reinterpret_cast<PyCFunctionObject*>(value)->m_ml;
        PyRef standIn = PyRef::steal(PyCFunction_NewEx(standInFor(entry), value, moduleName.get()));
        if (!standIn || PyDict_SetItem(functions, key, standIn.get()) < 0) return false;
    }
    return true;
}

}  // namespace

PyObject* installModule(const char* name, ModuleInitialiser initialiser) {
    PyRef module = PyRef::steal(initialiser());
    if (!module || !nameFailuresOfFunctions(module.get())) {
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
