/*
 * Lets scripts record the bone poses of a 3D sprite's animation as numbered frames and show a
 * single frame later. Recordings are looked up by key in the shared Sprite3DFrameAnimCache, which
 * the frame setters consult before they touch the sprite, so a recording has to be there before
 * one of its frames can be shown. The capture methods parse their arguments, turn the optional
 * time list into floats and pass everything on; the asynchronous one also packs the script's
 * callback into a completion. Argument mistakes raise a Python error, while a wrong key or frame
 * number is only logged.
 */
#include "bindings/CaptureFrameSprite3DBindings.h"

#include <memory>
#include <string>
#include <vector>

#include "bindings/BindingTypes.h"
#include "bindings/HeldTarget.h"
#include "bindings/NodeBindings.h"
#include "bindings/Sprite3DBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/base/Log.h"
#include "script/Call.h"
#include "script/ExtendObjectTypes.h"
#include "script/RefObject.h"
#include "script/StackTrace.h"
#include "sprite3d/CaptureFrameSprite3D.h"
#include "sprite3d/Sprite3DFrameAnimCache.h"

namespace engine::bindings {

PyTypeObject CCaptureFrameSprite3DType = blankTypeObject("CCaptureFrameSprite3D", 0);

namespace {

using S = Methods<CaptureFrameSprite3D, "CaptureFrameSprite3D">;

// Takes the constructor's arguments as they are; the shared 3D sprite creator parses them, with
// the type's name for its messages. The type's __init__ runs it through initWith.
CaptureFrameSprite3D* createSprite(PyObject* args, PyObject* kwargs) {
    return createSprite3DOfType<CaptureFrameSprite3D>(args, kwargs, "CaptureFrameSprite3D");
}

// The optional time list: None or an empty sequence is none; it must hold frameCount numbers.
// False after the method's report, with the error set.
bool timeList(PyObject* list, int frameCount, const char* label, std::vector<float>& out) {
    // Null stands for an argument the script left out, as the callers start their list pointer at
    // null. In both cases out stays empty and the count is not checked.
    if (!list || list == Py_None) return true;
    // Accepts any iterable: a list or tuple is used as it is, anything else is first gathered into
    // a list. The new reference keeps the items alive while the loop reads them, since the items
    // themselves are only borrowed.
    Python::PyRef items = Python::PyRef::steal(PySequence_Fast(list, "animTimeList must be a list of numbers"));
    if (!items) return Python::argumentError(label), false;
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(items.get());
    for (Py_ssize_t i = 0; i < count; ++i) {
        const double time = PyFloat_AsDouble(PySequence_Fast_GET_ITEM(items.get(), i));
        // -1.0 is both a legal number and the failure answer of PyFloat_AsDouble, so only a
        // pending Python error tells the two apart. The comma runs the report and then answers
        // false.
        if (time == -1.0 && PyErr_Occurred()) return Python::argumentError(label), false;
        out.push_back(static_cast<float>(time));
    }
    // With a frameCount of 3, a list of 3 times passes and so does an empty one, but 2 or 4 times
    // are refused. The test comes after the loop, so an item that is no number is reported first.
    if (count == 0 || count == frameCount) return true;
    Python::argumentError(label);
    logErrorDebug("animTimeList size must equals to frameCount");
    return false;
}

// CaptureAnimFrameData(animPath, frameCount, animTimeList=None, cacheKey="", useCache=1).
PyObject* captureAnimFrameData(CaptureFrameSprite3D& sprite, PyObject* args, PyObject* kwargs) {
    constexpr const char* kLabel = "CaptureFrameSprite3D::CaptureAnimFrameData";
    const char* path = nullptr;
    int frameCount = 0;
    // Stays null when animTimeList is omitted, which timeList takes as no list.
    PyObject* list = nullptr;
    const char* key = "";
    unsigned char useCache = 1;
    // The path and the frame count are positional only, the rest may be named. path and key point
    // into texts owned by the arguments and need no freeing.
    if (!parseArgs(args, kwargs, "si|OsB", {"", "", "animTimeList", "cacheKey", "useCache"}, &path, &frameCount, &list,
                   &key, &useCache))
        return Python::argumentError(kLabel);
    std::vector<float> times;
    // Runs before the sprite is touched, so a bad list leaves it as it was.
    if (!timeList(list, frameCount, kLabel, times)) return nullptr;
    sprite.captureAnimFrameData(path, frameCount, times, key, useCache != 0);
    Py_RETURN_NONE;
}

// CaptureCurAnimFrameData(frameCount, animTimeList=None, cacheKey="", useCache=1).
PyObject* captureCurAnimFrameData(CaptureFrameSprite3D& sprite, PyObject* args, PyObject* kwargs) {
    constexpr const char* kLabel = "CaptureFrameSprite3D::CaptureCurAnimFrameData";
    int frameCount = 0;
    PyObject* list = nullptr;
    const char* key = "";
    unsigned char useCache = 1;
    if (!parseArgs(args, kwargs, "i|OsB", {"", "animTimeList", "cacheKey", "useCache"}, &frameCount, &list, &key,
                   &useCache))
        return Python::argumentError(kLabel);
    std::vector<float> times;
    if (!timeList(list, frameCount, kLabel, times)) return nullptr;
    sprite.captureCurAnimFrameData(frameCount, times, key, useCache != 0);
    Py_RETURN_NONE;
}

// The completion of an asynchronous capture: callback(sprite's wrapper or None, param or None).
// A bound method is held weakly, the param strongly until the call.
CaptureFrameSprite3D::CaptureDone captureDone(PyObject* callback, PyObject* param) {
    // Shared, so that copies of the completion use one held target instead of each making its own.
    auto held = std::make_shared<HeldTarget>(callback);
    // param is a counted Python reference inside the completion, so copying or destroying the
    // completion changes its count; that must happen while the interpreter lock is held.
    return [held, param = Python::PyRef::borrow(param ? param : Py_None)](CaptureFrameSprite3D* sprite) {
        // Gives a strong reference for the length of the call. It is empty when the object behind
        // a bound method has gone in the meantime, and the capture then ends without calling
        // anyone.
        const Python::PyRef target = held->callable();
        if (!target) return;
        // A sprite that has no wrapper at this moment is passed as None, so a callback must be
        // ready for that.
        auto* wrapper = static_cast<PyObject*>(sprite->getPyObject());
        Python::callObject(target.get(), nullptr, nullptr, "(OO)", wrapper ? wrapper : Py_None, param.get());
    };
}

// CaptureCurAnimFrameDataAsync(frameCount, callback, callbackParam, animTimeList=None,
// cacheKey="", useCache=1).
PyObject* captureCurAnimFrameDataAsync(CaptureFrameSprite3D& sprite, PyObject* args, PyObject* kwargs) {
    constexpr const char* kLabel = "CaptureFrameSprite3D::CaptureCurAnimFrameDataAsync";
    int frameCount = 0;
    PyObject* callback = nullptr;
    PyObject* param = nullptr;
    PyObject* list = nullptr;
    const char* key = "";
    unsigned char useCache = 1;
    if (!parseArgs(args, kwargs, "iOO|OsB", {"", "", "", "animTimeList", "cacheKey", "useCache"}, &frameCount, &callback,
                   &param, &list, &key, &useCache))
        return Python::argumentError(kLabel);
    std::vector<float> times;
    if (!timeList(list, frameCount, kLabel, times)) return nullptr;
    // The times are already plain floats here, so changes the script makes to its list while the
    // capture is under way have no effect on it. callback and param travel inside the completion,
    // which keeps them usable after this call has returned.
    sprite.captureCurAnimFrameDataAsync(frameCount, captureDone(callback, param), times, key, useCache != 0);
    Py_RETURN_NONE;
}

// A frame of no recording, or past the recorded ones, would show nothing of it: refused with
// the line and the script line, and the frame shown stays.
bool recordedFrame(const char* method, const std::string& key, int index) {
    // The missing recording has to be ruled out first, because the range test reads its frame
    // count.
    const Sprite3DFrameDataGT* recording = Sprite3DFrameAnimCache::getInstance()->getFrameData(key);
    if (!recording)
        logError("ERROR: CCaptureFrameSprite3D.%s: found cache key '%s', expected the key of a recording "
                 "(none is kept under it), py stack:\n: %s",
                 method, key.c_str(), Python::GetCurStackTrace().c_str());
    else if (index < 0 || index >= recording->frameCount)
        logError("ERROR: CCaptureFrameSprite3D.%s: found frame %d, expected 0 to %d (the %d frames recorded under "
                 "'%s'), py stack:\n: %s",
                 method, index, recording->frameCount - 1, recording->frameCount, key.c_str(),
                 Python::GetCurStackTrace().c_str());
    else
        return true;
    // Reached from both logged cases. No Python error is set, so the script carries on and the
    // setter answers None as usual.
    return false;
}

PyObject* setFrameIndex(CaptureFrameSprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* key = nullptr;
    int index = 0;
    if (!parseArgs(args, kwargs, "si", {"", ""}, &key, &index))
        return Python::argumentError("CaptureFrameSprite3D::SetFrameIndex");
    if (recordedFrame("SetFrameIndex", key, index)) sprite.setFrameIndex(key, index);
    Py_RETURN_NONE;
}

PyObject* setFrameIndexFromLastCacheKey(CaptureFrameSprite3D& sprite, PyObject* args, PyObject* kwargs) {
    int index = 0;
    if (!parseArgs(args, kwargs, "i", {""}, &index))
        return Python::argumentError("CaptureFrameSprite3D::SetFrameIndexFromLastCacheKey");
    // Checks against the sprite's own last key, so this is refused in the same way when no
    // recording is kept under that key.
    if (recordedFrame("SetFrameIndexFromLastCacheKey", sprite.getLastCacheKey(), index))
        sprite.setFrameIndexFromLastCacheKey(index);
    Py_RETURN_NONE;
}

PyObject* isAlreadyCached(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    const char* key = nullptr;
    if (!parseArgs(args, kwargs, "s", {""}, &key)) return Python::argumentError("CaptureFrameSprite3D::IsAlreadyCached");
    // The lookup uses the key that captureCacheKey returns, not the script's text itself; the
    // other texts passed are a source name and labels.
    const std::string fitted = captureCacheKey(key, "bindings/CaptureFrameSprite3DBindings",
                                               "CaptureFrameSprite3D_IsAlreadyCached",
                                               "CaptureFrameSprite3D_IsAlreadyCached:");
    // The comparison is a plain bool, so the script receives 1 or 0.
    return toPython(Sprite3DFrameAnimCache::getInstance()->getFrameData(fitted) != nullptr);
}

// SetCacheBonesData(bonesNameList=None, cacheKey="", useCache=1): every item read as a text.
PyObject* setCacheBonesData(CaptureFrameSprite3D& sprite, PyObject* args, PyObject* kwargs) {
    constexpr const char* kLabel = "CaptureFrameSprite3D::SetCacheBonesData";
    PyObject* list = nullptr;
    const char* key = "";
    unsigned char useCache = 1;
    if (!parseArgs(args, kwargs, "|OsB", {"bonesNameList", "cacheKey", "useCache"}, &list, &key, &useCache))
        return Python::argumentError(kLabel);
    std::vector<std::string> names;
    if (list && list != Py_None) {
        // The new reference must outlive the loop, which reads borrowed items from it.
        Python::PyRef items = Python::PyRef::steal(PySequence_Fast(list, "bonesNameList must be a list of texts"));
        if (!items) return Python::argumentError(kLabel);
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.get()); ++i) {
            const char* name = nullptr;
            // Fails with a Python error for an item that is not a str, before anything has been
            // given to the sprite. The text found is borrowed from the item, and the next line
            // copies it into its own string.
            if (!PyArg_Parse(PySequence_Fast_GET_ITEM(items.get(), i), "s", &name)) return Python::argumentError(kLabel);
            names.emplace_back(name);
        }
    }
    // An omitted list, None and an empty list all arrive here as an empty vector, so the sprite
    // cannot tell them apart.
    sprite.setCacheBonesData(names, key, useCache != 0);
    Py_RETURN_NONE;
}

PyObject* loadCachedFrameData(CaptureFrameSprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* key = nullptr;
    if (!parseArgs(args, kwargs, "s", {""}, &key)) return Python::argumentError("CaptureFrameSprite3D::LoadCachedFrameData");
    return toPython(sprite.loadCachedFrameData(key));
}

}  // namespace

// Joins the methods above with the sets for 3D sprites and nodes, so the type carries all three in
// one table.
void defineCaptureFrameSprite3DType() {
    PyMethodDef* methods = buildTable(
        {
            S::raw<"CaptureAnimFrameData", captureAnimFrameData>(
                {"animPath: str, frameCount: int, animTimeList: list = None, cacheKey: str = '', useCache: bool = "
                 "True -> None",
                 "Records the bone poses of frameCount frames of an animation file (at the times of animTimeList, "
                 "else evenly), kept under cacheKey"}),
            S::raw<"CaptureCurAnimFrameData", captureCurAnimFrameData>(
                {"frameCount: int, animTimeList: list = None, cacheKey: str = '', useCache: bool = True -> None",
                 "Records the bone poses of frameCount frames of the current animation"}),
            S::raw<"CaptureCurAnimFrameDataAsync", captureCurAnimFrameDataAsync>(
                {"frameCount: int, callback: object, callbackParam: object, animTimeList: list = None, cacheKey: str "
                 "= '', useCache: bool = True -> None",
                 "Records the current animation's frames in the background, then calls callback(sprite, "
                 "callbackParam)"}),
            S::raw<"SetFrameIndex", setFrameIndex, "CaptureFrameSprite3D_SetFrameIndex">(
                {"cacheKey: str, index: int -> None",
                 "Shows a recorded frame of the recording under cacheKey; a key of no recording or an index past "
                 "its frames logs a line with the script line and keeps the frame shown"}),
            S::raw<"SetFrameIndexFromLastCacheKey", setFrameIndexFromLastCacheKey,
                   "CaptureFrameSprite3D_SetFrameIndexFromLastCacheKey">(
                {"index: int -> None", "Shows a recorded frame of the last recording, refused as SetFrameIndex's"}),
            S::def<"GetCurFrameIndex", &CaptureFrameSprite3D::getCurFrameIndex,
                   "CaptureFrameSprite3D_GetCurFrameIndex">({nullptr, "The recorded frame shown"}),
            S::statik<"IsAlreadyCached", isAlreadyCached>(
                {"cacheKey: str -> bool", "Whether a recording is kept under cacheKey"}),
            S::raw<"SetCacheBonesData", setCacheBonesData>(
                {"bonesNameList: list = None, cacheKey: str = '', useCache: bool = True -> None",
                 "Chooses the bones a recording keeps (None: every bone)"}),
            S::raw<"LoadCachedFrameData", loadCachedFrameData>(
                {"cacheKey: str -> bool", "Uses the recording kept under cacheKey; False when there is none"}),
        },
        {sprite3DSet(), nodeSet()});
    defineType(CCaptureFrameSprite3DType, "CCaptureFrameSprite3D", methods, initWith<createSprite>, false, false,
               "CCaptureFrameSprite3D(filename: str = '', pixelFormat: int = -1)\n"
               "A 3D sprite whose animation frames can be recorded and shown again without animating");
    // Comes last, so that the type being registered has already been filled by defineType.
    Python::registerExtendObjectType(&CCaptureFrameSprite3DType);
}

}  // namespace engine::bindings
