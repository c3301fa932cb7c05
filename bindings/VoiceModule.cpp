/*
 * Turns script calls into calls on the voice, song and audio engines and puts the results back
 * into Python values, as the module C_voice. Scripts reach the functions through the table in
 * voiceMethods; a typical one parses its arguments through the Call, answers c.bad() when they do
 * not fit, and otherwise wraps the engine's result with answer. The asynchronous forms parse in
 * the same way, give the worker its own copies of texts, hand the work to startAsync and return at
 * once. Starting or resuming a call installs the real-time handlers when it succeeds, and pausing
 * or stopping one clears them. VoiceEngineInit has to run first: it installs the script modules
 * and then starts the voice library.
 */
#include "bindings/VoiceModule.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "audio/SpeechAdapter.h"
#include "bindings/VoiceCall.h"
#include "bridges/VoiceEvents.h"
#include "engine/base/Log.h"
#include "script/BuiltinModules.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::bindings {
namespace {

using namespace voicecall;
using Python::PyRef;
using voice::AudioEngine;
using voice::SongEngine;
using voice::VoiceEngine;

// --- configuration dicts of Init and Init2 ---

using voice::VoiceInit2Record;
using voice::VoiceInitRecord;

// Each row gives the dict key, the format letter and the byte offset of the member. The offset
// carries no type, so the letter has to agree with the member's declaration in the record. The
// keys are part of the script interface exactly as spelled, "productNname" and "autoSwitchSpeeker"
// included.
const Field kInitFields[] = {
    {"uid", 'i', offsetof(VoiceInitRecord, uid)},
    {"productNname", 's', offsetof(VoiceInitRecord, productNname)},
    {"vad", 'B', offsetof(VoiceInitRecord, vad)},
    {"useFec", 'B', offsetof(VoiceInitRecord, useFec)},
    {"chatMode", 'B', offsetof(VoiceInitRecord, chatMode)},
    {"liveTimeout", 'I', offsetof(VoiceInitRecord, liveTimeout)},
    {"logDir", 's', offsetof(VoiceInitRecord, logDir)},
    {"useNs", 'B', offsetof(VoiceInitRecord, useNs)},
    {"useNetDetect", 'B', offsetof(VoiceInitRecord, useNetDetect)},
    {"usePLR", 'B', offsetof(VoiceInitRecord, usePLR)},
    {"audioPktTimeOut", 'I', offsetof(VoiceInitRecord, audioPktTimeOut)},
    {"loginTimeout", 'I', offsetof(VoiceInitRecord, loginTimeout)},
    {"cbInterval", 'I', offsetof(VoiceInitRecord, cbInterval)},
    {"autoSwitchSpeeker", 'B', offsetof(VoiceInitRecord, autoSwitchSpeeker)},
};

// The keys of the second settings form. It has productId and productName where the first has uid
// and productNname, and no vad, useFec, chatMode or usePLR. The row count is deduced by readInit,
// so a row can be added without touching a number.
const Field kInit2Fields[] = {
    {"productId", 'i', offsetof(VoiceInit2Record, productId)},
    {"productName", 's', offsetof(VoiceInit2Record, productName)},
    {"logDir", 's', offsetof(VoiceInit2Record, logDir)},
    {"useNs", 'B', offsetof(VoiceInit2Record, useNs)},
    {"useNetDetect", 'B', offsetof(VoiceInit2Record, useNetDetect)},
    {"autoSwitchSpeeker", 'B', offsetof(VoiceInit2Record, autoSwitchSpeeker)},
    {"liveTimeout", 'I', offsetof(VoiceInit2Record, liveTimeout)},
    {"audioPktTimeOut", 'I', offsetof(VoiceInit2Record, audioPktTimeOut)},
    {"loginTimeout", 'I', offsetof(VoiceInit2Record, loginTimeout)},
    {"cbInterval", 'I', offsetof(VoiceInit2Record, cbInterval)},
};

// "OO": the script object is stored first (it stays even when the call fails), then the dict.
template <class Record, std::size_t N>
bool readInit(Call& c, const Field (&fields)[N], Record& record, PyObject*& callback) {
    // False comes back only when the two positional arguments do not parse; nothing readConfig
    // finds in the dict changes the result.
    PyObject *object = nullptr, *dict = nullptr;
    if (!c.positional("OO", &object, &dict)) return false;
    // Passing None clears the stored object, so the library then has no script object to send
    // events to.
    voice::GetVoiceEngineCallBack()->setCallback(object == Py_None ? nullptr : object);
    readConfig(dict, fields, record, callback);
    return true;
}

// The callback that readConfig may fill in is not used by this form: the caller gets the result
// directly. The record lives on the stack, which is enough because Init is called before this
// function returns.
PyObject* init(VoiceEngine& e, Call& c) {
    VoiceInitRecord record;
    PyObject* callback = nullptr;
    if (!readInit(c, kInitFields, record, callback)) return c.bad();
    return answer(e.Init(voice::GetVoiceEngineCallBack(), &record));
}

// The same path as init, with the second record and its own field list.
PyObject* init2(VoiceEngine& e, Call& c) {
    VoiceInit2Record record;
    PyObject* callback = nullptr;
    if (!readInit(c, kInit2Fields, record, callback)) return c.bad();
    return answer(e.Init2(voice::GetVoiceEngineCallBack(), &record));
}

// --- asynchronous forms ---

void afterStart(int result) {
    // Zero is the library's success value. The synchronous starts call this directly, while the
    // asynchronous ones hand it to startAsync, so that both install the handlers under the same
    // condition.
    if (result == 0) InitRtFun();
}

// The answer of an asynchronous form that was handed to a worker. It says nothing about the
// outcome of the operation, which goes to the callback.
PyObject* started() { Py_RETURN_TRUE; }

// Bad arguments to the asynchronous Init and call starts give a plain False, not the -99999 of the
// synchronous forms.
PyObject* asyncFailed() { Py_RETURN_FALSE; }

// A missing callback is only logged. The operation is started all the same, and its result then
// reaches no script.
void noCallback(PyObject* callback, const char* line) {
    if (!callback) logError("%s", line);
}

// The asynchronous Init forms: parsed as the synchronous form (only its "_Impl" failure is
// reported, and the answer is False), the record's texts copied for the worker.
template <class Record, std::size_t N>
PyObject* initAsyncWith(VoiceEngine& e, Call& c, const Field (&fields)[N], const char* impl, const char* noCallbackLine,
                        int (VoiceEngine::*op)(voice::VoiceEngineCallBack*, const Record*),
                        std::initializer_list<const char* Record::*> texts) {
    // Both settings have to be in place before readInit, because positional reports a parse
    // failure itself, under the text held in the Call.
    c.text = impl;
    c.withImpl = false;
    Record record;
    PyObject* callback = nullptr;
    // readInit has already stored the new event object by the time the dict is read, as in the
    // synchronous forms.
    if (!readInit(c, fields, record, callback)) return asyncFailed();
    noCallback(callback, noCallbackLine);
    std::vector<const char*> copies;
    // The parsed texts point into Python strings that the caller may drop as soon as this function
    // returns. Each pointer in the record is replaced by its copy, and the same pointer goes into
    // copies, which is handed to startAsync along with the work.
    for (const char* Record::*text : texts) copies.push_back(record.*text = voice::CopyTextForThread(record.*text));
    // The closure takes the record by value, since the local one is gone when the worker runs. It
    // must therefore be built after the loop above, or it would carry the old text pointers. The
    // engine is held by reference and has to outlive the worker.
    startAsync([&e, op, record] { return (e.*op)(voice::GetVoiceEngineCallBack(), &record); }, std::move(copies),
               callback, nullptr);
    return started();
}

// The member list has to name each 's' field of kInitFields. A text left out would still point
// into the script's string while the worker runs, so a new 's' row needs an entry here too.
PyObject* initAsync(VoiceEngine& e, Call& c) {
    return initAsyncWith(e, c, kInitFields, "VoiceEngine_Init_Impl", "VoiceEngine_InitAsync no init callback",
                         &VoiceEngine::Init, {&VoiceInitRecord::productNname, &VoiceInitRecord::logDir});
}

// As for initAsync, the two members listed are the 's' rows of kInit2Fields.
PyObject* init2Async(VoiceEngine& e, Call& c) {
    return initAsyncWith(e, c, kInit2Fields, "VoiceEngine_Init2_Impl", "VoiceEngine_Init2Async no init callback",
                         &VoiceEngine::Init2, {&VoiceInit2Record::productName, &VoiceInit2Record::logDir});
}

// The script object is dropped after Release has returned, so it is still set for events sent
// during the shutdown. It is dropped whatever the result was.
PyObject* release(VoiceEngine& e, Call&) {
    const int result = e.Release();
    voice::GetVoiceEngineCallBack()->setCallback(nullptr);
    return answer(result);
}

// Unlike the other asynchronous forms, this one requires the callback argument and answers c.bad()
// when it is missing. There are no texts to copy, hence the empty list. The completion function
// ignores the result, so the event object is cleared after a failed release as well.
PyObject* releaseAsync(VoiceEngine& e, Call& c) {
    PyObject* callback = nullptr;
    if (!c.positional("O", &callback)) return c.bad();
    startAsync([&e] { return e.Release(); }, {}, callback,
               [](int) { voice::GetVoiceEngineCallBack()->setCallback(nullptr); });
    return started();
}

// "ibbIssIIIsH|O"
bool readCall(Call& c, voice::VoiceCallRecord& r, PyObject*& extra) {
    return c.positional("ibbIssIIIsH|O", &r.a, &r.b, &r.c, &r.d, &r.e, &r.f, &r.g, &r.h, &r.i, &r.j, &r.k, &extra);
}

// "ibbIbbbIssIIIsHsi|O": the fourth is read as an unsigned int and keeps its low 8 bits.
bool readCall2(Call& c, voice::VoiceCall2Record& r, PyObject*& extra) {
    unsigned int fourth = 0;
    if (!c.positional("ibbIbbbIssIIIsHsi|O", &r.a, &r.b, &r.c, &fourth, &r.e, &r.f, &r.g, &r.h, &r.i, &r.j, &r.k,
                      &r.l, &r.m, &r.n, &r.o, &r.p, &r.q, &extra))
        return false;
    // A value of 300 arrives here and is stored as 44 (300 - 256). With the letter b, as used for
    // its neighbours, the same value would raise an error instead.
    r.d = static_cast<std::uint8_t>(fourth);
    // An empty text is passed on as null, so the engine sees no pointer at all. In the
    // asynchronous form this null also goes through CopyTextForThread.
    if (r.p && !*r.p) r.p = nullptr;
    return true;
}

// The trailing optional object is accepted and ignored, so a script can use one argument list for
// StartCall and StartCallAsync. The handlers are installed before the result goes back to the
// script.
PyObject* startCall(VoiceEngine& e, Call& c) {
    voice::VoiceCallRecord record;
    PyObject* ignored = nullptr;
    if (!readCall(c, record, ignored)) return c.bad();
    const int result = e.StartCall(&record);
    afterStart(result);
    return answer(result);
}

// The asynchronous call starts: a successful start installs the real-time handlers.
template <class Record>
PyObject* startAsyncWith(VoiceEngine& e, Call& c, const char* impl, const char* noCallbackLine,
                         bool (*read)(Call&, Record&, PyObject*&), int (VoiceEngine::*op)(const Record*),
                         std::initializer_list<const char* Record::*> texts) {
    // The failure text has to be replaced before read is called, since the reader reports under
    // it.
    c.text = impl;
    c.withImpl = false;
    Record record;
    PyObject* callback = nullptr;
    if (!read(c, record, callback)) return asyncFailed();
    noCallback(callback, noCallbackLine);
    std::vector<const char*> copies;
    // The same replacement as in initAsyncWith: the record must hold the copies before the closure
    // below captures it by value.
    for (const char* Record::*text : texts) copies.push_back(record.*text = voice::CopyTextForThread(record.*text));
    // afterStart receives the engine's result once the worker is done, so a failed start installs
    // no handlers.
    startAsync([&e, op, record] { return (e.*op)(&record); }, std::move(copies), callback, afterStart);
    return started();
}

// The members e, f and j are the three 's' values of readCall. The list and the format have to
// stay in step.
PyObject* startCallAsync(VoiceEngine& e, Call& c) {
    using R = voice::VoiceCallRecord;
    return startAsyncWith<R>(e, c, "VoiceEngine_StartCall_Impl", "VoiceEngine_StartCallAsync no start callback",
                             readCall, &VoiceEngine::StartCall, {&R::e, &R::f, &R::j});
}

// The synchronous second form; as in startCall, the optional last argument is taken only to keep
// the argument lists alike.
PyObject* startCall2(VoiceEngine& e, Call& c) {
    voice::VoiceCall2Record record;
    PyObject* ignored = nullptr;
    if (!readCall2(c, record, ignored)) return c.bad();
    const int result = e.StartCall2(&record);
    afterStart(result);
    return answer(result);
}

// The members i, j, n and p are the four 's' values of readCall2; p may already be null at this
// point.
PyObject* startCall2Async(VoiceEngine& e, Call& c) {
    using R = voice::VoiceCall2Record;
    return startAsyncWith<R>(e, c, "VoiceEngine_StartCall2_Impl", "VoiceEngine_StartCall2Async no start callback",
                             readCall2, &VoiceEngine::StartCall2, {&R::i, &R::j, &R::n, &R::p});
}

// The handlers are cleared only when the pause succeeded. After a failed pause they stay
// installed, since the call has not been paused.
PyObject* pauseCall(VoiceEngine& e, Call&) {
    const int result = e.Pause();
    if (result == 0) ClearRtFun();
    return answer(result);
}

// The counterpart of pauseCall: it installs again the handlers that a successful pause cleared.
PyObject* resumeCall(VoiceEngine& e, Call&) {
    const int result = e.Resume();
    if (result == 0) InitRtFun();
    return answer(result);
}

// Shared by both stop forms: called directly by stopCall, and run as the completion function for
// stopCallAsync.
void afterStop(int result) {
    if (result == 0) ClearRtFun();
}

// The id is read with I, which does not check the range: -1 becomes 4294967295 and is passed to
// the engine like that.
PyObject* stopCall(VoiceEngine& e, Call& c) {
    unsigned int id = 0;
    PyObject* ignored = nullptr;
    if (!c.positional("I|O", &id, &ignored)) return c.bad();
    const int result = e.StopCall(id);
    afterStop(result);
    return answer(result);
}

// Differs from the asynchronous starts in two ways: bad arguments are answered with c.bad() and
// not False, and a missing callback is not logged.
PyObject* stopCallAsync(VoiceEngine& e, Call& c) {
    c.text = "VoiceEngine_StopCall";  // "_Impl" first, then its own text
    unsigned int id = 0;
    PyObject* callback = nullptr;
    if (!c.positional("I|O", &id, &callback)) {
        // positional has already reported under the text set above; this adds the second report,
        // under the name the script called.
        reportFailure("VoiceEngine_StopCallAsync");
        return c.bad();
    }
    // The id is captured by value and there is no text in the call, so there is nothing to copy
    // for the worker.
    startAsync([&e, id] { return e.StopCall(id); }, {}, callback, afterStop);
    return started();
}

// --- devices and call state ---

PyObject* bound(PyObject*, PyObject*, PyObject*) {
    // The arguments are not looked at and no engine is involved. The function has Python's own
    // three-argument shape because the table lists it directly, without def.
    reportFailure("VoiceEngine_Bound");
    return answer(kBadArguments);
}

// No argument is parsed, so positional has had no chance to report; the failure is reported here
// before the fixed answer.
PyObject* setStopSendPak(VoiceEngine&, Call& c) {
    reportFailure(c.text);
    return c.bad();
}

// Any non-zero number switches the microphone on. The second engine argument is fixed at 0 and
// cannot be set from a script.
PyObject* enableMic(VoiceEngine& e, Call& c) {
    int on = 0;
    if (!c.positional("i", &on)) return c.bad();
    return answer(e.EnableMic(on != 0, 0));
}

// The switch comes first and the id second, and the engine is called in the same order with a
// fixed trailing 0.
PyObject* enablePlay(VoiceEngine& e, Call& c) {
    int on = 0;
    unsigned int id = 0;
    if (!c.positional("iI", &on, &id)) return c.bad();
    return answer(e.EnablePlay(on != 0, id, 0));
}

// The volume is passed on as given, with no range check or scaling here.
PyObject* adjustPlayerVol(VoiceEngine& e, Call& c) {
    float volume = 0;
    unsigned int id = 0;
    if (!c.positional("fI", &volume, &id)) return c.bad();
    return answer(e.AdjustPlayerVol(volume, id, 0));
}

PyObject* adjustMicVol(VoiceEngine& e, Call& c) {
    float volume = 0;
    if (!c.positional("f", &volume)) return c.bad();
    return answer(e.AdjustMicVol(volume, 0));
}

// id (int) to value, for the first count entries (never above the capacity); None for none.
template <class Value>
PyObject* idDict(int result, unsigned count, const std::uint32_t* ids, const Value* values) {
    // A failed query and an empty one both become None, so a script cannot tell them apart.
    if (result != 0 || count == 0) Py_RETURN_NONE;
    // A count of 60 gives the first 50 entries, which keeps the loop inside the record's arrays.
    // The count is a local copy, so the record itself keeps its value.
    if (count > 50) count = 50;
    PyRef dict = PyRef::steal(PyDict_New());
    // An id that appears twice keeps its last value: ids 7, 9, 7 give two entries, with 7 holding
    // the third value.
    for (unsigned i = 0; i < count; ++i) {
        PyRef key = PyRef::steal(PyLong_FromUnsignedLong(ids[i]));
        // The element type decides the Python type: floating-point values become float, the others
        // int.
        PyRef value = PyRef::steal(std::is_floating_point_v<Value> ? PyFloat_FromDouble(values[i])
                                                                    : PyLong_FromLong(static_cast<long>(values[i])));
        // PyDict_SetItem takes its own references, so the key and value held by the PyRefs are let
        // go at the end of each round.
        PyDict_SetItem(dict.get(), key.get(), value.get());
    }
    // Ownership passes to the caller; without release the PyRef would drop the dict on return.
    return dict.release();
}

// The record is handed to idDict together with the result, which is tested there before the count
// or the arrays are used.
PyObject* querySpeakers(VoiceEngine& e, Call& c) {
    unsigned int id = 0;
    if (!c.positional("I", &id)) return c.bad();
    voice::VoiceSpeakerRecord record;
    const int result = e.QuerySpeakers(&record, id);
    return idDict(result, record.count, record.ids, record.levels);
}

// A failure is answered as 0.0, the same as silence. The error code is not passed on.
PyObject* getMicVolLevel(VoiceEngine& e, Call&) {
    float level = 0;
    const int result = e.GetMicVolLevel(&level, 0);
    return PyFloat_FromDouble(result == 0 ? level : 0.0);
}

// The type tells the outcome: a str on success, an int code on failure. The text is decoded as
// UTF-8, so other bytes raise an error instead of giving a str.
PyObject* textAnswer(int result, const char* text) {
    return result == 0 ? PyUnicode_FromString(text) : answer(result);
}

// Listed in the table by hand, without def, because one of its two answers needs no engine.
PyObject* getFileVersion(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* names[] = {"isDLL", nullptr};
    // Stays 0 when the argument is omitted, which selects the engine's version.
    unsigned char isDll = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|B", const_cast<char**>(names), &isDll)) {
        reportFailure("VoiceEngine_GetFileVersion");
        return answer(kBadArguments);
    }
    // Answered before GetVoiceEngine is called, so this version is available even when the engine
    // cannot be obtained.
    if (isDll) return PyUnicode_FromString(voice::GetVoiceEngineVersion());
    VoiceEngine* e = voice::GetVoiceEngine();
    if (!e) {
        reportFailure("VoiceEngine_GetFileVersion");
        return loadError();
    }
    char text[300] = {};
    // SetCtrlParam's counterpart GetCtrlParam reads the same parameter 100, but answers with a
    // (result, text) pair.
    return textAnswer(e->GetParam(100, text, sizeof text), text);
}

// One body for the single-value parameters. Value and Format have to describe the same C type,
// because parsing writes through the pointer and sizeof value is what the library is told: 101
// with int32 and i passes 4 bytes, 11 with unsigned char and B passes 1.
template <int Id, class Value, char Format>
PyObject* setParam(VoiceEngine& e, Call& c) {
    Value value{};
    // positional wants a terminated string, so the letter from the template is given its own
    // terminator.
    const char format[2] = {Format, '\0'};
    if (!c.positional(format, &value)) return c.bad();
    return answer(e.SetParam(Id, &value, sizeof value));
}

// The record works both ways: the id goes in and the state comes back in the same structure. State
// and error code are both answered as a plain int.
PyObject* getAudioPktState(VoiceEngine& e, Call& c) {
    voice::VoicePacketStateRecord record;
    if (!c.positional("I", &record.id)) return c.bad();
    const int result = e.GetParam(106, &record, sizeof record);
    return answer(result == 0 ? record.state : result);
}

// The id is set in the record before the query. This form gives a dict of ids to states, while
// GetCtrlParam with 107 gives two lists.
PyObject* getHeartBeatState(VoiceEngine& e, Call& c) {
    voice::VoiceHeartBeatRecord record;
    if (!c.positional("I", &record.id)) return c.bad();
    const int result = e.GetParam(107, &record, sizeof record);
    return idDict(result, record.count, record.ids, record.states);
}

// The arguments are still parsed, so a malformed call gets the bad-arguments answer and a
// well-formed one gets -1. The empty name makes the path positional-only.
PyObject* startPlay(VoiceEngine&, Call& c) {
    const char* path = nullptr;
    float ratio = 0;
    if (!c.keywords("s|f", {"", "ratio"}, &path, &ratio)) return c.bad();
    return answer(-1);
}

// A failed query is answered as 0, which a script cannot tell from having no devices.
template <int Id>
PyObject* deviceCount(VoiceEngine& e, Call&) {
    std::int32_t count = 0;
    return answer(e.GetParam(Id, &count, sizeof count) == 0 ? count : 0);
}

// Passed to the library as raw bytes, so the order and widths matter: three 4-byte members, 12
// bytes without padding. The control parameter row for 105 writes the same layout from its "Iii"
// format.
struct CodecReset {
    std::uint32_t a = 0;
    std::int32_t b = 0, c = 0;
};

PyObject* setCodecReset(VoiceEngine& e, Call& c) {
    CodecReset value;
    if (!c.positional("Iii", &value.a, &value.b, &value.c)) return c.bad();
    return answer(e.SetParam(105, &value, sizeof value));
}

// The members start at zero, so a script gets (0, 0, 0) when the library leaves the record
// unwritten. The result of the query is not part of the answer.
PyObject* getCodecReset(VoiceEngine& e, Call&) {
    CodecReset value;
    e.GetParam(105, &value, sizeof value);
    return Py_BuildValue("(Iii)", value.a, value.b, value.c);
}

// When ratio is omitted it keeps the 5 set here. It is also the only argument that can be given by
// name; the three with empty names are positional-only.
PyObject* startRecordCall(VoiceEngine& e, Call& c) {
    unsigned int id = 0, ratio = 5;
    const char* path = nullptr;
    int value = 0;
    if (!c.keywords("Isi|I", {"", "", "", "ratio"}, &id, &path, &value, &ratio)) return c.bad();
    return answer(e.StartRecordCall(id, path, value, ratio));
}

PyObject* stopRecordCall(VoiceEngine& e, Call& c) {
    unsigned int id = 0;
    if (!c.positional("I", &id)) return c.bad();
    return answer(e.StopRecordCall(id));
}

// The second argument must be present but is not used; the engine is given 0 in its place. The s#
// format delivers a length, so the data may contain zero bytes.
PyObject* sendUserData(VoiceEngine& e, Call& c) {
    unsigned int id = 0;
    int unused = 0;
    const char* data = nullptr;
    Py_ssize_t size = 0;
    if (!c.positional("Iis#", &id, &unused, &data, &size)) return c.bad();
    return answer(e.SendUserData(id, 0, data, static_cast<int>(size)));
}

// h is range-checked by Python, whereas H wraps: 70000 in an H field becomes 4464. The pointer and
// length are read into locals first because s# writes a Py_ssize_t, while the record takes a
// 32-bit size.
PyObject* playVoiceStream(VoiceEngine& e, Call& c) {
    voice::VoiceStreamRecord r;
    const char* data = nullptr;
    Py_ssize_t size = 0;
    if (!c.positional("sshHIHHfs#", &r.a, &r.b, &r.c, &r.d, &r.e, &r.f, &r.g, &r.h, &data, &size)) return c.bad();
    // The pointer is borrowed from the script's object, which the arguments keep alive until this
    // function returns.
    r.data = data;
    r.size = static_cast<std::int32_t>(size);
    return answer(e.PlayVoiceStream(&r));
}

PyObject* stopPlayVoiceStream(VoiceEngine& e, Call& c) {
    const char *a = nullptr, *b = nullptr;
    if (!c.positional("ss", &a, &b)) return c.bad();
    return answer(e.StopPlayVoiceStream(a, b));
}

// --- control parameters ---

enum class Get { No, IntFloat, IntByte, IntIntText, IntIntInt, IntInt, IntText, IntUUU, IntUI, HeartBeat };

// One control parameter as SetCtrlParam and GetCtrlParam see it. bytes is the size given to
// SetParam and has to match what the set format writes; get chooses the shape of the answer tuple,
// whose first item is the library's result.
struct CtrlParam {
    int id;
    const char* set;  // the value's format; null: not settable; "": no value
    int bytes;
    Get get;
};

// Row 24 shows both directions: "ii" takes a tuple of two ints into 8 bytes, and IntIntInt answers
// (result, first, second). Row 90 has size 0 because setCtrlParam fills a record of its own for
// it. Ids 14 and 15 have no row, so they are reached only through the device count functions. The
// first row with a matching id wins, so ids must stay unique.
const CtrlParam kCtrlParams[] = {
    {11, "B", 1, Get::No},          {12, "f", 4, Get::IntFloat},  {13, "f", 4, Get::IntFloat},
    {16, "f", 4, Get::IntFloat},    {26, "f", 4, Get::IntFloat},  {108, "f", 4, Get::IntFloat},
    {17, nullptr, 0, Get::IntFloat}, {18, "f", 4, Get::No},       {19, "", 0, Get::No},
    {20, "b", 1, Get::IntByte},     {21, "b", 1, Get::IntByte},   {102, "b", 1, Get::IntByte},
    {109, "b", 1, Get::IntByte},    {111, "b", 1, Get::IntByte},  {91, "b", 1, Get::No},
    {22, nullptr, 0, Get::IntIntText}, {23, nullptr, 0, Get::IntIntText}, {24, "ii", 8, Get::IntIntInt},
    {25, "i", 4, Get::No},          {92, "i", 4, Get::No},        {101, "i", 4, Get::No},
    {112, "i", 4, Get::No},         {110, "i", 4, Get::IntInt},   {90, "isiiBIsiiiIIIi", 0, Get::No},
    {100, nullptr, 0, Get::IntText}, {103, nullptr, 0, Get::IntUUU}, {104, "IIi", 12, Get::No},
    {105, "Iii", 12, Get::No},      {106, nullptr, 0, Get::IntUI}, {107, nullptr, 0, Get::HeartBeat},
};

const CtrlParam* findCtrlParam(PyObject* args) {
    // A call without arguments is treated like one with an unknown id.
    if (!args || PyTuple_GET_SIZE(args) < 1) return nullptr;
    // For something that is not an int, PyLong_AsLong gives -1 and sets an error. The error is
    // cleared and -1 matches no row, so the script gets the answer for an unknown id and not an
    // exception.
    const long id = PyLong_AsLong(PyTuple_GET_ITEM(args, 0));
    PyErr_Clear();
    for (const CtrlParam& param : kCtrlParams)
        if (param.id == id) return &param;
    return nullptr;
}

// The value of parameter 90 into its record.
bool readParam90(PyObject* value, voice::VoiceParam90Record& r) {
    // Five values are read as ints and cut to their low 8 bits, so 257 is stored as 1. They need
    // locals because i writes four bytes and the record members are single bytes.
    int c = 0, d = 0, h = 0, i = 0, j = 0;
    // The value has to be a tuple of exactly fourteen items. The texts in it are borrowed, so the
    // record may be used only while the tuple is alive.
    if (!PyArg_ParseTuple(value, "isiiBIsiiiIIIi", &r.a, &r.b, &c, &d, &r.e, &r.f, &r.g, &h, &i, &j, &r.k, &r.l,
                          &r.m, &r.n))
        return false;
    r.c = static_cast<std::uint8_t>(c);
    r.d = static_cast<std::uint8_t>(d);
    r.h = static_cast<std::uint8_t>(h);
    r.i = static_cast<std::uint8_t>(i);
    r.j = static_cast<std::uint8_t>(j);
    return true;
}

// One unit reads the item itself; several read it as a tuple of that many values, in order.
bool readCtrlValue(PyObject* value, const char* format, unsigned char* buffer) {
    // A single letter is converted straight from the object, so the script passes 0.5 and not
    // (0.5,).
    if (std::strlen(format) == 1) return PyArg_Parse(value, format, buffer) != 0;
    // Each value takes four bytes, so the second one starts at offset 4 and a third at 8. A format
    // with another number of values or other widths needs its own branch here.
    if (std::string_view(format) == "ii")
        return PyArg_ParseTuple(value, "ii", buffer, buffer + 4) != 0;
    return PyArg_ParseTuple(value, format, buffer, buffer + 4, buffer + 8) != 0;  // "IIi", "Iii"
}

PyObject* setCtrlParam(VoiceEngine& e, Call& c) {
    const CtrlParam* param = findCtrlParam(c.args);
    // An unknown id and one that can only be read get the same -1.
    if (!param || !param->set) return answer(-1);
    // A format without letters means the parameter carries no data: the library gets a null
    // pointer and size 0, and a second argument from the script is ignored.
    if (!*param->set) return answer(e.SetParam(param->id, nullptr, 0));
    PyObject* value = PyTuple_GET_SIZE(c.args) > 1 ? PyTuple_GET_ITEM(c.args, 1) : nullptr;
    if (!value) {
        // From here on bad input leaves a Python exception set and returns null, unlike the
        // functions that answer c.bad().
        PyErr_Format(PyExc_TypeError, "SetCtrlParam: parameter %d needs a value", param->id);
        return nullptr;
    }
    // Parameter 90 mixes texts, bytes and ints, which the evenly spaced buffer below cannot lay
    // out, so it is built in a typed record.
    if (param->id == 90) {
        voice::VoiceParam90Record record;
        if (!readParam90(value, record)) return nullptr;
        return answer(e.SetParam(90, &record, sizeof record));
    }
    // Aligned because ints and floats are written into it through byte pointers. The largest
    // format puts 12 bytes in it; only the first param->bytes are announced to the library, so 0.5
    // for parameter 12 is sent as a 4-byte float.
    alignas(8) unsigned char buffer[256] = {};
    if (!readCtrlValue(value, param->set, buffer)) return nullptr;
    return answer(e.SetParam(param->id, buffer, param->bytes));
}

// The library's result is the first item of each tuple, on failure too. The items after it then
// hold whatever the buffer contains, which is its starting value if the library wrote nothing:
// (result, -1, -1) for parameter 24.
PyObject* getCtrlParam(VoiceEngine& e, Call& c) {
    const CtrlParam* param = findCtrlParam(c.args);
    // Settable parameters without a readable form are answered like unknown ids. Parameter 105 is
    // one of them and is read through GetCodecReset.
    if (!param || param->get == Get::No) return answer(-1);
    const int id = param->id;
    switch (param->get) {
    case Get::IntFloat: {
        float value = 0;
        const int result = e.GetParam(id, &value, 4);
        return Py_BuildValue("(if)", result, static_cast<double>(value));
    }
    case Get::IntByte: {
        unsigned char value = 0;
        const int result = e.GetParam(id, &value, 1);
        return Py_BuildValue("(iB)", result, value);
    }
    case Get::IntIntText: {
        // The library fills this as one block, the number first and the text right behind it, so
        // the member order is part of the contract.
        struct {
            std::int32_t value = -1;
            char text[300] = {};
        } record;
        const int result = e.GetParam(id, &record, sizeof record);
        // The s format reads up to a zero byte, so the last position is forced to zero in case the
        // text fills the whole buffer.
        record.text[299] = '\0';
        return Py_BuildValue("(iis)", result, record.value, record.text);
    }
    case Get::IntIntInt: {
        std::int32_t values[2] = {-1, -1};
        const int result = e.GetParam(id, values, sizeof values);
        return Py_BuildValue("(iii)", result, values[0], values[1]);
    }
    case Get::IntInt: {
        std::int32_t value = 0;
        const int result = e.GetParam(id, &value, sizeof value);
        return Py_BuildValue("(ii)", result, value);
    }
    case Get::IntText: {
        char text[300] = {};
        const int result = e.GetParam(id, text, sizeof text);
        text[299] = '\0';
        return Py_BuildValue("(is)", result, text);
    }
    case Get::IntUUU: {
        std::uint32_t values[3] = {};
        const int result = e.GetParam(id, values, sizeof values);
        return Py_BuildValue("(iIII)", result, values[0], values[1], values[2]);
    }
    case Get::IntUI: {
        struct {
            std::uint32_t a = 0;
            std::int32_t b = 0;
        } record;
        const int result = e.GetParam(id, &record, sizeof record);
        return Py_BuildValue("(iIi)", result, record.a, record.b);
    }
    case Get::HeartBeat: {
        voice::VoiceHeartBeatRecord record;
        const int result = e.GetParam(id, &record, sizeof record);
        // The failure tuple has two items, the code and None, while success gives five. Scripts
        // have to look at the first item before unpacking the rest.
        if (result != 0) return Py_BuildValue("(iO)", result, Py_None);
        // Only the lists are limited. With a count of 60 they hold 50 items each, while the tuple
        // below still reports 60.
        const unsigned count = record.count > 50 ? 50 : record.count;
        PyRef ids = PyRef::steal(PyList_New(count)), states = PyRef::steal(PyList_New(count));
        for (unsigned i = 0; i < count; ++i) {
            // PyList_SET_ITEM takes over the new reference, so the numbers need no PyRef. The loop
            // covers each slot of both lists, which start out as null.
            PyList_SET_ITEM(ids.get(), i, PyLong_FromUnsignedLong(record.ids[i]));
            PyList_SET_ITEM(states.get(), i, PyLong_FromLong(record.states[i]));
        }
        // The O format adds a reference for the tuple, so the PyRefs can drop theirs on return.
        return Py_BuildValue("(iIiOO)", 0, record.id, static_cast<int>(record.count), ids.get(), states.get());
    }
    // Already answered before the switch; the case keeps the switch complete over the enumeration.
    case Get::No: break;
    }
    return answer(-1);
}

// --- echo and control text (shared with C_voiceEx through the same two parameter calls) ---

PyObject* startAudioEcho(VoiceEngine& e, Call& c) {
    const char* text = nullptr;
    if (!c.positional("s", &text)) return c.bad();
    return answer(e.StartAudioEcho(text));
}

PyObject* getEchoResult(VoiceEngine& e, Call&) {
    // Zero-filled, so a success that writes nothing gives an empty string.
    char text[1024] = {};
    const int result = e.GetEchoResult(text, sizeof text);
    // Ends the text even when the library used all 1024 bytes, since textAnswer reads up to the
    // first zero.
    text[sizeof text - 1] = '\0';
    return textAnswer(result, text);
}

PyObject* stopAudioEcho(VoiceEngine& e, Call&) { return answer(e.StopAudioEcho()); }

// --- song engine ---

PyObject* songStartRecordVoice(SongEngine& s, Call& c) {
    const char *a = nullptr, *b = nullptr, *t = nullptr;
    int d = 0, e = 0;
    if (!c.positional("sssii", &a, &b, &t, &d, &e)) return c.bad();
    // The sixth engine argument is fixed at 0; scripts supply the other five.
    return answer(s.StartRecordVoice(a, b, t, d, e, 0));
}

// The engine method is a template argument, so moving the recording and moving the playback share
// this body.
template <int (SongEngine::*Op)(int)>
PyObject* songInt(SongEngine& s, Call& c) {
    int value = 0;
    if (!c.positional("i", &value)) return c.bad();
    return answer((s.*Op)(value));
}

template <int (SongEngine::*Op)(bool)>
PyObject* songPause(SongEngine& s, Call& c) {
    // Without an argument the call pauses; a script has to pass 0 to resume.
    int pause = 1;
    if (!c.positional("|i", &pause)) return c.bad();
    return answer((s.*Op)(pause != 0));
}

// The position when the library succeeds, else the failure report and -99999.
template <int (SongEngine::*Op)(int*)>
PyObject* songPosition(SongEngine& s, Call& c) {
    // The engine's own error code is not passed on. No argument is parsed here, so the failure is
    // reported by hand under the method's text.
    int position = 0;
    if ((s.*Op)(&position) == 0) return answer(position);
    reportFailure(c.text);
    return c.bad();
}

// Success is answered as 0 and any other result as -99999, with a report, just as in songPosition.
template <int (SongEngine::*Op)()>
PyObject* songStop(SongEngine& s, Call& c) {
    if ((s.*Op)() == 0) return answer(0);
    reportFailure(c.text);
    return c.bad();
}

// Both ints are reduced to switches: any non-zero value counts as on.
PyObject* songAdjustRecordVoiceMode(SongEngine& s, Call& c) {
    int a = 0, b = 0;
    if (!c.positional("ii", &a, &b)) return c.bad();
    return answer(s.AdjustRecordVoiceMode(a != 0, b != 0));
}

// The engine wants a place for an extra output value. It is received in out but not answered, so
// the script sees only the result.
PyObject* songPlayVoice(SongEngine& s, Call& c) {
    const char *a = nullptr, *b = nullptr;
    int d = 0, out = 0;
    if (!c.positional("ssi", &a, &b, &d)) return c.bad();
    return answer(s.PlayVoice(a, b, &out, d));
}

PyObject* songAdjustPlayVolume(SongEngine& s, Call& c) {
    float a = 0, b = 0;
    // A third text is accepted and ignored; the engine gets only the two volumes.
    const char* unused = nullptr;
    if (!c.positional("ff|s", &a, &b, &unused)) return c.bad();
    return answer(s.AdjustPlayVolume(a, b));
}

// Whatever number the script passes, the engine is called with 0.
PyObject* songAdjustSoundEffect(SongEngine& s, Call& c) {
    int unused = 0;
    if (!c.positional("|i", &unused)) return c.bad();
    return answer(s.AdjustSoundEffect(0));
}

PyObject* songMixVoice(SongEngine& s, Call& c) {
    const char *a = nullptr, *b = nullptr, *e = nullptr;
    int x = 0, y = 0;
    if (!c.positional("ssiis", &a, &b, &x, &y, &e)) return c.bad();
    return answer(s.MixVoice(a, b, x, y, e));
}

// The type keeps "pp" when the fourth argument is omitted.
PyObject* songUploadVoice(SongEngine& s, Call& c) {
    const char *a = nullptr, *t = nullptr, *type = "pp";
    unsigned int b = 0;
    if (!c.positional("sIs|s", &a, &b, &t, &type)) return c.bad();
    int out = 0;
    // The pair is answered on failure too, with out at 0 unless the engine wrote to it. Only a
    // parse failure gives a single int.
    const int result = s.UploadVoice(&out, a, b, t, type);
    return Py_BuildValue("(ii)", result, out);
}

// The same answer shape as songUploadVoice: (result, value) after the engine call, a single int
// when the arguments do not parse.
PyObject* songDownloadVoice(SongEngine& s, Call& c) {
    unsigned int a = 0;
    const char *b = nullptr, *t = "";
    if (!c.positional("Is|s", &a, &b, &t)) return c.bad();
    int out = 0;
    const int result = s.DownloadVoice(&out, a, b, t);
    return Py_BuildValue("(ii)", result, out);
}

// --- audio engine ---

PyObject* audioRelease(AudioEngine& a, Call&) { return answer(a.Release()); }

// The record is taken by reference on purpose of order: callers run the engine inside the argument
// list, and written is read only in this body, after the engine has filled it. A by-value
// parameter could be copied before that.
PyObject* played(int result, const voice::VoicePlayRecord& record) {
    return Py_BuildValue("(ii)", result, record.written);
}

// The optional values are parsed straight into the record, so those omitted keep the defaults the
// record was created with. The path and id are positional-only; loop, timepos and checkCode can be
// named.
PyObject* audioPlay(AudioEngine& a, Call& c) {
    const char* path = nullptr;
    voice::VoicePlayRecord r;
    if (!c.keywords("si|iis", {"", "", "loop", "timepos", "checkCode"}, &path, &r.id, &r.loop, &r.timepos,
                    &r.checkCode))
        return c.bad();
    return played(a.PlayAudio(path, &r), r);
}

// The length comes from s#, so the sound data may contain zero bytes. It is narrowed to int for
// the engine.
PyObject* audioPlayFromBuffer(AudioEngine& a, Call& c) {
    const char* name = nullptr;
    const char* data = nullptr;
    Py_ssize_t size = 0;
    voice::VoicePlayRecord r;
    if (!c.keywords("sis#|iis", {"", "", "", "loop", "timepos", "checkCode"}, &name, &r.id, &data, &size, &r.loop,
                    &r.timepos, &r.checkCode))
        return c.bad();
    return played(a.PlayAudioFromBuffer(name, data, static_cast<int>(size), &r), r);
}

// The id is the script's second argument but travels in the record, not in the engine's parameter
// list, so the order of the two lists differs.
PyObject* audioPlayFromNet(AudioEngine& a, Call& c) {
    const char *url = nullptr, *name = nullptr;
    int value = 0;
    voice::VoicePlayRecord r;
    if (!c.keywords("sisi|iis", {"", "", "", "", "loop", "timepos", "checkCode"}, &url, &r.id, &name, &value, &r.loop,
                    &r.timepos, &r.checkCode))
        return c.bad();
    return played(a.PlayAudioFromNet(url, name, value, &r), r);
}

// The pause flag is read with B, which keeps the low 8 bits: 1 pauses, 0 resumes, and 256 would
// count as 0.
PyObject* audioPause(AudioEngine& a, Call& c) {
    int id = 0;
    unsigned char pause = 0;
    if (!c.positional("iB", &id, &pause)) return c.bad();
    return answer(a.PauseAudio(id, pause != 0));
}

PyObject* audioStop(AudioEngine& a, Call& c) {
    int id = 0;
    if (!c.positional("i", &id)) return c.bad();
    return answer(a.StopAudio(id));
}

// The duration comes back next to the result, and stays 0 if the engine fails without writing it.
PyObject* audioDuration(AudioEngine& a, Call& c) {
    int id = 0, duration = 0;
    if (!c.positional("i", &id)) return c.bad();
    const int result = a.GetAudioDuration(id, &duration);
    return Py_BuildValue("(ii)", result, duration);
}

PyObject* audioAdjustVolume(AudioEngine& a, Call& c) {
    int id = 0, value = 0;
    float volume = 0;
    if (!c.positional("if|i", &id, &volume, &value)) return c.bad();
    return answer(a.AdjustAudioVolume(id, volume, value));
}

// As with the duration, the result goes first, so a failed query can be told from a volume of 0.
PyObject* audioGetVolume(AudioEngine& a, Call& c) {
    int id = 0;
    float volume = 0;
    if (!c.positional("i", &id)) return c.bad();
    const int result = a.GetAudioVolume(id, &volume);
    return Py_BuildValue("(if)", result, static_cast<double>(volume));
}

PyObject* audioAdjustPos(AudioEngine& a, Call& c) {
    int id = 0, position = 0;
    if (!c.positional("ii", &id, &position)) return c.bad();
    return answer(a.AdjustAudioPos(id, position));
}

PyObject* audioGetPos(AudioEngine& a, Call& c) {
    // Replaces the text given by the table, and has to come before positional, which reports under
    // it.
    c.text = "(AudioEngine_GetAudioPos)";
    int id = 0, position = 0;
    if (!c.positional("i", &id)) return c.bad();
    const int result = a.GetAudioPos(id, &position);
    // Position and error code share one int here, unlike audioDuration, which answers a pair.
    return answer(result == 0 ? position : result);
}

PyObject* audioStartRecordData(AudioEngine& a, Call& c) {
    // As in audioGetPos, the report text is replaced before the arguments are parsed.
    c.text = "(AudioEngine_StartRecordData)";
    float volume = 0;
    if (!c.positional("f", &volume)) return c.bad();
    return answer(a.StartRecordData(volume));
}

PyObject* audioStopRecordData(AudioEngine& a, Call&) { return answer(a.StopRecordData()); }

// Short names for the family argument of def and noArgs, which goes with the engine type the
// function takes first. Rows that leave it out are functions on the VoiceEngine.
constexpr Family S = Family::Song;
constexpr Family A = Family::Audio;
constexpr Family V = Family::Voice;

// The table is static because the Python functions keep pointers into it after the module is
// created. A row's family has to match the first parameter of its function: S for SongEngine, A
// for AudioEngine. Bound and GetFileVersion are entered by hand, as they take Python's raw
// arguments. PauseCall and Pause run the same function, and so do ResumeCall and Resume.
PyMethodDef* voiceMethods() {
    static PyMethodDef table[] = {
        {"Bound", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&bound)), METH_VARARGS | METH_KEYWORDS,
         "Bound(*args: object) -> int\nNot available: reports a failure and answers -99999"},
        def<"Init", init, V, true>(
            {"callbackObject: object, config: dict -> int",
             "Starts the voice chat library with the settings (uid, productNname, vad, useFec, chatMode, "
             "liveTimeout, logDir, ...); its events go to callbackObject"}),
        def<"InitAsync", initAsync>(
            {"callbackObject: object, config: dict -> bool",
             "Init on a worker; calls config['callback'](result) when done; True when started"}),
        def<"Init2", init2, V, true>(
            {"callbackObject: object, config: dict -> int",
             "Starts the voice chat library with the second settings form (productId, productName, logDir, ...)"}),
        def<"Init2Async", init2Async>(
            {"callbackObject: object, config: dict -> bool",
             "Init2 on a worker; calls config['callback'](result) when done; True when started"}),
        noArgs<"Release", release>({"-> int", "Shuts the voice chat library down"}),
        def<"ReleaseAsync", releaseAsync>(
            {"callback: object -> int",
             "Release on a worker, then calls callback(result)"}),
        def<"StartCall", startCall, V, true>(
            {"a: int, b: int, c: int, d: int, e: str, f: str, g: int, h: int, i: int, j: str, k: int, ignored: "
             "object = None -> int",
             "Joins a voice call; the arguments are the library's call record fields in order"}),
        def<"StartCallAsync", startCallAsync>(
            {"a: int, b: int, c: int, d: int, e: str, f: str, g: int, h: int, i: int, j: str, k: int, callback: "
             "object = None -> bool",
             "StartCall on a worker, then calls callback(result); True when started"}),
        def<"StartCall2", startCall2, V, true>(
            {"a: int, b: int, c: int, d: int, e: int, f: int, g: int, h: int, i: str, j: str, k: int, l: int, m: "
             "int, n: str, o: int, p: str, q: int, ignored: object = None -> int",
             "Joins a voice call with the second call record form (fields in order)"}),
        def<"StartCall2Async", startCall2Async>(
            {"a: int, b: int, c: int, d: int, e: int, f: int, g: int, h: int, i: str, j: str, k: int, l: int, m: "
             "int, n: str, o: int, p: str, q: int, callback: object = None -> bool",
             "StartCall2 on a worker, then calls callback(result); True when started"}),
        noArgs<"PauseCall", pauseCall, V, "Pause">({"-> int", "Pauses the voice call"}),
        noArgs<"ResumeCall", resumeCall, V, "Resume">({"-> int", "Resumes the paused voice call"}),
        noArgs<"Pause", pauseCall, V, "Pause">({"-> int", "Pauses the voice call"}),
        noArgs<"Resume", resumeCall, V, "Resume">({"-> int", "Resumes the paused voice call"}),
        def<"StopCall", stopCall, V, true>(
            {"id: int, ignored: object = None -> int",
             "Leaves the voice call of the id"}),
        def<"StopCallAsync", stopCallAsync, V, true>(
            {"id: int, callback: object = None -> int",
             "StopCall on a worker, then calls callback(result)"}),
        def<"EnableMic", enableMic>({"on: int -> int", "Switches the microphone on or off"}),
        def<"EnablePlay", enablePlay>({"on: int, id: int -> int", "Switches hearing the call of the id on or off"}),
        def<"AdjustPlayerVol", adjustPlayerVol>(
            {"volume: float, id: int -> int",
             "Sets the volume of the call of the id"}),
        def<"AdjustMicVol", adjustMicVol>({"volume: float -> int", "Sets the microphone volume"}),
        def<"QuerySpeakers", querySpeakers>(
            {"id: int -> dict or None",
             "The {speaker id: level} of those speaking in the call"}),
        noArgs<"GetMicVolLevel", getMicVolLevel>({"-> float", "The microphone's level"}),
        {"GetFileVersion", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&getFileVersion)),
         METH_VARARGS | METH_KEYWORDS,
         "GetFileVersion(isDLL: bool = False) -> str or int\nThe voice library's version (isDLL: the loader's own)"},
        def<"SetVoiceChangeMode", setParam<101, std::int32_t, 'i'>>(
            {"mode: int -> int",
             "Sets the voice changer mode"}),
        def<"SetStopSendPak", setStopSendPak>(
            {"*args: object -> int",
             "Not available: reports a failure and answers -99999"}),
        def<"GetAudioPktState", getAudioPktState>({"id: int -> int", "The packet state of the call of the id"}),
        def<"GetHeartBeatState", getHeartBeatState>(
            {"id: int -> dict or None",
             "The {member id: state} of the call of the id"}),
        def<"StartPlay", startPlay>({"path: str, ratio: float = 0 -> int", "Not available: answers -1"}),
        def<"SetSwitchSpeaker", setParam<11, unsigned char, 'B'>>(
            {"on: bool -> int",
             "Switches between the loudspeaker and the earpiece"}),
        noArgs<"GetInputDevNum", deviceCount<14>>({"-> int", "The number of sound input devices the library sees"}),
        noArgs<"GetOutputDevNum", deviceCount<15>>({"-> int", "The number of sound output devices the library sees"}),
        def<"SetFixVolume", setParam<25, std::int32_t, 'i'>>({"volume: int -> int", "Sets a fixed playback volume"}),
        def<"SetCodecReset", setCodecReset>({"a: int, b: int, c: int -> int", "Sets the codec reset values"}),
        noArgs<"GetCodecReset", getCodecReset>({"-> (int, int, int)", "The codec reset values"}),
        def<"StartRecordCall", startRecordCall>(
            {"id: int, path: str, value: int, ratio: int = 5 -> int",
             "Records the call of the id into the file"}),
        def<"StopRecordCall", stopRecordCall>({"id: int -> int", "Stops recording the call of the id"}),
        def<"SendUserData", sendUserData>(
            {"id: int, unused: int, data: bytes -> int",
             "Sends data to the members of the call of the id"}),
        def<"PlayVoiceStream", playVoiceStream>(
            {"a: str, b: str, c: int, d: int, e: int, f: int, g: int, h: float, data: bytes -> int",
             "Plays a voice stream; the arguments are the library's stream record fields in order"}),
        def<"StopPlayVoiceStream", stopPlayVoiceStream>({"a: str, b: str -> int", "Stops a voice stream"}),
        def<"GetCtrlParam", getCtrlParam>(
            {"id: int -> tuple or int",
             "A control parameter of the library: (result, value...), or -1 for an unknown id"}),
        def<"SetCtrlParam", setCtrlParam>(
            {"id: int, value: object = None -> int",
             "Sets a control parameter of the library; -1 for an unknown id"}),
        def<"SongEngine_StartRecordVoice", songStartRecordVoice, S>(
            {"a: str, b: str, text: str, d: int, e: int -> int",
             "Starts recording a song over the accompaniment"}),
        def<"SongEngine_AdjustRecordVoicePos", songInt<&SongEngine::AdjustRecordVoicePos>, S>(
            {"position: int -> int",
             "Moves the song recording to the position"}),
        noArgs<"SongEngine_GetRecordVoicePos", songPosition<&SongEngine::GetRecordVoicePos>, S>(
            {"-> int",
             "The song recording's position"}),
        def<"SongEngine_AdjustRecordVoiceMode", songAdjustRecordVoiceMode, S>(
            {"a: int, b: int -> int",
             "Sets the song recording's mode"}),
        def<"SongEngine_PauseRecordVoice", songPause<&SongEngine::PauseRecordVoice>, S>(
            {"pause: int = 1 -> int",
             "Pauses (1) or resumes (0) the song recording"}),
        noArgs<"SongEngine_StopRecordVoice", songStop<&SongEngine::StopRecordVoice>, S>(
            {"-> int",
             "Stops the song recording"}),
        def<"SongEngine_PlayVoice", songPlayVoice, S>({"a: str, b: str, d: int -> int", "Plays a recorded song"}),
        def<"SongEngine_PausePlayVoice", songPause<&SongEngine::PausePlayVoice>, S>(
            {"pause: int = 1 -> int",
             "Pauses (1) or resumes (0) the song playback"}),
        def<"SongEngine_AdjustPlayVoicePos", songInt<&SongEngine::AdjustPlayVoicePos>, S>(
            {"position: int -> int",
             "Moves the song playback to the position"}),
        noArgs<"SongEngine_GetPlayVoicePos", songPosition<&SongEngine::GetPlayVoicePos>, S>(
            {"-> int",
             "The song playback's position"}),
        def<"SongEngine_AdjustPlayVolume", songAdjustPlayVolume, S>(
            {"a: float, b: float, unused: str = '' -> int",
             "Sets the song playback's voice and accompaniment volumes"}),
        def<"SongEngine_AdjustSoundEffect", songAdjustSoundEffect, S>(
            {"unused: int = 0 -> int",
             "Resets the song's sound effect"}),
        noArgs<"SongEngine_StopPlayVoice", songStop<&SongEngine::StopPlayVoice>, S>(
            {"-> int",
             "Stops the song playback"}),
        def<"SongEngine_MixVoice", songMixVoice, S>(
            {"a: str, b: str, x: int, y: int, e: str -> int",
             "Mixes a recorded voice and its accompaniment into a file"}),
        def<"SongEngine_UploadVoice", songUploadVoice, S>(
            {"path: str, b: int, text: str, type: str = 'pp' -> (int, int)",
             "Uploads a song file; (result, id)"}),
        def<"SongEngine_DownloadVoice", songDownloadVoice, S>(
            {"id: int, path: str, text: str = '' -> (int, int)",
             "Downloads a song file; (result, value)"}),
        def<"StartAudioEcho", startAudioEcho>({"text: str -> int", "Starts the sound echo test"}),
        noArgs<"GetEchoResult", getEchoResult>(
            {"-> str or int",
             "The echo test's result text (the error code when it fails)"}),
        noArgs<"StopAudioEcho", stopAudioEcho>({"-> int", "Stops the sound echo test"}),
        def<"SetControl", setControlText<VoiceEngine>>({"text: str -> int", "Hands the library a control text"}),
        def<"GetControl", getControlText<VoiceEngine>>(
            {"key: str -> (int, str)",
             "The (result, text) the library gives for the control key"}),
        noArgs<"AudioEngine_Release", audioRelease, A>({"-> int", "Shuts the library's audio player down"}),
        def<"AudioEngine_PlayAudio", audioPlay, A>(
            {"path: str, id: int, loop: int = 0, timepos: int = 0, checkCode: str = None -> (int, int)",
             "Plays a sound file under the id; (result, written)"}),
        def<"AudioEngine_PlayAudioFromBuffer", audioPlayFromBuffer, A>(
            {"name: str, id: int, data: bytes, loop: int = 0, timepos: int = 0, checkCode: str = None -> (int, int)",
             "Plays sound data under the id; (result, written)"}),
        def<"AudioEngine_PlayAudioFromNet", audioPlayFromNet, A>(
            {"url: str, id: int, name: str, value: int, loop: int = 0, timepos: int = 0, checkCode: str = None -> "
             "(int, int)",
             "Plays a sound from the URL under the id; (result, written)"}),
        def<"AudioEngine_PauseAudio", audioPause, A>(
            {"id: int, pause: bool -> int",
             "Pauses or resumes the sound of the id"}),
        def<"AudioEngine_StopAudio", audioStop, A>({"id: int -> int", "Stops the sound of the id"}),
        def<"AudioEngine_GetAudioDuration", audioDuration, A>(
            {"id: int -> (int, int)",
             "The (result, duration) of the sound of the id"}),
        def<"AudioEngine_AdjustAudioVolume", audioAdjustVolume, A>(
            {"id: int, volume: float, value: int = 0 -> int",
             "Sets the volume of the sound of the id"}),
        def<"AudioEngine_GetAudioVolume", audioGetVolume, A>(
            {"id: int -> (int, float)",
             "The (result, volume) of the sound of the id"}),
        def<"AudioEngine_AdjustAudioPos", audioAdjustPos, A>(
            {"id: int, position: int -> int",
             "Moves the sound of the id to the position"}),
        def<"AudioEngine_GetAudioPos", audioGetPos, A>({"id: int -> int", "The position of the sound of the id"}),
        def<"AudioEngine_StartRecordData", audioStartRecordData, A>(
            {"volume: float -> int",
             "Starts recording sound data"}),
        noArgs<"AudioEngine_StopRecordData", audioStopRecordData, A>({"-> int", "Stops recording sound data"}),
        {nullptr, nullptr, 0, nullptr},
    };
    // The 77 rows are 76 methods and the null row that tells Python where the table ends. Adding
    // or removing a method means changing both numbers.
    static_assert(sizeof table / sizeof table[0] == 77, "C_voice has 76 methods");
    return table;
}

// The method slot is null here and is filled by PyInit_C_voice. The size of -1 tells Python that
// the module keeps its state in globals.
PyModuleDef kVoiceModule = {PyModuleDef_HEAD_INIT, "C_voice", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};

// The library outlives the interpreter: what it would call back into goes with the interpreter.
PyObject* releaseScriptObjects(PyObject*, PyObject*) {
    // Runs at the end of the interpreter, through the hook that PyInit_C_voice registers.
    voice::releaseScriptObjects();
    Py_RETURN_NONE;
}

// Kept at namespace scope because a Python function made from a PyMethodDef points back to it. It
// is not in the method table, so it is no method of C_voice.
PyMethodDef kReleaseScriptObjects = {"_release_script_objects", releaseScriptObjects, METH_NOARGS, nullptr};

}  // namespace

// The modules are installed before the voice library is started, so a failure there ends the setup
// with no library running.
void VoiceEngineInit() {
    PyObject* voiceModule = Python::installModule("C_voice", &PyInit_C_voice);
    PyObject* voiceExModule = Python::installModule("C_voiceEx", &PyInit_C_voiceEx);
    // Both installations are tried before the check, and one failure is enough to stop. The Python
    // error is printed, and the caller is not told.
    if (!voiceModule || !voiceExModule) {
        Debug::printPythonError();
        return;
    }
    voice::GetVoiceEngineCallBack();  // the faces are there before any sub-engine is asked for
    // The qualifier matters: the function in voice has the same name as this one.
    voice::VoiceEngineInit();
}

}  // namespace engine::bindings

PyObject* PyInit_C_voice() {
    using namespace engine::bindings;
    // Has to come before PyModule_Create, which reads the methods from the definition.
    kVoiceModule.m_methods = voiceMethods();
    PyObject* module = PyModule_Create(&kVoiceModule);
    // The hook is registered only for a module that was created. If that fails, Py_CLEAR drops the
    // module and sets the pointer to null, so the import fails instead of giving a module whose
    // script objects would not be released at the end.
    if (module && !engine::Python::releaseAtInterpreterEnd(kReleaseScriptObjects)) Py_CLEAR(module);
    return module;
}
