#pragma once
// CSprite3D: the script type of 3D sprites; C_extend's initialiser places it in C_object. Its
// own methods come before the Node set.
#include <functional>

#include "bindings/BindingFrame.h"
#include "bindings/SpriteBindings.h"
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CSprite3DType;

void defineSprite3DType();
// The Sprite3D methods every 3D sprite type carries after its own, before the Node set.
const PyMethodDef* sprite3DSet();

// The two ways the 3D sprite types report a file that does not load.
void reportFailedCreation(const char* label, const char* file);
void logFailedInit(const char* label, const char* file);

// The creation of a 3D sprite type's initialiser: "|si" filename, pixelFormat; an empty name
// makes an empty sprite, a name T::create(name) under the pixel format. A failed parse is
// reported with the label; a file that does not load goes to failed(label, name).
template <class T>
T* createSprite3DOfType(PyObject* args, PyObject* kwargs, const char* label,
                        void (*failed)(const char* label, const char* file) = reportFailedCreation) {
    const char* file = "";
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "|si", {"filename", "pixelFormat"}, &file, &pixelFormat)) {
        reportParseFailure(label);
        return nullptr;
    }
    if (!*file) return T::create();
    T* sprite = withPixelFormat(pixelFormat, [&] { return T::create(file); });
    if (!sprite) failed(label, file);
    return sprite;
}

// A script callable called with (code, param): nothing once a bound method's instance is gone.
std::function<void(int)> codeCallback(PyObject* callback, PyObject* param);

}  // namespace engine::bindings
