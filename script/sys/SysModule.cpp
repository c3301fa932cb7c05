#include "script/sys/SysModule.h"

#include <vector>

#include "script/BuiltinModules.h"
#include "script/ServiceObjects.h"
#include "script/sys/CrashPythonStack.h"
#include "script/sys/InfoMonitors.h"
#include "script/sys/SysSupport.h"

namespace engine::Python::sys {
namespace {

// The areas' tables joined into the module's one table, ended by the all-zero entry.
PyMethodDef* moduleMethods()
{
    static std::vector<PyMethodDef> methods = [] {
        std::vector<PyMethodDef> joined;
        for (PyMethodDef* table : {kProgramMethods, kFileMethods, kWindowMethods, kMachineMethods, kNetworkMethods,
                                   kStubMethods, kQrImageMethods, kWebViewMethods})
            for (PyMethodDef* entry = table; entry->ml_name; ++entry)
                joined.push_back(*entry);
        joined.push_back({nullptr, nullptr, 0, nullptr});
        return joined;
    }();
    return methods.data();
}

// Drops what the module holds while the interpreter can still take it (the atexit callbacks
// run at the start of finalisation, also before a restart's new interpreter).
PyObject* releaseModuleState(PyObject*, PyObject*)
{
    unregisterCrashPythonStack();
    stopInfoMonitors();
    clearKeptCallbacks();
    LocationManager::destroyInstance();
    Py_RETURN_NONE;
}

PyMethodDef kReleaseState = {"_release_state", releaseModuleState, METH_NOARGS, nullptr};

PyModuleDef kSysModule = {PyModuleDef_HEAD_INIT, "C_sys", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace engine::Python::sys

PyObject* PyInit_C_sys()
{
    using namespace engine::Python::sys;
    kSysModule.m_methods = moduleMethods();
    PyObject* module = PyModule_Create(&kSysModule);
    if (module && !engine::Python::releaseAtInterpreterEnd(kReleaseState))
        Py_CLEAR(module);
    if (module) {
        registerCrashPythonStack();
        installNotAvailableSink();
    }
    return module;
}
