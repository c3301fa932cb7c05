#include "script/InterpreterLock.h"

#include "script/PythonApi.h"

namespace engine::Python {
namespace {

// The game thread gives the lock away between run-loop passes and takes it back with the
// same thread state.
class InterpreterLock final : public DirectorScriptHost {
public:
    void* saveThread() override { return PyEval_SaveThread(); }
    void restoreThread(void* state) override { PyEval_RestoreThread(static_cast<PyThreadState*>(state)); }
};

InterpreterLock g_lock;

}  // namespace

DirectorScriptHost* directorScriptHost() { return &g_lock; }

}  // namespace engine::Python
