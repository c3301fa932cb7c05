/*
 * Gives scripts the CSortSprite3D type, a 3D sprite whose mesh triangles can be sorted for a
 * camera. defineSortSprite3DType builds the method table from the two methods here plus the 3D
 * sprite and node sets, defines the type with createSprite behind its initialiser, and then
 * registers it as an extend object type. Both methods raise on bad arguments, and sorting also
 * refuses an object that is not a live camera.
 */
#include "bindings/SortSprite3DBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/CameraBindings.h"
#include "bindings/NodeBindings.h"
#include "bindings/Sprite3DBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/2d/Camera.h"
#include "script/ExtendObjectTypes.h"
#include "script/RefObject.h"
#include "sprite3d/SortSprite3D.h"

namespace engine::bindings {

PyTypeObject CSortSprite3DType = blankTypeObject("CSortSprite3D", 0);

namespace {

using S = Methods<SortSprite3D, "SortSprite3D">;

SortSprite3D* createSprite(PyObject* args, PyObject* kwargs) {
    return createSprite3DOfType<SortSprite3D>(args, kwargs, "SortSprite3D");
}

PyObject* initWithFile(SortSprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "s|i", {"", "pixelFormat"}, &path, &pixelFormat)) return nullptr;
    // path is borrowed from the script's str, which outlives this call, so the lambda can capture
    // it by reference.
    return toPython(withPixelFormat(pixelFormat, [&] { return sprite.initWithFile(path); }));
}

// Anything but a live camera raises, as a mistaken argument would otherwise sort nothing unsaid.
PyObject* sortTrianglesByCamera(SortSprite3D& sprite, PyObject* args, PyObject* kwargs) {
    PyObject* camera = nullptr;
    const char* meshName = "";
    if (!parseArgs(args, kwargs, "O|s", {"", "meshName"}, &camera, &meshName)) return nullptr;
    // Subclasses pass too, as PyObject_TypeCheck follows the base types. The static_cast below
    // rests on this test: it checks nothing at run time, so another type let in here would be used
    // as a Camera.
    const bool isCamera = PyObject_TypeCheck(camera, &CCameraType) || PyObject_TypeCheck(camera, &CViewportCameraType);
    Ref* ref = isCamera ? Python::liveRef(camera) : nullptr;
    if (!ref) {
        PyErr_Format(PyExc_TypeError, "SortTrianglesByCamera: the argument is not a live camera (%s)",
                     Py_TYPE(camera)->tp_name);
        return nullptr;
    }
    sprite.sortTrianglesByCamera(meshName, static_cast<Camera*>(ref));
    Py_RETURN_NONE;
}

}  // namespace

void defineSortSprite3DType() {
    PyMethodDef* methods = buildTable(
        {
            S::raw<"InitWithFile", initWithFile>(
                {"path: str, pixelFormat: int = -1 -> bool",
                 "Loads a model file into the sprite"}),
            S::raw<"SortTrianglesByCamera", sortTrianglesByCamera>(
                {"camera: CCamera, meshName: str = '' -> None",
                 "Sorts a mesh's triangles back to front for the camera ('' every mesh); TypeError for anything but a "
                 "live camera"}),
        },
        {sprite3DSet(), nodeSet()});
    defineType(CSortSprite3DType, "CSortSprite3D", methods, initWith<createSprite>, false, false,
               "CSortSprite3D(filename: str = '', pixelFormat: int = -1)\nA 3D model whose meshes are drawn "
               "sorted by their distance to a camera");
    Python::registerExtendObjectType(&CSortSprite3DType);
}

}  // namespace engine::bindings
