// 1,000,000 script calls of C_math.IntersectRayWithAABB (a hit on a unit box), against the
// same loop calling a bare C function that parses the same three tuples and answers None,
// in the same interpreter.
#include <benchmark/benchmark.h>

#include "bindings/MathModule.h"
#include "bindings/MathTypes.h"
#include "script/BuiltinModules.h"
#include "script/Interpreter.h"
#include "script/PyRef.h"

namespace {

using engine::Python::PyRef;
// Used for the items-per-second figure only. The script's loop has its own literal 1000000, so the
// two numbers must change together or the reported rate is wrong.
constexpr int kCalls = 1000000;

// CPython hands a METH_FASTCALL function a borrowed argument array and its length, so nothing is
// released here. Returning null tells the interpreter that an exception is pending, so a failed
// parse counts on floatTuple having raised one.
PyObject* parseOnly(PyObject*, PyObject* const* args, Py_ssize_t count) {
    float from[3], to[3], box[6];
    if (count != 3) {
        PyErr_SetString(PyExc_TypeError, "three arguments are required");
        return nullptr;
    }
    if (!engine::bindings::floatTuple(args[0], from, 3) || !engine::bindings::floatTuple(args[1], to, 3) ||
        !engine::bindings::floatTuple(args[2], box, 6))
        return nullptr;
    Py_RETURN_NONE;
}

// The cast goes through void (*)() because the three-parameter signature differs from PyCFunction;
// METH_FASTCALL makes CPython call it with the real one. The null entry ends the table.
PyMethodDef kAnchorFunctions[] = {
    {"ParseOnly", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(parseOnly)), METH_FASTCALL, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
PyModuleDef kAnchorModule = {PyModuleDef_HEAD_INIT, "bench_anchor", nullptr, -1, kAnchorFunctions,
                             nullptr, nullptr, nullptr, nullptr};
PyObject* initAnchor() { return PyModule_Create(&kAnchorModule); }

// The assert runs once, outside the timing: the ray along x at y = z = 0.5 enters the box at its x
// = 0 face, giving (0.0, 0.5, 0.5).
const char* const kScript = R"(
import C_math, bench_anchor
def loop(f):
    src, dst, box = (-5.0, 0.5, 0.5), (5.0, 0.5, 0.5), (0.0, 0.0, 0.0, 1.0, 1.0, 1.0)
    for _ in range(1000000):
        f(src, dst, box)
ray = C_math.IntersectRayWithAABB
anchor = bench_anchor.ParseOnly
assert ray((-5.0, 0.5, 0.5), (5.0, 0.5, 0.5), (0.0, 0.0, 0.0, 1.0, 1.0, 1.0)) == (0.0, 0.5, 0.5)
)";

PyObject* globals() {
    // Built on the first call and kept for the whole process. The interpreter must start before
    // the modules are installed, and both modules must be installed before the script imports
    // them.
    static PyObject* g = [] {
        engine::Python::startInterpreter();
        engine::Python::installModule("C_math", &PyInit_C_math);
        engine::Python::installModule("bench_anchor", &initAnchor);
        PyObject* d = PyDict_New();
        PyDict_SetItemString(d, "__builtins__", PyEval_GetBuiltins());
        PyRef done = PyRef::steal(PyRun_String(kScript, Py_file_input, d, d));
        if (!done) PyErr_Print();
        return d;
    }();
    return g;
}

void callLoop(benchmark::State& state, const char* function) {
    PyObject* g = globals();
    // Both lookups return borrowed references, kept alive by the dictionary.
    PyObject* loop = PyDict_GetItemString(g, "loop");
    PyObject* target = PyDict_GetItemString(g, function);
    for (auto _ : state) {
        PyRef result = PyRef::steal(PyObject_CallOneArg(loop, target));
        if (!result) PyErr_Print();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_IntersectRayWithAABB(benchmark::State& state) { callLoop(state, "ray"); }
void BM_ParseOnlyAnchor(benchmark::State& state) { callLoop(state, "anchor"); }
BENCHMARK(BM_IntersectRayWithAABB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOnlyAnchor)->Unit(benchmark::kMillisecond);

}  // namespace
