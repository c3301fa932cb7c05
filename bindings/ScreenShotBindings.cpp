/*
 * Lets scripts take pictures of the window or of one camera, either at once or through a callback.
 * The immediate methods wrap and return the texture; the others turn a CCallFunc into an engine
 * callback with callbackOf, start the capture and return None. That callback keeps the action
 * alive until the capture lets go of it. Cameras are named either by an index, which flagOf turns
 * into a flag, or by a CCamera object.
 */
#include "bindings/ScreenShotBindings.h"

#include <memory>

#include "bindings/ActionBindings.h"
#include "bindings/SceneBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/Camera.h"
#include "engine/2d/ScreenShot.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"

namespace engine::bindings {
namespace {

PyTypeObject g_screenShot = blankTypeObject("CScreenShot", 0);

using S = Methods<ScreenShot, "ScreenShot">;

struct Options {
    // The initial values are the script-visible defaults, since parsing writes only to the
    // optional arguments that were given.
    float scale = 1.0f;
    // After parsing this points into the script's own string, so it is good only while the call's
    // arguments are alive.
    const char* path = "";
    // The format code B stores the low eight bits without a range check, so a script's 331 arrives
    // as 75.
    unsigned char quality = 75;
};

// The request's callback: the CCallFunc called with the texture's CTexture2D first (None when
// there is none), once. Null for None.
ScreenShot::Callback callbackOf(PyObject* callFunc, bool& ok) {
    // An empty callback is a valid result for None, so ok is what tells it from a refusal; when ok
    // is false a TypeError is set and the caller must return nullptr.
    ok = true;
    if (callFunc == Py_None) return {};
    // The cast gives null both for a null action and for an action of another kind, so both end in
    // the same TypeError.
    auto* call = dynamic_cast<CallFunc*>(actionArgument(callFunc));
    if (!call) {
        PyErr_SetString(PyExc_TypeError, "ScreenShot: callFunc must be a CCallFunc or None");
        ok = false;
        return {};
    }
    // The deleter below balances this retain. Copies of the returned callback share the one
    // holder, and the action is released when the last copy goes.
    call->retain();
    std::shared_ptr<CallFunc> held(call, [](CallFunc* c) { c->release(); });
    return [held](Texture2D* texture) {
        PyObject* wrapper = texture ? wrapTexture(texture) : nullptr;  // links the texture's script object
        // A failed wrap leaves an exception set, which must not be pending when the callable runs;
        // the call then goes ahead regardless.
        PyErr_Clear();
        held->executeWithNode(texture);
        // The reference is kept until here so that the texture's script object outlives the call
        // that receives it.
        Py_XDECREF(wrapper);
    };
}

PyObject* getTexture(ScreenShot& shot, PyObject* args, PyObject* kwargs) {
    Options o;
    if (!parseArgs(args, kwargs, "|fsB:GetTexture", {"scale", "outputPath", "saveQuality"}, &o.scale, &o.path, &o.quality))
        return nullptr;
    logError("WARNING:CScreenShot GetTexture() is deprecated, you should use GetTextureWithCallFunc() instead!");
    return wrapTexture(shot.getTexture(o.scale, o.path, o.quality));
}

PyObject* getTextureWithCallFunc(ScreenShot& shot, PyObject* args, PyObject* kwargs) {
    Options o;
    PyObject* callFunc = nullptr;
    if (!parseArgs(args, kwargs, "O|fsB:GetTextureWithCallFunc", {"", "scale", "outputPath", "saveQuality"}, &callFunc, &o.scale, &o.path,
                   &o.quality))
        return nullptr;
    // None ends the call before any capture is asked for, even when a path was given. The two
    // camera methods below differ: there None becomes an empty callback and the capture still
    // starts.
    if (callFunc == Py_None) Py_RETURN_NONE;
    bool ok = false;
    ScreenShot::Callback callback = callbackOf(callFunc, ok);
    if (!ok) return nullptr;
    shot.getTexture(o.scale, o.path, o.quality, std::move(callback));
    Py_RETURN_NONE;
}

// The modulo keeps the shift below 32, beyond which it would be undefined. Index 3 gives 8, and so
// does 35, as 35 % 32 is 3; indices 16 to 31 set a bit above the 16 kept and give 0.
std::uint16_t flagOf(unsigned char index) { return static_cast<std::uint16_t>(1u << (index % 32)); }

PyObject* getCameraTexture(ScreenShot& shot, PyObject* args, PyObject* kwargs) {
    unsigned char index = 0;
    float scale = 1.0f;
    if (!parseArgs(args, kwargs, "B|f:GetCameraTexture", {"", "scale"}, &index, &scale)) return nullptr;
    return wrapTexture(shot.getCameraTexture(flagOf(index), scale, "", 75));
}

PyObject* getCameraTextureWithCallFunc(ScreenShot& shot, PyObject* args, PyObject* kwargs) {
    unsigned char index = 0;
    Options o;
    PyObject* callFunc = nullptr;
    if (!parseArgs(args, kwargs, "BO|fsB:GetCameraTextureWithCallFunc", {"", "", "scale", "outputPath", "saveQuality"}, &index, &callFunc, &o.scale,
                   &o.path, &o.quality))
        return nullptr;
    bool ok = false;
    ScreenShot::Callback callback = callbackOf(callFunc, ok);
    // Checked before the capture starts, so a wrong callFunc raises without a picture being taken.
    if (!ok) return nullptr;
    shot.getCameraTexture(flagOf(index), o.scale, o.path, o.quality, std::move(callback));
    Py_RETURN_NONE;
}

PyObject* getTargetCameraTextureWithCallFunc(ScreenShot& shot, PyObject* args, PyObject* kwargs) {
    PyObject* cameraObject = nullptr;
    PyObject* callFunc = nullptr;
    Options o;
    if (!parseArgs(args, kwargs, "OO|fsB:GetTargetCameraTextureWithCallFunc", {"", "", "scale", "outputPath", "saveQuality"}, &cameraObject, &callFunc,
                   &o.scale, &o.path, &o.quality))
        return nullptr;
    bool ok = false;
    ScreenShot::Callback callback = callbackOf(callFunc, ok);
    if (!ok) return nullptr;
    // With no camera behind the object nothing is captured: the callback is dropped uncalled and
    // the script still gets None.
    if (Camera* camera = engineObject<Camera>(cameraObject))
        shot.captureCamera(camera, o.scale, o.path, o.quality, std::move(callback));
    Py_RETURN_NONE;
}

int initScreenShot(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    auto* shot = new ScreenShot();
    shot->autorelease();
    return linkCreated(self, shot);
}

}  // namespace

void defineScreenShotType() {
    // These entries are raw because the functions parse their own tuple and keywords, which is how
    // the defaults in Options take effect.
    PyMethodDef* methods = buildTable(
        {
            S::raw<"GetTexture", getTexture>(
                {"scale: float = 1, outputPath: str = '', saveQuality: int = 75 -> CTexture2D or None",
                 "Takes a picture of the screen at once (old; use GetTextureWithCallFunc), saved to outputPath when "
                 "given"}),
            S::raw<"GetTextureWithCallFunc", getTextureWithCallFunc>(
                {"callFunc: CCallFunc or None, scale: float = 1, outputPath: str = '', saveQuality: int = 75 -> None",
                 "Takes a picture of the next frame; callFunc's callable gets its CTexture2D before its own arguments, "
                 "and outputPath (.png, .jpg, .webp or .bmp, by the name's last extension; a relative one is below "
                 "bin/) is written in the background; a file it cannot write gives the callable None and an error "
                 "line with the reason (such as a folder that is not there or another extension) and the script "
                 "line of the call; asked for while paused, the call comes after SetPause(False)"}),
            S::raw<"GetCameraTexture", getCameraTexture>(
                {"cameraIndex: int, scale: float = 1 -> CTexture2D or None",
                 "Takes a picture of what one camera sees, at once"}),
            S::raw<"GetCameraTextureWithCallFunc", getCameraTextureWithCallFunc>(
                {"cameraIndex: int, callFunc: CCallFunc or None, scale: float = 1, outputPath: str = '', saveQuality: "
                 "int = 75 -> None",
                 "Takes a picture of what one camera sees in the next frame; callFunc runs with its texture"}),
            S::raw<"GetTargetCameraTextureWithCallFunc", getTargetCameraTextureWithCallFunc>(
                {"camera: CCamera, callFunc: CCallFunc or None, scale: float = 1, outputPath: str = '', saveQuality: "
                 "int = 75 -> None",
                 "Takes a picture of what the camera sees in the next frame; callFunc runs with its texture"}),
        },
        {baseSet()});
    defineType(g_screenShot, "CScreenShot", methods, initScreenShot, false, true,
               "CScreenShot()\n"
               "Takes pictures of the window or of what a camera sees");
}

}  // namespace engine::bindings
