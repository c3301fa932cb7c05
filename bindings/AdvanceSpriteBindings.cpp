/*
 * Gives scripts a CAdvanceSprite type whose methods forward to a native AdvanceSprite. Functions
 * bound with A::def receive converted arguments, while those bound with A::raw parse args and
 * kwargs themselves because they take optional or keyword arguments, and return null on a parse
 * failure so that Python raises the error. Functions that take a list read all of it before they
 * touch the sprite, so a bad item changes nothing. defineAdvanceSpriteType builds the method
 * table, fills the type object with it and then tells the garbage collector about the callables a
 * sprite holds. Animations and callbacks live in the sprite, not here.
 */
#include "bindings/AdvanceSpriteBindings.h"

#include <map>
#include <vector>

#include "spritex/AdvanceSprite.h"
#include "bindings/BindingTypes.h"
#include "bindings/CollectedCallables.h"
#include "bindings/ShaderSpriteBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Log.h"
#include "script/PyRef.h"

namespace engine::bindings {
namespace {

// Blank until defineAdvanceSpriteType hands it to defineType, so nothing may create a sprite from
// a script before that call.
PyTypeObject g_advanceSprite = blankTypeObject("CAdvanceSprite", 0);

using A = Methods<AdvanceSprite, "AdvanceSprite">;

// A method object or any other callable is a callback (a bound method is then held weakly and
// called by name); anything else is none.
PyObject* callbackOf(PyObject* object) { return object && PyCallable_Check(object) ? object : nullptr; }

// Loaders: a name, a file and an optional pixel format in force for the call.
template <bool (*Load)(AdvanceSprite&, const char*, const char*)>
PyObject* loadNamedFile(AdvanceSprite& sprite, PyObject* args, PyObject* kwargs) {
    // The empty names passed to parseArgs make name and file positional only, so pixelFormat is
    // the one argument that can be given by keyword. It stays at -1 when the script leaves it out,
    // and that value goes to withPixelFormat unchanged.
    const char *name = nullptr, *file = nullptr;
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "ss|i", {"", "", "pixelFormat"}, &name, &file, &pixelFormat)) return nullptr;
    // Load runs inside the lambda so that the whole load happens while withPixelFormat has the
    // format in force. Calling Load first and passing its result in would load with whatever
    // format was set before.
    return toPython(withPixelFormat(pixelFormat, [&] { return Load(sprite, name, file); }));
}

// Same scheme as loadNamedFile for loaders that need a single string; a separate template is
// needed because the format string and the signature of Load differ.
template <bool (*Load)(AdvanceSprite&, const char*)>
PyObject* loadConfig(AdvanceSprite& sprite, PyObject* args, PyObject* kwargs) {
    const char* config = nullptr;
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "s|i", {"", "pixelFormat"}, &config, &pixelFormat)) return nullptr;
    return toPython(withPixelFormat(pixelFormat, [&] { return Load(sprite, config); }));
}

// These free functions give the member calls the exact signatures the two loader templates accept
// as their Load argument, so argument parsing and pixel format handling are written once per
// signature.
bool plistLoad(AdvanceSprite& s, const char* name, const char* file) { return s.initWithPlistFile(name, file); }
bool gifLoad(AdvanceSprite& s, const char* name, const char* file) { return s.initWithGif(name, file); }
bool configLoad(AdvanceSprite& s, const char* config) { return s.loadAnimConfig(config); }
// The choice is made on each call from the sprite's own setting. With background loading off, the
// script still gets its animations through initWithAnimConfig, so callers need no branch of their
// own.
bool configLoadAsync(AdvanceSprite& s, const char* config) {
    return s.isAsyncEnabled() ? s.initWithAnimConfigAsync(config) : s.initWithAnimConfig(config, true);
}

// A value that is not callable only produces a log line and leaves the callback set earlier in
// place. None counts as not callable, so passing it does not clear the callback.
void setKeyFrameCallback(AdvanceSprite& sprite, PyObject* callback) {
    if (PyObject* callable = callbackOf(callback)) sprite.setKeyFrameCallback(callable);
    else log("Can't call SetKeyFrameCallback!!");
}

// The list is taken whole or not at all: for two frames followed by the number 5, the loop stops
// at the third item, nothing is added and the answer is False. An empty list counts as valid and
// is passed on with no frames.
PyObject* addFramesWithSpriteFrames(AdvanceSprite& sprite, PyObject* list, std::string name) {
    // PySequence_Fast returns a list or tuple as it is and copies any other iterable into a new
    // list. For a generator that new list may be the only owner of the frame wrappers, so items
    // has to live until the sprite has been given the frames.
    Python::PyRef items = Python::PyRef::steal(PySequence_Fast(list, "a list of sprite frames"));
    std::vector<SpriteFrame*> frames;
    bool valid = items.get() != nullptr;
    for (Py_ssize_t i = 0; valid && i < PySequence_Fast_GET_SIZE(items.get()); ++i) {
        SpriteFrame* frame = engineObject<SpriteFrame>(PySequence_Fast_GET_ITEM(items.get(), i));
        if (frame) frames.push_back(frame);
        else valid = false;
    }
    if (!valid) {
        // A non-iterable argument leaves a Python exception pending. It must be cleared here
        // because returning False with an exception set would make the interpreter raise a
        // SystemError.
        PyErr_Clear();
        logError("ERROR: AdvanceSprite AddFramesWithSpriteFrames:%s list is not valid!", name.c_str());
        return toPython(false);
    }
    sprite.addFramesWithSpriteFrames(name, frames);
    return toPython(true);
}

PyObject* setTimeScale(AdvanceSprite& sprite, PyObject* args, PyObject* kwargs) {
    // Called without an argument, the method puts the speed back to normal, since the default of
    // 1.0 is then passed on.
    float scale = 1.0f;
    if (!parseArgs(args, kwargs, "|f", {""}, &scale)) return nullptr;
    sprite.setTimeScale(scale);
    Py_RETURN_NONE;
}

PyObject* framesPerSecondByName(AdvanceSprite& sprite, PyObject* args, PyObject* kwargs) {
    const char* name = "";
    if (!parseArgs(args, kwargs, "|s", {"animName"}, &name)) return nullptr;
    return toPython(sprite.getFramesPerSecondByName(name));
}

// Copies the rates through a std::map, so the names enter the dict in sorted order whatever order
// the sprite keeps them in.
PyObject* framesPerSecondDict(AdvanceSprite& sprite) {
    std::map<std::string, int> rates;
    sprite.getFramesPerSecondDict(rates);
    if (rates.empty()) Py_RETURN_NONE;
    Python::PyRef dict = Python::PyRef::steal(PyDict_New());
    // PyDict_SetItemString takes its own reference, so the one held by value is dropped at the end
    // of each turn. A failed PyDict_New is caught inside the loop, which runs at least once
    // because an empty map has already returned None.
    for (const auto& [name, fps] : rates) {
        Python::PyRef value = Python::PyRef::steal(toPython(fps));
        if (!dict || !value || PyDict_SetItemString(dict.get(), name.c_str(), value.get()) != 0) return nullptr;
    }
    return dict.release();
}

PyObject* setFrameOffsetsToAnimation(AdvanceSprite& sprite, std::string name, PyObject* list) {
    Python::PyRef items = Python::PyRef::steal(PySequence_Fast(list, "a list of offsets"));
    std::vector<Vec2> offsets;
    for (Py_ssize_t i = 0; items && i < PySequence_Fast_GET_SIZE(items.get()); ++i) {
        Vec2 offset;
        // Each item must be a tuple of exactly two numbers; a list such as [1, 2] is refused. A
        // failure leaves the exception pending, and the check after the loop uses it to tell an
        // early break from a normal end.
        if (!PyArg_ParseTuple(PySequence_Fast_GET_ITEM(items.get(), i), "ff", &offset.x, &offset.y)) break;
        offsets.push_back(offset);
    }
    // For the offsets (1, 2) and (3,), the vector already holds one entry when the second fails,
    // but the function leaves here and the animation keeps its old offsets. The error goes to
    // reportParseFailure and the script gets None.
    if (!items || PyErr_Occurred()) {
        reportParseFailure("SetFrameOffsetsToAnimation");
        Py_RETURN_NONE;
    }
    sprite.setFrameOffsetsToAnimation(name, offsets);
    Py_RETURN_NONE;
}

// Arguments of the constructor call are ignored, so a script subclass may take its own. The sprite
// starts without animations, and linkCreated ties the new native object to the wrapper.
int initAdvanceSprite(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, AdvanceSprite::create());
}

}  // namespace

void defineAdvanceSpriteType() {
    PyMethodDef* methods = buildTable(
        {
            A::raw<"InitWithPlistFile", loadNamedFile<plistLoad>>(
                {"name: str, plist: str, pixelFormat: int = -1 -> bool",
                 "Adds an animation under name from a sprite-sheet plist and makes it current (pixelFormat, when "
                 "given, is the texture format used)"}),
            A::raw<"InitWithGif", loadNamedFile<gifLoad>>(
                {"name: str, file: str, pixelFormat: int = -1 -> bool",
                 "Adds an animation under name from the frames of a GIF file; False when the file is missing"}),
            A::raw<"InitWithAnimConfig", loadConfig<configLoad>>(
                {"config: str, pixelFormat: int = -1 -> bool", "Loads the animations of an animation configuration"}),
            A::raw<"AddFramesWithAnimConfig", loadConfig<configLoad>>(
                {"config: str, pixelFormat: int = -1 -> bool", "Adds the animations of an animation configuration"}),
            A::def<"FindAnimation", [](AdvanceSprite& s, std::string name) { return s.findAnimation(name); }>(
                {"name", "Whether an animation of that name was added"}),
            A::def<"SetCurAnimation", [](AdvanceSprite& s, std::string name) { return s.setCurAnimation(name); }>(
                {"name", "Makes the named animation current and shows its first frame; for a name the sprite lacks "
                         "it answers False and logs an error line with the names it has and the script line, and "
                         "the sprite stays on the frame it shows with GetCurAnimation answering that name"}),
            A::def<"GetCurAnimation", [](AdvanceSprite& s) { return s.getCurAnimationName(); }>(
                {nullptr, "The current animation's name"}),
            A::def<"StartAnimation", [](AdvanceSprite& s, int start, int end, int loops, PyObject* callback, int fps,
                                        bool pingPong, bool removeAtEnd) {
                // callbackOf turns None into a null pointer, so a script can pass None for
                // callback and still give fps, pingPong and removeAtEnd, which come after it.
                s.startAnimation(start, end, loops, callbackOf(callback), fps, pingPong, removeAtEnd);
            }>(
                {"start, end, loops, callback, fps, pingPong, removeAtEnd",
                 "Plays the current animation from frame start to end (-1: its ends) loops times, calling callback "
                 "at the end"}),
            A::def<"StopAnimation", &AdvanceSprite::stopAnimation, "stopAnimation">({nullptr, "Stops playing"}),
            A::def<"PlayAnimation", [](AdvanceSprite& s, std::string name, int loops, PyObject* callback) {
                s.playAnimation(name, loops, callbackOf(callback));
            }>({"name, loops, callback",
                "Makes the named animation current and plays it whole loops times (below 0: for ever) at its own "
                "frames per second; at the end of the last loop the sprite stops and calls callback() with no "
                "arguments (a callback that is not callable, such as None, plays with none); a name the sprite "
                "lacks is logged as SetCurAnimation logs it, and nothing plays"}),
            A::def<"PlayAnimationAndDelItself", [](AdvanceSprite& s, std::string name, int loops, PyObject* callback) {
                s.playAnimationAndDelItself(name, loops, callbackOf(callback));
            }>({"name, loops, callback",
                "Plays the named animation as PlayAnimation does, calling callback() with no arguments at the end; "
                "then the sprite removes itself from its parent unless the callback answers false"}),
            A::def<"SetKeyFrameCallback", setKeyFrameCallback>(
                {"callback", "Sets the callable called on each key frame"}),
            A::def<"GetCurFrameIndex", &AdvanceSprite::getCurFrameIndex, "getCurFrameIndex">(
                {nullptr, "The index of the frame shown"}),
            A::def<"SetFrameIndex", &AdvanceSprite::setFrameIndex>(
                {"index", "Jumps to a frame of the current animation"}),
            A::def<"GetCurAnimFrameAmount", &AdvanceSprite::getCurAnimFrameAmount>(
                {nullptr, "The number of frames of the current animation"}),
            A::def<"GetCurFrameOffset", &AdvanceSprite::getCurFrameOffset>(
                {nullptr, "The offset (x, y) of the frame shown"}),
            A::def<"PauseAnimation", [](AdvanceSprite& s) { s.pause(); }, "pauseAnimation">(
                {nullptr, "Pauses the animation"}),
            A::def<"ResumeAnimation", [](AdvanceSprite& s) { s.resume(); }, "resumeAnimation">(
                {nullptr, "Resumes a paused animation"}),
            A::raw<"InitWithAnimConfigAsync", loadConfig<configLoadAsync>>(
                {"config: str, pixelFormat: int = -1 -> bool",
                 "Loads an animation configuration in the background when loading in the background is on"}),
            A::raw<"AddFramesWithAnimConfigAsync", loadConfig<configLoadAsync>>(
                {"config: str, pixelFormat: int = -1 -> bool",
                 "Adds an animation configuration's animations, in the background when that is on"}),
            A::def<"AddFramesWithSpriteFrames", addFramesWithSpriteFrames>(
                {"frames, name",
                 "Adds an animation from a list of sprite frames; answers False when the list holds anything else"}),
            A::raw<"SetTimeScale", setTimeScale>(
                {"scale: float = 1, / -> None", "Speeds up (above 1) or slows down the animation"}),
            A::def<"GetTimeScale", &AdvanceSprite::getTimeScale>({nullptr, "The animation's speed factor"}),
            A::raw<"GetFramesPerSecondByName", framesPerSecondByName>(
                {"animName: str = '' -> int", "The frames per second of the named animation"}),
            A::def<"GetFramesPerSecondDict", framesPerSecondDict>(
                {nullptr, "A dict of animation name to frames per second, or None without animations"}),
            A::def<"SetIsFrameBasePlay", &AdvanceSprite::setIsFrameBasePlay>(
                {"on", "Advances by whole updates instead of by elapsed time"}),
            A::def<"SetAnimBaseFPS", &AdvanceSprite::setAnimBaseFPS>(
                {"fps", "Sets the updates per second frame-based playing counts on"}),
            A::def<"SetFrameOffsetsToAnimation", setFrameOffsetsToAnimation>(
                {"name, offsets", "Replaces the (x, y) offsets of the named animation's frames"}),
        },
        {shaderSpriteSet(), spriteSet()});
    defineType(g_advanceSprite, "CAdvanceSprite", methods, initAdvanceSprite, false, true,
               "CAdvanceSprite()\n"
               "An animated sprite; InitWithPlistFile, InitWithGif or InitWithAnimConfig gives it its animations");
    // A sprite can hold a callable that refers back to the script object owning the sprite, a
    // cycle that runs through native memory where Python cannot see it. The first lambda shows the
    // held callables to the cycle collector and passes on the result of visit, as the traverse
    // protocol requires; the second lets go of them to break the cycle.
    collectHeldCallables<AdvanceSprite, [](AdvanceSprite& s, visitproc visit, void* arg) {
        return s.traverseCallables(visit, arg);
    }, [](AdvanceSprite& s) { s.dropCallables(); }>(g_advanceSprite);
}

}  // namespace engine::bindings
