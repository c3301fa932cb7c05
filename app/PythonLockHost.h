#pragma once
// The director's interpreter-lock operations, done with the interpreter's save/restore-thread.
#include "engine/base/DirectorScriptHost.h"

namespace engine {

class PythonLockHost : public DirectorScriptHost {
public:
    static PythonLockHost& instance();
    void* saveThread() override;
    void restoreThread(void* state) override;
};

}  // namespace engine
