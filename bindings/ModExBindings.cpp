/*
 * Makes the mod extension available to scripts as the type CModEx. addCModExToPublicEx builds the
 * method table, defines the type with it and then puts the type into the C_publicEx module.
 * Constructing a CModEx creates and links an empty extension; a script then loads a file with
 * InitWithFile and puts the result on a sprite with Apply. Most methods forward straight to
 * ZQModEx, while the functions above the table handle results that need converting or logging.
 */
#include "bindings/ModExBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/BindingValues.h"
#include "bindings/Effect3DBindings.h"
#include "bindings/Sprite3DBindings.h"
#include "effects/Effect3D.h"
#include "modfiles/ModEx.h"
#include "sprite3d/Sprite3D.h"

namespace engine::bindings {

PyTypeObject CModExType = blankTypeObject("CModEx", 0);

namespace {

using M = Methods<ZQModEx, "ZQModEx">;

// A second __init__ links a new extension; linking drops the old one.
int initModEx(PyObject* self, PyObject*, PyObject*) {
    auto* extension = new ZQModEx();
    // The pool takes over the reference from new, so the object lives on only if something else
    // retains it before the pool drains.
    extension->autorelease();
    return linkCreated(self, extension);
}

PyObject* effectList(ZQModEx& extension) {
    const std::vector<Eff3D::Effect3D*> effects = extension.getEffect3DList();
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(effects.size()));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        // One wrapper that cannot be made fails the whole call. Releasing the list then also
        // releases the wrappers already stored, and its unfilled slots are null, which Python
        // allows on release.
        PyObject* wrapper = toPython(found(effects[i], &CEffect3DType));
        if (!wrapper) {
            Py_DECREF(list);
            return nullptr;
        }
        // The list takes over the wrapper's reference, so it is not released here.
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), wrapper);
    }
    return list;
}

// True or False: the reference has always promised a bool, and True == 1 for scripts that compare.
PyObject* initWithFile(ZQModEx& extension, PyObject* args, PyObject*) {
    const char* path = nullptr;
    // Wrong arguments raise, whereas a file that does not load only logs and returns False. The
    // path points into the argument string and is not freed here.
    if (!PyArg_ParseTuple(args, "s", &path)) return nullptr;
    const bool loaded = extension.initWithFile(path);
    if (!loaded) logFailedInit("CModEx", path);
    return PyBool_FromLong(loaded ? 1 : 0);
}

}  // namespace

void addCModExToPublicEx() {
    // Python keeps pointers into the method table for the life of the type, so the table must not
    // be a local that is freed on return.
    static PyMethodDef* table = buildTable(
        {
            M::raw<"InitWithFile", initWithFile>(
                {"path: str -> bool",
                 "Loads the mod extension file (a mod file of version 7 or 8 with an extension section, as the guide's "
                 "\"Mod extension files\" shows); True when it loads (in the background when asynchronous loading "
                 "is on), False when it fails, with the line 'CModEx init failed!: <file>, py stack:' and the script "
                 "line"}),
            M::def<"Apply", [](ZQModEx& e, Opt<Sprite3D*> sprite) {
                // Without a sprite the call does nothing and raises no error.
                if (sprite.value) e.apply(sprite.value);
            }>({"sprite", "Puts the extension's effects and texture animations on the 3D sprite"}),
            M::def<"SetPause", &ZQModEx::setPause>({"pause", "Pauses or resumes the extension's animations"}),
            M::def<"StepAnim", &ZQModEx::stepAnim>({"seconds", "Advances the extension's animations by the seconds"}),
            M::def<"Reset", &ZQModEx::reset>({nullptr, "Starts the extension's animations again from the beginning"}),
            M::def<"GetEffect3DList", effectList, "etEffect3DList">(
                {nullptr,
                 "The CEffect3D objects the extension made that have a start or an end time, in the file's order "
                 "(made by Apply once the file is loaded); [] before that"}),
        },
        {baseSet()});
    defineType(CModExType, "CModEx", table, initModEx, false, false,
               "CModEx()\nThe effects and texture animations of a mod extension file, put on a 3D sprite with Apply");
    addTypesToModule("C_publicEx", {{"CModEx", &CModExType}});
}

}  // namespace engine::bindings
