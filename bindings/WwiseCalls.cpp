/*
 * Turns script calls into calls on the Wwise sound layer and turns the answers back into Python
 * values. A typical binding parses its arguments, widens 32-bit emitter ids to the layer's 64-bit
 * ones, makes the call and reports through the log. Asynchronous requests and posted events leave
 * a callback holder in a shared map; the layer's callbacks just queue a task, and the game thread
 * looks the holder up by its cookie, calls the script and drops it. The registry of emitter ids
 * serves debug mode alone. dropWwiseCallbacks empties the holder maps, and wwiseCallDefs hands out
 * the table of calls.
 */
#include "bindings/WwiseCalls.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "audio/wwise/AkSoundEngine.h"
#include "audio/wwise/NearestPoint.h"
#include "audio/wwise/WwiseEngine.h"
#include "bindings/BindingFrame.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "script/Callable.h"
#include "script/PyRef.h"
#include "script/PythonError.h"
#include "script/StackTrace.h"

namespace engine::bindings {

using namespace AK;
using Python::PyRef;

// Answers reach scripts as unsigned 32-bit numbers: 1 stays 1, while -1 becomes 4294967295. Ids
// passed through int come back whole: 3000000000 arrives here as -1294967296 and leaves as
// 3000000000.
PyObject* wwiseResult(int value) { return PyLong_FromUnsignedLong(static_cast<std::uint32_t>(value)); }

// The error name, the script line of the call and what was wrong with its arguments.
PyObject* wwiseParseFailure(const char* errorName) {
    // parseList clears the Python error when an element fails, so a caller can arrive with none
    // set; the TypeError then gives the printing something to show.
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "an argument is not what the call takes");
    // A named local lives until the return and so covers the printing; a temporary would be gone
    // by the next line.
    const Python::BindingCall call(errorName);
    Debug::printPythonError();
    // A number and not null: the script goes on with 4294967295 instead of getting an exception.
    return wwiseResult(-1);
}

namespace {

void trace(const char* what) { logError("WWISEERROR: %s Trace:%s", what, Python::GetCurStackTrace().c_str()); }

bool debugMode() { return wwise::WwiseEngine::debugMode() != 0; }

// The success line in debug mode, or the failure line (through logError, or log for `plain`).
void report(bool ok, bool plainFailure, const char* format, ...) __attribute__((format(printf, 3, 4)));
void report(bool ok, bool plainFailure, const char* format, ...) {
    // Outside debug mode a success returns before the text is formatted. Failures are logged in
    // either mode.
    if (ok && !debugMode()) return;
    // vsnprintf cuts a longer text at 1023 characters and still ends it with a zero.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (ok) {
        log("WWISELOG: %s", text);
    } else if (plainFailure) {
        log("WWISEERROR: %s", text);
    } else {
        logError("WWISEERROR: %s", text);
    }
}
// The usual form, whose failures go to logError; unregisterGameObj calls report directly to get
// the plain log line.
#define ZQ_WWISE_REPORT(ok, ...) report(ok, false, __VA_ARGS__)

// --- game objects ---

// An emitter's 32-bit id; all bits set is the engine's invalid (all-ones) 64-bit id.
AkGameObjectID emitter(unsigned id) { return id == 0xFFFFFFFFu ? AK_INVALID_GAME_OBJECT : AkGameObjectID{id}; }

// Ids given to registerGameObj in debug mode and not unregistered there since, whether or not the
// layer accepted them. With debug mode off neither function touches the set.
std::set<AkGameObjectID>& registry() {
    static std::set<AkGameObjectID> ids;
    return ids;
}

// In debug mode, an id other than the invalid one that was never registered is reported.
void checkRegistered(const char* what, AkGameObjectID id) {
    // This only reports: the calling binding goes on to the layer whatever is found. With debug
    // mode off the set is not even looked at.
    if (debugMode() && id != AK_INVALID_GAME_OBJECT && !registry().count(id)) {
        logError("WWISEERROR: %s goid=%u, not exist!", what, static_cast<unsigned>(id));
        trace(what);
    }
}

// --- callbacks ---

// One asynchronous request's script callable (a bound method held weakly) and, for the
// event preparation, the list of event ids.
struct WwiseCallback : Python::CallableObject {
    // Bank requests and postings pass no list. The asynchronous prepareEvent passes the script's
    // own list, which its callback hands back.
    explicit WwiseCallback(PyObject* callable, PyObject* list = nullptr) : CallableObject(callable), events(PyRef::borrow(list)) {}
    PyRef events;
};

// The layer's callbacks come on a thread where neither Python nor the holder maps, which have no
// lock, may be touched; the queued task does that work on the game thread.
void onGameThread(std::function<void()> task) { Director::getInstance()->getScheduler()->performFunctionInGameThread(std::move(task)); }

// Every holder handed to the layer, by its cookie. Queued callbacks find their holder here, so
// one dropped by a purge (or a cancel) is never called or freed twice.
struct Holders {
    // Owns the holders. The key is the holder's own address, which the layer carries along as its
    // cookie.
    std::map<void*, std::unique_ptr<WwiseCallback>> byCookie;
    // Owns nothing: it leads from a playing id to a cookie, so that cancelEventCallback, which
    // gets just the id, can find the holder.
    std::map<AkPlayingID, void*> byPlaying;
};
// Made on first use and not destroyed at exit, so static destruction releases no Python references
// after the interpreter has ended.
Holders& holders() {
    static Holders& live = *new Holders;
    return live;
}

void* keep(std::unique_ptr<WwiseCallback> holder) {
    // The address is read before the move empties the pointer. Moving a unique_ptr leaves the
    // object where it is, so the cookie stays valid in the map.
    void* cookie = holder.get();
    holders().byCookie[cookie] = std::move(holder);
    return cookie;
}

// Erasing a cookie that is gone already does nothing, so a second drop has no effect.
void drop(void* cookie) { holders().byCookie.erase(cookie); }

// The cookie serves purely as a key and is not dereferenced, so it may belong to a holder freed
// long ago. The answer is then null and the queued callback ends without calling the script.
WwiseCallback* find(void* cookie) {
    auto found = holders().byCookie.find(cookie);
    return found == holders().byCookie.end() ? nullptr : found->second.get();
}

// The layer's thread only copies plain values and queues.
void bankCallback(AkUInt32 bankId, const void*, AKRESULT result, int, void* cookie) {
    // Loading, preparing and unloading banks share this callback. The values are captured by copy
    // because the task outlives the layer's call, and the holder is dropped after its first
    // answer.
    onGameThread([bankId, result, cookie] {
        if (WwiseCallback* holder = find(cookie)) {
            holder->call("", nullptr, "(II)", bankId, static_cast<unsigned>(result));
            drop(cookie);
        }
    });
}

void prepareEventCallback(AkUInt32, const void*, AKRESULT result, int, void* cookie) {
    onGameThread([result, cookie] {
        if (WwiseCallback* holder = find(cookie)) {
            // The list that came with the request goes back to the script, so that one callback
            // can serve several requests and still tell them apart.
            holder->call("", nullptr, "(OI)", holder->events.get(), static_cast<unsigned>(result));
            drop(cookie);
        }
    });
}

// A posting may call back several times: its holder stays until the end of the event (or
// until its callbacks are cancelled).
void eventCallback(AkCallbackType type, AkCallbackInfo* info) {
    // The info record belongs to the layer and lasts only for this call, so its fields are copied
    // out before the task is queued.
    const auto* event = static_cast<AkEventCallbackInfo*>(info);
    const AkGameObjectID object = event->gameObjID;
    const AkPlayingID playing = event->playingID;
    void* cookie = info->pCookie;
    onGameThread([type, object, playing, cookie] {
        WwiseCallback* holder = find(cookie);
        if (!holder) return;
        // The object id is cut back to the 32 bits the script knows: emitter 7 comes back as 7,
        // the invalid id as 4294967295.
        holder->call("", nullptr, "(II)", static_cast<unsigned>(object), static_cast<unsigned>(type));
        // Other callback types leave the holder in place for the next one. At the end both maps
        // are cleaned together, so byPlaying keeps no cookie of a freed holder.
        if (type == AK_EndOfEvent) {
            drop(cookie);
            holders().byPlaying.erase(playing);
        }
    });
}

// A holder for the callable, or null when it holds nothing callable.
std::unique_ptr<WwiseCallback> holderFor(PyObject* callable, PyObject* list = nullptr) {
    // The holder is built first because it is what knows whether the object can be called; if it
    // cannot, the holder is freed here and never gets a cookie.
    auto holder = std::make_unique<WwiseCallback>(callable, list);
    if (!holder->isValid()) return nullptr;
    return holder;
}

// --- list helpers ---

// The list's elements parsed with the format; false when one does not parse.
template <class T>
bool parseList(PyObject* list, const char* format, std::vector<T>& out) {
    // Elements are appended as they parse, so after a failure out holds those before the bad one:
    // [3, 'x', 5] leaves 3 in it and answers false. The callers then give up the whole vector.
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
        // PyArg_ParseTuple accepts nothing but a tuple, so each element is wrapped in one of its
        // own.
        PyRef single = PyRef::steal(PyTuple_Pack(1, PyList_GET_ITEM(list, i)));
        T value{};
        if (!single || !PyArg_ParseTuple(single.get(), format, &value)) {
            // listenerCall answers a plain 0 after a failure, and a value must not be returned to
            // Python with an exception still pending.
            PyErr_Clear();
            return false;
        }
        out.push_back(value);
    }
    return true;
}

bool asFloat(PyObject* item, float& out) {
    // PyFloat_AsDouble answers -1.0 both for a real -1.0 and for a failure, and the pending error
    // tells them apart. On failure out keeps its value and the error is cleared, so callers can
    // skip the item and go on.
    const double value = PyFloat_AsDouble(item);
    if (value == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// Reads nine floats, which the caller must provide: 0 to 2 are the position, 3 to 5 the front and
// 6 to 8 the top direction.
AkTransform transformOf(const float* f) {
    AkTransform t;
    t.position = {f[0], f[1], f[2]};
    t.orientationFront = {f[3], f[4], f[5]};
    t.orientationTop = {f[6], f[7], f[8]};
    return t;
}

// --- banks ---

// A bank load's answer: the id (an already loaded bank counts, with a warning), else -1.
PyObject* bankAnswer(const char* what, const char* name, AKRESULT result, AkBankID id) {
    if (result == AK_Success) {
        if (debugMode()) log("WWISELOG: %s:%s,%d,%u", what, name, result, id);
        return wwiseResult(static_cast<int>(id));
    }
    // The warning is logged in either mode, yet the script gets the id just as after a first load,
    // so loading a bank twice is no error for it.
    if (result == AK_BankAlreadyLoaded) {
        log("WWISEWARNING: %s:%s,%d,%u", what, name, result, id);
        return wwiseResult(static_cast<int>(id));
    }
    logError("WWISEERROR: %s:%s,%d,%u", what, name, result, id);
    // A real failure also logs the script's stack, which shows who asked for the bank.
    trace(what);
    return wwiseResult(-1);
}

// Parses the name and leaves the rest to wwiseLoadBank, which is outside the unnamed namespace and
// so open to other C++ code.
PyObject* loadBank(PyObject*, PyObject* args) {
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "s", &name)) return wwiseParseFailure("CSoundEngine_LoadBank");
    return wwiseLoadBank(name);
}

PyObject* loadBankAsync(PyObject*, PyObject* args) {
    const char* name = nullptr;
    PyObject* callable = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &name, &callable)) return wwiseParseFailure("CSoundEngine_LoadBankAysnc");
    // The holder must be in the map before the request is made: LoadBank takes its cookie, and the
    // layer may answer from its own thread before the call returns.
    void* cookie = keep(std::make_unique<WwiseCallback>(callable));
    AkBankID id = 0;
    const AKRESULT result = SoundEngine::LoadBank(name, bankCallback, cookie, AK_DEFAULT_POOL_ID, id);
    // After a refusal nothing else would drop the holder, and it would stay in the map. If a
    // callback was queued all the same, it finds no holder and does nothing.
    if (result != AK_Success) drop(cookie);
    return bankAnswer("LoadBankAsync", name, result, id);
}

// The blocking form needs no holder. The script gets the layer's result code here, not a bank id
// as from loadBank.
PyObject* prepareBank(PyObject*, PyObject* args) {
    unsigned type = 0, content = 0;
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "IsI", &type, &name, &content)) return wwiseParseFailure("CSoundEngine_PrepareBank");
    const AKRESULT result = SoundEngine::PrepareBank(type, name, content);
    ZQ_WWISE_REPORT(result == AK_Success, "PrepareBank:%s,%d,%d", name, result, content);
    return wwiseResult(result);
}

PyObject* prepareBankAsync(PyObject*, PyObject* args) {
    unsigned type = 0, content = 0;
    const char* name = nullptr;
    PyObject* callable = nullptr;
    // Scripts give the callback last, while the layer takes the callback and its cookie before
    // content; keep the two orders apart when changing either.
    if (!PyArg_ParseTuple(args, "IsIO", &type, &name, &content, &callable))
        return wwiseParseFailure("CSoundEngine_PrepareBankAsync");
    void* cookie = keep(std::make_unique<WwiseCallback>(callable));
    const AKRESULT result = SoundEngine::PrepareBank(type, name, bankCallback, cookie, content);
    // As in loadBankAsync, a refused request must not leave its holder behind.
    if (result != AK_Success) drop(cookie);
    ZQ_WWISE_REPORT(result == AK_Success, "PrepareBankAsync:%s,%d,%d", name, result, content);
    return wwiseResult(result);
}

// Banks are unloaded by id, not by name, so a script keeps the answer of the load or asks
// getIDFromString again.
PyObject* unloadBank(PyObject*, PyObject* args) {
    unsigned id = 0;
    if (!PyArg_ParseTuple(args, "I", &id)) return wwiseParseFailure("CSoundEngine_UnloadBank");
    const AKRESULT result = SoundEngine::UnloadBank(id, nullptr, nullptr);
    ZQ_WWISE_REPORT(result == AK_Success, "UnloadBank:%d,%u", result, id);
    return wwiseResult(result);
}

PyObject* unloadBankAsync(PyObject*, PyObject* args) {
    unsigned id = 0;
    PyObject* callable = nullptr;
    if (!PyArg_ParseTuple(args, "IO", &id, &callable)) return wwiseParseFailure("CSoundEngine_UnloadBankAsync");
    void* cookie = keep(std::make_unique<WwiseCallback>(callable));
    // bankCallback serves here too, so the script's callback gets the bank id and the result just
    // as after a load.
    const AKRESULT result = SoundEngine::UnloadBank(id, nullptr, bankCallback, cookie);
    if (result != AK_Success) drop(cookie);
    ZQ_WWISE_REPORT(result == AK_Success, "UnloadBankAsync:%d,%u", result, id);
    return wwiseResult(result);
}

// Both forms of the call live here; the table entries choose one through bound, which fixes async
// for each.
PyObject* prepareEvent(PyObject*, PyObject* args, bool async) {
    unsigned type = 0;
    PyObject *list = nullptr, *callable = nullptr;
    // The blocking form takes exactly two arguments and the other exactly three, so a callback
    // handed to the blocking form is a parse failure.
    const bool parsed = async ? PyArg_ParseTuple(args, "IOO", &type, &list, &callable)
                              : PyArg_ParseTuple(args, "IO", &type, &list);
    if (!parsed) return wwiseParseFailure("CSoundEngine_PrepareEvent");
    std::vector<unsigned> ids;
    // Anything but a list, or an empty list, is answered with 4294967295 without a log line and
    // without calling the layer. A list with an element that does not parse is logged as a parse
    // failure instead.
    if (!PyList_Check(list) || PyList_GET_SIZE(list) == 0) return wwiseResult(-1);
    if (!parseList(list, "I", ids)) return wwiseParseFailure("CSoundEngine_PrepareEvent");
    AKRESULT result = AK_Fail;
    if (async) {
        void* cookie = keep(std::make_unique<WwiseCallback>(callable, list));
        result = SoundEngine::PrepareEvent(type, ids.data(), static_cast<AkUInt32>(ids.size()), prepareEventCallback,
                                           cookie);
        // The holder also holds on to the list, so a refused request gives up both here.
        if (result != AK_Success) drop(cookie);
        ZQ_WWISE_REPORT(result == AK_Success, "PrepareEventAsync:%d", result);
    } else {
        result = SoundEngine::PrepareEvent(type, ids.data(), static_cast<AkUInt32>(ids.size()));
        ZQ_WWISE_REPORT(result == AK_Success, "PrepareEvent:%d", result);
    }
    return wwiseResult(result);
}

// --- game objects and positions ---

PyObject* registerGameObj(PyObject*, PyObject* args) {
    unsigned id32 = 0;
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "Is", &id32, &name)) return wwiseParseFailure("CSoundEngine_RegisterGameObj");
    const AkGameObjectID id = emitter(id32);
    // The order of the test matters: outside debug mode insert is not reached and the set stays as
    // it is. An id that is in the set already is reported with the script's stack, and the layer
    // is asked all the same.
    if (debugMode() && !registry().insert(id).second) {
        logError("WWISEERROR_RG: goid=%u exist!", id32);
        trace("RegisterGameObj");
    }
    const AKRESULT result = SoundEngine::RegisterGameObj(id, name);
    ZQ_WWISE_REPORT(result == AK_Success, "RegisterGameObj:%d,%u,%s", result, id32, name);
    return wwiseResult(result);
}

PyObject* unregisterGameObj(PyObject*, PyObject* args) {
    unsigned id32 = 0;
    if (!PyArg_ParseTuple(args, "I", &id32)) return wwiseParseFailure("CSoundEngine_UnregisterGameObj");
    const AkGameObjectID id = emitter(id32);
    // erase answers how many ids it removed, so 0 means that this id was not in the set. The layer
    // is called in that case too, and its result is what the script gets.
    if (debugMode() && registry().erase(id) == 0) {
        logError("WWISEERROR_UR:  goid=%u not exist!", id32);
        trace("UnregisterGameObj");
    }
    const AKRESULT result = SoundEngine::UnregisterGameObj(id);
    // The true sends a failure to log and not to logError, so a failed unregister counts as less
    // serious than other failed calls.
    report(result == AK_Success, true, "UnregisterGameObj:%d,%u", result, id32);
    return wwiseResult(result);
}

PyObject* setPosition(PyObject*, PyObject* args) {
    unsigned id = 0;
    // Three triples in the order transformOf reads them. All nine numbers are required, and as
    // neither checkRegistered nor report is used here, a failure of the layer shows only in the
    // answer.
    float f[9] = {};
    if (!PyArg_ParseTuple(args, "Ifffffffff", &id, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8]))
        return wwiseParseFailure("CSoundEngine_SetPosition");
    return wwiseResult(SoundEngine::SetPosition(emitter(id), transformOf(f)));
}

PyObject* setMultiplePositions(PyObject*, PyObject* args, PyObject* kwargs) {
    unsigned id = 0, type = 2;
    PyObject* list = nullptr;
    // The empty names make the first two arguments positional; type may be given by keyword and is
    // 2 when left out.
    if (!parseArgs(args, kwargs, "IO|I", {"", "", "type"}, &id, &list, &type))
        return wwiseParseFailure("CSoundEngine_SetMultiplePositions");
    if (!PyList_Check(list)) return wwiseResult(-1);
    std::vector<float> values;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
        float value = 0;
        // One item that is no number refuses the whole list before the layer is called, so the
        // emitter's positions stay as they were.
        if (!asFloat(PyList_GET_ITEM(list, i), value)) {
            logError("CSoundEngine_SetMultiplePositions Parse");
            return wwiseResult(-1);
        }
        values.push_back(value);
    }
    std::vector<AkTransform> transforms;
    // Nine numbers make one transform and a shorter rest is ignored: 20 numbers give two
    // transforms, from items 0 and 9, and the last two are left out. An empty list is sent with a
    // count of 0.
    for (std::size_t i = 0; i + 9 <= values.size(); i += 9) transforms.push_back(transformOf(&values[i]));
    return wwiseResult(SoundEngine::SetMultiplePositions(emitter(id), transforms.data(),
                                                         static_cast<std::uint16_t>(transforms.size()),
                                                         static_cast<int>(type)));
}

// Serves the table entries that have no call behind them: a script using one gets an error line
// and None, whatever arguments it passed.
PyObject* invalidIn2017(const char* line) {
    logError("%s", line);
    Py_RETURN_NONE;
}

// Listener ids are only zero-extended; an element that does not parse answers 0.
PyObject* listenerCall(PyObject* list, AkGameObjectID emitterId, bool withEmitter) {
    // Something other than a list answers 4294967295, unlike a bad element. An empty list is
    // passed on with a count of 0.
    if (!PyList_Check(list)) return wwiseResult(-1);
    std::vector<unsigned> ids;
    if (!parseList(list, "I", ids)) return wwiseResult(0);
    // Unlike emitter(), this keeps 4294967295 as that very number, so no listener id turns into
    // the invalid id.
    std::vector<AkGameObjectID> listeners(ids.begin(), ids.end());
    const auto count = static_cast<AkUInt32>(listeners.size());
    return wwiseResult(withEmitter ? SoundEngine::SetListeners(emitterId, listeners.data(), count)
                                   : SoundEngine::SetDefaultListeners(listeners.data(), count));
}

PyObject* setDefaultListeners(PyObject*, PyObject* args) {
    PyObject* list = nullptr;
    if (!PyArg_ParseTuple(args, "O", &list)) return wwiseParseFailure("CSoundEngine_SetDefaultListeners");
    // The 0 is a filler: with withEmitter false, listenerCall does not read the emitter id.
    return listenerCall(list, 0, false);
}

PyObject* setListeners(PyObject*, PyObject* args) {
    unsigned id = 0;
    PyObject* list = nullptr;
    if (!PyArg_ParseTuple(args, "IO", &id, &list)) return wwiseParseFailure("CSoundEngine_SetListeners");
    return listenerCall(list, emitter(id), true);
}

PyObject* setListenerSpatialization(PyObject*, PyObject* args, PyObject* kwargs) {
    unsigned listener = 0, spatialized = 0, mask = 0;
    PyObject* offsets = nullptr;
    if (!parseArgs(args, kwargs, "III|O", {"", "", "", "offset"}, &listener, &spatialized, &mask, &offsets))
        return wwiseParseFailure("CSoundEngine_SetListenerSpatialization");
    // Volumes that are not given stay 0. That covers a short list, a missing offset and an offset
    // that is not a list.
    float volumes[20] = {};
    if (offsets && PyList_Check(offsets)) {
        int read = 0;
        // read moves on only after a number, so bad items are skipped without leaving a gap: [0.5,
        // 'x', 2.0] puts 0.5 and 2.0 in slots 0 and 1. The loop ends after 20 numbers, the size of
        // the array.
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(offsets) && read < 20; ++i)
            if (asFloat(PyList_GET_ITEM(offsets, i), volumes[read])) ++read;
    }
    AkChannelConfig config;
    config.eConfigType = 1;
    config.uChannelMask = mask;
    // One channel for each set bit keeps the count in step with the mask: mask 3 gives 2 channels,
    // mask 63 gives 6.
    config.uNumChannels = static_cast<AkUInt32>(std::popcount(mask));
    const AKRESULT result = SoundEngine::SetListenerSpatialization(listener, spatialized != 0, config, volumes);
    // Success and failure share this line; outside debug mode the answer alone tells them apart.
    if (debugMode()) log("WWISELOG: SetListenerSpatialization:%d,%d,%d,%d", result, listener, spatialized, mask);
    return wwiseResult(result);
}

PyObject* getIDFromString(PyObject*, PyObject* args) {
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "s", &name)) return wwiseParseFailure("CSoundEngine_GetIDFromString");
    // The id is unsigned already, so it needs no trip through wwiseResult.
    return PyLong_FromUnsignedLong(SoundEngine::GetIDFromString(name));
}

// --- events ---

PyObject* postEvent(PyObject*, PyObject* args, PyObject* kwargs) {
    unsigned event = 0, object32 = 0, flags = 1;
    PyObject* callable = nullptr;
    if (!parseArgs(args, kwargs, "II|OI", {"", "", "callback", "type"}, &event, &object32, &callable, &flags))
        return wwiseParseFailure("CSoundEngine_PostEvent");
    const AkGameObjectID object = emitter(object32);
    checkRegistered("PostEvent", object);
    // A missing callback and an object that cannot be called both leave the holder null, and the
    // event is then posted without a callback.
    std::unique_ptr<WwiseCallback> holder = callable ? holderFor(callable) : nullptr;
    AkPlayingID playing = 0;
    if (holder) {
        void* cookie = keep(std::move(holder));
        playing = SoundEngine::PostEvent(event, object, flags, eventCallback, cookie, 0, nullptr, 0);
        if (playing) {
            // The playing id is known only once PostEvent returns. A callback that came earlier
            // has merely queued a task for the game thread and does not need this entry yet.
            holders().byPlaying[playing] = cookie;
        } else {
            // Playing id 0 means that nothing was posted, so no end of event will come to free the
            // holder.
            drop(cookie);
        }
    } else {
        playing = SoundEngine::PostEvent(event, object, callable ? flags : 0, nullptr, nullptr, 0, nullptr, 0);
    }
    ZQ_WWISE_REPORT(playing != 0, "PostEvent:%u,%u,%u", event, object32, playing);
    // A failed posting answers 0, not 4294967295 as a failed bank load does; a call whose
    // arguments do not parse still answers 4294967295.
    return wwiseResult(static_cast<int>(playing));
}

PyObject* cancelEventCallback(PyObject*, PyObject* args) {
    unsigned playing = 0;
    if (!PyArg_ParseTuple(args, "I", &playing)) return wwiseParseFailure("CSoundEngine_CancelEventCallback");
    // The layer is told first, so that it stops calling back; then the holder goes, and tasks
    // queued before that find no cookie and do nothing.
    SoundEngine::CancelEventCallback(playing);
    // Postings without a callback and events whose end was handled have no entry, and nothing is
    // left to drop for them.
    if (auto found = holders().byPlaying.find(playing); found != holders().byPlaying.end()) {
        drop(found->second);
        holders().byPlaying.erase(found);
    }
    if (debugMode()) log("WWISELOG: CancelEventCallback:%u", playing);
    // There is no result to pass on, so the answer is 1 even for a playing id that nobody knows.
    return wwiseResult(1);
}

PyObject* seekOnEvent(PyObject*, PyObject* args) {
    unsigned event = 0, object32 = 0;
    float fraction = 0;
    // The position is a share of the event's length and not a time: 0.5 moves to the middle,
    // however long the event is.
    if (!PyArg_ParseTuple(args, "IIf", &event, &object32, &fraction)) return wwiseParseFailure("CSoundEngine_SeekOnEvent");
    checkRegistered("SeekOnEvent", emitter(object32));
    const AKRESULT result = SoundEngine::SeekOnEvent(event, emitter(object32), fraction, false, 0);
    ZQ_WWISE_REPORT(result == AK_Success, "SeekOnEvent:%d,%u,%u,%f", result, event, object32, double(fraction));
    return wwiseResult(result);
}

// Goes to the RTPC calls with a duration of 0, where there is no time for a curve to shape, and to
// stopPlayingID, where it shapes the fade.
constexpr int kLinearCurve = 4;

PyObject* setRTPCValue(PyObject*, PyObject* args) {
    unsigned parameter = 0, object32 = 0;
    float value = 0;
    // The emitter comes last, after the value, while postEvent and seekOnEvent take it as their
    // second argument.
    if (!PyArg_ParseTuple(args, "IfI", &parameter, &value, &object32)) return wwiseParseFailure("CSoundEngine_SetRTPCValue");
    checkRegistered("SetRTPCValue", emitter(object32));
    const AKRESULT result = SoundEngine::SetRTPCValue(parameter, value, emitter(object32), 0, kLinearCurve, false);
    ZQ_WWISE_REPORT(result == AK_Success, "SetRTPCValue:%d,%u,%f,%u", result, parameter, double(value), object32);
    return wwiseResult(result);
}

// Aims at one playing event, by the id that postEvent answered. With no emitter in the call there
// is nothing to look up in the registry.
PyObject* setRTPCValueByPlayingID(PyObject*, PyObject* args) {
    unsigned parameter = 0, playing = 0;
    float value = 0;
    if (!PyArg_ParseTuple(args, "IfI", &parameter, &value, &playing))
        return wwiseParseFailure("CSoundEngine_SetRTPCValueByPlayingID");
    const AKRESULT result = SoundEngine::SetRTPCValueByPlayingID(parameter, value, playing, 0, kLinearCurve, false);
    ZQ_WWISE_REPORT(result == AK_Success, "SetRTPCValueByPlayingID:%d,%u,%f,%u", result, parameter, double(value), playing);
    return wwiseResult(result);
}

PyObject* resetRTPCValue(PyObject*, PyObject* args) {
    unsigned parameter = 0, object32 = 0;
    if (!PyArg_ParseTuple(args, "II", &parameter, &object32)) return wwiseParseFailure("CSoundEngine_ResetRTPCValue");
    checkRegistered("ResetRTPCValue", emitter(object32));
    // No value is passed: the layer goes back to the parameter's default, and with a duration of 0
    // it does so at once.
    const AKRESULT result = SoundEngine::ResetRTPCValue(parameter, emitter(object32), 0, kLinearCurve, false);
    ZQ_WWISE_REPORT(result == AK_Success, "ResetRTPCValue:%d,%u,%u", result, parameter, object32);
    return wwiseResult(result);
}

PyObject* setSwitch(PyObject*, PyObject* args) {
    unsigned group = 0, state = 0, object32 = 0;
    // Group and state are numeric ids and names are not accepted; getIDFromString turns a name
    // into its id.
    if (!PyArg_ParseTuple(args, "III", &group, &state, &object32)) return wwiseParseFailure("CSoundEngine_SetSwitch");
    checkRegistered("SetSwitch", emitter(object32));
    const AKRESULT result = SoundEngine::SetSwitch(group, state, emitter(object32));
    ZQ_WWISE_REPORT(result == AK_Success, "SetSwitch:%d,%u,%u,%u", result, group, state, object32);
    return wwiseResult(result);
}

PyObject* setState(PyObject*, PyObject* args) {
    unsigned group = 0, state = 0;
    if (!PyArg_ParseTuple(args, "II", &group, &state)) return wwiseParseFailure("CSoundEngine_SetState");
    // A state is global, unlike a switch, so there is no emitter to widen or to check.
    const AKRESULT result = SoundEngine::SetState(group, state);
    ZQ_WWISE_REPORT(result == AK_Success, "SetState:%d,%u,%u", result, group, state);
    return wwiseResult(result);
}

PyObject* suspend(PyObject*, PyObject* args) {
    signed char renderAnyway = 0;
    // The b format refuses numbers outside 0 to 255, so -1 is a parse failure. Of the accepted
    // ones, 0 alone means false.
    if (!PyArg_ParseTuple(args, "b", &renderAnyway)) return wwiseParseFailure("CSoundEngine_Suspend");
    const AKRESULT result = SoundEngine::Suspend(renderAnyway != 0);
    ZQ_WWISE_REPORT(result == AK_Success, "Suspend:%d,%d", result, renderAnyway);
    return wwiseResult(result);
}

PyObject* wakeupFromSuspend(PyObject*, PyObject*) {
    // The table registers this with METH_NOARGS, so Python itself refuses arguments and there is
    // nothing to parse here.
    const AKRESULT result = SoundEngine::WakeupFromSuspend();
    ZQ_WWISE_REPORT(result == AK_Success, "WakeupFromSuspend:%d", result);
    return wwiseResult(result);
}

PyObject* stopAll(PyObject*, PyObject* args) {
    unsigned object32 = 0;
    if (!PyArg_ParseTuple(args, "I", &object32)) return wwiseParseFailure("CSoundEngine_StopAll");
    checkRegistered("StopAll", emitter(object32));
    SoundEngine::StopAll(emitter(object32));
    if (debugMode()) log("WWISELOG: StopAll:%u", object32);
    // Nothing comes back from the layer to test, so known and unknown emitters both answer 1;
    // 4294967295 is left for arguments that do not parse.
    return wwiseResult(1);
}

PyObject* stopPlayingID(PyObject*, PyObject* args) {
    unsigned playing = 0, transition = 0;
    if (!PyArg_ParseTuple(args, "II", &playing, &transition)) return wwiseParseFailure("CSoundEngine_StopPlayingID");
    // No holder is dropped here: a posting with a callback keeps it until eventCallback handles
    // the end of the event, so the script still hears of that end.
    SoundEngine::StopPlayingID(playing, static_cast<int>(transition), kLinearCurve);
    if (debugMode()) log("WWISELOG: StopPlayingID:%u,%d", playing, static_cast<int>(transition));
    return wwiseResult(1);
}

PyObject* setGameObjectOutputBusVolume(PyObject*, PyObject* args) {
    unsigned emitter32 = 0, listener = 0;
    float volume = 0;
    if (!PyArg_ParseTuple(args, "IIf", &emitter32, &listener, &volume))
        return wwiseParseFailure("CSoundEngine_SetGameObjectOutputBusVolume");
    // The emitter id goes through emitter(), but the listener id is passed on as it is, just as
    // listenerCall does.
    const AKRESULT result = SoundEngine::SetGameObjectOutputBusVolume(emitter(emitter32), listener, volume);
    ZQ_WWISE_REPORT(result == AK_Success, "SetGameObjectOutputBusVolume:%d,%u,%f", result, emitter32, double(volume));
    return wwiseResult(result);
}

PyObject* setGameObjectAuxSendValues(PyObject*, PyObject* args) {
    unsigned object32 = 0;
    PyObject* sends = nullptr;
    if (!PyArg_ParseTuple(args, "IO", &object32, &sends)) return wwiseParseFailure("CSoundEngine_SetGameObjectAuxSendValues");
    // An empty dictionary or another type is answered without a log line and without calling the
    // layer, so the emitter keeps the sends it has.
    if (!PyDict_Check(sends) || PyDict_GET_SIZE(sends) == 0) return wwiseResult(-1);
    checkRegistered("SGOASV", emitter(object32));
    std::vector<AkAuxSendValue> values;
    PyObject *key = nullptr, *value = nullptr;
    Py_ssize_t position = 0;
    while (PyDict_Next(sends, &position, &key, &value)) {
        // PyDict_Next only lends the key and the value. The tuple takes references of its own and
        // lets one format parse both.
        PyRef pair = PyRef::steal(PyTuple_Pack(2, key, value));
        AkAuxSendValue send;
        if (pair && PyArg_ParseTuple(pair.get(), "If", &send.auxBusID, &send.fControlValue)) {
            values.push_back(send);
        } else {
            // A pair that does not parse is skipped and the others are still sent: {5: 0.5, 'x':
            // 1.0} sends one value. If no pair parses, the layer is called with a count of 0.
            PyErr_Clear();
        }
    }
    const AKRESULT result =
        SoundEngine::SetGameObjectAuxSendValues(emitter(object32), values.data(), static_cast<AkUInt32>(values.size()));
    ZQ_WWISE_REPORT(result == AK_Success, "SetGameObjectAuxSendValues:%d,%u", result, object32);
    return wwiseResult(result);
}

// --- geometry ---

PyObject* getNearestPoint(PyObject*, PyObject* args) {
    PyObject *list = nullptr, *targetList = nullptr;
    std::vector<wwise::Point3> points;
    wwise::Point3 target;
    // Bad arguments do not go through wwiseParseFailure here: this call answers with a tuple or
    // None, so they are gathered in targetOk and logged once below.
    bool targetOk = PyArg_ParseTuple(args, "OO", &list, &targetList) && PyList_Check(list) && PyList_Check(targetList);
    if (targetOk) {
        // Only whole triples count: seven numbers make two points and the last number is ignored.
        // A triple with an item that is no number is skipped, and the remaining points keep their
        // order.
        for (Py_ssize_t i = 0; i + 3 <= PyList_GET_SIZE(list); i += 3) {
            wwise::Point3 p;
            if (asFloat(PyList_GET_ITEM(list, i), p.x) && asFloat(PyList_GET_ITEM(list, i + 1), p.y) &&
                asFloat(PyList_GET_ITEM(list, i + 2), p.z))
                points.push_back(p);
        }
        if (PyList_GET_SIZE(targetList) > 2) {
            targetOk = asFloat(PyList_GET_ITEM(targetList, 0), target.x) &&
                       asFloat(PyList_GET_ITEM(targetList, 1), target.y) &&
                       asFloat(PyList_GET_ITEM(targetList, 2), target.z);
        }
    }
    // A failed PyArg_ParseTuple leaves its error set. It has to go before None is returned, or
    // Python would get a value together with a pending exception.
    PyErr_Clear();
    if (!targetOk || points.empty()) {
        logError("CSoundEngine_GetNearestPoint");
        Py_RETURN_NONE;
    }
    wwise::Point3 nearest;
    // When the search finds no answer the first point is used, so from here on the script gets a
    // tuple and not None.
    if (!wwise::NearestPointOnShape(points.data(), static_cast<int>(points.size()), target, nearest)) nearest = points[0];
    return Py_BuildValue("fff", nearest.x, nearest.y, nearest.z);
}

// Makes a two-argument Python method out of a function that wants an extra bool. Async is a
// template argument because a PyMethodDef holds a plain function pointer, with no room for a
// captured value.
template <PyObject* (*F)(PyObject*, PyObject*, bool), bool Async>
PyObject* bound(PyObject* self, PyObject* args) {
    return F(self, args, Async);
}

// Makes a table entry for a function that also takes keywords. PyMethodDef stores a two-argument
// pointer, so the three-argument one is cast, by way of void (*)() to keep compilers from warning
// of a mismatch. METH_KEYWORDS makes Python call it with all three; without the flag it would be
// called with one argument too few.
PyMethodDef keywords(const char* name, PyObject* (*f)(PyObject*, PyObject*, PyObject*), const char* doc) {
    return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f)), METH_VARARGS | METH_KEYWORDS, doc};
}

}  // namespace

// Lets go of all callbacks at once. Layer callbacks that are queued or still to come find no
// cookie afterwards and do nothing. Freeing the holders releases Python references, so this has to
// run while the interpreter is still alive.
void dropWwiseCallbacks() {
    holders().byCookie.clear();
    holders().byPlaying.clear();
}

PyObject* wwiseLoadBank(const char* name) {
    // Written before the call, so that in debug mode the log names the bank even when the load
    // does not come back.
    if (debugMode()) log("WWISELOG: LoadBank Start:%s", name);
    AkBankID id = 0;
    // This form takes no callback, so the result is at hand when the call returns and bankAnswer
    // can turn it into the script's answer.
    const AKRESULT result = SoundEngine::LoadBank(name, AK_DEFAULT_POOL_ID, id);
    return bankAnswer("LoadBank", name, result, id);
}

const std::vector<PyMethodDef>& wwiseCallDefs() {
    // Static because Python's function objects keep pointing at their PyMethodDef, so the entries
    // must neither move nor go away. The list has no closing null entry; whoever hands it to
    // Python as a plain method table has to add one.
    static const std::vector<PyMethodDef> defs = {
        {"SoundEngine_LoadBank", loadBank, METH_VARARGS,
         "SoundEngine_LoadBank(name: str) -> int\nLoads the sound bank of the name (this sound engine reads no bank "
         "file: any name loads once it runs); its id, GetIDFromString(name), also for a bank loaded already (with a "
         "WWISEWARNING line), or 4294967295 (-1 as unsigned) when it fails (no sound engine)"},
        {"SoundEngine_LoadBankAsync", loadBankAsync, METH_VARARGS,
         "SoundEngine_LoadBankAsync(name: str, callback: object) -> int\n"
         "Loads a sound bank in the background, then calls callback(bankId, result); its id, or 4294967295 when it fails"},
        {"SoundEngine_PrepareBank", prepareBank, METH_VARARGS,
         "SoundEngine_PrepareBank(type: int, name: str, content: int) -> int\n"
         "Prepares (type 0) or unprepares (1) a bank's content; the sound engine's result"},
        {"SoundEngine_PrepareBankAsync", prepareBankAsync, METH_VARARGS,
         "SoundEngine_PrepareBankAsync(type: int, name: str, content: int, callback: object) -> int\n"
         "PrepareBank in the background, then calls callback(bankId, result)"},
        {"SoundEngine_UnloadBank", unloadBank, METH_VARARGS,
         "SoundEngine_UnloadBank(id: int) -> int\nUnloads the bank of the id; the sound engine's result"},
        {"SoundEngine_UnloadBankAsync", unloadBankAsync, METH_VARARGS,
         "SoundEngine_UnloadBankAsync(id: int, callback: object) -> int\n"
         "Unloads the bank in the background, then calls callback(bankId, result)"},
        {"SoundEngine_PrepareEvent", bound<prepareEvent, false>, METH_VARARGS,
         "SoundEngine_PrepareEvent(type: int, events: list[int]) -> int\n"
         "Prepares (type 0) or unprepares (1) the events' media; 4294967295 for an empty list"},
        {"SoundEngine_PrepareEventAsync", bound<prepareEvent, true>, METH_VARARGS,
         "SoundEngine_PrepareEventAsync(type: int, events: list[int], callback: object) -> int\n"
         "PrepareEvent in the background, then calls callback(events, result); 4294967295 for an empty list"},
        {"SoundEngine_RegisterGameObj", registerGameObj, METH_VARARGS,
         "SoundEngine_RegisterGameObj(id: int, name: str) -> int\nRegisters a sound emitter under the id; the sound engine's result (1 done)"},
        {"SoundEngine_UnregisterGameObj", unregisterGameObj, METH_VARARGS,
         "SoundEngine_UnregisterGameObj(id: int) -> int\nUnregisters the sound emitter of the id"},
        {"SoundEngine_SetPosition", setPosition, METH_VARARGS,
         "SoundEngine_SetPosition(id: int, x: float, y: float, z: float, frontX: float, frontY: float, frontZ: float, topX: float, topY: float, topZ: float) -> int\n"
         "Places the emitter: position, front and top directions"},
        keywords("SoundEngine_SetMultiplePositions", setMultiplePositions,
                 "SoundEngine_SetMultiplePositions(id: int, transforms: list[float], type: int = 2) -> int\n"
                 "Places the emitter at several points (9 numbers each: position, front, top)"),
        {"SoundEngine_SetActiveListeners",
         [](PyObject*, PyObject*) { return invalidIn2017("SetActiveListeners invalid in Wwise_2017"); }, METH_VARARGS,
         "SoundEngine_SetActiveListeners(*args: object) -> None\nNot available in this sound engine: logs an error"},
        {"SoundEngine_SetDefaultListeners", setDefaultListeners, METH_VARARGS,
         "SoundEngine_SetDefaultListeners(listeners: list[int]) -> int\nSets the listeners every emitter is heard by; 0 when an item is no id"},
        {"SoundEngine_SetListeners", setListeners, METH_VARARGS,
         "SoundEngine_SetListeners(id: int, listeners: list[int]) -> int\nSets the listeners the emitter is heard by; 0 when an item is no id"},
        {"SoundEngine_SetListenerPosition",
         [](PyObject*, PyObject*) { return invalidIn2017("SetListenerPosition invalid in Wwise_2017"); }, METH_VARARGS,
         "SoundEngine_SetListenerPosition(*args: object) -> None\nNot available in this sound engine: logs an error"},
        keywords("SoundEngine_SetListenerSpatialization", setListenerSpatialization,
                 "SoundEngine_SetListenerSpatialization(listener: int, spatialized: int, channelMask: int, offset: "
                 "list[float] = None) -> int\nSets how the listener hears the channels (offset: volume per channel)"),
        {"SoundEngine_GetIDFromString", getIDFromString, METH_VARARGS,
         "SoundEngine_GetIDFromString(name: str) -> int\nThe sound engine's id of the name"},
        keywords("SoundEngine_PostEvent", postEvent,
                 "SoundEngine_PostEvent(event: int, id: int, callback: object = None, type: int = 1) -> int\n"
                 "Plays the event on the emitter; the playing id, 0 on failure; callback(emitterId, callbackType) for the notes type asks for"),
        {"SoundEngine_CancelEventCallback", cancelEventCallback, METH_VARARGS,
         "SoundEngine_CancelEventCallback(playingId: int) -> int\nDrops the callback of a posted event; answers 1"},
        {"SoundEngine_SeekOnEvent", seekOnEvent, METH_VARARGS,
         "SoundEngine_SeekOnEvent(event: int, id: int, fraction: float) -> int\n"
         "Moves the event playing on the emitter to the fraction of its length"},
        {"SoundEngine_SetRTPCValue", setRTPCValue, METH_VARARGS,
         "SoundEngine_SetRTPCValue(parameter: int, value: float, id: int) -> int\n"
         "Sets a game parameter on the emitter"},
        {"SoundEngine_SetRTPCValueByPlayingID", setRTPCValueByPlayingID, METH_VARARGS,
         "SoundEngine_SetRTPCValueByPlayingID(parameter: int, value: float, playingId: int) -> int\n"
         "Sets a game parameter on one playing event"},
        {"SoundEngine_ResetRTPCValue", resetRTPCValue, METH_VARARGS,
         "SoundEngine_ResetRTPCValue(parameter: int, id: int) -> int\n"
         "Resets a game parameter on the emitter to its default"},
        {"SoundEngine_SetSwitch", setSwitch, METH_VARARGS,
         "SoundEngine_SetSwitch(group: int, state: int, id: int) -> int\nSets a switch of the emitter"},
        {"SoundEngine_SetState", setState, METH_VARARGS,
         "SoundEngine_SetState(group: int, state: int) -> int\nSets a global state; the sound engine's result (1 done)"},
        {"SoundEngine_Suspend", suspend, METH_VARARGS,
         "SoundEngine_Suspend(renderAnyway: int) -> int\nSuspends the sound output (renderAnyway keeps processing)"},
        {"SoundEngine_WakeupFromSuspend", wakeupFromSuspend, METH_NOARGS,
         "SoundEngine_WakeupFromSuspend() -> int\nResumes the sound output"},
        {"SoundEngine_StopAll", stopAll, METH_VARARGS,
         "SoundEngine_StopAll(id: int) -> int\nStops every sound of the emitter; answers 1"},
        {"SoundEngine_StopPlayingID", stopPlayingID, METH_VARARGS,
         "SoundEngine_StopPlayingID(playingId: int, transition: int) -> int\n"
         "Stops one playing event, fading over transition milliseconds; answers 1"},
        {"SoundEngine_SetGameObjectOutputBusVolume", setGameObjectOutputBusVolume, METH_VARARGS,
         "SoundEngine_SetGameObjectOutputBusVolume(emitter: int, listener: int, volume: float) -> int\n"
         "Sets the emitter's volume as the listener hears it"},
        {"SoundEngine_SetGameObjectAuxSendValues", setGameObjectAuxSendValues, METH_VARARGS,
         "SoundEngine_SetGameObjectAuxSendValues(id: int, sends: dict[int, float]) -> int\n"
         "Sets the emitter's {aux bus: level} sends; 4294967295 for an empty dictionary"},
        {"SoundEngine_GetNearestPoint", getNearestPoint, METH_VARARGS,
         "SoundEngine_GetNearestPoint(points: list[float], target: list[float]) -> (float, float, float) or None\n"
         "The point of the shape (x, y, z triples) nearest to the target; None for no points"},
    };
    return defs;
}

}  // namespace engine::bindings
