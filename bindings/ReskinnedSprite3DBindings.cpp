/*
 * Lets scripts load a 3D model and dress its face with a photo placed by 68 landmark points. Both
 * methods take the same path: parse the arguments, turn the landmarks into a fixed array, check
 * that the photo exists, then call the sprite. Bad landmarks stop the call with a log line and no
 * Python exception, while a missing photo is only logged and the call goes on. Construction and
 * the remaining methods come from the shared 3D sprite and node bindings.
 */
#include "bindings/ReskinnedSprite3DBindings.h"

#include <optional>
#include <string>

#include "bindings/BindingTypes.h"
#include "bindings/NodeBindings.h"
#include "bindings/Sprite3DBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "script/ExtendObjectTypes.h"
#include "script/PyRef.h"
#include "script/StackTrace.h"
#include "sprite3d/ReskinnedSprite3D.h"

namespace engine::bindings {

// Has external linkage because the header offers it to other bindings; it is blank until
// defineReskinnedSprite3DType has run.
PyTypeObject CReskinnedSprite3DType = blankTypeObject("CReskinnedSprite3D", 0);

namespace {

using S = Methods<ReskinnedSprite3D, "ReskinnedSprite3D">;

// The first two items of a sequence as (u, v).
bool readPair(PyObject* item, Vec2& out) {
    // PySequence_Fast returns a new reference, which PyRef takes over, so every return path
    // releases it. The items read from it are borrowed and need no release.
    Python::PyRef pair = Python::PyRef::steal(PySequence_Fast(item, "a (u, v) pair"));
    // Further items are ignored, so (x, y, z) reads as (x, y). A sequence that is too short
    // returns false without setting a Python error.
    if (!pair.get() || PySequence_Fast_GET_SIZE(pair.get()) < 2) return false;
    out.x = float(PyFloat_AsDouble(PySequence_Fast_GET_ITEM(pair.get(), 0)));
    // PyFloat_AsDouble signals failure with -1.0, which is also a valid coordinate, so only the
    // error indicator tells the two apart. It is checked before the second conversion so that no
    // call starts with an error pending.
    if (PyErr_Occurred()) return false;
    out.y = float(PyFloat_AsDouble(PySequence_Fast_GET_ITEM(pair.get(), 1)));
    return !PyErr_Occurred();
}

// Any sequence of 68 pairs; anything else is reported with the script line. No conversion
// error stays set.
std::optional<FaceLandmarks> readFaceCoords(const char* method, PyObject* coords) {
    Python::PyRef items = Python::PyRef::steal(PySequence_Fast(coords, "a list of 68 pairs"));
    // -1 marks an object that is no sequence, which keeps it apart from an empty one with 0 items
    // in the message below.
    const Py_ssize_t count = items.get() ? PySequence_Fast_GET_SIZE(items.get()) : -1;
    FaceLandmarks landmarks;
    // The count is settled before any item is fetched, because the item macro does no bounds
    // check. The loop then stops at the first pair that cannot be read.
    bool read = count == kFaceLandmarkCount;
    for (int i = 0; read && i < kFaceLandmarkCount; ++i)
        read = readPair(PySequence_Fast_GET_ITEM(items.get(), i), landmarks[std::size_t(i)]);
    if (read) return landmarks;
    // Both callers go on to return a normal value, so the conversion error must not stay pending.
    PyErr_Clear();
    // A list of 67 pairs is reported as '67 items'. If the line says '68 items', the count was
    // right and one of the pairs was bad.
    const std::string found = count < 0 ? std::string("no sequence") : std::to_string(count) + " items";
    logError("ERROR: CReskinnedSprite3D.%s: found %s of face landmarks, expected %d (x, y) pairs of numbers, "
             "py stack:\n: %s",
             method, found.c_str(), kFaceLandmarkCount, Python::GetCurStackTrace().c_str());
    return std::nullopt;
}

// A photo that is not there leaves the face without its picture: said with the script line.
void checkPhoto(const char* method, const char* photo) {
    // Only reports: callers carry on whatever the outcome. The name is resolved to a full path
    // first, and the existence test runs on that path.
    FileUtils& files = *FileUtils::getInstance();
    if (files.isFileExist(files.fullPathForFilename(photo))) return;
    logError("ERROR: CReskinnedSprite3D.%s: found photo '%s', which is not there, expected a picture file of "
             "Resources/, py stack:\n: %s",
             method, photo, Python::GetCurStackTrace().c_str());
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
    // Landmarks are read before the sprite is touched, so a refused list returns False with no
    // model loaded. Arguments of the wrong type raise instead.
    const std::optional<FaceLandmarks> landmarks = readFaceCoords("InitWithFile", coords);
    if (!landmarks) return toPython(false);
    checkPhoto("InitWithFile", photo);
    // The load runs inside withPixelFormat, which receives the requested format, or -1 when the
    // script gave none. The lambda captures by reference the locals of this call.
    return toPython(
        withPixelFormat(pixelFormat, [&] { return sprite.initWithFileReskinByFacephoto(path, photo, *landmarks); }));
}

PyObject* updateFaceMesh(ReskinnedSprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* photo = nullptr;
    PyObject* coords = nullptr;
    if (!parseArgs(args, kwargs, "sO", {"", ""}, &photo, &coords)) return nullptr;
    // The script gets None whether or not the landmarks were accepted; a refusal shows only in the
    // log, and the sprite is not called.
    if (const std::optional<FaceLandmarks> landmarks = readFaceCoords("UpdateFaceMesh", coords)) {
        checkPhoto("UpdateFaceMesh", photo);
        sprite.updateFaceMesh(photo, *landmarks);
    }
    Py_RETURN_NONE;
}

}  // namespace

void defineReskinnedSprite3DType() {
    PyMethodDef* methods = buildTable(
        {
            S::raw<"InitWithFile", initWithFile, "InitWithFileReskinByFacephoto">(
                {"path: str, photo: str, coords: object, pixelFormat: int = -1 -> bool",
                 "Loads a model and reskins its face from a photo and its 68 (x, y) face landmark points; other "
                 "landmarks answer False and a photo that is not there leaves the face without it, each with a "
                 "line and the script line"}),
            S::raw<"UpdateFaceMesh", updateFaceMesh>(
                {"photo: str, coords: object -> None",
                 "Reskins the face from another photo and its 68 (x, y) face landmark points, refused and told as "
                 "InitWithFile's"}),
        },
        {sprite3DSet(), nodeSet()});
    defineType(CReskinnedSprite3DType, "CReskinnedSprite3D", methods, initWith<createSprite>, false, false,
               "CReskinnedSprite3D(filename: str = '', pixelFormat: int = -1)\nA 3D model whose face texture is "
               "made from a photo and its landmarks (InitWithFile)");
    // Follows defineType so that the registry receives a type that has already been filled in.
    Python::registerExtendObjectType(&CReskinnedSprite3DType);
}

}  // namespace engine::bindings
