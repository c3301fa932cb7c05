#pragma once
// A script callback kept by a service object: a bound method as a weak reference to its
// instance plus its name (the instance may die; the call then does nothing), any other
// callable by one reference, anything else leaves the slot empty. Game thread only.
#include <string>

#include "script/PyRef.h"

namespace engine::Python {

class ScriptCallbackSlot {
public:
    void set(PyObject* callback);
    void clear();
    bool empty() const { return !held_; }
    // Builds the arguments from format, calls and prints a Python error it raises.
    void call(const char* format, ...);

private:
    PyRef held_;  // the callable, or the weak reference to a bound method's instance
    std::string name_;    // the bound method's name, empty for a plain callable
};

}  // namespace engine::Python
