/*
 * Exposes a rectangle packer that scripts fill, run and then query. A script gives the box size,
 * adds rectangles under integer keys, starts one of the insert methods and reads back tuples of
 * what was placed and what was left over. The size methods share one argument check that raises on
 * a negative number, while adding a rectangle prints its errors and lets the script continue. The
 * constructor is wrapped so that its errors reach the script as exceptions.
 */
#include "bindings/RectsPakBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/ByteValues.h"
#include "engine/2d/RectsPak.h"
#include "script/PythonError.h"

namespace engine::bindings {

// Not in the unnamed namespace below, because the module code readies this type and adds it to
// C_publicEx. defineRectsPakType must run before that.
PyTypeObject CRectsPakType = blankTypeObject("CRectsPak", 0);

namespace {

using Rect = RectsPak::Rect;
using P = Methods<RectsPak, "RectsPak">;

// Two sizes of zero or more; a negative one fails the call.
bool parseBox(PyObject* args, int& width, int& height) {
    // The return value alone tells the caller to stop; a Python error is set on both failing
    // paths, a TypeError for a wrong argument list and a ValueError for a negative size. Zero
    // passes.
    if (!PyArg_ParseTuple(args, "ii", &width, &height)) return false;
    if (width >= 0 && height >= 0) return true;
    PyErr_SetString(PyExc_ValueError, "the box size must not be negative");
    return false;
}

// Returned without autorelease, so the creating reference belongs to initOwned, through which
// initPak calls this.
RectsPak* createPak(PyObject* args, PyObject*) {
    int width = 0, height = 0;
    if (!parseBox(args, width, height)) return nullptr;
    return new RectsPak(width, height);
}

int initPak(PyObject* self, PyObject* args, PyObject* kwargs) {
    initOwned<createPak>(self, args, kwargs);
    // The outcome is judged by the pending exception, not by the result of initOwned. For
    // CRectsPak(-1, 5), parseBox sets a ValueError, createPak returns null, and the -1 here makes
    // Python raise that error.
    return PyErr_Occurred() ? -1 : 0;
}

// Reset and SetBoxSize take the same arguments and differ in the member function called, so that
// function is the template argument. It is called after the check, and a refused size leaves the
// packer unchanged.
template <void (RectsPak::*Apply)(int, int)>
PyObject* box(RectsPak& pak, PyObject* args, PyObject*) {
    int width = 0, height = 0;
    if (!parseBox(args, width, height)) return nullptr;
    (pak.*Apply)(width, height);
    Py_RETURN_NONE;
}

// Errors are printed here and not raised, so a loop that adds many rectangles carries on past a
// bad one. A script that needs to know has to compare the results, since None is returned in every
// case.
PyObject* addNewRect(RectsPak& pak, PyObject* args, PyObject*) {
    int width = 0, height = 0, key = 0;
    if (!PyArg_ParseTuple(args, "iii", &width, &height, &key)) {
        // PyErr_Print also clears the error, which makes it valid to return None afterwards.
        PyErr_Print();
        Py_RETURN_NONE;
    }
    // A rectangle of no area would keep the size searches from ending.
    if (!pak.addNewRect(width, height, key)) {
        // The exception is set just to be printed with the next line: AddNewRect(0, 10, 7) writes
        // that the rect 0 x 10 (key 7) has no area.
        PyErr_Format(PyExc_ValueError, "AddNewRect: the rect %d x %d (key %d) has no area", width, height, key);
        PyErr_Print();
    }
    Py_RETURN_NONE;
}

// Each rectangle as (width, height, key), or with its place when `placed`.
PyObject* rectTuple(const std::vector<Rect>& rects, bool placed) {
    // If the tuple cannot be made, the loop condition stops at once and the null is returned with
    // Python's error set.
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(rects.size()));
    for (std::size_t i = 0; tuple && i < rects.size(); ++i) {
        const Rect& r = rects[i];
        // "N" hands over the new reference from PyBool_FromLong, where "O" would add one and leak
        // it. A rectangle of 4 x 2 with key 7, placed unrotated at (0, 3), becomes (4, 2, 7, 0, 3,
        // False).
        PyObject* item = placed ? Py_BuildValue("(iiiiiN)", r.width, r.height, r.key, r.x, r.y, PyBool_FromLong(r.rotated))
                                : Py_BuildValue("(iii)", r.width, r.height, r.key);
        if (!item) {
            // Slots not yet filled are null, which the tuple's destructor accepts, so dropping it
            // frees the items stored so far.
            Py_DECREF(tuple);
            return nullptr;
        }
        // The macro takes over the item's reference, so no decref follows.
        PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), item);
    }
    return tuple;
}

// Walks the same list as GetRectOutBox, so the two results match index by index. Keys are not made
// unique: two pending rectangles with key 7 give 7 twice.
PyObject* keysOutBox(RectsPak& pak) {
    const auto& rects = pak.pending();
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(rects.size()));
    for (std::size_t i = 0; tuple && i < rects.size(); ++i) {
        PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), PyLong_FromLong(rects[i].key));
    }
    return tuple;
}

}  // namespace

void defineRectsPakType() {
    // InsertRects and the three size searches return nothing, so their outcome is read through the
    // box size and the rectangle getters. TestInsert answers with a bool, and its leftovers are
    // kept apart from the pending list, under GetTestOutBox.
    PyMethodDef* table = buildTable(
        {
            P::raw<"Reset", box<&RectsPak::reset>>(
                {"width: int, height: int -> None",
                 "Clear the all data and reset the width,height of box ."}),
            P::raw<"SetBoxSize", box<&RectsPak::setBoxSize>>(
                {"width: int, height: int -> None",
                 "Reset the size of box.Don't clear rects' data ."}),
            P::def<"GetBoxSize", [](RectsPak& p) { return Py_BuildValue("(ii)", p.boxWidth(), p.boxHeight()); }>(
                {nullptr,
                 "Get the size of box."}),
            P::def<"SetHeuristic", [](RectsPak& p, int rule) { p.setHeuristic(rule); }>(
                {"rule",
                 "Set the place rule."}),
            P::raw<"AddNewRect", addNewRect>(
                {"width: int, height: int, key: int -> None",
                 "Add a rect that need to put in box."}),
            P::def<"InsertRects", [](RectsPak& p) { p.insertRects(); }>(
                {nullptr,
                 "Begin to insert rects,need to set the size of box!"}),
            P::def<"TestInsert", [](RectsPak& p) { return PyBool_FromLong(p.testInsert()); }>(
                {nullptr,
                 "Try to insert rects at currect size"}),
            P::def<"Pot2SizeQuick", [](RectsPak& p) { p.pot2SizeQuick(); }>(
                {nullptr,
                 "Auto to calcucate 2^n size quickly and insert rects"}),
            P::def<"Pot2SizeInsert", [](RectsPak& p) { p.pot2SizeInsert(); }>(
                {nullptr,
                 "Auto to calculate 2^n size and inset rects !"}),
            P::def<"AnySizeInsert", [](RectsPak& p) { p.anySizeInsert(); }>(
                {nullptr,
                 "Auto to calculate any size and insert rects!"}),
            P::def<"Occupancy", [](RectsPak& p) { return p.occupancy(); }>({nullptr, "Get the use rate"}),
            P::def<"GetRectInBox", [](RectsPak& p) { return rectTuple(p.placed(), true); }>(
                {nullptr,
                 "Get the rects tuple that put in box."}),
            P::def<"GetRectOutBox", [](RectsPak& p) { return rectTuple(p.pending(), false); }>(
                {nullptr,
                 "Get the rects tuple that can't put in box."}),
            P::def<"GetRectKeyOutBox", keysOutBox>({nullptr, "Get the key of rects that can't put in box."}),
            P::def<"GetRectNumOutBox", [](RectsPak& p) { return static_cast<int>(p.pending().size()); }>(
                {nullptr,
                 "Get the number of rects that can't put in box."}),
            P::def<"GetTestOutBox", [](RectsPak& p) { return rectTuple(p.testLeftovers(), false); }>(
                {nullptr,
                 "Get the rects tuple that can't put in box when test insert."}),
        },
        {baseSet()});
    // Uses initPak where the node types pass initWith or initOwned directly, to keep the
    // constructor's exceptions.
    defineType(CRectsPakType, "CRectsPak", table, initPak, false, false,
               "CRectsPak(width: int, height: int)\nPacks rectangles into a box of that size");
}

}  // namespace engine::bindings
