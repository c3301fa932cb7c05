#pragma once
// One entry per script function whose whole work is: parse the arguments with its format,
// then answer (often by calling the script's callback at once with a fixed reply). Each
// function is a Stub constant and one line of a method table.
#include "script/PythonApi.h"

namespace engine::Python::sys {

// Storage for one parsed argument of any format letter used by the stubs (s z i I B f O).
union StubArg {
    const char* text;
    PyObject* object;
    int integer;
    unsigned int unsignedInteger;
    unsigned char byte;
    float real;
};

struct Stub {
    const char* format;
    const char* const* keywords;       // null: positional arguments only
    PyObject* (*answer)(StubArg* args);  // null: None
};

inline constexpr int kMaxStubArgs = 12;

// Parses and answers; kwargs is null for positional-only stubs.
PyObject* runStub(const Stub& stub, PyObject* args, PyObject* kwargs);

template <const Stub* S>
PyObject* callPositionalStub(PyObject*, PyObject* args)
{
    return runStub(*S, args, nullptr);
}

template <const Stub* S>
PyObject* callKeywordStub(PyObject*, PyObject* args, PyObject* kwargs)
{
    return runStub(*S, args, kwargs);
}

constexpr bool takesKeywords(const Stub& stub) { return stub.keywords != nullptr; }

template <const Stub* S>
constexpr PyMethodDef stubMethod(const char* name, const char* doc)
{
    if (takesKeywords(*S))
        return {name, asMethod(callKeywordStub<S>), METH_VARARGS | METH_KEYWORDS, doc};
    return {name, callPositionalStub<S>, METH_VARARGS, doc};
}

}  // namespace engine::Python::sys
