// C_marshal.dumps / loads of a large nested value against the standard json module.
#include <benchmark/benchmark.h>

#include "script/BuiltinModules.h"
#include "script/Interpreter.h"
#include "script/PyRef.h"
#include "script/ScriptModules.h"

namespace {

using engine::Python::PyRef;

// A saved game state's shape: a few thousand records of mixed values, nested four deep.
constexpr const char* kSetup = R"(
import C_marshal, json
value = {
    'players': [
        {'id': i, 'name': 'player%d' % i, 'pos': (i * 1.5, -i * 0.25), 'flags': [True, False, None],
         'bag': {'item%d' % k: [k, k * 2, 'x' * (k % 7)] for k in range(8)}}
        for i in range(2000)
    ],
    'version': 3,
}
marshal_text = C_marshal.dumps(value)
json_text = json.dumps(value)
)";

PyObject* g_globals = nullptr;

PyObject* globals() {
    if (!g_globals) {
        engine::Python::startInterpreter();
        engine::Python::installModule("C_marshal", PyInit_C_marshal);
        g_globals = PyDict_New();
        PyDict_SetItemString(g_globals, "__builtins__", PyEval_GetBuiltins());
        PyRef done = PyRef::steal(PyRun_String(kSetup, Py_file_input, g_globals, g_globals));
        if (!done) PyErr_Print();
    }
    return g_globals;
}

void runExpression(benchmark::State& state, const char* expression) {
    PyObject* namespace_ = globals();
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

void BM_MarshalDumps(benchmark::State& state) { runExpression(state, "C_marshal.dumps(value)"); }
void BM_JsonDumps(benchmark::State& state) { runExpression(state, "json.dumps(value)"); }
void BM_MarshalLoads(benchmark::State& state) { runExpression(state, "C_marshal.loads(marshal_text)"); }
void BM_JsonLoads(benchmark::State& state) { runExpression(state, "json.loads(json_text)"); }

BENCHMARK(BM_MarshalDumps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonDumps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarshalLoads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonLoads)->Unit(benchmark::kMillisecond);

}  // namespace
