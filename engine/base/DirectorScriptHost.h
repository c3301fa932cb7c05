#pragma once
// The interpreter-lock operations the director performs; the script host implements them.
// Without a host the lock is never released (threads mode has no effect).
namespace engine {

class DirectorScriptHost {
public:
    virtual ~DirectorScriptHost() = default;
    // Releases the interpreter lock; answers the saved thread state.
    virtual void* saveThread() = 0;
    // Takes the lock back with the saved state.
    virtual void restoreThread(void* state) = 0;
};

}  // namespace engine
