#include "script/sys/SysModule.h"

#include <vector>

#include "script/sys/CrashPythonStack.h"
#include "script/sys/SysSupport.h"

namespace engine::Python::sys {
namespace {

// The areas' tables joined into the module's one table, ended by the all-zero entry.
PyMethodDef* moduleMethods()
{
    static std::vector<PyMethodDef> methods = [] {
        std::vector<PyMethodDef> joined;
        for (PyMethodDef* table : {kProgramMethods, kFileMethods, kWindowMethods, kMachineMethods, kNetworkMethods,
                                   kStubMethods})
            for (PyMethodDef* entry = table; entry->ml_name; ++entry)
                joined.push_back(*entry);
        joined.push_back({nullptr, nullptr, 0, nullptr});
        return joined;
    }();
    return methods.data();
}

void freeModule(void*)
{
    unregisterCrashPythonStack();
    clearKeptCallbacks();
}

PyModuleDef kSysModule = {PyModuleDef_HEAD_INIT, "C_sys", nullptr, -1, nullptr, nullptr, nullptr, nullptr,
                          freeModule};

}  // namespace
}  // namespace engine::Python::sys

PyObject* PyInit_C_sys()
{
    using namespace engine::Python::sys;
    kSysModule.m_methods = moduleMethods();
    PyObject* module = PyModule_Create(&kSysModule);
    if (module) {
        registerCrashPythonStack();
        installNotAvailableSink();
    }
    return module;
}
