/*
 * Builds the C_speech module, through which scripts reach three single engines: voice messages,
 * their transfer over HTTP, and speech recognition. initC_speech defines the three types once from
 * their method tables, registers a director purge step that destroys the engines, and adds the
 * types to the module under shorter names. A script calls GetInstance, gets a wrapper for the one
 * engine and calls methods on it. Many methods parse through parsed, which reports a failure and
 * lets them answer a fixed value, while a few raise. Functions that need no engine reference are
 * entered through plain.
 */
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

// Blank until initC_speech fills it with defineType. It has to be an object with static storage,
// as its address is a template argument of getInstance and the module also refers to it.
PyTypeObject g_speechType = blankTypeObject("CSimpleSpeechEngine", 0);
PyTypeObject g_httpType = blankTypeObject("CSimpleSpeechHttpEngine", 0);

constexpr int kPurgeSpeech = 20;

// The methods' own argument rule: a parse failure is reported (printed, not raised) and the
// method answers its fixed value.
template <class... P>
bool parsed(PyObject* args, PyObject* kwargs, const char* format, std::initializer_list<const char*> keywords,
            const char* label, P*... out) {
    // On true the out values hold the arguments, and an optional one that the script left out
    // keeps the value the caller gave it beforehand. On false some of them may already be written,
    // so callers do not use them.
    if (parseArgs(args, kwargs, format, keywords, out...)) return true;
    reportParseFailure(label);
    return false;
}

PyObject* fixedInt(long value) { return PyLong_FromLong(value); }

// Engine and type object are both template arguments, so each pair gives a function of its own
// whose address can stand in a method table. The Python arguments are not looked at.
template <class Engine, PyTypeObject* Type>
PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    Engine* engine = Engine::getInstance();
    // The engine can be missing, and the script then gets None, which it has to test for before it
    // calls a method on the result.
    if (!engine) Py_RETURN_NONE;
    PyObject* wrapper = toPython(found(engine, Type));
    Python::markSingleInstance(wrapper);
    return wrapper;
}

template <class Engine>
PyObject* destroy(PyTypeObject*, PyObject*, PyObject*) {
    // destroyInstance is called just when peekInstance reports an engine; with none reported the
    // method simply answers None.
    if (Engine::peekInstance()) Engine::destroyInstance();
    Py_RETURN_NONE;
}

// A callable slot: a pending error left by the engine is printed.
template <class Engine, void (Engine::*Set)(PyObject*), Text Label>
PyObject* setCallable(Engine& engine, PyObject* args, PyObject* kwargs) {
    // The pointer is borrowed from args. "O" checks no type, so None and objects that cannot be
    // called reach the engine's setter as they are.
    PyObject* callable = nullptr;
    if (!parsed(args, kwargs, "O", {""}, Label.value, &callable)) Py_RETURN_NONE;
    (engine.*Set)(callable);
    // The method returns None, and CPython turns a result returned with an exception still set
    // into a SystemError. PyErr_Print clears the exception as it prints it.
    if (PyErr_Occurred()) PyErr_Print();
    Py_RETURN_NONE;
}

// format and mode keep 0 and 8 when the script leaves them out: a call with the file alone reaches
// the engine as (file, 0, 8), and one with format=1 as (file, 1, 8). A missing or mistyped file
// answers 0, which is also the answer for a recording that did not start, so the result alone does
// not tell the two apart.
PyObject* startRecord(SimpleSpeechEngine& speech, PyObject* args, PyObject* kwargs) {
    const char* file = nullptr;
    int format = 0, mode = 8;
    if (!parsed(args, kwargs, "s|ii", {"", "format", "mode"}, "startRecord", &file, &format, &mode))
        return fixedInt(0);
    return toPython(speech.startRecord(file, format, mode));
}

PyObject* startPlay(SimpleSpeechEngine& speech, PyObject* args, PyObject* kwargs) {
    const char* file = nullptr;
    // Stays null unless the script gives a code, and the engine is then handed the null pointer.
    const char* checkCode = nullptr;
    float ratio = 0;
    int timePosition = 0;
    if (!parsed(args, kwargs, "s|fis", {"", "ratio", "timepos", "checkCode"}, "startPlay", &file, &ratio,
                &timePosition, &checkCode))
        return fixedInt(0);
    // A ratio outside the range is pulled to its nearer end: -0.5 becomes 0 and 1.5 becomes 1.
    // timePosition is passed on as it came, with no range check here.
    return toPython(speech.startPlay(file, std::clamp(ratio, 0.0f, 1.0f), timePosition, checkCode));
}

// "f", "i" and "B" setters whose parse failure answers None.
template <class Value, Text Format, Text Label, auto Apply>
PyObject* setter(SimpleSpeechEngine& speech, PyObject* args, PyObject* kwargs) {
    // Value and Format have to agree, because the parser writes through &value with the type the
    // letter names: "f" needs a float, "i" an int and "B" an unsigned char. The letter is read at
    // run time, so the compiler does not catch a wrong pair.
    Value value{};
    // Apply runs only after a good parse, so a mistyped argument leaves the setting as it was. "B"
    // keeps the low eight bits without a range check: True arrives as 1, but 256 arrives as 0 and
    // counts as off where the lambda tests v != 0.
    if (parsed(args, kwargs, Format.value, {""}, Label.value, &value)) Apply(speech, value);
    Py_RETURN_NONE;
}

// Both ways out answer a float, so the script gets the same type whether or not its argument could
// be parsed.
PyObject* getFileLength(SimpleSpeechEngine& speech, PyObject* args, PyObject* kwargs) {
    const char* file = nullptr;
    if (!parsed(args, kwargs, "s", {""}, "getFileLength", &file)) return PyFloat_FromDouble(0);
    return PyFloat_FromDouble(speech.getFileLength(file));
}

// The engine parameter has no name because the value goes to a free function; it is there to give
// the function the form that the S::raw entries bind. A bad argument answers -1 and changes
// nothing.
PyObject* setUseRtSpeechEx(SimpleSpeechEngine&, PyObject* args, PyObject* kwargs) {
    int value = 0;
    if (!parsed(args, kwargs, "i", {""}, "setUseRtSpeechEx", &value)) return fixedInt(-1);
    // The engine:: prefix is needed: without it the name would find this binding function, which
    // hides the one in the outer namespace, and the call would not compile. setUseVoiceEx below
    // needs it for the same reason.
    return fixedInt(engine::setUseRtSpeechEx(value));
}

PyObject* setUseVoiceEx(SimpleSpeechEngine&, PyObject* args, PyObject* kwargs) {
    unsigned char on = 0;
    if (!parsed(args, kwargs, "B", {""}, "SetUseVoiceEx", &on)) return fixedInt(-1);
    // The byte becomes a bool here, so 0 switches the extension off and every other byte value
    // switches it on.
    return fixedInt(engine::setUseVoiceEx(on != 0));
}

// PyArg_Parse reads a single object, not an argument tuple, and leaves an exception set when it
// fails, which the caller has to deal with. Reading into a local int gives "i" exactly the type it
// writes and leaves field untouched on failure.
bool readInt(PyObject* value, std::int32_t& field) {
    int read = 0;
    if (!PyArg_Parse(value, "i", &read)) return false;
    field = read;
    return true;
}

// The text is not copied: field then points into the UTF-8 buffer held by the str object and is
// valid only as long as that object lives. "s" refuses None, so a setting such as {"logDir": None}
// makes initVoiceEx answer -1.
bool readText(PyObject* value, const char*& field) { return PyArg_Parse(value, "s", &field) != 0; }

// Gathers the known keys of a settings dict into info and starts the voice extension library with
// it. The texts in info are borrowed from the dict's values, which the script's dict keeps alive
// during the call. A failed parse or a mistyped value answers -1 before the library is called;
// otherwise the answer is the library's own result.
PyObject* initVoiceEx(SimpleSpeechEngine&, PyObject* args, PyObject* kwargs) {
    PyObject* settings = nullptr;
    if (!parsed(args, kwargs, "O", {""}, "InitVoiceEx", &settings)) return fixedInt(-1);
    voice::VoiceEngineExInitInfo info;
    // Both fields are set by hand before the dict is read. No key below fills userName, so it
    // reaches the library as null, while zqaLong stays 0 unless the dict gives it.
    info.userName = nullptr;
    info.zqaLong = 0;
    // A value that is not a dict is not refused: the loop is skipped and the library is started
    // with info as it stands, just as for an empty dict.
    if (settings && PyDict_Check(settings)) {
        PyObject *key = nullptr, *value = nullptr;
        // PyDict_Next keeps its place in this variable, which must start at 0. It lends key and
        // value without new references, so nothing is released here, and the dict must not gain or
        // lose keys while the loop runs.
        Py_ssize_t at = 0;
        while (PyDict_Next(settings, &at, &key, &value)) {
            // PyUnicode_AsUTF8 below accepts only str objects, so a key such as 5 is passed over
            // before it gets there.
            if (!PyUnicode_Check(key)) continue;
            const char* name = PyUnicode_AsUTF8(key);
            if (!name) break;
            // With a string_view, == compares the characters; on two char pointers it would
            // compare addresses. The view borrows the key's buffer and copies nothing.
            const std::string_view k(name);
            // Starts true so that a key matching none of the names below is ignored. With
            // {"productId": 7, "other": 1} productId becomes 7 and "other" has no effect, whereas
            // {"productId": "7"} fails in readInt, as "i" takes no text, and the method answers
            // -1.
            bool ok = true;
            if (k == "productId") ok = readInt(value, info.productId);
            else if (k == "productName") ok = readText(value, info.productName);
            else if (k == "logDir") ok = readText(value, info.logDir);
            else if (k == "zqaDir") ok = readText(value, info.zqaDir);
            else if (k == "downloadDir") ok = readText(value, info.downloadDir);
            else if (k == "zqaLong") ok = readInt(value, info.zqaLong);
            else if (k == "bOtherAudioApiFirst") ok = readInt(value, info.bOtherAudioApiFirst);
            if (!ok) {
                // The failed reader has left its exception set. It is reported here because the
                // method answers a number instead of raising. Fields read before the bad one are
                // dropped with info.
                reportParseFailure("InitVoiceEx");
                return fixedInt(-1);
            }
        }
    }
    return fixedInt(platform_initVoiceEx(info));
}

// Methods that answer without the engine.
PyObject* noCheck(PyObject*, PyObject*, PyObject*) { Py_RETURN_NONE; }
// Shared by several table entries. The arguments are not parsed, so a call with any arguments at
// all answers 0 and cannot fail on them.
PyObject* answerZero(PyObject*, PyObject*, PyObject*) { return fixedInt(0); }
// The fixed code differs from the -1 that SetUseVoiceEx and InitVoiceEx give for a bad argument,
// so a script can tell an unsupported call from a mistaken one.
PyObject* boundVoiceEx(PyObject*, PyObject*, PyObject*) {
    logError("BoundVoiceEx not support for this platform!");
    return fixedInt(-99999);
}
// The Python object in the first parameter is not looked at, so the flag is passed on whether or
// not an engine still stands behind the wrapper. A bad argument leaves the flag alone, and the
// script gets None either way.
PyObject* setOpenalRestartFlag(PyObject*, PyObject* args, PyObject* kwargs) {
    int value = 0;
    if (parsed(args, kwargs, "i", {""}, "SetOpenalRestartFlag", &value)) platform_setOpenalRestartFlag(value);
    Py_RETURN_NONE;
}
// One body for both file conversions: Change is fixed at compile time, and its number goes back to
// the script as it is. A failed parse, such as a call with only one path, answers -100 without
// calling Change. The two char pointers become std::string copies at the call.
template <int (*Change)(const std::string&, const std::string&), Text Label>
PyObject* changeFile(PyObject*, PyObject* args, PyObject* kwargs) {
    const char *from = nullptr, *to = nullptr;
    if (!parsed(args, kwargs, "ss", {"", ""}, Label.value, &from, &to)) return fixedInt(-100);
    return fixedInt(Change(from, to));
}

// Makes a table entry by hand for a function that takes the bare Python object instead of an
// engine reference. The flags make CPython call it with self, args and kwargs, so they have to
// stay in step with the three parameters. Without METH_STATIC the entry is an instance method, so
// scripts need the object from GetInstance even where the function ignores it. name and doc are
// kept as pointers and must live as long as the table, as string literals do.
PyMethodDef plain(const char* name, PyObject* (*function)(PyObject*, PyObject*, PyObject*), const char* doc) {
    return {name, asMethod(function), METH_VARARGS | METH_KEYWORDS, doc};
}

// The table is built on the first call and kept in a static, because a CPython type refers to its
// methods by pointer. S::raw entries get the Python arguments unparsed, S::def entries wrap a
// lambda with typed parameters, and plain entries bypass the engine. EndRecord and
// EndRecordNotSave share one engine function and differ in the flag that keeps or drops the file.
// The lambdas marked -> int give scripts a number whatever type the engine's function returns.
const PyMethodDef* speechSet() {
    static const PyMethodDef* table = buildTable(
        {
            S::statik<"GetInstance", getInstance<SimpleSpeechEngine, &g_speechType>>(
                {"-> CSpeechEngine or None",
                 "The voice message engine"}),
            S::statik<"Destroy", destroy<SimpleSpeechEngine>>({"-> None", "Destroys the voice message engine"}),
            S::raw<"SetRecordPermissionCallBack",
                   setCallable<SimpleSpeechEngine, &SimpleSpeechEngine::setRecordPermissionCallback,
                               "setRecordPermissionCallBack">,
                   "setRecordPermissionCallBack">(
                {"callback: object -> None",
                 "Keeps the callback; nothing calls it on this platform"}),
            S::raw<"SetRecordPermissionCallBack2",
                   setCallable<SimpleSpeechEngine, &SimpleSpeechEngine::setRecordPermissionCallback2,
                               "setRecordPermissionCallBack2">,
                   "setRecordPermissionCallBack2">(
                {"callback: object -> None",
                 "Keeps a second callback; nothing calls it on this platform"}),
            S::raw<"SetRecordCallBack",
                   setCallable<SimpleSpeechEngine, &SimpleSpeechEngine::setRecordCallback, "setRecordCallBack">,
                   "setRecordCallBack">(
                {"callback: object -> None",
                 "Calls callback(file, 1) on the game thread once a recording is saved (None clears)"}),
            S::def<"GetSpeechStatus", [](SimpleSpeechEngine& s) { return s.getStatus(); }, "getSpeechStatus">(
                {nullptr,
                 "The engine's state: 0 idle, 1 recording, 3 recording ended, 4 playing, 5 playback paused, 6 playback ended"}),
            S::def<"GetRecordTime", [](SimpleSpeechEngine& s) { return s.getRecordTime(); }, "getRecordTime">(
                {nullptr,
                 "The milliseconds recorded so far in the current recording"}),
            S::def<"GetErrorCode", [](SimpleSpeechEngine& s) { return s.getErrorCode(); }, "getErrorCode">(
                {nullptr,
                 "The code of the last failure (0 none)"}),
            S::def<"GetRecordVolume", [](SimpleSpeechEngine& s) { return s.getRecordVolume(); }, "getRecordVolume">(
                {nullptr,
                 "The loudness of the sound being recorded, 0 to 100 (0.0 when not recording)"}),
            S::raw<"SetRecordVolume",
                   setter<float, "f", "setRecordVolume", [](SimpleSpeechEngine& s, float v) { s.setRecordVolume(v); }>,
                   "setRecordVolume">({"volume: float -> None", "Sets the recording volume"}),
            S::def<"GetRecordingFile", [](SimpleSpeechEngine& s) { return s.getRecordingFile(); },
                   "getRecordingFile">({nullptr, "The file being recorded"}),
            S::def<"GetPlayingFile", [](SimpleSpeechEngine& s) { return s.getPlayingFile(); }, "getPlayingFile">(
                {nullptr,
                 "The file being played"}),
            S::raw<"StartRecord", startRecord, "startRecord">(
                {"file: str, format: int = 0, mode: int = 8 -> int",
                 "Starts recording a voice message into the file; 1 when started, else 0 with an error line "
                 "naming the file and the script line (no capture device: error=-2)"}),
            S::def<"EndRecord", [](SimpleSpeechEngine& s) -> int { return s.endRecord(true); }, "endRecord">(
                {nullptr,
                 "Ends the recording and keeps the file; 1 when done, else 0"}),
            S::def<"EndRecordNotSave", [](SimpleSpeechEngine& s) -> int { return s.endRecord(false); }, "endRecord">(
                {nullptr,
                 "Ends the recording and drops the file; 1 when done, else 0"}),
            S::def<"EndRecordNotSaveEx", [](SimpleSpeechEngine& s) { return s.endRecordEx(false); }, "endRecordEx">(
                {nullptr,
                 "Ends the recording of the voice extension and drops the file"}),
            S::def<"PauseRecord", [](SimpleSpeechEngine&) { return 0; }, "pauseRecord">(
                {nullptr,
                 "Recording cannot pause on this platform: answers 0"}),
            S::def<"ContinueRecord", [](SimpleSpeechEngine&) { return 0; }, "continueRecord">(
                {nullptr,
                 "Recording cannot pause on this platform: answers 0"}),
            S::raw<"StartPlay", startPlay, "startPlay">(
                {"file: str, ratio: float = 0, timepos: int = 0, checkCode: str = None -> int",
                 "Plays a voice message file (ratio, clamped to 0 to 1, picks the start), with <file>.wav beside it "
                 "while it plays; 1 when started, else 0 with an error line naming the file and the script line"}),
            S::def<"EndPlay", [](SimpleSpeechEngine& s) -> int { return s.endPlay(); }, "endPlay">(
                {nullptr,
                 "Stops the playing message; 1, also when nothing plays (0 when the sound output fails)"}),
            S::def<"PausePlay", [](SimpleSpeechEngine& s) -> int { return s.pausePlay(); }, "pausePlay">(
                {nullptr,
                 "Pauses the playing message; 1 when done, else 0"}),
            S::def<"ContinuePlay", [](SimpleSpeechEngine& s) -> int { return s.continuePlay(); }, "continuePlay">(
                {nullptr,
                 "Resumes the paused message; 1 when done, else 0"}),
            S::raw<"SetPlayVolume",
                   setter<float, "f", "setPlayVolume", [](SimpleSpeechEngine& s, float v) { s.setPlayVolume(v); }>,
                   "setPlayVolume">({"volume: float -> None", "Sets the playback volume"}),
            S::def<"GetPlayVolume", [](SimpleSpeechEngine& s) { return s.getPlayVolume(); }, "getPlayVolume">(
                {nullptr,
                 "The playback volume"}),
            S::def<"GetRecordTimeLimit", [](SimpleSpeechEngine&) { return -1; }, "getRecordTimeLimit">(
                {nullptr,
                 "There is no recording limit here: answers -1"}),
            S::raw<"SetRecordTimeLimit", setter<int, "i", "setRecordTimeLimit", [](SimpleSpeechEngine&, int) {}>,
                   "setRecordTimeLimit">({"seconds: int -> None", "Does nothing on this platform"}),
            S::def<"GetAudioVersion", [](SimpleSpeechEngine&) { return sound::GetAudioVersion(); },
                   "getAudioVersion">({nullptr, "The version of the voice file format written"}),
            S::raw<"SetAudioVersion",
                   setter<int, "i", "AudioVersion", [](SimpleSpeechEngine&, int v) { sound::SetAudioVersion(v); }>,
                   "AudioVersion">({"version: int -> None", "Sets the version of the voice file format written"}),
            plain("SetRecordPermissionTitle", noCheck,
                  "SetRecordPermissionTitle(*args: object) -> None\nDoes nothing on this platform"),
            plain("SetRecordPermissionMessage", noCheck,
                  "SetRecordPermissionMessage(*args: object) -> None\nDoes nothing on this platform"),
            plain("SetRecordPermissionButton", noCheck,
                  "SetRecordPermissionButton(*args: object) -> None\nDoes nothing on this platform"),
            S::raw<"GetFileLength", getFileLength, "getFileLength">(
                {"file: str -> float",
                 "The duration of a voice message file in milliseconds; 0.0 for a file it cannot read"}),
            plain("SetResumeBackgroundMusicAfterSpeech", noCheck,
                  "SetResumeBackgroundMusicAfterSpeech(*args: object) -> None\nDoes nothing on this platform"),
            S::raw<"SetChangeSession", setter<unsigned char, "B", "SetChangeSession", [](SimpleSpeechEngine&, unsigned char) {}>,
                   "SetChangeSession">({"on: bool -> None", "Does nothing on this platform"}),
            S::def<"HasMicroPhone", [](SimpleSpeechEngine& s) { return s.hasMicrophone(); }, "hasMicroPhone">(
                {nullptr,
                 "The number of capture devices when one can be opened, else 0"}),
            plain("SetOpenalRestartFlag", setOpenalRestartFlag,
                  "SetOpenalRestartFlag(flag: int) -> None\nSets whether the sound output restarts after a voice "
                  "message"),
            S::def<"RequestRecordPermission", [](SimpleSpeechEngine&) { return -1; }, "requestRecordPermission">(
                {nullptr,
                 "There is no permission to ask for here: answers -1"}),
            plain("RecordPermission", answerZero,
                  "RecordPermission(*args: object) -> int\nThere is no permission to ask for here: answers 0"),
            S::def<"Clear", [](SimpleSpeechEngine& s) { s.clear(); }, "clear">(
                {nullptr,
                 "Stops recording and playing and drops the engine's state"}),
            plain("ChangePcm2Amr", changeFile<sound::ChangePcmFileToVoiceFile, "ChangePcm2Amr">,
                  "ChangePcm2Amr(source: str, target: str) -> int\nEncodes a raw PCM recording (16-bit mono, 8000 Hz) as a "
                  "voice message file: 0, or a negative code (-102 no such file, -11 for 4000 bytes or fewer, -100 a bad argument)"),
            plain("ChangeMzqa2Wav", changeFile<sound::ChangeVoiceFileToWaveFile, "ChangeMzqa2Wav">,
                  "ChangeMzqa2Wav(source: str, target: str) -> int\nDecodes a voice message file into a WAV file: 0, "
                  "or a negative code (-21 nothing read, -100 a bad argument)"),
            S::def<"SetUseRtSpeech", [](SimpleSpeechEngine&) { return engine::setUseRtSpeech(); }, "setUseRtSpeech">(
                {nullptr,
                 "Switches the real-time voice engine on; answers its result"}),
            S::raw<"SetUseRtSpeechEx", setUseRtSpeechEx, "setUseRtSpeechEx">(
                {"value: int -> int",
                 "Switches the real-time voice engine on with the value; answers its result"}),
            plain("IsOtherAudioPlaying", answerZero,
                  "IsOtherAudioPlaying(*args: object) -> int\nWhether another program plays sound; always 0 here"),
            plain("NotifyOtherAudioPlay", answerZero,
                  "NotifyOtherAudioPlay(*args: object) -> int\nDoes nothing on this platform; answers 0"),
            S::raw<"SetCheckFile",
                   setter<int, "i", "setCheckFile", [](SimpleSpeechEngine&, int v) { SimpleSpeechEngine::setCheckFile(v); }>,
                   "setCheckFile">({"value: int -> None", "Whether played files are checked first"}),
            S::raw<"SetUseCommandBuffer",
                   setter<unsigned char, "B", "SetUseCommandBuffer",
                          [](SimpleSpeechEngine& s, unsigned char v) { s.setUseCommandBuffer(v != 0); }>,
                   "SetUseCommandBuffer">(
                {"on: bool -> None",
                 "Whether the engine's calls are queued for its worker"}),
            S::raw<"SetUseVoiceEx", setUseVoiceEx, "SetUseVoiceEx">(
                {"on: bool -> int",
                 "Whether messages go through the voice extension library; -1 on a bad argument"}),
            plain("BoundVoiceEx", boundVoiceEx,
                  "BoundVoiceEx(*args: object) -> int\nNot available on this platform: logs an error and answers "
                  "-99999"),
            S::raw<"InitVoiceEx", initVoiceEx, "InitVoiceEx">(
                {"settings: dict -> int",
                 "Starts the voice extension library with productId, productName, logDir, zqaDir, downloadDir, "
                 "zqaLong, bOtherAudioApiFirst"}),
            S::def<"ReleaseVoiceEx", [](SimpleSpeechEngine&) { return platform_releaseVoiceEx(); }, "ReleaseVoiceEx">(
                {nullptr,
                 "Shuts the voice extension library down"}),
        },
        {baseSet()});
    return table;
}

// Both texts; a parse failure answers 0.
template <Text Label>
bool twoTexts(PyObject* args, PyObject* kwargs, const char*& first, const char*& second) {
    // Both texts are required. The pointers are written into the caller's variables by reference
    // and borrow the script's str objects, so they may be used during the call but not kept after
    // it.
    return parsed(args, kwargs, "ss", {"", ""}, Label.value, &first, &second);
}

PyObject* upload(SimpleSpeechHttpEngine& http, PyObject* args, PyObject* kwargs) {
    const char *file = nullptr, *url = nullptr;
    if (!twoTexts<"upload">(args, kwargs, file, url)) return fixedInt(0);
    // The result speaks of the start alone, since the transfer goes on in the background. Scripts
    // follow it with GetUploadStatus, which takes the same file path given here.
    return toPython(http.upload(file, url));
}

PyObject* download(SimpleSpeechHttpEngine& http, PyObject* args, PyObject* kwargs) {
    const char *file = nullptr, *url = nullptr;
    // Both stay 0 unless given, by place or by name: Download(file, url, uId=5) reaches the engine
    // as (file, url, 0, 5).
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
        // A Fallback of 0 stands for None here, not for the number. The choice is made at compile
        // time: ClearUploadStatus with a bad argument answers None, as it does on success, while
        // GetUploadStatus with its Fallback of -1 answers -1.
        if constexpr (Fallback == 0) Py_RETURN_NONE;
        return fixedInt(Fallback);
    }
    // Run builds the Python result itself, which lets one template serve the status getters that
    // answer an int and the clearing methods that answer None.
    return Run(http, std::string(file));
}

// Fixes the template arguments of setCallable, so its rules hold here as well: the object is
// handed on unchecked, an error left by the engine is printed, and the script gets None even when
// the parse fails.
PyObject* registerCallbackObj(SimpleSpeechHttpEngine& http, PyObject* args, PyObject* kwargs) {
    return setCallable<SimpleSpeechHttpEngine, &SimpleSpeechHttpEngine::registerCallbackObj, "registerCallbackObj">(
        http, args, kwargs);
}

// Built once and kept, by the same scheme as speechSet. Uploads and downloads each have a status
// getter and a clearing method that take the file path, made from perFile with a lambda. The
// getters use a fallback of -1 and the clearing methods 0, so a new entry has to choose its
// fallback by what it answers on success.
const PyMethodDef* httpSet() {
    static const PyMethodDef* table = buildTable(
        {
            H::statik<"GetInstance", getInstance<SimpleSpeechHttpEngine, &g_httpType>>(
                {"-> CSpeechHttpEngine or None",
                 "The voice message upload engine"}),
            H::statik<"Destroy", destroy<SimpleSpeechHttpEngine>>(
                {"-> None",
                 "Destroys the voice message upload engine"}),
            H::raw<"RegisterCallbackObj", registerCallbackObj, "registerCallbackObj">(
                {"callback: object -> None",
                 "Keeps the object; nothing calls it (read GetUploadStatus and GetDownloadStatus)"}),
            H::raw<"Upload", upload, "upload">(
                {"file: str, url: str -> int",
                 "Uploads a voice message file in the background as a multipart POST to url + '&key=' + the file's "
                 "MD5 (the file as the field tempFile); 1 when started, else 0"}),
            H::raw<"Download", download, "download">(
                {"file: str, url: str, rid: int = 0, uId: int = 0 -> int",
                 "Downloads a voice message from the URL into the file in the background; 1 when started, else 0"}),
            H::raw<"GetUploadStatus",
                   perFile<[](SimpleSpeechHttpEngine& h, const std::string& f) { return fixedInt(h.getUploadStatus(f)); },
                           "getUploadStatus", -1>,
                   "getUploadStatus">({"file: str -> int", "The state of the file's upload: 0 none or waiting, 1 sending, 100 done (the server answered 0,<url>), negative failed: -1 the server answered other text, or a bad argument; -2 the request failed or was not answered 200"}),
            H::raw<"ClearUploadStatus",
                   perFile<[](SimpleSpeechHttpEngine& h, const std::string& f) -> PyObject* {
                       h.clearUploadStatus(f);
                       Py_RETURN_NONE;
                   },
                           "clearUploadStatus", 0>,
                   "clearUploadStatus">({"file: str -> None", "Forgets the state of the file's upload"}),
            H::def<"GetUploadUrl", [](SimpleSpeechHttpEngine& h, std::string f) { return h.getUploadUrl(f); },
                   "getUploadUrl">({"file", "The URL the uploaded file got: the server's answer after its comma"}),
            H::raw<"GetDownloadStatus",
                   perFile<[](SimpleSpeechHttpEngine& h, const std::string& f) { return fixedInt(h.getDownloadStatus(f)); },
                           "getDownloadStatus", -1>,
                   "getDownloadStatus">(
                {"file: str -> int",
                 "The state of the file's download: 0 none, 1 running, 100 done, negative failed (-1001 the request failed; -1 on a bad argument)"}),
            H::raw<"ClearDownloadStatus",
                   perFile<[](SimpleSpeechHttpEngine& h, const std::string& f) -> PyObject* {
                       h.clearDownloadStatus(f);
                       Py_RETURN_NONE;
                   },
                           "clearDownloadStatus", 0>,
                   "clearDownloadStatus">({"file: str -> None", "Forgets the state of the file's download"}),
            H::def<"SetOutTime", [](SimpleSpeechHttpEngine& h, int v) { h.setOutTime(v); }, "setOutTime">(
                {"seconds",
                 "Sets the time limit of the transfers"}),
            H::def<"GetOutTime", [](SimpleSpeechHttpEngine& h) { return h.getOutTime(); }, "getOutTime">(
                {nullptr,
                 "The time limit of the transfers"}),
        },
        {baseSet()});
    return table;
}

using V = Methods<SimpleVoiceRecognitionEngine, "SimpleVoiceRecognitionEngine">;
// Filled by initC_speech like the two types above. It stands before recognitionSet, which uses its
// address as a template argument of getInstance.
PyTypeObject g_recognitionType = blankTypeObject("CSimpleVoiceRecognitionEngine", 0);

// Calls parseArgs directly, so a bad argument raises in the script, unlike the methods that go
// through parsed and answer a number. The rate is not checked here: 44100 is passed on, and the
// refusal comes back as the engine's result.
PyObject* startVR(SimpleVoiceRecognitionEngine& vr, PyObject* args, PyObject* kwargs) {
    const char* file = nullptr;
    int rate = 8000;
    if (!parseArgs(args, kwargs, "s|i", {"", "sampleRate"}, &file, &rate)) return nullptr;
    return fixedInt(vr.startVR(file, rate));
}

// Close to perFile, with two differences: Run gives a plain number that is wrapped here, and
// Fallback is returned as a number even when it is 0. For GetVRStatus a bad argument thus answers
// 0, which is none of the states its help text lists, so a script can tell it from a real one.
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
    // Get is a pointer to a static member function fixed at compile time, so neither the wrapper
    // nor an engine is touched. toPython picks the Python type from the C++ result, which is how
    // the same template answers both numbers and texts.
    return toPython(Get());
}
// The script gets None whether the value was set or refused. After a bad argument the old value
// stays, so a script that must be sure can read it back, for instance with GetVrType after
// SetVrType.
template <void (*Set)(int), Text Label>
PyObject* setStaticInt(PyObject*, PyObject* args, PyObject* kwargs) {
    int value = 0;
    if (parsed(args, kwargs, "i", {""}, Label.value, &value)) Set(value);
    Py_RETURN_NONE;
}
// Set returns an int, but it is dropped and the script gets None, so a result from the engine's
// setter does not reach the script.
template <int (*Set)(const std::string&), Text Label>
PyObject* setStaticText(PyObject*, PyObject* args, PyObject* kwargs) {
    const char* value = nullptr;
    // "z" accepts None and stores a null pointer for it. A std::string must not be built from
    // null, so a literal takes its place before Set is called.
    if (parsed(args, kwargs, "z", {""}, Label.value, &value)) Set(value ? value : "");
    Py_RETURN_NONE;
}

// One of the recognition methods that raise: a bad argument returns null with the exception set,
// and the service chosen before stays in force. The value itself is passed on without a range
// check.
PyObject* setServiceType(SimpleVoiceRecognitionEngine& vr, PyObject* args, PyObject* kwargs) {
    int value = 0;
    if (!parseArgs(args, kwargs, "i", {""}, &value)) return nullptr;
    vr.setServiceType(value);
    Py_RETURN_NONE;
}

// Answers 0 on both paths, so the result does not tell a script that its argument was refused; the
// error goes to the report alone. The language is set through a static function, which is why the
// engine parameter has no name.
PyObject* setLan(SimpleVoiceRecognitionEngine&, PyObject* args, PyObject* kwargs) {
    const char* value = nullptr;
    if (!parsed(args, kwargs, "z", {""}, "setLan", &value)) return fixedInt(0);
    SimpleVoiceRecognitionEngine::setLan(value ? value : "");
    return fixedInt(0);
}

// Three kinds of setting meet in this table. Lambdas that use v act on the engine behind the
// script's wrapper, those that call E:: use static members of the recognition class, and those
// that go through tokenEngine reach VoiceRecognitionEngine, a separate single instance, whatever
// SetServiceType has chosen. GetTokenTime casts to long so that it gives the same type
// SetTokenTime takes.
const PyMethodDef* recognitionSet() {
    using E = SimpleVoiceRecognitionEngine;
    static const PyMethodDef* table = buildTable(
        {
            V::statik<"GetInstance", getInstance<E, &g_recognitionType>>(
                {"-> CVoiceRecognitionEngine or None",
                 "The speech recognition engine"}),
            V::statik<"Destroy", destroy<E>>({"-> None", "Destroys the speech recognition engine"}),
            V::raw<"StartVR", startVR, "startVR">(
                {"file: str, sampleRate: int = 8000 -> int",
                 "Sends a voice message file to the recognition service; -2 for a rate other than 8000 or 16000"}),
            V::raw<"RemoveVR", perRecognition<[](E& v, const std::string& f) { return v.removeVR(f); }, "removeVR", 0>,
                   "removeVR">({"file: str -> int", "Forgets the recognition of the file"}),
            V::raw<"GetVRStatus", perRecognition<[](E& v, const std::string& f) { return v.getVRStatus(f); }, "getVRStatus", 0>,
                   "getVRStatus">({"file: str -> int", "The state of the file's recognition: -3 never sent, -1 waiting, -2 sent, 12 recognised (see GetVRResult), 14 failed"}),
            V::def<"GetVRResult", [](E& v, std::string f) { return v.getVRResult(f); }, "getVRResult">(
                {"file",
                 "The text recognised in the file"}),
            V::def<"GetVRError", [](E& v) { return v.getVRError(); }, "getVRError">(
                {nullptr,
                 "The last recognition error"}),
            V::def<"GetVRTimeLimit", [](E&) { return E::getTimeLimit(); }, "getVrTimeLimit">(
                {nullptr,
                 "The time limit of a recognition"}),
            V::def<"SetVRTimeLimit", [](E&, int v) { E::setTimeLimit(v); }, "setVrTimeLimit">(
                {"seconds",
                 "Sets the time limit of a recognition"}),
            V::raw<"SetLan", setLan, "setLan">(
                {"language: str or None -> int",
                 "Sets the language to recognise; answers 0"}),
            V::def<"GetTokenTime", [](E&) { return static_cast<long>(tokenEngine().getTokenTime()); }, "getTokenTime">(
                {nullptr,
                 "The time the service token was taken"}),
            V::def<"SetTokenTime", [](E&, long v) { tokenEngine().setTokenTime(v); }, "setTokenTime">(
                {"time",
                 "Sets the time the service token was taken"}),
            V::def<"GetToken", [](E&) { return tokenEngine().getToken(); }, "getToken">(
                {nullptr,
                 "The service token"}),
            V::def<"SetToken", [](E&, std::string v) { tokenEngine().setToken(v); }, "setToken">(
                {"token",
                 "Sets the service token"}),
            V::def<"GetUrl", [](E&) { return tokenEngine().getUrl(); }, "getUrl">({nullptr, "The token service URL"}),
            V::def<"SetUrl", [](E&, std::string v) { tokenEngine().setUrl(v); }, "setUrl">(
                {"url",
                 "Sets the token service URL"}),
            V::def<"GetCuid", [](E&) { return E::getCuid(); }, "getCuid">(
                {nullptr,
                 "The client user id sent to the service"}),
            V::def<"SetCuid", [](E&, std::string v) { E::setCuid(v); }, "setCuid">(
                {"cuid",
                 "Sets the client user id sent to the service"}),
            V::def<"GetClientId", [](E&) { return tokenEngine().getClientId(); }, "getClientId">(
                {nullptr,
                 "The client id of the token service"}),
            V::def<"SetClientId", [](E&, std::string v) { tokenEngine().setClientId(v); }, "setClientId">(
                {"clientId",
                 "Sets the client id of the token service"}),
            V::def<"GetClientSecret", [](E&) { return tokenEngine().getClientSecret(); }, "getClientSecret">(
                {nullptr,
                 "The client secret of the token service"}),
            V::def<"SetClientSecret", [](E&, std::string v) { tokenEngine().setClientSecret(v); }, "setClientSecret">(
                {"secret",
                 "Sets the client secret of the token service"}),
            V::def<"GetClientUrl", [](E&) { return tokenEngine().getClientUrl(); }, "getClientUrl">(
                {nullptr,
                 "The client URL of the token service"}),
            V::def<"SetClientUrl", [](E&, std::string v) { tokenEngine().setClientUrl(v); }, "setClientUrl">(
                {"url",
                 "Sets the client URL of the token service"}),
            V::def<"GetVrUrl", [](E&) { return E::getVrUrl(); }, "getVrUrl">({nullptr, "The recognition service URL"}),
            V::def<"SetVrUrl", [](E&, std::string v) { E::setVrUrl(v); }, "setVrUrl">(
                {"url",
                 "Sets the recognition service URL"}),
            plain("GetVrSelect", getStatic<&E::getVrSelect>, "GetVrSelect() -> int\nThe recognition selection value"),
            plain("SetVrSelect", setStaticInt<&E::setVrSelect, "setVrSelect">,
                  "SetVrSelect(value: int) -> None\nSets the recognition selection value"),
            plain("GetVrType", getStatic<&E::getVrType>, "GetVrType() -> int\nThe recognition type"),
            plain("SetVrType", setStaticInt<&E::setVrType, "setVrType">,
                  "SetVrType(value: int) -> None\nSets the recognition type"),
            plain("GetVrAppId", getStatic<&E::getAppId>, "GetVrAppId() -> str\nThe app id of the recognition service"),
            plain("SetVrAppId", setStaticText<&E::setAppId, "setVrAppId">,
                  "SetVrAppId(appId: str or None) -> None\nSets the app id of the recognition service"),
            plain("GetVrAppKey", getStatic<&E::getAppKey>,
                  "GetVrAppKey() -> str\nThe app key of the recognition service"),
            plain("SetVrAppKey", setStaticText<&E::setAppKey, "setVrAppKey">,
                  "SetVrAppKey(appKey: str or None) -> None\nSets the app key of the recognition service"),
            V::raw<"SetServiceType", setServiceType, "setServiceType">(
                {"type: int -> None",
                 "Chooses the recognition service"}),
            V::def<"GetServiceType", [](E& v) { return v.getServiceType(); }, "getServiceType">(
                {nullptr,
                 "The recognition service chosen"}),
        },
        {baseSet()});
    return table;
}

// The null method table means the module has no functions of its own; initC_speech adds the types
// as attributes. The size of -1 tells CPython that the module keeps its state in globals, which
// fits the static type objects and single engines here. CPython keeps a pointer to this
// definition, so it must outlive the module.
PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "C_speech", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

// The body of the director purge step. Unlike the scripts' Destroy it does not ask peekInstance
// first, so destroyInstance is called for all three engines even if a script never fetched one.
void DestroySpeechEngines() {
    SimpleSpeechEngine::destroyInstance();
    SimpleSpeechHttpEngine::destroyInstance();
    SimpleVoiceRecognitionEngine::destroyInstance();
}

// Goes through the same three engines in the same order as DestroySpeechEngines, but with
// purgeInstance. The registered purge step does not use it, so a new engine has to be added to
// both functions.
void ReleaseSpeechEngines() {
    SimpleSpeechEngine::purgeInstance();
    SimpleSpeechHttpEngine::purgeInstance();
    SimpleVoiceRecognitionEngine::purgeInstance();
}

// Registers the step at most once, as a second registration would have the purge run
// DestroySpeechEngines twice. The flag is a plain bool without a lock, so calls must not come from
// two threads at the same time.
void installSpeechPurgeStep() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The lambda captures nothing and ignores the bool it is given, so the engines are destroyed
    // whichever value the purge passes.
    addDirectorPurgeStep(kPurgeSpeech, "speech engines", [](bool) { DestroySpeechEngines(); });
}

}  // namespace engine::bindings

// May be called more than once: the types are defined and the purge step installed on the first
// call, and every call makes a new module object holding the same static types. The result is null
// only when the module object itself cannot be made. A type that fails is reported, and the module
// comes back without it.
PyObject* initC_speech() {
    using namespace engine::bindings;
    static bool defined = false;
    // defineType writes into the global type objects. Running it again would overwrite types that
    // may already have instances and be held by an earlier module.
    if (!defined) {
        defined = true;
        // The set functions return const tables, while defineType takes a plain pointer, as the
        // tp_methods field of a CPython type does; hence the cast. The types must be filled in
        // before PyType_Ready below, which builds a type's attributes from them.
        defineType(g_speechType, "CSimpleSpeechEngine", const_cast<PyMethodDef*>(speechSet()), emptyInit, true, false,
                   "CSpeechEngine.GetInstance()\nThe one speech engine: speaks texts and records the voice");
        defineType(g_httpType, "CSimpleSpeechHttpEngine", const_cast<PyMethodDef*>(httpSet()), emptyInit, true, false,
                   "CSpeechHttpEngine.GetInstance()\nThe one speech engine that works through a web service");
        defineType(g_recognitionType, "CSimpleVoiceRecognitionEngine", const_cast<PyMethodDef*>(recognitionSet()),
                   emptyInit, true, false,
                   "CVoiceRecognitionEngine.GetInstance()\nThe one voice recognition engine");
        installSpeechPurgeStep();
    }
    PyObject* module = PyModule_Create(&kModule);
    if (!module) {
        engine::Debug::printPythonError();
        return nullptr;
    }
    // Scripts import the type as CSpeechEngine, although it is defined above as
    // CSimpleSpeechEngine. PyModule_AddObjectRef takes a reference of its own, so none has to be
    // added for it beforehand. If this first type fails, the module is returned at once and the
    // other two are not tried.
    if (PyType_Ready(&g_speechType) < 0 ||
        PyModule_AddObjectRef(module, "CSpeechEngine", reinterpret_cast<PyObject*>(&g_speechType)) < 0) {
        engine::Debug::printPythonError();
        return module;
    }
    // From here on a failure costs only the type concerned: one that does not become ready is left
    // out of the module, and the recognition type is tried even if this one fails.
    if (PyType_Ready(&g_httpType) == 0)
        PyModule_AddObjectRef(module, "CSpeechHttpEngine", reinterpret_cast<PyObject*>(&g_httpType));
    if (PyType_Ready(&g_recognitionType) == 0)
        PyModule_AddObjectRef(module, "CVoiceRecognitionEngine", reinterpret_cast<PyObject*>(&g_recognitionType));
    // The two steps above do not act on their errors, so an exception may still be set. It is
    // dealt with before the return, because an import whose init function gives back a module with
    // an exception set fails with a SystemError.
    engine::Debug::printPythonError();
    return module;
}
