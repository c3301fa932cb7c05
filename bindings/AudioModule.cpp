/*
 * Builds the Python module C_audio, through which scripts play music and sound effects. The module
 * holds one type, whose methods forward to the engine object that SimpleAudioEngine::getInstance
 * gives out; scripts get hold of that object through the static GetInstance method. Most entries
 * are small typed lambdas, and the few that read their own arguments or build their own result are
 * separate functions above the table. In the other direction, a script callable can be stored in
 * the engine and is called when the music ends. The type is defined once per process, then readied
 * and added to the module at import.
 */
#include "bindings/AudioModule.h"

#include <memory>

#include "audio/SimpleAudioEngine.h"
#include "bindings/BindingTypes.h"
#include "script/Callable.h"
#include "script/PythonError.h"

namespace engine::bindings {
namespace {

using sound::SimpleAudioEngine;
using A = Methods<SimpleAudioEngine, "SimpleAudioEngine">;

// One static type object serves the whole process: getInstance hands it over with the engine
// pointer, and PyInit_C_audio fills it in. It is not const because defining and readying the type
// write to it.
PyTypeObject g_audioEngineType = blankTypeObject("CSimpleAudioEngine", 0);

// Static on the Python side, so it receives the type instead of an engine object, and it ignores
// whatever arguments are passed. When there is no engine the script gets None, which it has to
// test for before calling methods on the result.
PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    if (!audio) Py_RETURN_NONE;
    return toPython(found(audio, &g_audioEngineType));
}

PyObject* destroy(SimpleAudioEngine& audio, PyObject*, PyObject*) {
    audio.end();
    Py_RETURN_NONE;
}

// The mode is required and is handed to the engine as given, with no range test here. When parsing
// fails the engine is not touched and null goes back to the caller.
PyObject* setMode(SimpleAudioEngine& audio, PyObject* args, PyObject* kwargs) {
    int mode = 0;
    if (!parseArgs(args, kwargs, "i", {""}, &mode)) return nullptr;
    audio.setMode(mode);
    Py_RETURN_NONE;
}

// A bound method is held weakly and called only while it is still bound; any other callable
// is held; anything else leaves no callback.
void setFinishCallback(SimpleAudioEngine& audio, PyObject* object) {
    // Null has to be tested first, since the later tests look at the object itself. A number or a
    // string takes this branch just as None does, so passing one removes the callback set before
    // instead of keeping it.
    if (!object || object == Py_None || !PyCallable_Check(object)) {
        audio.setBackgroundFinishCallback(nullptr);
        return;
    }
    // The lambda captures a shared pointer, so however often it is copied, the copies share one
    // CallableObject. That holder lives until the last copy is gone, for instance after another
    // callback has replaced it.
    auto holder = std::make_shared<Python::CallableObject>(object);
    audio.setBackgroundFinishCallback([holder](const std::string& path) {
        // An empty path reaches the script as None and not as an empty string, so the callback
        // always gets exactly one argument but must be ready for either type.
        if (path.empty()) {
            holder->call("", nullptr, "(O)", Py_None);
        } else {
            holder->call("", nullptr, "(s)", path.c_str());
        }
    });
}

// Reads its own arguments because all but the path are optional. The script's order is pitch, pan,
// gain, loop, while the engine takes loop before the other three, so the two lists must not be
// lined up by position. The result is cast to 32 bits before it is widened, which keeps failure
// codes the same where unsigned long has 64 bits: -4 becomes 4294967292 on every platform.
PyObject* playEffect(SimpleAudioEngine& audio, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    float pitch = 1.0f, pan = 0.0f, gain = 1.0f;
    // The B format writes a single unsigned byte, so the variable has to be an unsigned char and
    // not a bool. It becomes a bool only at the call, where any nonzero byte means looping.
    unsigned char loop = 0;
    if (!parseArgs(args, kwargs, "s|fffB", {"", "pitch", "pan", "gain", "loop"}, &path, &pitch, &pan, &gain, &loop))
        return nullptr;
    // Negative codes reach the script as unsigned values (-1 as 4294967295).
    return PyLong_FromUnsignedLong(static_cast<std::uint32_t>(audio.playEffect(path, loop != 0, pitch, pan, gain)));
}

// Gives the type's method table, with the engine's own entries ahead of the base set. The def
// entries take typed C++ parameters, and the raw ones get the args and kwargs objects and return a
// Python object themselves. WillPlayBackgroundMusic and IsBackgroundMusicPlaying declare an int
// result so that scripts receive 0 or 1 and not a bool.
const PyMethodDef* audioSet() {
    // Being a static local, the table is built on the first call only, and later calls return the
    // same pointer. It is never freed here, as the type goes on pointing into it.
    static const PyMethodDef* table = buildTable(
        {
            A::raw<"Destroy", destroy>({"-> None", "Ends the sound engine"}),
            A::statik<"GetInstance", getInstance>({"-> CAudioEngine", "The sound engine"}),
            A::raw<"SetMode", setMode, "setMode">({"mode: int -> None", "Chooses the sound engine's mode"}),
            A::def<"PreloadBackgroundMusic", [](SimpleAudioEngine& a, std::string p) { a.preloadBackgroundMusic(p); },
                   "preloadBackgroundMusic">({"path", "Reads a music file of Resources/ ahead of playing it"}),
            A::def<"PlayBackgroundMusic",
                   [](SimpleAudioEngine& a, std::string p, bool loop) { a.playBackgroundMusic(p, loop); },
                   "playBackgroundMusic">(
                       {"path, loop",
                        "Plays a music file (WAVE or Ogg) of Resources/, looping when asked. Without a sound device, "
                        "or for a file it cannot read as sound, nothing plays (the music playing stops) and each "
                        "call logs 'ERROR: MciPlayer::Open error: err num: 266'; a file that is not there is skipped "
                        "(the music playing goes on) with an error line naming the file and the script line"}),
            A::def<"StopBackgroundMusic", [](SimpleAudioEngine& a, bool release) { a.stopBackgroundMusic(release); },
                   "stopBackgroundMusic">({"release", "Stops the music, releasing its data when asked"}),
            A::def<"PauseBackgroundMusic", [](SimpleAudioEngine& a) { a.pauseBackgroundMusic(); },
                   "pauseBackgroundMusic">({nullptr, "Pauses the music"}),
            A::def<"ResumeBackgroundMusic", [](SimpleAudioEngine& a) { a.resumeBackgroundMusic(); },
                   "resumeBackgroundMusic">({nullptr, "Resumes the music"}),
            A::def<"RewindBackgroundMusic", [](SimpleAudioEngine& a) { a.rewindBackgroundMusic(); },
                   "rewindBackgroundMusic">({nullptr, "Plays the music from its start"}),
            A::def<"WillPlayBackgroundMusic", [](SimpleAudioEngine& a) -> int { return a.willPlayBackgroundMusic(); },
                   "willPlayBackgroundMusic">({nullptr, "Always 0 on this platform"}),
            A::def<"IsBackgroundMusicPlaying", [](SimpleAudioEngine& a) -> int { return a.isBackgroundMusicPlaying(); },
                   "isBackgroundMusicPlaying">(
                       {nullptr,
                        "1 from PlayBackgroundMusic until the music is stopped or has played to its end, also "
                        "while it is paused; else 0"}),
            A::def<"GetBackgroundMusicVolume", [](SimpleAudioEngine& a) { return a.getBackgroundMusicVolume(); },
                   "getBackgroundMusicVolume">({nullptr, "The music volume as last set (1 at start)"}),
            A::def<"SetBackgroundMusicVolume", [](SimpleAudioEngine& a, float v) { a.setBackgroundMusicVolume(v); },
                   "setBackgroundMusicVolume">({"volume", "Sets the music volume, 0 to 1"}),
            A::def<"SetBackgroundFinishCallback", setFinishCallback, "setBackgroundFinishCallback">(
                {"callback",
                 "Calls callback(path) when the music ends (None clears)"}),
            A::def<"GetEffectsVolume", [](SimpleAudioEngine& a) { return a.getEffectsVolume(); }, "getEffectsVolume">(
                {nullptr,
                 "The volume of the sound effects as last set (1 at start)"}),
            A::def<"SetEffectsVolume", [](SimpleAudioEngine& a, float v) { a.setEffectsVolume(v); },
                   "setEffectsVolume">({"volume", "Sets the volume of the sound effects, 0 to 1"}),
            A::def<"SetSingleEffectVolume",
                   [](SimpleAudioEngine& a, unsigned id, float v) { a.setSingleEffectVolume(id, v); },
                   "SetSingleEffectVolume">({"effect, volume", "Sets the volume of one playing effect"}),
            A::raw<"PlayEffect", playEffect, "playEffect">(
                {"path: str, pitch: float = 1, pan: float = 0, gain: float = 1, loop: bool = False -> int",
                 "Plays a sound effect file of Resources/ and answers its id (handed out again once the effect has "
                 "ended); pitch, pan and gain are taken and not used. A failure answers its negative code as an "
                 "unsigned 32-bit number: 4294967295 for every file when there is no sound device; else 4294967292 "
                 "when the file is not there or is no sound (a .wav or .ogg one logs why, then 'ERROR: "
                 "MciPlayer::Open error: err num: 266'). A file that is not there logs an error line naming it and "
                 "the script line, with or without a device"}),
            A::def<"StopEffect", [](SimpleAudioEngine& a, unsigned id) { a.stopEffect(id); }, "stopEffect">(
                {"effect",
                 "Stops a playing effect; an id kept from an effect that has ended may stop a later one"}),
            A::def<"PreloadEffect", [](SimpleAudioEngine& a, std::string p) { a.preloadEffect(p); }, "preloadEffect">(
                {"path",
                 "Reads a sound effect file ahead of playing it"}),
            A::def<"UnloadEffect", [](SimpleAudioEngine& a, std::string p) { a.unloadEffect(p); }, "unloadEffect">(
                {"path",
                 "Drops a read sound effect"}),
            A::def<"StopAllEffects", [](SimpleAudioEngine& a) { a.stopAllEffects(); }, "stopAllEffects">(
                {nullptr,
                 "Stops every effect"}),
            A::def<"PauseEffect", [](SimpleAudioEngine& a, unsigned id) { a.pauseEffect(id); }, "pauseEffect">(
                {"effect",
                 "Pauses a playing effect"}),
            A::def<"PauseAllEffects", [](SimpleAudioEngine& a) { a.pauseAllEffects(); }, "pauseAllEffects">(
                {nullptr,
                 "Pauses every effect"}),
            A::def<"ResumeEffect", [](SimpleAudioEngine& a, unsigned id) { a.resumeEffect(id); }, "resumeEffect">(
                {"effect",
                 "Resumes a paused effect"}),
            A::def<"ResumeAllEffects", [](SimpleAudioEngine& a) { a.resumeAllEffects(); }, "resumeAllEffects">(
                {nullptr,
                 "Resumes every effect"}),
            A::def<"RemoveUnusedEffects", [](SimpleAudioEngine& a) { a.removeUnusedEffects(); },
                   "RemoveUnusedEffects">({nullptr, "Drops the read effects no one plays"}),
            A::def<"AudioSessionInterrupted", [](SimpleAudioEngine& a) { a.audioSessionInterrupted(); },
                   "AudioSessionInterrupted">(
                {nullptr, "Does nothing on this platform (no audio session)"}),
            A::def<"AudioSessionResumed", [](SimpleAudioEngine& a) { a.audioSessionResumed(); },
                   "AudioSessionResumed">({nullptr, "Does nothing on this platform (no audio session)"}),
            A::def<"GetAudioDuration", [](SimpleAudioEngine& a) { return a.getAudioDuration(); }, "GetAudioDuration">(
                {nullptr,
                 "The length of the music in seconds; -1.0 without music"}),
            A::def<"JumpToPlay", [](SimpleAudioEngine& a, float s) { a.jumpToPlay(s); }, "JumpToPlay">(
                {"seconds",
                 "Plays the music from that time"}),
        },
        {baseSet()});
    return table;
}

// The size of -1 tells CPython that the module keeps its state in globals, which fits the static
// type object above. There are no module-level functions, so the method slot is null. The
// definition has to be static because the module object keeps a pointer to it.
PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "C_audio", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace engine::bindings

// CPython finds this function by its name, PyInit_ followed by the module name, so the suffix has
// to stay equal to the name in kModule.
PyObject* PyInit_C_audio() {
    using namespace engine::bindings;
    // The type object outlives a single interpreter run, so if the module is initialised again the
    // definition is skipped and the type already in use is left as it is.
    static bool defined = false;
    if (!defined) {
        defined = true;
        // The type is named CSimpleAudioEngine here but is added to the module as CAudioEngine, so
        // scripts must look it up under the second name. The const_cast is needed because audioSet
        // returns a const table and defineType takes a mutable one.
        defineType(g_audioEngineType, "CSimpleAudioEngine", const_cast<PyMethodDef*>(audioSet()), emptyInit, true,
                   false,
                   "CAudioEngine.GetInstance()\n"
                   "The sound engine: sound effects and music");
    }
    PyObject* module = PyModule_Create(&kModule);
    if (!module) {
        engine::Debug::printPythonError();
        return nullptr;
    }
    // The type must be ready before it is exposed, and the short circuit keeps it out of the
    // module if readying fails. PyModule_AddObjectRef takes its own reference, so none has to be
    // added by hand. A failure in either step is printed and the module is still returned, then
    // without CAudioEngine. Readying a type that is already ready does nothing, so this step needs
    // no guard.
    if (PyType_Ready(&g_audioEngineType) < 0 ||
        PyModule_AddObjectRef(module, "CAudioEngine", reinterpret_cast<PyObject*>(&g_audioEngineType)) < 0)
        engine::Debug::printPythonError();
    return module;
}
