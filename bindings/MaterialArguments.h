#pragma once
// The 2D-material methods that several script types share (a material, a shader sprite, a
// particle system): SetHSL ("B|iii"), SetSimplePal ("BO") and SetMaterialObj ("O"), written once
// over any engine class with the same operations.
#include <array>

#include "bindings/BindingFrame.h"
#include "bindings/MaterialBindings.h"

namespace engine::bindings {

// SetSimplePal's arguments: an on-flag and, when it is set, nine integers 0..255 as a tuple or a
// list, each taken as a fraction of 255. Failures are reported under the owner's labels
// ("<owner>::<method>_ParseArgv", "_PyTuple_Check", "_ParseTuple"; the method SetSimplePal unless
// another is named) and leave a TypeError of the label pending.
bool parseSimplePalArguments(PyObject* args, const char* owner, bool& on, std::array<float, 9>& values,
                             const char* method = "SetSimplePal");
// The reference line of the SetSimplePal methods that parse with it.
extern const char* const kSimplePalDoc;

template <class T>
PyObject* setHSLMethod(T& object, PyObject* args, PyObject* kwargs) {
    unsigned char on = 0;
    int hue = 0, saturation = 0, bright = 0;
    if (!parseArgs(args, kwargs, "B|iii", {"", "hue", "saturation", "bright"}, &on, &hue, &saturation, &bright))
        return nullptr;
    object.setHSL(on != 0, hue, saturation, bright);
    Py_RETURN_NONE;
}

template <class T, Text Owner>
PyObject* setSimplePalMethod(T& object, PyObject* args, PyObject*) {
    bool on = false;
    std::array<float, 9> values{};
    if (!parseSimplePalArguments(args, Owner.value, on, values)) return nullptr;
    return toPython(object.setSimplePal(on, values));
}

template <class T>
PyObject* setMaterialObjMethod(T& object, PyObject* args, PyObject*) {
    MaterialObj2D* material = nullptr;
    if (!parseMaterialObj2DArgument(args, material)) return nullptr;
    object.setMaterialObj(material);
    Py_RETURN_NONE;
}

}  // namespace engine::bindings
