/*
 * Lets go of the interpreter lock and takes it back; without a running interpreter the state is
 * null and restoring it does nothing.
 */
#include "app/PythonLockHost.h"

#include "script/PythonApi.h"

namespace engine {

PythonLockHost& PythonLockHost::instance() {
    static PythonLockHost host;
    return host;
}

void* PythonLockHost::saveThread() { return Py_IsInitialized() ? PyEval_SaveThread() : nullptr; }

void PythonLockHost::restoreThread(void* state) {
    if (state) PyEval_RestoreThread(static_cast<PyThreadState*>(state));
}

}  // namespace engine
