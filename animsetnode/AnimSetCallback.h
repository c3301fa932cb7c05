#pragma once
// A script callable a set calls on its action ends and key frames, with up to ten extra
// arguments. A bound method is held as a weak reference to its instance and its name, and is
// skipped once the instance is gone; a built-in method as its object and name; any other
// callable strongly. Copies share the script objects. Game thread, interpreter lock held.
#include <string>

#include "script/PythonApi.h"

namespace engine::extension {

class AnimSetCallback {
public:
    AnimSetCallback() = default;
    AnimSetCallback(const AnimSetCallback& other);
    AnimSetCallback& operator=(const AnimSetCallback& other);
    ~AnimSetCallback();

    // From a script argument tuple: the callable, then the extras; an empty tuple (or
    // something not callable) switches it off.
    void set(PyObject* args);
    void clear();
    bool isSet() const { return target_ != nullptr; }
    // Called with (text) when the text is not empty, then the extras; false when nothing was
    // called. Script errors are printed.
    bool call(const std::string& text) const;
    // The same with a leading value of any kind (null: none).
    bool callWith(PyObject* lead) const;
    int traverse(visitproc visit, void* arg) const;

private:
    PyObject* target_ = nullptr;  // a weak reference for a bound method
    PyObject* extras_ = nullptr;  // a tuple or null
    std::string method_;
    bool weak_ = false;
};

}  // namespace engine::extension
