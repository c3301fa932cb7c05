/*
 * Parses the recolouring arguments shared by several script types, and names the step at which a
 * bad call failed. The flag and the table object are read first; an off flag ends the work there,
 * otherwise the table is narrowed to a nine-item tuple and scaled to floats. Every rejection goes
 * through one helper, which reports a label and leaves it pending as a TypeError.
 */
#include "bindings/MaterialArguments.h"

#include <string>

#include "bindings/BindingFrame.h"
#include "script/PyRef.h"

namespace engine::bindings {

namespace {
// The label, then what was found where it says more than the label does.
bool fail(const char* owner, const char* method, const char* step, const std::string& found = {}) {
    const std::string label = std::string(owner) + "::" + method + "_" + step + (found.empty() ? "" : ": " + found);
    reportParseFailure(label.c_str());
    PyErr_SetString(PyExc_TypeError, label.c_str());
    return false;
}
}  // namespace

const char* const kSimplePalDoc =
    "Recolours by a 3 x 3 table of nine integers 0 to 255, row by row (the new red takes the first three "
    "times red, green and blue, over 255); another count raises a TypeError, after the line '<class "
    "'Exception'>: <type>::SetSimplePal_PyTuple_Check: found 8 of 9 integers' (for 8) and the script line";

bool parseSimplePalArguments(PyObject* args, const char* owner, bool& on, std::array<float, 9>& values,
                             const char* method) {
    unsigned char flag = 0;
    PyObject* list = nullptr;
    if (!PyArg_ParseTuple(args, "BO", &flag, &list)) {
        // Drops the parser's own exception, so fail reports with none pending and its label is the
        // error the script sees.
        PyErr_Clear();
        return fail(owner, method, "ParseArgv");
    }
    on = flag != 0;
    values = {};
    // When off, the second argument must still be present, but its type is not looked at and the
    // values stay zero.
    if (!on) return true;
    Python::PyRef tuple = PyList_Check(list) ? Python::PyRef::steal(PyList_AsTuple(list)) : Python::PyRef::borrow(list);
    if (!tuple || !PyTuple_Check(tuple.get()))
        return fail(owner, method, "PyTuple_Check",
                    std::string("found a ") + Py_TYPE(list)->tp_name + ", expected a tuple or list of 9 integers");
    if (const Py_ssize_t size = PyTuple_GET_SIZE(tuple.get()); size != 9)
        return fail(owner, method, "PyTuple_Check", "found " + std::to_string(size) + " of 9 integers");
    int v[9];
    if (!PyArg_ParseTuple(tuple.get(), "iiiiiiiii", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8])) {
        PyErr_Clear();
        return fail(owner, method, "ParseTuple");
    }
    // 51 becomes 0.2 and 255 exactly 1. No range is enforced here, so 510 comes out as 2.
    for (int i = 0; i < 9; ++i) values[std::size_t(i)] = float(v[i]) / 255.0f;
    return true;
}

}  // namespace engine::bindings
