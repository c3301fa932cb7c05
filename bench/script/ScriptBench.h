#pragma once
// What the script benchmarks share: a namespace where one built-in module is installed and a
// setup script has run, and the timing loop of one expression evaluated in it.
#include <benchmark/benchmark.h>

#include "script/BuiltinModules.h"
#include "script/Interpreter.h"
#include "script/PyRef.h"

namespace bench_script {

// Made at the first call (a benchmark binary installs one module and runs one setup).
inline PyObject* globals(const char* module, engine::Python::ModuleInitialiser initialiser, const char* setup) {
    static PyObject* made = nullptr;
    if (!made) {
        engine::Python::startInterpreter();
        engine::Python::installModule(module, initialiser);
        made = PyDict_New();
        PyDict_SetItemString(made, "__builtins__", PyEval_GetBuiltins());
        engine::Python::PyRef done =
            engine::Python::PyRef::steal(PyRun_String(setup, Py_file_input, made, made));
        if (!done) PyErr_Print();
    }
    return made;
}

// Evaluates the expression once an iteration; one that raises is printed and ends the run.
inline void runExpression(benchmark::State& state, PyObject* namespace_, const char* expression) {
    using engine::Python::PyRef;
    PyRef code = PyRef::steal(Py_CompileString(expression, "<bench>", Py_eval_input));
    for (auto _ : state) {
        PyRef result = PyRef::steal(PyEval_EvalCode(code.get(), namespace_, namespace_));
        if (!result) {
            PyErr_Print();
            state.SkipWithError("evaluation failed");
            break;
        }
        benchmark::DoNotOptimize(result.get());
    }
}

}  // namespace bench_script
