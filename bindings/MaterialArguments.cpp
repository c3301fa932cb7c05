#include "bindings/MaterialArguments.h"

#include <string>

#include "bindings/BindingFrame.h"
#include "script/PyRef.h"

namespace engine::bindings {

namespace {
bool fail(const char* owner, const char* method, const char* step) {
    const std::string label = std::string(owner) + "::" + method + "_" + step;
    reportParseFailure(label.c_str());
    PyErr_SetString(PyExc_TypeError, label.c_str());
    return false;
}
}  // namespace

bool parseSimplePalArguments(PyObject* args, const char* owner, bool& on, std::array<float, 9>& values,
                             const char* method) {
    unsigned char flag = 0;
    PyObject* list = nullptr;
    if (!PyArg_ParseTuple(args, "BO", &flag, &list)) {
        PyErr_Clear();
        return fail(owner, method, "ParseArgv");
    }
    on = flag != 0;
    values = {};
    if (!on) return true;
    Python::PyRef tuple = PyList_Check(list) ? Python::PyRef::steal(PyList_AsTuple(list)) : Python::PyRef::borrow(list);
    if (!tuple || !PyTuple_Check(tuple.get()) || PyTuple_GET_SIZE(tuple.get()) != 9) return fail(owner, method, "PyTuple_Check");
    int v[9];
    if (!PyArg_ParseTuple(tuple.get(), "iiiiiiiii", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8])) {
        PyErr_Clear();
        return fail(owner, method, "ParseTuple");
    }
    for (int i = 0; i < 9; ++i) values[std::size_t(i)] = float(v[i]) / 255.0f;
    return true;
}

}  // namespace engine::bindings
