#include "bindings/SpeechModule.h"

#include <algorithm>

#include "audio/LocalSpeechRoute.h"
#include "audio/SimpleSpeechEngine.h"
#include "audio/SimpleSpeechHttpEngine.h"
#include "audio/SimpleVoiceRecognitionEngine.h"
#include "audio/SpeechAdapter.h"
#include "audio/VoiceRecognitionEngine.h"
#include "audio/VoiceFile.h"
#include "bindings/BindingTypes.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/Log.h"
#include "script/PythonError.h"

namespace engine::bindings {
namespace {

using S = Methods<SimpleSpeechEngine, "SimpleSpeechEngine">;
using H = Methods<SimpleSpeechHttpEngine, "SimpleSpeechHttpEngine">;

PyTypeObject g_speechType = blankTypeObject("CSimpleSpeechEngine", 0);
PyTypeObject g_httpType = blankTypeObject("CSimpleSpeechHttpEngine", 0);

constexpr int kPurgeSpeech = 20;

// The methods' own argument rule: a parse failure is reported (printed, not raised) and the
// method answers its fixed value.
template <class... P>
bool parsed(PyObject* args, PyObject* kwargs, const char* format, std::initializer_list<const char*> keywords,
            const char* label, P*... out) {
    if (parseArgs(args, kwargs, format, keywords, out...)) return true;
    reportParseFailure(label);
    return false;
}

PyObject* fixedInt(long value) { return PyLong_FromLong(value); }

template <class Engine, PyTypeObject* Type>
PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    Engine* engine = Engine::getInstance();
    if (!engine) Py_RETURN_NONE;
    return toPython(found(engine, Type));
}

template <class Engine>
PyObject* destroy(PyTypeObject*, PyObject*, PyObject*) {
    if (Engine::peekInstance()) Engine::destroyInstance();
    Py_RETURN_NONE;
}

// A callable slot: a pending error left by the engine is printed.
template <class Engine, void (Engine::*Set)(PyObject*), Text Label>
PyObject* setCallable(Engine& engine, PyObject* args, PyObject* kwargs) {
    PyObject* callable = nullptr;
    if (!parsed(args, kwargs, "O", {""}, Label.value, &callable)) Py_RETURN_NONE;
    (engine.*Set)(callable);
    if (PyErr_Occurred()) PyErr_Print();
    Py_RETURN_NONE;
}

PyObject* startRecord(SimpleSpeechEngine& speech, PyObject* args, PyObject* kwargs) {
    const char* file = nullptr;
    int format = 0, mode = 8;
    if (!parsed(args, kwargs, "s|ii", {"", "format", "mode"}, "startRecord", &file, &format, &mode))
        return fixedInt(0);
    return toPython(speech.startRecord(file, format, mode));
}

PyObject* startPlay(SimpleSpeechEngine& speech, PyObject* args, PyObject* kwargs) {
    const char* file = nullptr;
    const char* checkCode = nullptr;
    float ratio = 0;
    int timePosition = 0;
    if (!parsed(args, kwargs, "s|fis", {"", "ratio", "timepos", "checkCode"}, "startPlay", &file, &ratio,
                &timePosition, &checkCode))
        return fixedInt(0);
    return toPython(speech.startPlay(file, std::clamp(ratio, 0.0f, 1.0f), timePosition, checkCode));
}

// "f", "i" and "B" setters whose parse failure answers None.
template <class Value, Text Format, Text Label, auto Apply>
PyObject* setter(SimpleSpeechEngine& speech, PyObject* args, PyObject* kwargs) {
    Value value{};
    if (parsed(args, kwargs, Format.value, {""}, Label.value, &value)) Apply(speech, value);
    Py_RETURN_NONE;
}

PyObject* getFileLength(SimpleSpeechEngine& speech, PyObject* args, PyObject* kwargs) {
    const char* file = nullptr;
    if (!parsed(args, kwargs, "s", {""}, "getFileLength", &file)) return PyFloat_FromDouble(0);
    return PyFloat_FromDouble(speech.getFileLength(file));
}

PyObject* setUseRtSpeechEx(SimpleSpeechEngine&, PyObject* args, PyObject* kwargs) {
    int value = 0;
    if (!parsed(args, kwargs, "i", {""}, "setUseRtSpeechEx", &value)) return fixedInt(-1);
    return fixedInt(engine::setUseRtSpeechEx(value));
}

PyObject* setUseVoiceEx(SimpleSpeechEngine&, PyObject* args, PyObject* kwargs) {
    unsigned char on = 0;
    if (!parsed(args, kwargs, "B", {""}, "SetUseVoiceEx", &on)) return fixedInt(-1);
    return fixedInt(engine::setUseVoiceEx(on != 0));
}

bool readInt(PyObject* value, std::int32_t& field) {
    int read = 0;
    if (!PyArg_Parse(value, "i", &read)) return false;
    field = read;
    return true;
}

bool readText(PyObject* value, const char*& field) { return PyArg_Parse(value, "s", &field) != 0; }

PyObject* initVoiceEx(SimpleSpeechEngine&, PyObject* args, PyObject* kwargs) {
    PyObject* settings = nullptr;
    if (!parsed(args, kwargs, "O", {""}, "InitVoiceEx", &settings)) return fixedInt(-1);
    voice::VoiceEngineExInitInfo info;
    info.userName = nullptr;
    info.zqaLong = 0;
    if (settings && PyDict_Check(settings)) {
        PyObject *key = nullptr, *value = nullptr;
        Py_ssize_t at = 0;
        while (PyDict_Next(settings, &at, &key, &value)) {
            if (!PyUnicode_Check(key)) continue;
            const char* name = PyUnicode_AsUTF8(key);
            if (!name) break;
            const std::string_view k(name);
            bool ok = true;
            if (k == "productId") ok = readInt(value, info.productId);
            else if (k == "productName") ok = readText(value, info.productName);
            else if (k == "logDir") ok = readText(value, info.logDir);
            else if (k == "zqaDir") ok = readText(value, info.zqaDir);
            else if (k == "downloadDir") ok = readText(value, info.downloadDir);
            else if (k == "zqaLong") ok = readInt(value, info.zqaLong);
            else if (k == "bOtherAudioApiFirst") ok = readInt(value, info.bOtherAudioApiFirst);
            if (!ok) {
                reportParseFailure("InitVoiceEx");
                return fixedInt(-1);
            }
        }
    }
    return fixedInt(platform_initVoiceEx(info));
}

// Methods that answer without the engine.
PyObject* noCheck(PyObject*, PyObject*, PyObject*) { Py_RETURN_NONE; }
PyObject* answerZero(PyObject*, PyObject*, PyObject*) { return fixedInt(0); }
PyObject* boundVoiceEx(PyObject*, PyObject*, PyObject*) {
    logError("BoundVoiceEx not support for this platform!");
    return fixedInt(-99999);
}
PyObject* setOpenalRestartFlag(PyObject*, PyObject* args, PyObject* kwargs) {
    int value = 0;
    if (parsed(args, kwargs, "i", {""}, "SetOpenalRestartFlag", &value)) platform_setOpenalRestartFlag(value);
    Py_RETURN_NONE;
}
template <int (*Change)(const std::string&, const std::string&), Text Label>
PyObject* changeFile(PyObject*, PyObject* args, PyObject* kwargs) {
    const char *from = nullptr, *to = nullptr;
    if (!parsed(args, kwargs, "ss", {"", ""}, Label.value, &from, &to)) return fixedInt(-100);
    return fixedInt(Change(from, to));
}

PyMethodDef plain(const char* name, PyObject* (*function)(PyObject*, PyObject*, PyObject*)) {
    return {name, asMethod(function), METH_VARARGS | METH_KEYWORDS, ""};
}

const PyMethodDef* speechSet() {
    static const PyMethodDef* table = buildTable(
        {
            S::statik<"GetInstance", getInstance<SimpleSpeechEngine, &g_speechType>>(),
            S::statik<"Destroy", destroy<SimpleSpeechEngine>>(),
            S::raw<"SetRecordPermissionCallBack",
                   setCallable<SimpleSpeechEngine, &SimpleSpeechEngine::setRecordPermissionCallback,
                               "setRecordPermissionCallBack">,
                   "setRecordPermissionCallBack">(),
            S::raw<"SetRecordPermissionCallBack2",
                   setCallable<SimpleSpeechEngine, &SimpleSpeechEngine::setRecordPermissionCallback2,
                               "setRecordPermissionCallBack2">,
                   "setRecordPermissionCallBack2">(),
            S::raw<"SetRecordCallBack",
                   setCallable<SimpleSpeechEngine, &SimpleSpeechEngine::setRecordCallback, "setRecordCallBack">,
                   "setRecordCallBack">(),
            S::def<"GetSpeechStatus", [](SimpleSpeechEngine& s) { return s.getStatus(); }, "getSpeechStatus">(),
            S::def<"GetRecordTime", [](SimpleSpeechEngine& s) { return s.getRecordTime(); }, "getRecordTime">(),
            S::def<"GetErrorCode", [](SimpleSpeechEngine& s) { return s.getErrorCode(); }, "getErrorCode">(),
            S::def<"GetRecordVolume", [](SimpleSpeechEngine& s) { return s.getRecordVolume(); }, "getRecordVolume">(),
            S::raw<"SetRecordVolume",
                   setter<float, "f", "setRecordVolume", [](SimpleSpeechEngine& s, float v) { s.setRecordVolume(v); }>,
                   "setRecordVolume">(),
            S::def<"GetRecordingFile", [](SimpleSpeechEngine& s) { return s.getRecordingFile(); },
                   "getRecordingFile">(),
            S::def<"GetPlayingFile", [](SimpleSpeechEngine& s) { return s.getPlayingFile(); }, "getPlayingFile">(),
            S::raw<"StartRecord", startRecord, "startRecord">(),
            S::def<"EndRecord", [](SimpleSpeechEngine& s) { return s.endRecord(true); }, "endRecord">(),
            S::def<"EndRecordNotSave", [](SimpleSpeechEngine& s) { return s.endRecord(false); }, "endRecord">(),
            S::def<"EndRecordNotSaveEx", [](SimpleSpeechEngine& s) { return s.endRecordEx(false); }, "endRecordEx">(),
            S::def<"PauseRecord", [](SimpleSpeechEngine&) { return false; }, "pauseRecord">(),
            S::def<"ContinueRecord", [](SimpleSpeechEngine&) { return false; }, "continueRecord">(),
            S::raw<"StartPlay", startPlay, "startPlay">(),
            S::def<"EndPlay", [](SimpleSpeechEngine& s) { return s.endPlay(); }, "endPlay">(),
            S::def<"PausePlay", [](SimpleSpeechEngine& s) { return s.pausePlay(); }, "pausePlay">(),
            S::def<"ContinuePlay", [](SimpleSpeechEngine& s) { return s.continuePlay(); }, "continuePlay">(),
            S::raw<"SetPlayVolume",
                   setter<float, "f", "setPlayVolume", [](SimpleSpeechEngine& s, float v) { s.setPlayVolume(v); }>,
                   "setPlayVolume">(),
            S::def<"GetPlayVolume", [](SimpleSpeechEngine& s) { return s.getPlayVolume(); }, "getPlayVolume">(),
            S::def<"GetRecordTimeLimit", [](SimpleSpeechEngine&) { return -1; }, "getRecordTimeLimit">(),
            S::raw<"SetRecordTimeLimit", setter<int, "i", "setRecordTimeLimit", [](SimpleSpeechEngine&, int) {}>,
                   "setRecordTimeLimit">(),
            S::def<"GetAudioVersion", [](SimpleSpeechEngine&) { return sound::GetAudioVersion(); },
                   "getAudioVersion">(),
            S::raw<"SetAudioVersion",
                   setter<int, "i", "AudioVersion", [](SimpleSpeechEngine&, int v) { sound::SetAudioVersion(v); }>,
                   "AudioVersion">(),
            plain("SetRecordPermissionTitle", noCheck),
            plain("SetRecordPermissionMessage", noCheck),
            plain("SetRecordPermissionButton", noCheck),
            S::raw<"GetFileLength", getFileLength, "getFileLength">(),
            plain("SetResumeBackgroundMusicAfterSpeech", noCheck),
            S::raw<"SetChangeSession", setter<unsigned char, "B", "SetChangeSession", [](SimpleSpeechEngine&, unsigned char) {}>,
                   "SetChangeSession">(),
            S::def<"HasMicroPhone", [](SimpleSpeechEngine& s) { return s.hasMicrophone(); }, "hasMicroPhone">(),
            plain("SetOpenalRestartFlag", setOpenalRestartFlag),
            S::def<"RequestRecordPermission", [](SimpleSpeechEngine&) { return -1; }, "requestRecordPermission">(),
            plain("RecordPermission", answerZero),
            S::def<"Clear", [](SimpleSpeechEngine& s) { s.clear(); }, "clear">(),
            plain("ChangePcm2Amr", changeFile<sound::ChangePcmFileToVoiceFile, "ChangePcm2Amr">),
            plain("ChangeMzqa2Wav", changeFile<sound::ChangeVoiceFileToWaveFile, "ChangeMzqa2Wav">),
            S::def<"SetUseRtSpeech", [](SimpleSpeechEngine&) { return engine::setUseRtSpeech(); }, "setUseRtSpeech">(),
            S::raw<"SetUseRtSpeechEx", setUseRtSpeechEx, "setUseRtSpeechEx">(),
            plain("IsOtherAudioPlaying", answerZero),
            plain("NotifyOtherAudioPlay", answerZero),
            S::raw<"SetCheckFile",
                   setter<int, "i", "setCheckFile", [](SimpleSpeechEngine&, int v) { SimpleSpeechEngine::setCheckFile(v); }>,
                   "setCheckFile">(),
            S::raw<"SetUseCommandBuffer",
                   setter<unsigned char, "B", "SetUseCommandBuffer",
                          [](SimpleSpeechEngine& s, unsigned char v) { s.setUseCommandBuffer(v != 0); }>,
                   "SetUseCommandBuffer">(),
            S::raw<"SetUseVoiceEx", setUseVoiceEx, "SetUseVoiceEx">(),
            plain("BoundVoiceEx", boundVoiceEx),
            S::raw<"InitVoiceEx", initVoiceEx, "InitVoiceEx">(),
            S::def<"ReleaseVoiceEx", [](SimpleSpeechEngine&) { return platform_releaseVoiceEx(); }, "ReleaseVoiceEx">(),
        },
        {baseSet()});
    return table;
}

// Both texts; a parse failure answers 0.
template <Text Label>
bool twoTexts(PyObject* args, PyObject* kwargs, const char*& first, const char*& second) {
    return parsed(args, kwargs, "ss", {"", ""}, Label.value, &first, &second);
}

PyObject* upload(SimpleSpeechHttpEngine& http, PyObject* args, PyObject* kwargs) {
    const char *file = nullptr, *url = nullptr;
    if (!twoTexts<"upload">(args, kwargs, file, url)) return fixedInt(0);
    return toPython(http.upload(file, url));
}

PyObject* download(SimpleSpeechHttpEngine& http, PyObject* args, PyObject* kwargs) {
    const char *file = nullptr, *url = nullptr;
    int rid = 0, uId = 0;
    if (!parsed(args, kwargs, "ss|ii", {"", "", "rid", "uId"}, "download", &file, &url, &rid, &uId))
        return fixedInt(0);
    return toPython(http.download(file, url, rid, uId));
}

// The per-file operations taking one path.
template <auto Run, Text Label, long Fallback>
PyObject* perFile(SimpleSpeechHttpEngine& http, PyObject* args, PyObject* kwargs) {
    const char* file = nullptr;
    if (!parsed(args, kwargs, "s", {""}, Label.value, &file)) {
        if constexpr (Fallback == 0) Py_RETURN_NONE;
        return fixedInt(Fallback);
    }
    return Run(http, std::string(file));
}

PyObject* registerCallbackObj(SimpleSpeechHttpEngine& http, PyObject* args, PyObject* kwargs) {
    return setCallable<SimpleSpeechHttpEngine, &SimpleSpeechHttpEngine::registerCallbackObj, "registerCallbackObj">(
        http, args, kwargs);
}

const PyMethodDef* httpSet() {
    static const PyMethodDef* table = buildTable(
        {
            H::statik<"GetInstance", getInstance<SimpleSpeechHttpEngine, &g_httpType>>(),
            H::statik<"Destroy", destroy<SimpleSpeechHttpEngine>>(),
            H::raw<"RegisterCallbackObj", registerCallbackObj, "registerCallbackObj">(),
            H::raw<"Upload", upload, "upload">(),
            H::raw<"Download", download, "download">(),
            H::raw<"GetUploadStatus",
                   perFile<[](SimpleSpeechHttpEngine& h, const std::string& f) { return fixedInt(h.getUploadStatus(f)); },
                           "getUploadStatus", -1>,
                   "getUploadStatus">(),
            H::raw<"ClearUploadStatus",
                   perFile<[](SimpleSpeechHttpEngine& h, const std::string& f) -> PyObject* {
                       h.clearUploadStatus(f);
                       Py_RETURN_NONE;
                   },
                           "clearUploadStatus", 0>,
                   "clearUploadStatus">(),
            H::def<"GetUploadUrl", [](SimpleSpeechHttpEngine& h, std::string f) { return h.getUploadUrl(f); },
                   "getUploadUrl">(),
            H::raw<"GetDownloadStatus",
                   perFile<[](SimpleSpeechHttpEngine& h, const std::string& f) { return fixedInt(h.getDownloadStatus(f)); },
                           "getDownloadStatus", -1>,
                   "getDownloadStatus">(),
            H::raw<"ClearDownloadStatus",
                   perFile<[](SimpleSpeechHttpEngine& h, const std::string& f) -> PyObject* {
                       h.clearDownloadStatus(f);
                       Py_RETURN_NONE;
                   },
                           "clearDownloadStatus", 0>,
                   "clearDownloadStatus">(),
            H::def<"SetOutTime", [](SimpleSpeechHttpEngine& h, int v) { h.setOutTime(v); }, "setOutTime">(),
            H::def<"GetOutTime", [](SimpleSpeechHttpEngine& h) { return h.getOutTime(); }, "getOutTime">(),
        },
        {baseSet()});
    return table;
}

using V = Methods<SimpleVoiceRecognitionEngine, "SimpleVoiceRecognitionEngine">;
PyTypeObject g_recognitionType = blankTypeObject("CSimpleVoiceRecognitionEngine", 0);

PyObject* startVR(SimpleVoiceRecognitionEngine& vr, PyObject* args, PyObject* kwargs) {
    const char* file = nullptr;
    int rate = 8000;
    if (!parseArgs(args, kwargs, "s|i", {"", "sampleRate"}, &file, &rate)) return nullptr;
    return fixedInt(vr.startVR(file, rate));
}

template <auto Run, Text Label, long Fallback>
PyObject* perRecognition(SimpleVoiceRecognitionEngine& vr, PyObject* args, PyObject* kwargs) {
    const char* file = nullptr;
    if (!parsed(args, kwargs, "s", {""}, Label.value, &file)) return fixedInt(Fallback);
    return fixedInt(Run(vr, std::string(file)));
}

// The settings that belong to the token service alone.
VoiceRecognitionEngine& tokenEngine() { return *VoiceRecognitionEngine::getInstance(); }

// No engine check: process-wide values.
template <auto Get>
PyObject* getStatic(PyObject*, PyObject*, PyObject*) {
    return toPython(Get());
}
template <void (*Set)(int), Text Label>
PyObject* setStaticInt(PyObject*, PyObject* args, PyObject* kwargs) {
    int value = 0;
    if (parsed(args, kwargs, "i", {""}, Label.value, &value)) Set(value);
    Py_RETURN_NONE;
}
template <int (*Set)(const std::string&), Text Label>
PyObject* setStaticText(PyObject*, PyObject* args, PyObject* kwargs) {
    const char* value = nullptr;
    if (parsed(args, kwargs, "z", {""}, Label.value, &value)) Set(value ? value : "");
    Py_RETURN_NONE;
}

PyObject* setServiceType(SimpleVoiceRecognitionEngine& vr, PyObject* args, PyObject* kwargs) {
    int value = 0;
    if (!parseArgs(args, kwargs, "i", {""}, &value)) return nullptr;
    vr.setServiceType(value);
    Py_RETURN_NONE;
}

PyObject* setLan(SimpleVoiceRecognitionEngine&, PyObject* args, PyObject* kwargs) {
    const char* value = nullptr;
    if (!parsed(args, kwargs, "z", {""}, "setLan", &value)) return fixedInt(0);
    SimpleVoiceRecognitionEngine::setLan(value ? value : "");
    return fixedInt(0);
}

const PyMethodDef* recognitionSet() {
    using E = SimpleVoiceRecognitionEngine;
    static const PyMethodDef* table = buildTable(
        {
            V::statik<"GetInstance", getInstance<E, &g_recognitionType>>(),
            V::statik<"Destroy", destroy<E>>(),
            V::raw<"StartVR", startVR, "startVR">(),
            V::raw<"RemoveVR", perRecognition<[](E& v, const std::string& f) { return v.removeVR(f); }, "removeVR", 0>,
                   "removeVR">(),
            V::raw<"GetVRStatus", perRecognition<[](E& v, const std::string& f) { return v.getVRStatus(f); }, "getVRStatus", 0>,
                   "getVRStatus">(),
            V::def<"GetVRResult", [](E& v, std::string f) { return v.getVRResult(f); }, "getVRResult">(),
            V::def<"GetVRError", [](E& v) { return v.getVRError(); }, "getVRError">(),
            V::def<"GetVRTimeLimit", [](E&) { return E::getTimeLimit(); }, "getVrTimeLimit">(),
            V::def<"SetVRTimeLimit", [](E&, int v) { E::setTimeLimit(v); }, "setVrTimeLimit">(),
            V::raw<"SetLan", setLan, "setLan">(),
            V::def<"GetTokenTime", [](E&) { return static_cast<long>(tokenEngine().getTokenTime()); }, "getTokenTime">(),
            V::def<"SetTokenTime", [](E&, long v) { tokenEngine().setTokenTime(v); }, "setTokenTime">(),
            V::def<"GetToken", [](E&) { return tokenEngine().getToken(); }, "getToken">(),
            V::def<"SetToken", [](E&, std::string v) { tokenEngine().setToken(v); }, "setToken">(),
            V::def<"GetUrl", [](E&) { return tokenEngine().getUrl(); }, "getUrl">(),
            V::def<"SetUrl", [](E&, std::string v) { tokenEngine().setUrl(v); }, "setUrl">(),
            V::def<"GetCuid", [](E&) { return E::getCuid(); }, "getCuid">(),
            V::def<"SetCuid", [](E&, std::string v) { E::setCuid(v); }, "setCuid">(),
            V::def<"GetClientId", [](E&) { return tokenEngine().getClientId(); }, "getClientId">(),
            V::def<"SetClientId", [](E&, std::string v) { tokenEngine().setClientId(v); }, "setClientId">(),
            V::def<"GetClientSecret", [](E&) { return tokenEngine().getClientSecret(); }, "getClientSecret">(),
            V::def<"SetClientSecret", [](E&, std::string v) { tokenEngine().setClientSecret(v); }, "setClientSecret">(),
            V::def<"GetClientUrl", [](E&) { return tokenEngine().getClientUrl(); }, "getClientUrl">(),
            V::def<"SetClientUrl", [](E&, std::string v) { tokenEngine().setClientUrl(v); }, "setClientUrl">(),
            V::def<"GetVrUrl", [](E&) { return E::getVrUrl(); }, "getVrUrl">(),
            V::def<"SetVrUrl", [](E&, std::string v) { E::setVrUrl(v); }, "setVrUrl">(),
            plain("GetVrSelect", getStatic<&E::getVrSelect>),
            plain("SetVrSelect", setStaticInt<&E::setVrSelect, "setVrSelect">),
            plain("GetVrType", getStatic<&E::getVrType>),
            plain("SetVrType", setStaticInt<&E::setVrType, "setVrType">),
            plain("GetVrAppId", getStatic<&E::getAppId>),
            plain("SetVrAppId", setStaticText<&E::setAppId, "setVrAppId">),
            plain("GetVrAppKey", getStatic<&E::getAppKey>),
            plain("SetVrAppKey", setStaticText<&E::setAppKey, "setVrAppKey">),
            V::raw<"SetServiceType", setServiceType, "setServiceType">(),
            V::def<"GetServiceType", [](E& v) { return v.getServiceType(); }, "getServiceType">(),
        },
        {baseSet()});
    return table;
}

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "C_speech", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

void DestroySpeechEngines() {
    SimpleSpeechEngine::destroyInstance();
    SimpleSpeechHttpEngine::destroyInstance();
    SimpleVoiceRecognitionEngine::destroyInstance();
}

void ReleaseSpeechEngines() {
    SimpleSpeechEngine::purgeInstance();
    SimpleSpeechHttpEngine::purgeInstance();
    SimpleVoiceRecognitionEngine::purgeInstance();
}

void installSpeechPurgeStep() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    addDirectorPurgeStep(kPurgeSpeech, "speech engines", [](bool) { DestroySpeechEngines(); });
}

}  // namespace engine::bindings

PyObject* initC_speech() {
    using namespace engine::bindings;
    static bool defined = false;
    if (!defined) {
        defined = true;
        defineType(g_speechType, "CSimpleSpeechEngine", const_cast<PyMethodDef*>(speechSet()), emptyInit, true, false);
        defineType(g_httpType, "CSimpleSpeechHttpEngine", const_cast<PyMethodDef*>(httpSet()), emptyInit, true, false);
        defineType(g_recognitionType, "CSimpleVoiceRecognitionEngine", const_cast<PyMethodDef*>(recognitionSet()),
                   emptyInit, true, false);
        installSpeechPurgeStep();
    }
    PyObject* module = PyModule_Create(&kModule);
    if (!module) {
        engine::Debug::printPythonError();
        return nullptr;
    }
    if (PyType_Ready(&g_speechType) < 0 ||
        PyModule_AddObjectRef(module, "CSpeechEngine", reinterpret_cast<PyObject*>(&g_speechType)) < 0) {
        engine::Debug::printPythonError();
        return module;
    }
    if (PyType_Ready(&g_httpType) == 0)
        PyModule_AddObjectRef(module, "CSpeechHttpEngine", reinterpret_cast<PyObject*>(&g_httpType));
    if (PyType_Ready(&g_recognitionType) == 0)
        PyModule_AddObjectRef(module, "CVoiceRecognitionEngine", reinterpret_cast<PyObject*>(&g_recognitionType));
    engine::Debug::printPythonError();
    return module;
}
