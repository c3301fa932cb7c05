#pragma once
// Printing the pending Python exception: the standard handler after a failed call into Python.
#include <string>

#include "script/PythonApi.h"

namespace engine::Python {

// The binding method running on this thread (innermost first), so that the errors it prints
// itself name it and the script line that called it.
class BindingCall {
public:
    explicit BindingCall(const char* method) : previous_(current_) { current_ = method; }
    ~BindingCall() { current_ = previous_; }
    BindingCall(const BindingCall&) = delete;
    BindingCall& operator=(const BindingCall&) = delete;
    static const char* current() { return current_; }

private:
    const char* previous_;
    static inline thread_local const char* current_ = nullptr;
};

// A pending TypeError, ValueError or OverflowError whose text does not name the function yet
// gets "<function>: " in front, as every binding method's and module function's failure does,
// unless it was raised through raiseWorded. Answers null, for the failed call to return.
PyObject* nameFailure(const char* function);

// Raises the error with a text that stands as the function words it (a text scripts may test,
// such as the marshal reader's "TYPE_TUPLE:..."): nameFailure leaves it as it is. Answers null.
PyObject* raiseWorded(PyObject* type, const std::string& text);

// "File '<file>', line <n> ,in '<function>'" of the innermost running script frame; empty
// when no script runs. A pending exception is kept.
std::string currentScriptPlace();

}  // namespace engine::Python

namespace engine::Debug {

// Fetches and clears the pending exception and prints it with a time stamp and its traceback
// to stderr, the engine log, the error-log file and the scripts' error callback (which, in its
// traceback mode, receives the traceback object). Nothing pending: nothing printed. An error a
// binding method raised and prints itself (no traceback yet) is named after the method and the
// script line that called it.
void printPythonError();

// Appends "File '<file>', line <n> ,in '<function>'\n" for each entry, outermost first.
void formatTraceback(PyObject* traceback, std::string& text);

}  // namespace engine::Debug
