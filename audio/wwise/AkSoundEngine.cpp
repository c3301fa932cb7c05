/*
 * Stands in for a sound engine: nearly every entry works out a normal result from a little state,
 * passes it with its arguments through answer(), and returns what comes back. answer() may swap in
 * an injected result and, when recording, logs the call. What must last between calls sits in the
 * one Layer that layer() hands out: which managers are up, the loaded banks, the last playing id
 * and the OpenAL handles. Callbacks are not made on the caller's thread but queued to the Layer's
 * CallbackThread. SoundEngine::Init has to succeed before most SoundEngine entries answer
 * AK_Success, and SoundEngine::Term drains the queue before it tears the device down.
 */
#include "audio/wwise/AkSoundEngine.h"

#include <AL/alc.h>

#include <cctype>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "audio/SoundLibraryLines.h"
#include "engine/base/Log.h"
#include "utils/WideText.h"

namespace AK {

namespace {

// The layer's own thread, which answers the asynchronous requests.
class CallbackThread {
public:
    // Starts the thread on the first task, and again on the first task after stop(). The new
    // thread blocks on mutex_ in run() until this call returns, so it finds the task already
    // queued.
    void post(std::function<void()> task) {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            // Left true from an earlier stop(), this would make the new thread end as soon as the
            // queue ran empty, while later posts would still see a joinable thread and queue to it
            // in vain.
            stopping_ = false;
            thread_ = std::thread([this] { run(); });
        }
        tasks_.push_back(std::move(task));
        wake_.notify_one();
    }
    // Runs what is queued, then ends the thread.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) return;
            stopping_ = true;
            wake_.notify_one();
        }
        // Joined outside the lock, because run() needs mutex_ to take the remaining tasks. A task
        // must not call stop(): the thread would be joining itself.
        thread_.join();
        thread_ = std::thread();
    }

private:
    // One thread takes tasks from the front, so callbacks run one at a time in the order they were
    // posted.
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // An empty queue gets past the wait only when stopping_ is set. Tasks still queued at
            // stop() are therefore run first, including those a running task adds.
            if (tasks_.empty()) return;
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            // The task runs unlocked so that a callback may itself post, for example through
            // PostEvent; mutex_ is not recursive and would deadlock.
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::thread thread_;
    bool stopping_ = false;
};

// State shared by all entries. The flags follow the final answer of the matching Init or Create,
// so an injected failure leaves its part marked as not up.
struct Layer {
    bool recording = false;
    // Keyed by the exact entry text given to answer(), namespace included; the asynchronous
    // variants have names of their own, such as "SoundEngine::LoadBankAsync".
    std::map<std::string, AKRESULT> injected;
    bool memory = false;
    bool stream = false;
    bool lowLevelIO = false;
    bool sound = false;
    bool music = false;
    // Loaded banks by the hash of their name. The hash ignores case, so "Main" and "main" are the
    // same bank.
    std::map<AkBankID, std::string> banks;
    // Last id handed out by PostEvent. Term leaves it alone, so numbering goes on after a new
    // Init.
    AkPlayingID lastPlayingId = 0;
    // Device and context are both set or both null once Init returns, and stay null while
    // recording.
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    CallbackThread callbacks;

    Layer() {
        const char* mode = std::getenv("ZQ_SOUND_ENGINE");
        recording = mode && std::string(mode) == "record";
        const char* results = std::getenv("ZQ_SOUND_ENGINE_RESULTS");
        std::string list = results ? results : "";
        // Cuts the list at commas. With "SoundEngine::Init=2,MusicEngine::Init=2" the first comma
        // is at 19, so the first item is characters 0 to 18, its '=' is at 17, and the next item
        // starts at 20. The last item ends at the end of the text.
        for (std::size_t start = 0; start < list.size();) {
            std::size_t end = list.find(',', start);
            if (end == std::string::npos) end = list.size();
            const std::string item = list.substr(start, end - start);
            // Items without '=' are skipped, and a repeated entry keeps its last value. Blanks are
            // not trimmed, so a space after a comma becomes part of the name and matches no entry.
            // Text that is not a number reads as 0.
            if (const std::size_t equals = item.find('='); equals != std::string::npos)
                injected[item.substr(0, equals)] = std::atoi(item.c_str() + equals + 1);
            start = end + 1;
        }
    }
};

// Never destroyed: the callback thread may still be asked for at exit.
Layer& layer() {
    // Destroying a Layer whose thread is still joinable would end the process through
    // std::terminate. A heap object behind a static reference gets no destructor call at exit.
    static Layer& instance = *new Layer;
    return instance;
}

// The answer of an entry (the injected one, if any), logged with its arguments when recording.
AKRESULT answer(const char* entry, AKRESULT normal, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The caller must go on with the returned value, not with its own normal one, or an injected
// result would show in the log without taking effect.
AKRESULT answer(const char* entry, AKRESULT normal, const char* format, ...) {
    Layer& l = layer();
    const auto injected = l.injected.find(entry);
    const AKRESULT result = injected == l.injected.end() ? normal : injected->second;
    if (l.recording) {
        // Longer argument text, such as a long id list, is cut to 511 characters. Only the log
        // line is affected.
        char arguments[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(arguments, sizeof arguments, format, args);
        va_end(args);
        engine::log("AK: %s(%s) -> %d", entry, arguments, result);
    }
    return result;
}

// An entry that takes no arguments.
AKRESULT answer(const char* entry, AKRESULT normal) { return answer(entry, normal, "%s", ""); }

// Gives the type that %llu expects, as std::uint64_t is unsigned long on some platforms.
unsigned long long id64(AkGameObjectID id) { return static_cast<unsigned long long>(id); }

// Everything is captured by value because the task runs after the entry may have returned. The
// cookie is only a pointer, so what it points to must live until the callback has run. The
// in-memory bank is passed as null in each case.
void postBankCallback(AkBankCallbackFunc callback, void* cookie, AkBankID id, AKRESULT result) {
    if (!callback) return;
    layer().callbacks.post([=] { callback(id, nullptr, result, AK_DEFAULT_POOL_ID, cookie); });
}

}  // namespace

namespace MemoryMgr {
AKRESULT Init(AkMemSettings* settings) {
    const AKRESULT result = answer("MemoryMgr::Init", AK_Success, "maxNumPools=%u,debugFlags=%u",
                                   settings->uMaxNumPools, settings->uDebugFlags);
    layer().memory = result == AK_Success;
    return result;
}
bool IsInitialized() { return layer().memory; }
void Term() {
    answer("MemoryMgr::Term", AK_Success);
    layer().memory = false;
}
}  // namespace MemoryMgr

namespace StreamMgr {
void* Create(const AkStreamMgrSettings& settings) {
    const AKRESULT result = answer("StreamMgr::Create", AK_Success, "memorySize=%u", settings.uMemorySize);
    layer().stream = result == AK_Success;
    return GetInstance();
}
// The Layer's address serves only as a non-null handle. It is no stream manager object and callers
// must neither use it as one nor delete it.
void* GetInstance() { return layer().stream ? &layer() : nullptr; }
void Destroy() {
    answer("StreamMgr::Destroy", AK_Success);
    layer().stream = false;
}
void GetDefaultSettings(AkStreamMgrSettings& settings) { settings = {}; settings.uMemorySize = 64 * 1024; }
// The reset comes first, so a field not assigned below takes its default from the header; here
// bUseStreamCache ends up false.
void GetDefaultDeviceSettings(AkDeviceSettings& settings) {
    settings = {};
    settings.uIOMemorySize = 2 * 1024 * 1024;
    settings.uIOMemoryAlignment = 16;
    settings.ePoolAttributes = 1;
    settings.uGranularity = 16 * 1024;
    settings.uSchedulerTypeFlags = 1;
    settings.fTargetAutoStmBufferLength = 380;
    settings.uMaxConcurrentIO = 8;
}
// The language is converted for the log and not kept.
AKRESULT SetCurrentLanguage(const std::u16string& language) {
    return answer("StreamMgr::SetCurrentLanguage", AK_Success, "%s", engine::GlobalFunc::WideToUtf8(language).c_str());
}
}  // namespace StreamMgr

namespace SoundEngine {

void GetDefaultInitSettings(AkInitSettings& settings) {
    settings = {};
    settings.uMaxNumPaths = 255;
    settings.uDefaultPoolSize = 16 * 1024 * 1024;
    settings.fDefaultPoolRatioThreshold = 1.0f;
    settings.uCommandQueueSize = 256 * 1024;
    settings.uContinuousPlaybackLookAhead = 1;
    settings.uNumSamplesPerFrame = 1024;
    settings.uMonitorPoolSize = 256 * 1024;
    settings.uMonitorQueuePoolSize = 64 * 1024;
    settings.uMaxHardwareTimeoutMs = 1000;
    settings.bUseSoundBankMgrThread = true;
    settings.bUseLEngineThread = true;
}

// hWnd stays null for the caller to fill in; Init only logs whether it is set.
void GetDefaultPlatformInitSettings(AkPlatformInitSettings& settings) {
    settings = {};
    settings.fLEngineDefaultPoolRatioThreshold = 1.0f;
    settings.uLEngineDefaultPoolSize = 16 * 1024 * 1024;
    settings.uNumRefillsInVoice = 4;
}

// Both pointers are read without a check and must not be null. The answer is settled first, so an
// injected failure returns without opening a device.
AKRESULT Init(AkInitSettings* s, AkPlatformInitSettings* p) {
    Layer& l = layer();
    AKRESULT result = answer(
        "SoundEngine::Init", AK_Success,
        "maxNumPaths=%u,defaultPoolSize=%u,defaultPoolRatioThreshold=%g,commandQueueSize=%u,"
        "enableGameSyncPreparation=%d,continuousPlaybackLookAhead=%u,numSamplesPerFrame=%u,monitorPoolSize=%u,"
        "monitorQueuePoolSize=%u,maxHardwareTimeoutMs=%u,useSoundBankMgrThread=%d,useLEngineThread=%d,"
        "lEngineDefaultPoolRatioThreshold=%g,lEngineDefaultPoolSize=%u,numRefillsInVoice=%u,window=%s",
        s->uMaxNumPaths, s->uDefaultPoolSize, double(s->fDefaultPoolRatioThreshold), s->uCommandQueueSize,
        s->bEnableGameSyncPreparation, s->uContinuousPlaybackLookAhead, s->uNumSamplesPerFrame, s->uMonitorPoolSize,
        s->uMonitorQueuePoolSize, s->uMaxHardwareTimeoutMs, s->bUseSoundBankMgrThread, s->bUseLEngineThread,
        double(p->fLEngineDefaultPoolRatioThreshold), p->uLEngineDefaultPoolSize, p->uNumRefillsInVoice,
        p->hWnd ? "set" : "null");
    if (result == AK_Success && !l.recording) {
        sound::quietSoundLibraryLines();
        l.device = alcOpenDevice(nullptr);
        l.context = l.device ? alcCreateContext(l.device, nullptr) : nullptr;
        // Catches both a device that did not open and a context that could not be created. In the
        // second case the device has to be closed here, since Term would no longer find it.
        if (!l.context) {
            if (l.device) alcCloseDevice(l.device);
            l.device = nullptr;
            result = AK_Fail;
        }
    }
    // Also set when recording, without any device, so that the other entries succeed there as in
    // normal output.
    l.sound = result == AK_Success;
    return result;
}

bool IsInitialized() { return layer().sound; }

void Term() {
    Layer& l = layer();
    answer("SoundEngine::Term", AK_Success);
    // Comes first so that queued callbacks still find the engine up, with its banks and context in
    // place.
    l.callbacks.stop();
    // The context goes before its device, as OpenAL refuses to close a device that still has
    // contexts.
    if (l.context) alcDestroyContext(l.context);
    if (l.device) alcCloseDevice(l.device);
    l.context = nullptr;
    l.device = nullptr;
    // Without this, loading the same banks after a new Init would answer AK_BankAlreadyLoaded.
    l.banks.clear();
    l.sound = false;
}

// When recording, answer() is bypassed: the call leaves no log line and an injected result for it
// is not used.
AKRESULT RenderAudio(bool allowSyncRender) {
    if (layer().context) alcProcessContext(layer().context);
    return layer().recording ? AK_Success : answer("SoundEngine::RenderAudio", AK_Success, "%d", allowSyncRender);
}

namespace {
// Shared by both LoadBank forms. outId is written even on failure. Loading "Main" twice gives
// AK_Success and then 69 with the same id, and the table keeps one entry. The name must not be
// null, since it is logged and stored as text.
AKRESULT loadBank(const char* entry, const char* name, AkBankID& outId, int memPoolId) {
    Layer& l = layer();
    outId = GetIDFromString(name);
    const AKRESULT normal = !l.sound ? AK_Fail : l.banks.count(outId) ? AK_BankAlreadyLoaded : AK_Success;
    const AKRESULT result = answer(entry, normal, "%s,%d -> id %u", name, memPoolId, outId);
    // Follows the final answer, so an injected failure leaves the bank out and the id free.
    if (result == AK_Success) l.banks[outId] = name;
    return result;
}
}  // namespace

AKRESULT LoadBank(const char* name, int memPoolId, AkBankID& outId) {
    return loadBank("SoundEngine::LoadBank", name, outId, memPoolId);
}

// The callback is queued only for AK_Success; a failure or an already loaded bank is reported by
// the return value alone. It may run before this function returns, but outId is written by then.
AKRESULT LoadBank(const char* name, AkBankCallbackFunc callback, void* cookie, int memPoolId, AkBankID& outId) {
    const AKRESULT result = loadBank("SoundEngine::LoadBankAsync", name, outId, memPoolId);
    if (result == AK_Success) postBankCallback(callback, cookie, outId, AK_Success);
    return result;
}

// Preparing neither reads nor changes the table of loaded banks; a prepared bank can still be
// loaded, and UnloadBank does not know it.
AKRESULT PrepareBank(AkUInt32 preparationType, const char* name, AkUInt32 content) {
    return answer("SoundEngine::PrepareBank", layer().sound ? AK_Success : AK_Fail, "%u,%s,%u", preparationType,
                  name, content);
}

AKRESULT PrepareBank(AkUInt32 preparationType, const char* name, AkBankCallbackFunc callback, void* cookie,
                     AkUInt32 content) {
    const AKRESULT result = answer("SoundEngine::PrepareBankAsync", layer().sound ? AK_Success : AK_Fail,
                                   "%u,%s,%u", preparationType, name, content);
    if (result == AK_Success) postBankCallback(callback, cookie, GetIDFromString(name), AK_Success);
    return result;
}

// Succeeds once per loaded bank; a second call for the same id answers AK_Fail. The two pointer
// arguments are ignored, so nothing is written through the int pointer.
AKRESULT UnloadBank(AkBankID id, const void*, int*) {
    const AKRESULT result = answer("SoundEngine::UnloadBank", layer().banks.count(id) ? AK_Success : AK_Fail, "%u", id);
    if (result == AK_Success) layer().banks.erase(id);
    return result;
}

AKRESULT UnloadBank(AkBankID id, const void*, AkBankCallbackFunc callback, void* cookie) {
    const AKRESULT result =
        answer("SoundEngine::UnloadBankAsync", layer().banks.count(id) ? AK_Success : AK_Fail, "%u", id);
    if (result == AK_Success) {
        // Erased before the callback is queued, so a callback that loads the bank again does not
        // get AK_BankAlreadyLoaded.
        layer().banks.erase(id);
        postBankCallback(callback, cookie, id, AK_Success);
    }
    return result;
}

namespace {
// Text for the log: ids 3, 7 and 9 become "3 7 9", and a count of 0 gives an empty text without
// touching the pointer.
std::string idList(const AkUniqueID* ids, AkUInt32 count) {
    std::string text;
    for (AkUInt32 i = 0; i < count; ++i) text += (i ? " " : "") + std::to_string(ids[i]);
    return text;
}
}  // namespace

// The temporary string behind c_str() lives until answer() has returned, which is long enough for
// the log line.
AKRESULT PrepareEvent(AkUInt32 preparationType, const AkUniqueID* events, AkUInt32 count) {
    return answer("SoundEngine::PrepareEvent", layer().sound ? AK_Success : AK_Fail, "%u,[%s]", preparationType,
                  idList(events, count).c_str());
}

AKRESULT PrepareEvent(AkUInt32 preparationType, const AkUniqueID* events, AkUInt32 count, AkBankCallbackFunc callback,
                      void* cookie) {
    const AKRESULT result = answer("SoundEngine::PrepareEventAsync", layer().sound ? AK_Success : AK_Fail, "%u,[%s]",
                                   preparationType, idList(events, count).c_str());
    // A list of events belongs to no single bank, so the callback gets bank id 0 and has to tell
    // requests apart by its cookie.
    if (result == AK_Success) postBankCallback(callback, cookie, 0, AK_Success);
    return result;
}

namespace {
// The normal answer of the entries below: it depends only on whether SoundEngine::Init has
// succeeded, not on their arguments.
AKRESULT running() { return layer().sound ? AK_Success : AK_Fail; }
}  // namespace

// Registered objects are not tracked, so the other entries also accept an id that was never
// registered or is already unregistered.
AKRESULT RegisterGameObj(AkGameObjectID id, const char* name) {
    return answer("SoundEngine::RegisterGameObj", running(), "%llu,%s", id64(id), name);
}
AKRESULT UnregisterGameObj(AkGameObjectID id) {
    return answer("SoundEngine::UnregisterGameObj", running(), "%llu", id64(id));
}
AKRESULT SetPosition(AkGameObjectID id, const AkTransform& t) {
    return answer("SoundEngine::SetPosition", running(), "%llu,%g %g %g,%g %g %g,%g %g %g", id64(id),
                  double(t.position.X), double(t.position.Y), double(t.position.Z), double(t.orientationFront.X),
                  double(t.orientationFront.Y), double(t.orientationFront.Z), double(t.orientationTop.X),
                  double(t.orientationTop.Y), double(t.orientationTop.Z));
}
// Only the positions are logged, not the orientations. Two positions read as "1 2 3;4 5 6".
AKRESULT SetMultiplePositions(AkGameObjectID id, const AkTransform* transforms, std::uint16_t count, int type) {
    std::string positions;
    for (std::uint16_t i = 0; i < count; ++i) {
        // Large enough: %g writes a float in at most 12 characters, as in -1.17549e-38, so three
        // of them with two spaces, the separator and the end mark take 40 bytes.
        char one[64];
        std::snprintf(one, sizeof one, "%s%g %g %g", i ? ";" : "", double(transforms[i].position.X),
                      double(transforms[i].position.Y), double(transforms[i].position.Z));
        positions += one;
    }
    return answer("SoundEngine::SetMultiplePositions", running(), "%llu,%u,[%s],%d", id64(id), count,
                  positions.c_str(), type);
}
namespace {
std::string objectList(const AkGameObjectID* ids, AkUInt32 count) {
    std::string text;
    for (AkUInt32 i = 0; i < count; ++i) text += (i ? " " : "") + std::to_string(ids[i]);
    return text;
}
}  // namespace
AKRESULT SetDefaultListeners(const AkGameObjectID* listeners, AkUInt32 count) {
    return answer("SoundEngine::SetDefaultListeners", running(), "[%s]", objectList(listeners, count).c_str());
}
AKRESULT SetListeners(AkGameObjectID emitter, const AkGameObjectID* listeners, AkUInt32 count) {
    return answer("SoundEngine::SetListeners", running(), "%llu,[%s]", id64(emitter),
                  objectList(listeners, count).c_str());
}
// offsets is either null, logged as twenty zeros, or points to at least 20 floats.
AKRESULT SetListenerSpatialization(AkGameObjectID listener, bool spatialized, AkChannelConfig config,
                                   const float* offsets) {
    std::string values;
    // Cutting to four characters keeps the line short at the cost of precision: 0 becomes "0.00"
    // and -12.5 becomes "-12.".
    for (int i = 0; i < 20; ++i) values += (i ? " " : "") + std::to_string(offsets ? offsets[i] : 0.0f).substr(0, 4);
    return answer("SoundEngine::SetListenerSpatialization", running(), "%llu,%d,type=%u mask=%u channels=%u,[%s]",
                  id64(listener), spatialized, config.eConfigType, config.uChannelMask, config.uNumChannels,
                  values.c_str());
}

// Null and empty names both give the starting value. The product wraps modulo 2^32: for "a" or "A"
// it is 0x050C5D1F, and the exclusive-or with 0x61 gives 0x050C5D7E. Doing the exclusive-or first
// would change the ids. The cast to unsigned char is needed because std::tolower is undefined for
// negative values.
AkUniqueID GetIDFromString(const char* name) {
    AkUniqueID hash = 2166136261u;
    for (const char* p = name; p && *p; ++p)
        hash = (hash * 16777619u) ^ static_cast<AkUniqueID>(std::tolower(static_cast<unsigned char>(*p)));
    return hash;
}

// Ids count up from 1, and 0 stands for failure. The playingId argument is only logged.
AkPlayingID PostEvent(AkUniqueID event, AkGameObjectID object, AkUInt32 flags, AkCallbackFunc callback, void* cookie,
                      AkUInt32 externalSources, void*, AkPlayingID playingId) {
    Layer& l = layer();
    const AkPlayingID next = l.sound ? l.lastPlayingId + 1 : 0;
    // The id itself travels as the result, so an injected value becomes the playing id:
    // "SoundEngine::PostEvent=7" makes each post return 7, and 0 makes each fail.
    const AKRESULT answered = answer("SoundEngine::PostEvent", static_cast<AKRESULT>(next), "%u,%llu,%u,%s,%u,%u",
                                     event, id64(object), flags, callback ? "callback" : "none", externalSources,
                                     playingId);
    const auto id = static_cast<AkPlayingID>(answered);
    if (id == 0) return 0;
    l.lastPlayingId = std::max(l.lastPlayingId, id);
    // The callback may run before the caller has received the id, so it should take the id from
    // info.playingID.
    if (callback) {
        // Each requested kind once, the end of the event last.
        l.callbacks.post([=] {
            // Walks the flag bits above AK_EndOfEvent upwards. With flags 0x000D, bit 2 is
            // skipped, 4 and 8 are called, 16 ends the loop, and AK_EndOfEvent follows below. The
            // test for 0 matters when the top bit is set: the shift then yields 0, which would
            // pass bit <= flags without end.
            for (AkUInt32 bit = 2; bit != 0 && bit <= flags; bit <<= 1) {
                if (!(flags & bit)) continue;
                // Lives only for this one call; a callback that needs the values later must copy
                // them.
                AkEventCallbackInfo info;
                info.pCookie = cookie;
                info.gameObjID = object;
                info.playingID = id;
                info.eventID = event;
                callback(static_cast<AkCallbackType>(bit), &info);
            }
            if (flags & AK_EndOfEvent) {
                AkEventCallbackInfo info;
                info.pCookie = cookie;
                info.gameObjID = object;
                info.playingID = id;
                info.eventID = event;
                callback(AK_EndOfEvent, &info);
            }
        });
    }
    return id;
}

void CancelEventCallback(AkPlayingID playingId) { answer("SoundEngine::CancelEventCallback", AK_Success, "%u", playingId); }

AKRESULT SeekOnEvent(AkUniqueID event, AkGameObjectID object, float fraction, bool nearestMarker, AkPlayingID playingId) {
    return answer("SoundEngine::SeekOnEvent", running(), "%u,%llu,%g,%d,%u", event, id64(object), double(fraction),
                  nearestMarker, playingId);
}
// Parameters, switches and states are not stored; these entries only check that the engine is up
// and log their arguments.
AKRESULT SetRTPCValue(AkUniqueID parameter, float value, AkGameObjectID object, int transitionMs, int curve,
                      bool bypass) {
    return answer("SoundEngine::SetRTPCValue", running(), "%u,%g,%llu,%d,%d,%d", parameter, double(value),
                  id64(object), transitionMs, curve, bypass);
}
AKRESULT SetRTPCValueByPlayingID(AkUniqueID parameter, float value, AkPlayingID playingId, int transitionMs, int curve,
                                 bool bypass) {
    return answer("SoundEngine::SetRTPCValueByPlayingID", running(), "%u,%g,%u,%d,%d,%d", parameter, double(value),
                  playingId, transitionMs, curve, bypass);
}
AKRESULT ResetRTPCValue(AkUniqueID parameter, AkGameObjectID object, int transitionMs, int curve, bool bypass) {
    return answer("SoundEngine::ResetRTPCValue", running(), "%u,%llu,%d,%d,%d", parameter, id64(object),
                  transitionMs, curve, bypass);
}
AKRESULT SetSwitch(AkUniqueID group, AkUniqueID state, AkGameObjectID object) {
    return answer("SoundEngine::SetSwitch", running(), "%u,%u,%llu", group, state, id64(object));
}
AKRESULT SetState(AkUniqueID group, AkUniqueID state) {
    return answer("SoundEngine::SetState", running(), "%u,%u", group, state);
}
AKRESULT Suspend(bool renderAnyway) { return answer("SoundEngine::Suspend", running(), "%d", renderAnyway); }
AKRESULT WakeupFromSuspend() { return answer("SoundEngine::WakeupFromSuspend", running()); }
// With no return value, an injected result for this entry or StopPlayingID changes only the number
// in the log.
void StopAll(AkGameObjectID object) { answer("SoundEngine::StopAll", AK_Success, "%llu", id64(object)); }
void StopPlayingID(AkPlayingID playingId, int transitionMs, int curve) {
    answer("SoundEngine::StopPlayingID", AK_Success, "%u,%d,%d", playingId, transitionMs, curve);
}
AKRESULT SetGameObjectOutputBusVolume(AkGameObjectID emitter, AkGameObjectID listener, float volume) {
    return answer("SoundEngine::SetGameObjectOutputBusVolume", running(), "%llu,%llu,%g", id64(emitter),
                  id64(listener), double(volume));
}
// Each send is logged as bus:value, for example "12:0.5"; its listenerID is left out.
AKRESULT SetGameObjectAuxSendValues(AkGameObjectID object, const AkAuxSendValue* values, AkUInt32 count) {
    std::string sends;
    for (AkUInt32 i = 0; i < count; ++i) {
        char one[64];
        std::snprintf(one, sizeof one, "%s%u:%g", i ? " " : "", values[i].auxBusID, double(values[i].fControlValue));
        sends += one;
    }
    return answer("SoundEngine::SetGameObjectAuxSendValues", running(), "%llu,[%s]", id64(object), sends.c_str());
}

}  // namespace SoundEngine

namespace MusicEngine {
void GetDefaultInitSettings(AkMusicSettings& settings) {
    settings = {};
    settings.fStreamingLookAheadRatio = 1.0f;
}
// Does not depend on SoundEngine::Init, so the two may be called in either order.
AKRESULT Init(AkMusicSettings* settings) {
    const AKRESULT result =
        answer("MusicEngine::Init", AK_Success, "streamingLookAheadRatio=%g", double(settings->fStreamingLookAheadRatio));
    layer().music = result == AK_Success;
    return result;
}
void Term() {
    answer("MusicEngine::Term", AK_Success);
    layer().music = false;
}
}  // namespace MusicEngine

}  // namespace AK

// The class has no members of its own: its state is the Layer's flag, shared by all instances.
AK::AKRESULT CAkFilePackageLowLevelIOBlocking::Init(const AK::AkDeviceSettings& s, bool asyncOpen) {
    const AK::AKRESULT result = AK::answer(
        "LowLevelIO::Init", AK::AK_Success,
        "IOMemorySize=%u,IOMemoryAlignment=%u,poolAttributes=%d,granularity=%u,schedulerTypeFlags=%u,"
        "targetAutoStmBufferLength=%g,maxConcurrentIO=%u,useStreamCache=%d,asyncOpen=%d",
        s.uIOMemorySize, s.uIOMemoryAlignment, s.ePoolAttributes, s.uGranularity, s.uSchedulerTypeFlags,
        double(s.fTargetAutoStmBufferLength), s.uMaxConcurrentIO, s.bUseStreamCache, asyncOpen);
    AK::layer().lowLevelIO = result == AK::AK_Success;
    return result;
}

void CAkFilePackageLowLevelIOBlocking::Term() {
    AK::answer("LowLevelIO::Term", AK::AK_Success);
    AK::layer().lowLevelIO = false;
}

// The path only reaches the log, as UTF-8; no file is opened and nothing is kept.
AK::AKRESULT CAkFilePackageLowLevelIOBlocking::SetBasePath(const std::u16string& path) {
    return AK::answer("LowLevelIO::SetBasePath", AK::AK_Success, "%s", engine::GlobalFunc::WideToUtf8(path).c_str());
}
