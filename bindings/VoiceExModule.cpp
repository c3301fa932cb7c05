#include <cstddef>

#include "bindings/VoiceCall.h"
#include "bindings/VoiceModule.h"
#include "bridges/VoiceEvents.h"
#include "script/PyRef.h"

namespace engine::bindings {
namespace {

using namespace voicecall;
using voice::VoiceEngineEx;
using voice::VoiceEngineExInitInfo;

constexpr Family X = Family::Ex;

const Field kInitFields[] = {
    {"userName", 's', offsetof(VoiceEngineExInitInfo, userName)},
    {"productId", 'i', offsetof(VoiceEngineExInitInfo, productId)},
    {"productName", 's', offsetof(VoiceEngineExInitInfo, productName)},
    {"logDir", 's', offsetof(VoiceEngineExInitInfo, logDir)},
    {"zqaDir", 's', offsetof(VoiceEngineExInitInfo, zqaDir)},
    {"downloadDir", 's', offsetof(VoiceEngineExInitInfo, downloadDir)},
    {"zqaLong", 'i', offsetof(VoiceEngineExInitInfo, zqaLong)},
    {"bOtherAudioApiFirst", 'i', offsetof(VoiceEngineExInitInfo, bOtherAudioApiFirst)},
};

PyObject* init(VoiceEngineEx& e, Call& c) {
    PyObject *dict = nullptr, *callback = nullptr;
    const bool parsed = c.keywords("O|O", {"", "callback"}, &dict, &callback);
    voice::GetVoiceEngineExCallBack()->setCallback(callback == Py_None ? nullptr : callback);
    if (!parsed) return c.bad();
    VoiceEngineExInitInfo info;
    PyObject* unused = nullptr;
    readConfig(dict, kInitFields, info, unused, false);
    return answer(e.Init(voice::GetVoiceEngineExCallBack(), &info));
}

PyObject* release(VoiceEngineEx& e, Call&) {
    const int result = e.Release();
    voice::setConversionCallable(nullptr);
    voice::GetVoiceEngineExCallBack()->setCallback(nullptr);
    return answer(result);
}

template <int (VoiceEngineEx::*Op)()>
PyObject* plain(VoiceEngineEx& e, Call&) {
    return answer((e.*Op)());
}

template <int (VoiceEngineEx::*Op)(const char*)>
PyObject* onPath(VoiceEngineEx& e, Call& c) {
    const char* path = nullptr;
    if (!c.positional("s", &path)) return c.bad();
    return answer((e.*Op)(path));
}

template <int (VoiceEngineEx::*Op)(float)>
PyObject* onVolume(VoiceEngineEx& e, Call& c) {
    float volume = 0;
    if (!c.positional("f", &volume)) return c.bad();
    return answer((e.*Op)(volume));
}

PyObject* setAudioMix(VoiceEngineEx& e, Call& c) {
    int a = 0, b = 0, d = 0;
    const char* playerPath = "";
    if (!c.keywords("iii|s", {"", "", "", "playerPath"}, &a, &b, &d, &playerPath)) return c.bad();
    return answer(e.SetAudioMix(a, b, d, playerPath));
}

PyObject* getAudioMixState(VoiceEngineEx& e, Call& c) {
    int id = 0, state = -1;
    if (!c.positional("i", &id)) return c.bad();
    const int result = e.GetAudioMixState(id, &state);
    return Py_BuildValue("(ii)", result, state);
}

PyObject* recordAudio(VoiceEngineEx& e, Call& c) {
    int id = 0, mode = 8;
    const char* unused = "";
    if (!c.keywords("i|is", {"", "mode", "wsURL"}, &id, &mode, &unused)) return c.bad();
    return answer(e.RecordAudio(id, mode));
}

PyObject* stopRecordAudio(VoiceEngineEx& e, Call& c) {
    int flag = 0;
    if (!c.positional("i", &flag)) return c.bad();
    char text[300] = {};
    const int result = e.StopRecordAudio(flag ? text : nullptr, 299);
    if (flag && result == 0) return PyUnicode_FromString(text);
    return answer(result);
}

PyObject* playAudio(VoiceEngineEx& e, Call& c) {
    const char* path = nullptr;
    const char* checkCode = nullptr;
    int timepos = 0;
    if (!c.keywords("s|is", {"", "timepos", "checkCode"}, &path, &timepos, &checkCode)) return c.bad();
    return answer(e.PlayAudio(path, timepos, checkCode));
}

PyObject* pausePlayAudio(VoiceEngineEx& e, Call& c) {
    const char* path = nullptr;
    unsigned char toPause = 1;
    if (!c.keywords("s|B", {"", "toPause"}, &path, &toPause)) return c.bad();
    return answer(e.PausePlayAudio(path, toPause));
}

PyObject* audioDuration(VoiceEngineEx& e, Call& c) {
    const char* path = nullptr;
    int duration = 0;
    if (!c.positional("s", &path)) return c.bad();
    const int result = e.AudioDuration(path, &duration);
    return answer(result == 0 ? duration : result);
}

PyObject* getAudioPlayPos(VoiceEngineEx& e, Call& c) {
    const char* path = nullptr;
    std::uint32_t position = 0;
    if (!c.positional("s", &path)) return c.bad();
    const int result = e.GetAudioPlayPos(path, &position);
    return result == 0 ? PyLong_FromUnsignedLong(position) : answer(result);
}

PyObject* setAudioPlayPos(VoiceEngineEx& e, Call& c) {
    const char* path = nullptr;
    unsigned int position = 0;
    if (!c.positional("sI", &path, &position)) return c.bad();
    return answer(e.SetAudioPlayPos(path, position));
}

PyObject* playAudioVolume(VoiceEngineEx& e, Call& c) {
    const char* path = nullptr;
    float volume = 0;
    if (!c.positional("s", &path)) return c.bad();
    const int result = e.PlayAudioVolume(*path ? path : nullptr, &volume);
    return Py_BuildValue("(if)", result, static_cast<double>(volume));
}

PyObject* recordAudioVolume(VoiceEngineEx& e, Call& c) {
    int id = 0;
    float volume = 0;
    if (!c.positional("i", &id)) return c.bad();
    const int result = e.RecordAudioVolume(id, &volume);
    return result == 0 ? PyFloat_FromDouble(volume) : answer(result);
}

PyObject* playAudioFromFile(VoiceEngineEx& e, Call& c) {
    const char* path = nullptr;
    int playCount = -1;
    if (!c.keywords("s|i", {"", "playCount"}, &path, &playCount)) return c.bad();
    return answer(e.PlayAudioFromFile(path, playCount));
}

PyObject* uploadAudio(VoiceEngineEx& e, Call& c) {
    const char *path = nullptr, *text = nullptr, *type = "pp";
    unsigned int value = 0;
    if (!c.keywords("sIs|s", {"", "", "", "type"}, &path, &value, &text, &type)) return c.bad();
    int task = 0;
    const int result = e.UploadAudio(&task, path, value, text, type);
    return Py_BuildValue("(ii)", result, task);
}

PyObject* downloadAudio(VoiceEngineEx& e, Call& c) {
    unsigned int value = 0;
    const char* text = nullptr;
    if (!c.positional("Is", &value, &text)) return c.bad();
    int task = 0;
    const int result = e.DownloadAudio(&task, value, text);
    return Py_BuildValue("(ii)", result, task);
}

PyObject* pollLoadTask(VoiceEngineEx& e, Call&) {
    int task = -1, state = 0, progress = 0;
    char text[300] = {};
    e.PollLoadTask(&task, &state, &progress, text);
    text[sizeof text - 1] = '\0';
    return Py_BuildValue("(iiis)", task, state, progress, text);
}

PyObject* convertZqaFormat(VoiceEngineEx& e, Call& c) {
    const char *source = nullptr, *target = nullptr, *context = nullptr;
    int format = 0;
    PyObject* callable = nullptr;
    if (!c.positional("sisOs", &source, &format, &target, &callable, &context)) return c.bad();
    voice::setConversionCallable(callable);
    char* copy = const_cast<char*>(voice::CopyTextForThread(context));
    int out = 0;
    const int result = e.ConvertZqaFormat(source, format, *target ? target : nullptr, &out, 300,
                                          &voice::ConvertFormatDone, copy);
    return Py_BuildValue("(ii)", result, out);
}

PyMethodDef* voiceExMethods() {
    static PyMethodDef table[] = {
        def<"Init", init, X>(),
        noArgs<"Release", release, X>(),
        def<"SetAudioMix", setAudioMix, X>(),
        def<"GetAudioMixState", getAudioMixState, X>(),
        def<"RecordAudio", recordAudio, X>(),
        def<"StartTranscribe", onPath<&VoiceEngineEx::StartTranscribe>, X>(),
        noArgs<"StopTranscribe", plain<&VoiceEngineEx::StopTranscribe>, X>(),
        noArgs<"IsAudioRecording", plain<&VoiceEngineEx::IsAudioRecording>, X>(),
        def<"StopRecordAudio", stopRecordAudio, X>(),
        def<"PlayAudio", playAudio, X>(),
        def<"PausePlayAudio", pausePlayAudio, X>(),
        def<"StopPlayAudio", onPath<&VoiceEngineEx::StopPlayAudio>, X>(),
        def<"IsAudioPlaying", onPath<&VoiceEngineEx::IsAudioPlaying>, X>(),
        def<"AudioDuration", audioDuration, X>(),
        def<"GetAudioPlayPos", getAudioPlayPos, X>(),
        def<"SetAudioPlayPos", setAudioPlayPos, X>(),
        def<"PlayAudioVolume", playAudioVolume, X>(),
        def<"RecordAudioVolume", recordAudioVolume, X>(),
        noArgs<"RecordAndPlay", plain<&VoiceEngineEx::RecordAndPlay>, X>(),
        noArgs<"StopRecordPlay", plain<&VoiceEngineEx::StopRecordPlay>, X>(),
        noArgs<"IsAudioRecordAndPlaying", plain<&VoiceEngineEx::IsAudioRecordAndPlaying>, X>(),
        def<"PlayAudioFromFile", playAudioFromFile, X>(),
        def<"UploadAudio", uploadAudio, X>(),
        def<"DownloadAudio", downloadAudio, X>(),
        def<"PollLoadTask", pollLoadTask, X>(),
        def<"AdjustAudioRecordVol", onVolume<&VoiceEngineEx::AdjustAudioRecordVol>, X>(),
        def<"AdjustAudioPlayVol", onVolume<&VoiceEngineEx::AdjustAudioPlayVol>, X>(),
        def<"ConvertZqaFormat", convertZqaFormat, X>(),
        def<"SetControl", setControlText<VoiceEngineEx>, X>(),
        def<"GetControl", getControlText<VoiceEngineEx>, X>(),
        {nullptr, nullptr, 0, nullptr},
    };
    static_assert(sizeof table / sizeof table[0] == 31, "C_voiceEx has 30 methods");
    return table;
}

PyModuleDef kVoiceExModule = {PyModuleDef_HEAD_INIT, "C_voiceEx", nullptr, -1, nullptr, nullptr, nullptr, nullptr,
                              nullptr};

}  // namespace
}  // namespace engine::bindings

PyObject* PyInit_C_voiceEx() {
    using namespace engine::bindings;
    kVoiceExModule.m_methods = voiceExMethods();
    return PyModule_Create(&kVoiceExModule);
}
