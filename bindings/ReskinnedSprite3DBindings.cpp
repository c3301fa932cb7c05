#include "bindings/ReskinnedSprite3DBindings.h"

#include <optional>

#include "bindings/BindingTypes.h"
#include "bindings/NodeBindings.h"
#include "bindings/Sprite3DBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/base/Log.h"
#include "script/ExtendObjectTypes.h"
#include "script/PyRef.h"
#include "sprite3d/ReskinnedSprite3D.h"

namespace engine::bindings {

PyTypeObject CReskinnedSprite3DType = blankTypeObject("CReskinnedSprite3D", 0);

namespace {

using S = Methods<ReskinnedSprite3D, "ReskinnedSprite3D">;

// The first two items of a sequence as (u, v).
bool readPair(PyObject* item, Vec2& out) {
    Python::PyRef pair = Python::PyRef::steal(PySequence_Fast(item, "a (u, v) pair"));
    if (!pair.get() || PySequence_Fast_GET_SIZE(pair.get()) < 2) return false;
    out.x = float(PyFloat_AsDouble(PySequence_Fast_GET_ITEM(pair.get(), 0)));
    if (PyErr_Occurred()) return false;
    out.y = float(PyFloat_AsDouble(PySequence_Fast_GET_ITEM(pair.get(), 1)));
    return !PyErr_Occurred();
}

// Any sequence of 68 pairs; another length is reported. No conversion error stays set.
std::optional<FaceLandmarks> readFaceCoords(PyObject* coords) {
    Python::PyRef items = Python::PyRef::steal(PySequence_Fast(coords, "a list of 68 pairs"));
    if (!items.get() || PySequence_Fast_GET_SIZE(items.get()) != kFaceLandmarkCount) {
        PyErr_Clear();
        logErrorDebug("TexCoords Invalid");
        return std::nullopt;
    }
    FaceLandmarks landmarks;
    for (int i = 0; i < kFaceLandmarkCount; ++i)
        if (!readPair(PySequence_Fast_GET_ITEM(items.get(), i), landmarks[std::size_t(i)])) {
            PyErr_Clear();
            return std::nullopt;
        }
    return landmarks;
}

ReskinnedSprite3D* createSprite(PyObject* args, PyObject* kwargs) {
    return createSprite3DOfType<ReskinnedSprite3D>(args, kwargs, "ReskinnedSprite3D");
}

PyObject* initWithFile(ReskinnedSprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    const char* photo = nullptr;
    PyObject* coords = nullptr;
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "ssO|i", {"", "", "", "pixelFormat"}, &path, &photo, &coords, &pixelFormat))
        return nullptr;
    const std::optional<FaceLandmarks> landmarks = readFaceCoords(coords);
    if (!landmarks) return toPython(false);
    return toPython(
        withPixelFormat(pixelFormat, [&] { return sprite.initWithFileReskinByFacephoto(path, photo, *landmarks); }));
}

PyObject* updateFaceMesh(ReskinnedSprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* photo = nullptr;
    PyObject* coords = nullptr;
    if (!parseArgs(args, kwargs, "sO", {"", ""}, &photo, &coords)) return nullptr;
    if (const std::optional<FaceLandmarks> landmarks = readFaceCoords(coords))
        sprite.updateFaceMesh(photo, *landmarks);
    Py_RETURN_NONE;
}

}  // namespace

void defineReskinnedSprite3DType() {
    PyMethodDef* methods = buildTable(
        {
            S::raw<"InitWithFile", initWithFile, "InitWithFileReskinByFacephoto">(
                {"path: str, photo: str, coords: object, pixelFormat: int = -1 -> bool",
                 "Loads a model and reskins its face from a photo and its 68 (x, y) face landmark points"}),
            S::raw<"UpdateFaceMesh", updateFaceMesh>(
                {"photo: str, coords: object -> None",
                 "Reskins the face from another photo and its 68 (x, y) face landmark points"}),
        },
        {sprite3DSet(), nodeSet()});
    defineType(CReskinnedSprite3DType, "CReskinnedSprite3D", methods, initWith<createSprite>, false, false,
               "CReskinnedSprite3D(filename: str = '', pixelFormat: int = -1)\nA 3D model whose face texture is "
               "made from a photo and its landmarks (InitWithFile)");
    Python::registerExtendObjectType(&CReskinnedSprite3DType);
}

}  // namespace engine::bindings
