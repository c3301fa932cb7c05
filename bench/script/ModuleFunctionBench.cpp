// A module function called from a script through the stand-in that names its failures, against
// the same function called directly (the stand-in's __self__): the cost the naming adds to
// every call, for a function parsing one int and for one taking its argument as it is.
#include "bench/script/ScriptBench.h"

namespace {

PyObject* parseOne(PyObject*, PyObject* args) {
    int value = 0;
    if (!PyArg_ParseTuple(args, "i", &value)) return nullptr;
    return PyLong_FromLong(value);
}

PyObject* same(PyObject*, PyObject* value) { return Py_NewRef(value); }

PyMethodDef kFunctions[] = {
    {"ParseOne", parseOne, METH_VARARGS, nullptr},
    {"Same", same, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "bench_functions", nullptr, -1, kFunctions, nullptr, nullptr, nullptr,
                       nullptr};

PyObject* initModule() { return PyModule_Create(&kModule); }

constexpr const char* kSetup = R"(
import bench_functions as m
parse_named, same_named = m.ParseOne, m.Same
parse_direct, same_direct = m.ParseOne.__self__, m.Same.__self__
def run(f):
    for i in range(1000):
        f(i)
)";

// 1000 calls a round.
void runCalls(benchmark::State& state, const char* expression) {
    bench_script::runExpression(state, bench_script::globals("bench_functions", &initModule, kSetup), expression);
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_ParseOneNamed(benchmark::State& state) { runCalls(state, "run(parse_named)"); }
void BM_ParseOneDirect(benchmark::State& state) { runCalls(state, "run(parse_direct)"); }
void BM_SameNamed(benchmark::State& state) { runCalls(state, "run(same_named)"); }
void BM_SameDirect(benchmark::State& state) { runCalls(state, "run(same_direct)"); }

BENCHMARK(BM_ParseOneNamed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseOneDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SameNamed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SameDirect)->Unit(benchmark::kMicrosecond);

}  // namespace
