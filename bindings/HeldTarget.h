#pragma once
// A script callable kept by an engine object, split as the director's hooks and the texture
// completions keep it: a bound method becomes a weak reference to its instance plus the
// method's name (nothing to call once the instance is gone or the name no longer answers a
// bound method); any other callable is held strongly. The split and the lookup are the script
// host's (script/Callable.h), so every holder agrees on what a live bound method is.
#include <string>

#include "script/PyRef.h"

namespace engine::bindings {

class HeldTarget {
public:
    explicit HeldTarget(PyObject* callable);
    // The named method of a weakly held object.
    HeldTarget(PyObject* object, std::string method);
    HeldTarget(const HeldTarget&) = delete;
    HeldTarget& operator=(const HeldTarget&) = delete;
    // Any thread: the reference is dropped under the interpreter lock.
    ~HeldTarget();

    // Nothing is held (the instance could not be weakly referenced).
    bool empty() const { return target_ == nullptr; }
    // What to call now, or null. Interpreter lock held.
    Python::PyRef callable() const;

private:
    void holdMethod(PyObject* object, std::string method);

    PyObject* target_ = nullptr;  // a weak reference when name_ is set
    std::string name_;
};

}  // namespace engine::bindings
