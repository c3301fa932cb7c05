#pragma once
// Takes the interpreter lock for a step of the frame when it is not held and gives it back
// afterwards, so each step leaves the lock as it found it.
#include "engine/base/Director.h"

namespace engine {

class DirectorLockScope {
public:
    explicit DirectorLockScope(Director& director) : director_(director) {
        if (!director_.lockHeld_) {
            director_.acquirePythonLock();
            took_ = true;
        }
    }
    DirectorLockScope(const DirectorLockScope&) = delete;
    DirectorLockScope& operator=(const DirectorLockScope&) = delete;
    ~DirectorLockScope() { restore(); }

    void restore() {
        if (took_) {
            director_.releasePythonLock();
            took_ = false;
        }
    }

private:
    Director& director_;
    bool took_ = false;
};

}  // namespace engine
