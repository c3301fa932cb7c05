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

PyTypeObject g_audioEngineType = blankTypeObject("CSimpleAudioEngine", 0);

PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    if (!audio) Py_RETURN_NONE;
    return toPython(found(audio, &g_audioEngineType));
}

PyObject* destroy(SimpleAudioEngine& audio, PyObject*, PyObject*) {
    audio.end();
    Py_RETURN_NONE;
}

PyObject* setMode(SimpleAudioEngine& audio, PyObject* args, PyObject* kwargs) {
    int mode = 0;
    if (!parseArgs(args, kwargs, "i", {""}, &mode)) return nullptr;
    audio.setMode(mode);
    Py_RETURN_NONE;
}

// A bound method is held weakly and called only while it is still bound; any other callable
// is held; anything else leaves no callback.
void setFinishCallback(SimpleAudioEngine& audio, PyObject* object) {
    if (!object || object == Py_None || !PyCallable_Check(object)) {
        audio.setBackgroundFinishCallback(nullptr);
        return;
    }
    auto holder = std::make_shared<Python::CallableObject>(object);
    audio.setBackgroundFinishCallback([holder](const std::string& path) {
        if (path.empty()) {
            holder->call("", nullptr, "(O)", Py_None);
        } else {
            holder->call("", nullptr, "(s)", path.c_str());
        }
    });
}

PyObject* playEffect(SimpleAudioEngine& audio, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    float pitch = 1.0f, pan = 0.0f, gain = 1.0f;
    unsigned char loop = 0;
    if (!parseArgs(args, kwargs, "s|fffB", {"", "pitch", "pan", "gain", "loop"}, &path, &pitch, &pan, &gain, &loop))
        return nullptr;
    // Negative codes reach the script as unsigned values (-1 as 4294967295).
    return PyLong_FromUnsignedLong(static_cast<std::uint32_t>(audio.playEffect(path, loop != 0, pitch, pan, gain)));
}

const PyMethodDef* audioSet() {
    static const PyMethodDef* table = buildTable(
        {
            A::raw<"Destroy", destroy>(),
            A::statik<"GetInstance", getInstance>(),
            A::raw<"SetMode", setMode, "setMode">(),
            A::def<"PreloadBackgroundMusic", [](SimpleAudioEngine& a, std::string p) { a.preloadBackgroundMusic(p); },
                   "preloadBackgroundMusic">(),
            A::def<"PlayBackgroundMusic",
                   [](SimpleAudioEngine& a, std::string p, bool loop) { a.playBackgroundMusic(p, loop); },
                   "playBackgroundMusic">(),
            A::def<"StopBackgroundMusic", [](SimpleAudioEngine& a, bool release) { a.stopBackgroundMusic(release); },
                   "stopBackgroundMusic">(),
            A::def<"PauseBackgroundMusic", [](SimpleAudioEngine& a) { a.pauseBackgroundMusic(); },
                   "pauseBackgroundMusic">(),
            A::def<"ResumeBackgroundMusic", [](SimpleAudioEngine& a) { a.resumeBackgroundMusic(); },
                   "resumeBackgroundMusic">(),
            A::def<"RewindBackgroundMusic", [](SimpleAudioEngine& a) { a.rewindBackgroundMusic(); },
                   "rewindBackgroundMusic">(),
            A::def<"WillPlayBackgroundMusic", [](SimpleAudioEngine& a) { return a.willPlayBackgroundMusic(); },
                   "willPlayBackgroundMusic">(),
            A::def<"IsBackgroundMusicPlaying", [](SimpleAudioEngine& a) { return a.isBackgroundMusicPlaying(); },
                   "isBackgroundMusicPlaying">(),
            A::def<"GetBackgroundMusicVolume", [](SimpleAudioEngine& a) { return a.getBackgroundMusicVolume(); },
                   "getBackgroundMusicVolume">(),
            A::def<"SetBackgroundMusicVolume", [](SimpleAudioEngine& a, float v) { a.setBackgroundMusicVolume(v); },
                   "setBackgroundMusicVolume">(),
            A::def<"SetBackgroundFinishCallback", setFinishCallback, "setBackgroundFinishCallback">(),
            A::def<"GetEffectsVolume", [](SimpleAudioEngine& a) { return a.getEffectsVolume(); }, "getEffectsVolume">(),
            A::def<"SetEffectsVolume", [](SimpleAudioEngine& a, float v) { a.setEffectsVolume(v); },
                   "setEffectsVolume">(),
            A::def<"SetSingleEffectVolume",
                   [](SimpleAudioEngine& a, unsigned id, float v) { a.setSingleEffectVolume(id, v); },
                   "SetSingleEffectVolume">(),
            A::raw<"PlayEffect", playEffect, "playEffect">(),
            A::def<"StopEffect", [](SimpleAudioEngine& a, unsigned id) { a.stopEffect(id); }, "stopEffect">(),
            A::def<"PreloadEffect", [](SimpleAudioEngine& a, std::string p) { a.preloadEffect(p); }, "preloadEffect">(),
            A::def<"UnloadEffect", [](SimpleAudioEngine& a, std::string p) { a.unloadEffect(p); }, "unloadEffect">(),
            A::def<"StopAllEffects", [](SimpleAudioEngine& a) { a.stopAllEffects(); }, "stopAllEffects">(),
            A::def<"PauseEffect", [](SimpleAudioEngine& a, unsigned id) { a.pauseEffect(id); }, "pauseEffect">(),
            A::def<"PauseAllEffects", [](SimpleAudioEngine& a) { a.pauseAllEffects(); }, "pauseAllEffects">(),
            A::def<"ResumeEffect", [](SimpleAudioEngine& a, unsigned id) { a.resumeEffect(id); }, "resumeEffect">(),
            A::def<"ResumeAllEffects", [](SimpleAudioEngine& a) { a.resumeAllEffects(); }, "resumeAllEffects">(),
            A::def<"RemoveUnusedEffects", [](SimpleAudioEngine& a) { a.removeUnusedEffects(); },
                   "RemoveUnusedEffects">(),
            A::def<"AudioSessionInterrupted", [](SimpleAudioEngine& a) { a.audioSessionInterrupted(); },
                   "AudioSessionInterrupted">(),
            A::def<"AudioSessionResumed", [](SimpleAudioEngine& a) { a.audioSessionResumed(); },
                   "AudioSessionResumed">(),
            A::def<"GetAudioDuration", [](SimpleAudioEngine& a) { return a.getAudioDuration(); }, "GetAudioDuration">(),
            A::def<"JumpToPlay", [](SimpleAudioEngine& a, float s) { a.jumpToPlay(s); }, "JumpToPlay">(),
        },
        {baseSet()});
    return table;
}

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "C_audio", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace engine::bindings

PyObject* PyInit_C_audio() {
    using namespace engine::bindings;
    static bool defined = false;
    if (!defined) {
        defined = true;
        defineType(g_audioEngineType, "CSimpleAudioEngine", const_cast<PyMethodDef*>(audioSet()), emptyInit, true,
                   false);
    }
    PyObject* module = PyModule_Create(&kModule);
    if (!module) {
        engine::Debug::printPythonError();
        return nullptr;
    }
    if (PyType_Ready(&g_audioEngineType) < 0 ||
        PyModule_AddObjectRef(module, "CAudioEngine", reinterpret_cast<PyObject*>(&g_audioEngineType)) < 0)
        engine::Debug::printPythonError();
    return module;
}
