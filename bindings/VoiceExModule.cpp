/*
 * Builds the C_voiceEx script module over the voice message library. Each table entry goes through
 * the shared entry template, which fetches the engine object and then runs one of the bodies
 * below; a body parses its arguments, calls one library method and turns the outcome into a Python
 * value. Wrong arguments are reported and answered with c.bad(), so scripts get a code instead of
 * an exception. Two callables outlast a single call: the event callback set by Init and the
 * conversion callable set by ConvertZqaFormat. Release clears both.
 */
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

// Picks GetVoiceEngineEx as the engine and "VoiceEngineEx_" as the prefix of the failure texts.
constexpr Family X = Family::Ex;

// The format letter has to fit the member's type, because readField copies that many bytes to the
// offset. An 's' entry stores a pointer into the script's str, not a copy, so the filled record
// depends on the dict's strings staying alive.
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

// The config is positional only; callback may also be given by name, and None counts as no
// callback.
PyObject* init(VoiceEngineEx& e, Call& c) {
    PyObject *dict = nullptr, *callback = nullptr;
    const bool parsed = c.keywords("O|O", {"", "callback"}, &dict, &callback);
    // Installed before e.Init so that events raised during the start already find it. This also
    // runs when parsing failed, in which case callback is null unless it was read before the
    // failure.
    voice::GetVoiceEngineExCallBack()->setCallback(callback == Py_None ? nullptr : callback);
    if (!parsed) return c.bad();
    VoiceEngineExInitInfo info;
    PyObject* unused = nullptr;
    // With reports off, a value of the wrong type is passed over silently and its field keeps its
    // initial value. A "callback" key inside the dict lands in unused and has no effect; only the
    // argument counts. A config that is not a dict leaves the whole record at its initial values.
    readConfig(dict, kInitFields, info, unused, false);
    return answer(e.Init(voice::GetVoiceEngineExCallBack(), &info));
}

// The callables are dropped after the library's Release returns, so events raised while it shuts
// down can still be delivered. The answer is the library's result, taken before the cleanup.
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

// The path points into the argument's str and is valid for the length of this call. A str with an
// embedded zero character fails the parse and gives the wrong-argument code.
template <int (VoiceEngineEx::*Op)(const char*)>
PyObject* onPath(VoiceEngineEx& e, Call& c) {
    const char* path = nullptr;
    if (!c.positional("s", &path)) return c.bad();
    return answer((e.*Op)(path));
}

// The Python float is narrowed to a C float and passed on without a range check.
template <int (VoiceEngineEx::*Op)(float)>
PyObject* onVolume(VoiceEngineEx& e, Call& c) {
    float volume = 0;
    if (!c.positional("f", &volume)) return c.bad();
    return answer((e.*Op)(volume));
}

PyObject* setAudioMix(VoiceEngineEx& e, Call& c) {
    int a = 0, b = 0, d = 0;
    const char* playerPath = "";
    // The names list needs one entry per format unit; the empty names make the first three
    // positional only. Without playerPath the library gets an empty string, not null.
    if (!c.keywords("iii|s", {"", "", "", "playerPath"}, &a, &b, &d, &playerPath)) return c.bad();
    return answer(e.SetAudioMix(a, b, d, playerPath));
}

// Answers a pair even when the library fails; state then stays -1 unless the library wrote to it.
PyObject* getAudioMixState(VoiceEngineEx& e, Call& c) {
    int id = 0, state = -1;
    if (!c.positional("i", &id)) return c.bad();
    const int result = e.GetAudioMixState(id, &state);
    return Py_BuildValue("(ii)", result, state);
}

// wsURL is accepted so that calls passing it still parse, but only id and mode reach the library.
PyObject* recordAudio(VoiceEngineEx& e, Call& c) {
    int id = 0, mode = 8;
    const char* unused = "";
    if (!c.keywords("i|is", {"", "mode", "wsURL"}, &id, &mode, &unused)) return c.bad();
    return answer(e.RecordAudio(id, mode));
}

// The return type depends on flag: a nonzero flag with result 0 gives the text as a str, and any
// other case gives the result as an int. With flag 0 the library gets a null buffer.
PyObject* stopRecordAudio(VoiceEngineEx& e, Call& c) {
    int flag = 0;
    if (!c.positional("i", &flag)) return c.bad();
    char text[300] = {};
    // The buffer is 300 zeroed chars and the library is told 299, so text filling all of that
    // still ends in a zero.
    const int result = e.StopRecordAudio(flag ? text : nullptr, 299);
    if (flag && result == 0) return PyUnicode_FromString(text);
    return answer(result);
}

// An omitted checkCode reaches the library as null, unlike playerPath in setAudioMix, which
// defaults to an empty string.
PyObject* playAudio(VoiceEngineEx& e, Call& c) {
    const char* path = nullptr;
    const char* checkCode = nullptr;
    int timepos = 0;
    if (!c.keywords("s|is", {"", "timepos", "checkCode"}, &path, &timepos, &checkCode)) return c.bad();
    return answer(e.PlayAudio(path, timepos, checkCode));
}

PyObject* pausePlayAudio(VoiceEngineEx& e, Call& c) {
    const char* path = nullptr;
    // The B format writes exactly one byte, so this has to be an unsigned char. True arrives as 1
    // and False as 0.
    unsigned char toPause = 1;
    if (!c.keywords("s|B", {"", "toPause"}, &path, &toPause)) return c.bad();
    return answer(e.PausePlayAudio(path, toPause));
}

// Duration and error code share one int: result 0 with duration 3000 answers 3000, while result -5
// answers -5.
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
    // A position above 2147483647 would not fit answer's long where long is 32 bits, as on
    // Windows, so it is converted as unsigned.
    return result == 0 ? PyLong_FromUnsignedLong(position) : answer(result);
}

// Takes the position as unsigned, matching what getAudioPlayPos gives back.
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
    // An empty path is turned into null, the form in which the library is asked without naming a
    // file. The level is returned next to the result even on failure, and is then 0 unless the
    // library set it.
    const int result = e.PlayAudioVolume(*path ? path : nullptr, &volume);
    return Py_BuildValue("(if)", result, static_cast<double>(volume));
}

// Success gives a float and failure an int, so a script can tell a level of 0.0 from an error by
// type.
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

// Scripts give path, value, text and type in that order; the library takes the task's address in
// front of them. The task in the answer stays 0 when the library does not set one, so the result
// has to be looked at first.
PyObject* uploadAudio(VoiceEngineEx& e, Call& c) {
    const char *path = nullptr, *text = nullptr, *type = "pp";
    unsigned int value = 0;
    if (!c.keywords("sIs|s", {"", "", "", "type"}, &path, &value, &text, &type)) return c.bad();
    int task = 0;
    const int result = e.UploadAudio(&task, path, value, text, type);
    return Py_BuildValue("(ii)", result, task);
}

// Same answer shape as uploadAudio: the library's result first, then the task number it filled in.
PyObject* downloadAudio(VoiceEngineEx& e, Call& c) {
    unsigned int value = 0;
    const char* text = nullptr;
    if (!c.positional("Is", &value, &text)) return c.bad();
    int task = 0;
    const int result = e.DownloadAudio(&task, value, text);
    return Py_BuildValue("(ii)", result, task);
}

// Registered with def and never parses, so any arguments are accepted and ignored. The library's
// own return value is not passed on; when it writes nothing, the script sees (-1, 0, 0, '').
PyObject* pollLoadTask(VoiceEngineEx& e, Call&) {
    int task = -1, state = 0, progress = 0;
    char text[300] = {};
    e.PollLoadTask(&task, &state, &progress, text);
    // Py_BuildValue reads up to a zero, so the last byte is forced to zero in case the text filled
    // the buffer.
    text[sizeof text - 1] = '\0';
    return Py_BuildValue("(iiis)", task, state, progress, text);
}

PyObject* convertZqaFormat(VoiceEngineEx& e, Call& c) {
    const char *source = nullptr, *target = nullptr, *context = nullptr;
    int format = 0;
    PyObject* callable = nullptr;
    if (!c.positional("sisOs", &source, &format, &target, &callable, &context)) return c.bad();
    // Set before the conversion starts, because ConvertFormatDone may run before ConvertZqaFormat
    // has returned.
    voice::setConversionCallable(callable);
    // The context text belongs to the script's str, which may be gone once this call returns,
    // while the conversion still needs it. The copy travels as the last argument, next to the
    // completion function. An empty target is passed as null in the call below.
    char* copy = const_cast<char*>(voice::CopyTextForThread(context));
    int out = 0;
    const int result = e.ConvertZqaFormat(source, format, *target ? target : nullptr, &out, 300,
                                          &voice::ConvertFormatDone, copy);
    return Py_BuildValue("(ii)", result, out);
}

PyMethodDef* voiceExMethods() {
    // Static because Python keeps pointers to these entries for as long as the functions exist.
    // The all-null entry at the end marks where the table stops.
    static PyMethodDef table[] = {
        def<"Init", init, X>(
            {"config: dict, callback: object = None -> int",
             "Starts the voice message library with the settings (userName, productId, productName, logDir, zqaDir, "
             "downloadDir, zqaLong, bOtherAudioApiFirst); its events go to the callback"}),
        noArgs<"Release", release, X>({"-> int", "Shuts the voice message library down"}),
        def<"SetAudioMix", setAudioMix, X>(
            {"a: int, b: int, d: int, playerPath: str = '' -> int",
             "Sets how recorded voice and the player's sound are mixed"}),
        def<"GetAudioMixState", getAudioMixState, X>(
            {"id: int -> (int, int)",
             "The (result, state) of the mix of the id"}),
        def<"RecordAudio", recordAudio, X>(
            {"id: int, mode: int = 8, wsURL: str = '' -> int",
             "Starts recording a voice message under the id"}),
        def<"StartTranscribe", onPath<&VoiceEngineEx::StartTranscribe>, X>(
            {"path: str -> int",
             "Starts turning the voice file into text"}),
        noArgs<"StopTranscribe", plain<&VoiceEngineEx::StopTranscribe>, X>(
            {"-> int",
             "Stops turning voice into text"}),
        noArgs<"IsAudioRecording", plain<&VoiceEngineEx::IsAudioRecording>, X>(
            {"-> int",
             "Whether a voice message is being recorded"}),
        def<"StopRecordAudio", stopRecordAudio, X>(
            {"wantPath: int -> str or int",
             "Ends the recording; with wantPath the recorded file's path, else the result"}),
        def<"PlayAudio", playAudio, X>(
            {"path: str, timepos: int = 0, checkCode: str = None -> int",
             "Plays a voice message file"}),
        def<"PausePlayAudio", pausePlayAudio, X>(
            {"path: str, toPause: bool = True -> int",
             "Pauses or resumes the voice message file"}),
        def<"StopPlayAudio", onPath<&VoiceEngineEx::StopPlayAudio>, X>(
            {"path: str -> int",
             "Stops the voice message file"}),
        def<"IsAudioPlaying", onPath<&VoiceEngineEx::IsAudioPlaying>, X>(
            {"path: str -> int",
             "Whether the voice message file plays"}),
        def<"AudioDuration", audioDuration, X>(
            {"path: str -> int",
             "The duration of the voice message file (the error code when it fails)"}),
        def<"GetAudioPlayPos", getAudioPlayPos, X>(
            {"path: str -> int",
             "The play position of the voice message file"}),
        def<"SetAudioPlayPos", setAudioPlayPos, X>(
            {"path: str, position: int -> int",
             "Moves the voice message file to the position"}),
        def<"PlayAudioVolume", playAudioVolume, X>(
            {"path: str -> (int, float)",
             "The (result, level) of the playing file ('' for any)"}),
        def<"RecordAudioVolume", recordAudioVolume, X>(
            {"id: int -> float or int",
             "The level of the recording of the id (the error code when it fails)"}),
        noArgs<"RecordAndPlay", plain<&VoiceEngineEx::RecordAndPlay>, X>(
            {"-> int",
             "Records and plays back at once (a microphone test)"}),
        noArgs<"StopRecordPlay", plain<&VoiceEngineEx::StopRecordPlay>, X>({"-> int", "Stops RecordAndPlay"}),
        noArgs<"IsAudioRecordAndPlaying", plain<&VoiceEngineEx::IsAudioRecordAndPlaying>, X>(
            {"-> int",
             "Whether RecordAndPlay runs"}),
        def<"PlayAudioFromFile", playAudioFromFile, X>(
            {"path: str, playCount: int = -1 -> int",
             "Plays a sound file playCount times (-1 without end)"}),
        def<"UploadAudio", uploadAudio, X>(
            {"path: str, value: int, text: str, type: str = 'pp' -> (int, int)",
             "Uploads a voice message file; (result, task)"}),
        def<"DownloadAudio", downloadAudio, X>(
            {"value: int, text: str -> (int, int)",
             "Downloads a voice message; (result, task)"}),
        def<"PollLoadTask", pollLoadTask, X>(
            {"*args: object -> (int, int, int, str)",
             "The (task, state, progress, text) of the next finished transfer"}),
        def<"AdjustAudioRecordVol", onVolume<&VoiceEngineEx::AdjustAudioRecordVol>, X>(
            {"volume: float -> int",
             "Sets the recording volume"}),
        def<"AdjustAudioPlayVol", onVolume<&VoiceEngineEx::AdjustAudioPlayVol>, X>(
            {"volume: float -> int",
             "Sets the playback volume"}),
        def<"ConvertZqaFormat", convertZqaFormat, X>(
            {"source: str, format: int, target: str, callback: object, context: str -> (int, int)",
             "Converts a voice file to another format in the background, then calls the callback; (result, task)"}),
        def<"SetControl", setControlText<VoiceEngineEx>, X>({"text: str -> int", "Hands the library a control text"}),
        def<"GetControl", getControlText<VoiceEngineEx>, X>(
            {"key: str -> (int, str)",
             "The (result, text) the library gives for the control key"}),
        {nullptr, nullptr, 0, nullptr},
    };
    // The count includes the closing null entry: 30 methods and 1 terminator make 31. Adding or
    // removing a method means changing this number too.
    static_assert(sizeof table / sizeof table[0] == 31, "C_voiceEx has 30 methods");
    return table;
}

// The size -1 tells Python that the module keeps its state in globals and cannot be set up
// separately per interpreter. The method table is still null here and is filled in by the init
// function.
PyModuleDef kVoiceExModule = {PyModuleDef_HEAD_INIT, "C_voiceEx", nullptr, -1, nullptr, nullptr, nullptr, nullptr,
                              nullptr};

}  // namespace
}  // namespace engine::bindings

// Python looks this function up by name, so the part after PyInit_ has to match the module's name.
PyObject* PyInit_C_voiceEx() {
    using namespace engine::bindings;
    // Has to come before PyModule_Create, which reads m_methods to add the functions.
    kVoiceExModule.m_methods = voiceExMethods();
    return PyModule_Create(&kVoiceExModule);
}
