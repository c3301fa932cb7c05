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
    extension->autorelease();
    return linkCreated(self, extension);
}

PyObject* effectList(ZQModEx& extension) {
    const std::vector<Eff3D::Effect3D*> effects = extension.getEffect3DList();
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(effects.size()));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        PyObject* wrapper = toPython(found(effects[i], &CEffect3DType));
        if (!wrapper) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), wrapper);
    }
    return list;
}

}  // namespace

void addCModExToPublicEx() {
    static PyMethodDef* table = buildTable(
        {
            M::def<"InitWithFile", [](ZQModEx& e, const char* path) {
                const auto loaded = e.initWithFile(path);
                if (!loaded) logFailedInit("CModEx", path);
                return loaded;
            }>({"path",
                "Loads the mod extension file (in the background when asynchronous loading is on); False when it "
                "fails, with the line 'CModEx init failed!: <file>, py stack:' and the script line"}),
            M::def<"Apply", [](ZQModEx& e, Opt<Sprite3D*> sprite) {
                if (sprite.value) e.apply(sprite.value);
            }>({"sprite", "Puts the extension's effects and texture animations on the 3D sprite"}),
            M::def<"SetPause", &ZQModEx::setPause>({"pause", "Pauses or resumes the extension's animations"}),
            M::def<"StepAnim", &ZQModEx::stepAnim>({"seconds", "Advances the extension's animations by the seconds"}),
            M::def<"Reset", &ZQModEx::reset>({nullptr, "Starts the extension's animations again from the beginning"}),
            M::def<"GetEffect3DList", effectList, "etEffect3DList">(
                {nullptr,
                 "The CEffect3D objects the extension made"}),
        },
        {baseSet()});
    defineType(CModExType, "CModEx", table, initModEx, false, false,
               "CModEx()\nThe effects and texture animations of a mod extension file, put on a 3D sprite with Apply");
    addTypesToModule("C_publicEx", {{"CModEx", &CModExType}});
}

}  // namespace engine::bindings
