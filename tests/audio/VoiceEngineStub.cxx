// A stand-in for the voice-chat library, loaded by the tests as the real one would be: both
// entry points, objects in the library's slot order answering result codes, and events,
// recorded data, extended-interface news and conversion completions delivered from a thread
// of its own. The tests set the answers, read what was called (with the records' fields) and
// fire events through the stub's own functions.
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/VoiceEngineApi.h"

namespace {

using namespace voice;

// Guards the set answers, the recorded calls and the extended engine's pending conversions, which
// several threads may touch. It is not recursive, so code that holds it must let go before calling
// answer() or setting().
std::mutex g_mutex;
// Holds two kinds of keys: the first word of a recorded call, such as "VoiceEngine.StopCall", for
// its result code, and the name of a setting, such as "QuerySpeakers.count". A missing key means 0
// for a call and the caller's fallback for a setting.
std::map<std::string, int> g_answers;
// Calls in the order they were recorded, each ended by ";", for example
// "VoiceEngine.Pause;VoiceEngine.Resume;".
std::string g_calls;

// Records the call and finds its code under one lock, so calls from several threads cannot mix
// their texts. The lock is gone on return, which lets callers deliver callbacks that call the stub
// again.
int answer(const std::string& call) {
    std::lock_guard lock(g_mutex);
    g_calls += call + ";";
    // "VoiceEngine.StopCall 7" is looked up as "VoiceEngine.StopCall". Without a space find()
    // gives npos and substr() keeps the whole text, so "VoiceEngine.Release" is found as well.
    auto it = g_answers.find(call.substr(0, call.find(' ')));
    return it == g_answers.end() ? 0 : it->second;
}

// Runs the delivery on the stub's thread and waits, so the test sees it done on return.
void fromOwnThread(const std::function<void()>& delivery) { std::thread(delivery).join(); }

// A std::string must not be built from a null pointer, so null becomes a word that a test can
// compare.
std::string text(const char* value) { return value ? value : "(none)"; }

// The attribute makes the compiler check the arguments against the pattern at each call. It stands
// on a separate declaration because GCC does not accept it in this place on a definition.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    char line[2048];
    va_list args;
    va_start(args, pattern);
    // Writes at most 2047 characters and the terminator; longer text is cut there. The callers
    // join the result of hex() on outside the pattern, so this limit does not shorten payloads.
    std::vsnprintf(line, sizeof line, pattern, args);
    va_end(args);
    return line;
}

std::string hex(const void* data, int size) {
    std::string out;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Two digits per byte keep the text unambiguous: the bytes 1, 0, 2 become "010002". Null data,
    // or a size of zero or less, gives an empty string.
    for (int i = 0; bytes && i < size; ++i) out += format("%02x", bytes[i]);
    return out;
}

// A configurable answer other than a result code (a count, a value written back).
int setting(const std::string& name, int fallback) {
    // Unlike answer(), this records nothing and matches the whole name, so reading a setting does
    // not show up in the list of calls.
    std::lock_guard lock(g_mutex);
    auto it = g_answers.find(name);
    return it == g_answers.end() ? fallback : it->second;
}

// Operations are recorded under the prefix "AudioEngine.", which is also the prefix a test needs
// when it sets their answers. Recorded data and status news travel the other way, through the
// callback given to SetCallback. Release() only records: the object is a member of StubVoiceEngine
// and keeps its callback.
class StubAudioEngine final : public AudioEngine {
public:
    void Reserved0() override {}
    void SetCallback(AudioEngineCallback* callback) override { callback_ = callback; }
    int Release() override { return answer("AudioEngine.Release"); }
    // play() runs while the argument of answer() is built, so the record is written to even when
    // the test has set an error code for this operation.
    int PlayAudio(const char* path, void* record) override {
        return answer("AudioEngine.PlayAudio " + text(path) + " " + play(record));
    }
    int PlayAudioFromBuffer(const char* name, const void* data, int size, void* record) override {
        return answer("AudioEngine.PlayAudioFromBuffer " + text(name) + " " + hex(data, size) + " " + play(record));
    }
    int PlayAudioFromNet(const char* url, const char* name, int value, void* record) override {
        return answer(format("AudioEngine.PlayAudioFromNet %s %s %d ", url, name, value) + play(record));
    }
    int PauseAudio(int, std::uint8_t) override { return answer("AudioEngine.PauseAudio"); }
    int StopAudio(int) override { return answer("AudioEngine.StopAudio"); }
    int GetAudioDuration(int, int*) override { return answer("AudioEngine.GetAudioDuration"); }
    int AdjustAudioVolume(int, float, int) override { return answer("AudioEngine.AdjustAudioVolume"); }
    int GetAudioVolume(int, float*) override { return answer("AudioEngine.GetAudioVolume"); }
    int AdjustAudioPos(int, int) override { return answer("AudioEngine.AdjustAudioPos"); }
    // The position is written whatever code is answered, so a test that sets an error still finds
    // 4321 in the caller's variable.
    int GetAudioPos(int id, int* position) override {
        *position = 4321;
        return answer(format("AudioEngine.GetAudioPos %d", id));
    }
    int StartRecordData(float volume) override {
        // std::to_string prints six decimals, so a volume of 0.5 is recorded as "0.500000", not as
        // "0.50" like the volumes that go through format(). The code is fetched first because an
        // error code must suppress the data below.
        const int result = answer("AudioEngine.StartRecordData " + std::to_string(volume));
        // Half a second of 8 kHz silence as recorded data.
        if (result == 0 && callback_)
            fromOwnThread([this] {
                // 8000 bytes are 4000 samples of 16 bits, which last 0.5 s at 8000 samples a
                // second. The thread is joined, so the callback has finished before
                // StartRecordData returns its code.
                const std::vector<std::uint8_t> pcm(8000, 0);
                callback_->OnRecordData(pcm.data(), static_cast<int>(pcm.size()));
            });
        return result;
    }
    int StopRecordData() override { return answer("AudioEngine.StopRecordData"); }

    // A positive size sends that many bytes of value 9; a size of 0 sends a null pointer with size
    // 0, and the single byte then allocated is not passed on. A callback must have been set
    // before, because it is called here unchecked.
    void fireRecordData(int size) {
        const std::vector<std::uint8_t> pcm(size > 0 ? size : 1, 9);
        fromOwnThread([this, &pcm, size] { callback_->OnRecordData(size > 0 ? pcm.data() : nullptr, size); });
    }
    // Only the pointer is captured; the text stays valid because the thread is joined before this
    // returns.
    void fireStatus(const char* status) { fromOwnThread([this, status] { callback_->OnAudioStatus(status); }); }

private:
    // The play record: the library writes 77 into its second field.
    static std::string play(void* record) {
        // The 77 is not part of the returned text, so a test can see it only in the record that it
        // passed in.
        auto* r = static_cast<VoicePlayRecord*>(record);
        r->written = 77;
        return format("id=%d loop=%d timepos=%d check=%s", r->id, r->loop, r->timepos, text(r->checkCode).c_str());
    }

    AudioEngineCallback* callback_ = nullptr;
};

// Works like the audio engine, under the prefix "SongEngine.". The values written back are fixed
// and differ from method to method (1234 and 2345 for positions, 5, 31 and 32 for the others), so
// the number tells which method filled a variable. They are written whatever code is answered.
class StubSongEngine final : public SongEngine {
public:
    void Reserved0() override {}
    void SetCallback(SongEngineCallback* callback) override { callback_ = callback; }
    void Reserved2() override {}
    int StartRecordVoice(const char* a, const char* b, const char* c, int d, int e, int f) override {
        return answer(format("SongEngine.StartRecordVoice %s,%s,%s,%d,%d,%d", a, b, c, d, e, f));
    }
    int AdjustRecordVoicePos(int position) override { return answer(format("SongEngine.AdjustRecordVoicePos %d", position)); }
    int GetRecordVoicePos(int* position) override {
        *position = 1234;
        return answer("SongEngine.GetRecordVoicePos");
    }
    // The flags are promoted to int for the pattern, so true and false are recorded as "1,0".
    int AdjustRecordVoiceMode(bool a, bool b) override { return answer(format("SongEngine.AdjustRecordVoiceMode %d,%d", a, b)); }
    int PauseRecordVoice(bool pause) override { return answer(format("SongEngine.PauseRecordVoice %d", pause)); }
    int StopRecordVoice() override { return answer("SongEngine.StopRecordVoice"); }
    int PlayVoice(const char* a, const char* b, int* out, int d) override {
        *out = 5;
        return answer(format("SongEngine.PlayVoice %s,%s,%d", a, b, d));
    }
    int PausePlayVoice(bool pause) override { return answer(format("SongEngine.PausePlayVoice %d", pause)); }
    int AdjustPlayVoicePos(int position) override { return answer(format("SongEngine.AdjustPlayVoicePos %d", position)); }
    int GetPlayVoicePos(int* position) override {
        *position = 2345;
        return answer("SongEngine.GetPlayVoicePos");
    }
    // Two decimals are kept: 0.5 and 1 are recorded as "0.50,1.00", and a difference beyond the
    // second decimal can be lost.
    int AdjustPlayVolume(float a, float b) override { return answer(format("SongEngine.AdjustPlayVolume %.2f,%.2f", a, b)); }
    int AdjustSoundEffect(int effect) override { return answer(format("SongEngine.AdjustSoundEffect %d", effect)); }
    int StopPlayVoice() override { return answer("SongEngine.StopPlayVoice"); }
    int MixVoice(const char* a, const char* b, int c, int d, const char* e) override {
        return answer(format("SongEngine.MixVoice %s,%s,%d,%d,%s", a, b, c, d, e));
    }
    int UploadVoice(int* out, const char* a, std::uint32_t b, const char* c, const char* d) override {
        *out = 31;
        return answer(format("SongEngine.UploadVoice %s,%u,%s,%s", a, b, c, d));
    }
    int DownloadVoice(int* out, std::uint32_t a, const char* b, const char* c) override {
        *out = 32;
        return answer(format("SongEngine.DownloadVoice %u,%s,%s", a, b, c));
    }
    // A null info is passed on as null, which is what the "SongInfo" event does.
    void fireSongInfo(const char* info) { fromOwnThread([this, info] { callback_->OnSongInfo(info); }); }

private:
    SongEngineCallback* callback_ = nullptr;
};

// Owns the audio and song engines by value, so the pointers it hands out stay valid as long as it
// exists, also after Release and a repeated Init. Events fired by the test go to the callback kept
// by the latest Init or Init2.
class StubVoiceEngine final : public VoiceEngine {
public:
    void Reserved0() override {}
    // Not recorded, unlike GetAudioEngine, so a test cannot expect it in the list of calls.
    SongEngine* GetSongEngine() override { return &song_; }
    AudioEngine* GetAudioEngine() override {
        // The code is dropped because the method returns a pointer; an answer set for this name
        // has no effect.
        answer("VoiceEngine.GetAudioEngine");
        return &audio_;
    }
    void Reserved3() override {}
    int Init2(VoiceEngineCallBack* callback, const VoiceInit2Record* r) override {
        // The callback is kept before the code is looked up, so an Init2 that answers an error
        // still receives events fired later.
        callback_ = callback;
        return answer(format("VoiceEngine.Init2 productId=%d productName=%s logDir=%s useNs=%u useNetDetect=%u "
                             "autoSwitchSpeeker=%u liveTimeout=%u audioPktTimeOut=%u loginTimeout=%u cbInterval=%u",
                             r->productId, text(r->productName).c_str(), text(r->logDir).c_str(), r->useNs,
                             r->useNetDetect, r->autoSwitchSpeeker, r->liveTimeout, r->audioPktTimeOut,
                             r->loginTimeout, r->cbInterval));
    }
    int Init(VoiceEngineCallBack* callback, const VoiceInitRecord* r) override {
        callback_ = callback;
        // The labels repeat the record's field names with their spelling, such as productNname,
        // and expected texts must match it. The callback goes into the same field that Init2 uses,
        // so the later of the two calls wins.
        return answer(format("VoiceEngine.Init uid=%d productNname=%s vad=%u useFec=%u chatMode=%u liveTimeout=%u "
                             "logDir=%s useNs=%u useNetDetect=%u usePLR=%u audioPktTimeOut=%u loginTimeout=%u "
                             "cbInterval=%u autoSwitchSpeeker=%u",
                             r->uid, text(r->productNname).c_str(), r->vad, r->useFec, r->chatMode, r->liveTimeout,
                             text(r->logDir).c_str(), r->useNs, r->useNetDetect, r->usePLR, r->audioPktTimeOut,
                             r->loginTimeout, r->cbInterval, r->autoSwitchSpeeker));
    }
    int Release() override { return answer("VoiceEngine.Release"); }
    int Pause() override { return answer("VoiceEngine.Pause"); }
    int Resume() override { return answer("VoiceEngine.Resume"); }
    int SetParam(int id, const void* buffer, int size) override {
        // This record holds string pointers, and a hex dump would show addresses that change from
        // run to run. Its fields are therefore printed by value, with null strings as "(none)".
        // The size is recorded but not checked.
        if (id == 90) {
            const auto* r = static_cast<const VoiceParam90Record*>(buffer);
            return answer(format("VoiceEngine.SetParam 90 %d %d,%s,%u,%u,%u,%u,%s,%u,%u,%u,%u,%u,%u,%d", size, r->a,
                                 text(r->b).c_str(), r->c, r->d, r->e, r->f, text(r->g).c_str(), r->h, r->i, r->j,
                                 r->k, r->l, r->m, r->n));
        }
        // The buffer is read as text up to its zero byte; the size is recorded beside it and does
        // not limit the reading.
        if (id == 9999) return answer(format("VoiceEngine.SetParam 9999 %d %s", size, static_cast<const char*>(buffer)));
        // Other parameters are recorded as raw bytes: id 4 with the two bytes 01 ff gives
        // "VoiceEngine.SetParam 4 2 01ff".
        return answer(format("VoiceEngine.SetParam %d %d ", id, size) + hex(buffer, size));
    }
    int GetParam(int id, void* buffer, int size) override;
    // Prints the fields a to q in their order without labels, so the place in the comma list tells
    // the field. A field added in the middle would shift the expected texts.
    int StartCall2(const VoiceCall2Record* r) override {
        return answer(format("VoiceEngine.StartCall2 %d,%u,%u,%u,%u,%u,%u,%u,%s,%s,%u,%u,%u,%s,%u,%s,%d", r->a, r->b,
                             r->c, r->d, r->e, r->f, r->g, r->h, text(r->i).c_str(), text(r->j).c_str(), r->k, r->l,
                             r->m, text(r->n).c_str(), r->o, text(r->p).c_str(), r->q));
    }
    // The fields unused and unusedValue are printed last, so a test also sees what the caller left
    // in them.
    int StartCall(const VoiceCallRecord* r) override {
        return answer(format("VoiceEngine.StartCall %d,%u,%u,%u,%s,%s,%u,%u,%u,%s,%u,%s,%u", r->a, r->b, r->c, r->d,
                             text(r->e).c_str(), text(r->f).c_str(), r->g, r->h, r->i, text(r->j).c_str(), r->k,
                             text(r->unused).c_str(), r->unusedValue));
    }
    int StopCall(std::uint32_t id) override { return answer(format("VoiceEngine.StopCall %u", id)); }
    int EnableMic(bool on, int reserved) override { return answer(format("VoiceEngine.EnableMic %d,%d", on, reserved)); }
    int EnablePlay(bool on, std::uint32_t id, int reserved) override {
        return answer(format("VoiceEngine.EnablePlay %d,%u,%d", on, id, reserved));
    }
    // The last argument is not recorded: a volume of 0.5 for id 7 gives
    // "VoiceEngine.AdjustPlayerVol 0.50,7" whatever it is.
    int AdjustPlayerVol(float volume, std::uint32_t id, int) override {
        return answer(format("VoiceEngine.AdjustPlayerVol %.2f,%u", volume, id));
    }
    int AdjustMicVol(float volume, int) override { return answer(format("VoiceEngine.AdjustMicVol %.2f", volume)); }
    int QuerySpeakers(VoiceSpeakerRecord* r, std::uint32_t id) override {
        // The count is read here as the caller's capacity and must be recorded before the next
        // statement overwrites it with the number of speakers.
        const int result = answer(format("VoiceEngine.QuerySpeakers %u capacity=%u", id, r->count));
        // The setting is cut to 16 bits, so 65537 would arrive as 1. It is read after answer() has
        // released the lock.
        r->count = static_cast<std::uint16_t>(setting("QuerySpeakers.count", 3));
        const std::uint32_t ids[] = {5, 7, 5};
        const float levels[] = {0.1f, 0.2f, 0.3f};
        // Three entries are written whatever count says, so the record must have room for them. Id
        // 5 comes twice, with levels 0.1 and 0.3, which shows how the program treats a repeated
        // speaker.
        for (int i = 0; i < 3; ++i) r->ids[i] = ids[i], r->levels[i] = levels[i];
        return result;
    }
    int GetMicVolLevel(float* level, int) override {
        *level = 0.25f;
        return answer("VoiceEngine.GetMicVolLevel");
    }
    int StartRecordCall(std::uint32_t id, const char* path, int a, std::uint32_t ratio) override {
        return answer(format("VoiceEngine.StartRecordCall %u,%s,%d,%u", id, path, a, ratio));
    }
    int StopRecordCall(std::uint32_t id) override { return answer(format("VoiceEngine.StopRecordCall %u", id)); }
    int SendUserData(std::uint32_t id, int reserved, const void* data, int size) override {
        // The size is not printed, but it follows from the hex text, which has two digits per
        // byte. Null data leaves nothing after the last comma.
        return answer(format("VoiceEngine.SendUserData %u,%d,", id, reserved) + hex(data, size));
    }
    int StartAudioEcho(const char* t) override { return answer("VoiceEngine.StartAudioEcho " + text(t)); }
    int GetEchoResult(char* buffer, int size) override {
        // The text needs 10 bytes with its terminator. A smaller buffer gets a shortened, still
        // terminated text: size 5 gives "echo".
        std::snprintf(buffer, static_cast<std::size_t>(size), "echo fine");
        return answer(format("VoiceEngine.GetEchoResult %d", size));
    }
    int StopAudioEcho() override { return answer("VoiceEngine.StopAudioEcho"); }
    int PlayVoiceStream(const VoiceStreamRecord* r) override {
        // The payload is joined on between two format() calls, so its hex text may exceed the line
        // buffer there. The size comes last, after the bytes.
        return answer(format("VoiceEngine.PlayVoiceStream %s,%s,%d,%u,%u,%u,%u,%.2f,", text(r->a).c_str(),
                             text(r->b).c_str(), r->c, r->d, r->e, r->f, r->g, r->h) +
                      hex(r->data, r->size) + format(",%d", r->size));
    }
    int StopPlayVoiceStream(const char* a, const char* b) override {
        return answer("VoiceEngine.StopPlayVoiceStream " + text(a) + "," + text(b));
    }

    VoiceEngineCallBack* callback() const { return callback_; }
    StubAudioEngine& audio() { return audio_; }
    StubSongEngine& song() { return song_; }

private:
    StubAudioEngine audio_;
    StubSongEngine song_;
    // The asynchronous Init forms each run on a thread of their own, possibly at once.
    std::atomic<VoiceEngineCallBack*> callback_ = nullptr;
};

// What each parameter the program asks for answers.
int StubVoiceEngine::GetParam(int id, void* buffer, int size) {
    // The call is recorded and its code found before the buffer is filled, and the filling does
    // not depend on the code. Apart from id 100, the size is only recorded, so the caller's buffer
    // must be large enough for the values below.
    const int result = answer(format("VoiceEngine.GetParam %d %d", id, size));
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    switch (id) {
    case 14: case 15: case 110: {
        const std::int32_t value = id == 14 ? 2 : id == 15 ? 3 : 11;
        // memcpy writes the four bytes without asking for any alignment of the caller's buffer.
        std::memcpy(bytes, &value, 4);
        break;
    }
    case 12: {
        const float value = 0.5f;
        std::memcpy(bytes, &value, 4);
        break;
    }
    // Writes a single byte; a caller that reads a wider value sees its own earlier content in the
    // rest.
    case 20: bytes[0] = 7; break;
    // Two values in one buffer: a 32-bit number at offset 0 and a terminated text from offset 4.
    case 22: {
        const std::int32_t value = 6;
        std::memcpy(bytes, &value, 4);
        std::snprintf(reinterpret_cast<char*>(bytes + 4), 300, "param text");
        break;
    }
    case 24: {
        const std::int32_t values[] = {3, 4};
        std::memcpy(bytes, values, sizeof values);
        break;
    }
    case 100: std::snprintf(static_cast<char*>(buffer), static_cast<std::size_t>(size), "1.2.3.4"); break;
    case 103: {
        const std::uint32_t values[] = {1, 2, 3};
        std::memcpy(bytes, values, sizeof values);
        break;
    }
    // The middle value is negative, so reading it as unsigned would show 4294967288 in place of
    // -8.
    case 105: {
        const std::int32_t values[] = {9, -8, 7};
        std::memcpy(bytes, values, sizeof values);
        break;
    }
    // The buffer is input and output: the id is read from the record and the state derived from
    // it, so id 5 gives state 6. This proves that the caller filled in the id.
    case 106: {
        auto* r = static_cast<VoicePacketStateRecord*>(buffer);
        r->state = r->id + 1;
        break;
    }
    case 107: {
        auto* r = static_cast<VoiceHeartBeatRecord*>(buffer);
        // Only the count can be set. The two entries below stay the same, with id 40 in state 1
        // and id 41 in state 0.
        r->count = static_cast<std::uint16_t>(setting("HeartBeat.count", 2));
        r->ids[0] = 40, r->ids[1] = 41;
        r->states[0] = 1, r->states[1] = 0;
        break;
    }
    case 9999: {
        auto* q = static_cast<VoiceControlQuery*>(buffer);
        // Both the key and the room for the answer come from the query itself: the key "abc" gives
        // "value of abc", cut to q->size with its terminator.
        std::snprintf(q->answer, static_cast<std::size_t>(q->size), "value of %s", q->key);
        break;
    }
    // An id without a case leaves the buffer untouched, yet it has been recorded and answers its
    // code.
    default: break;
    }
    return result;
}

// Calls are recorded without a prefix, so "Init" and "PlayAudio" here have answers separate from
// "VoiceEngine.Init" and "AudioEngine.PlayAudio". Conversions are not completed when they are
// asked for: they wait in a list until the test fires "ConvertDone".
class StubVoiceEngineEx final : public VoiceEngineEx {
public:
    int Init(VoiceEngineExCallback* callback, const VoiceEngineExInitInfo* info) override {
        this->callback = callback;
        // A null info leaves the text of the earlier Init in place and is recorded below as "Init
        // -1".
        if (info)
            lastInit = format("userName=%s productId=%d productName=%s zqaLong=%d bOtherAudioApiFirst=%d",
                              text(info->userName).c_str(), info->productId, text(info->productName).c_str(),
                              info->zqaLong, info->bOtherAudioApiFirst);
        const int result = answer("Init " + std::to_string(info ? info->productId : -1));
        // The news is sent only after a code of 0 and has been handled before Init returns, so the
        // program must cope with a callback while it is still inside Init.
        if (result == 0 && callback) fromOwnThread([callback] { callback->OnVoiceExInfo("inited"); });
        return result;
    }
    int Release() override { return answer("Release"); }
    int SetParam(int, void*, int) override { return answer("SetParam"); }
    int GetParam(int, void*, int) override { return answer("GetParam"); }
    int SetAudioMix(int, int, int, const char*) override { return answer("SetAudioMix"); }
    int GetAudioMixState(int, int*) override { return answer("GetAudioMixState"); }
    int RecordAudio(int id, int mode) override { return answer("RecordAudio " + std::to_string(id) + "," + std::to_string(mode)); }
    int StartTranscribe(const char*) override { return answer("StartTranscribe"); }
    int StopTranscribe() override { return answer("StopTranscribe"); }
    int IsAudioRecording() override { return answer("IsAudioRecording"); }
    int StopRecordAudio(char* fileName, int size) override {
        if (fileName) std::strncpy(fileName, "stub-recording.amr", static_cast<std::size_t>(size));
        return answer("StopRecordAudio " + std::to_string(size));
    }
    int PlayAudio(const char* path, int position, const char* checkCode) override {
        // A null check code is recorded as "-", not as the "(none)" that text() gives. The path
        // must not be null.
        return answer("PlayAudio " + std::string(path) + "," + std::to_string(position) + "," + (checkCode ? checkCode : "-"));
    }
    int PausePlayAudio(const char* path, std::uint8_t toPause) override {
        return answer("PausePlayAudio " + std::string(path) + "," + std::to_string(toPause));
    }
    int StopPlayAudio(const char* path) override { return answer("StopPlayAudio " + std::string(path)); }
    int IsAudioPlaying(const char*) override { return answer("IsAudioPlaying"); }
    int AudioDuration(const char* path, int* duration) override {
        *duration = 2500;
        return answer("AudioDuration " + std::string(path));
    }
    // 2147483653 is 2^31 + 5; a caller that squeezes it into a signed 32-bit number would see
    // -2147483643.
    int GetAudioPlayPos(const char*, std::uint32_t* position) override {
        *position = 2147483653u;  // above 2^31
        return answer("GetAudioPlayPos");
    }
    int SetAudioPlayPos(const char*, std::uint32_t) override { return answer("SetAudioPlayPos"); }
    int PlayAudioVolume(const char*, float* volume) override {
        *volume = 0.5f;
        return answer("PlayAudioVolume");
    }
    int RecordAudioVolume(int id, float* volume) override {
        *volume = 0.75f;
        return answer("RecordAudioVolume " + std::to_string(id));
    }
    int RecordAndPlay() override { return answer("RecordAndPlay"); }
    int StopRecordPlay() override { return answer("StopRecordPlay"); }
    int IsAudioRecordAndPlaying() override { return answer("IsAudioRecordAndPlaying"); }
    int PlayAudioFromFile(const char*, int) override { return answer("PlayAudioFromFile"); }
    int UploadAudio(int* task, const char*, std::uint32_t, const char*, const char*) override {
        *task = 11;
        return answer("UploadAudio");
    }
    int DownloadAudio(int* task, std::uint32_t, const char*) override {
        *task = 12;
        return answer("DownloadAudio");
    }
    // Only the task number is written; the other output arguments keep what the caller put there.
    int PollLoadTask(int* task, int*, int*, char*) override {
        *task = 13;
        return answer("PollLoadTask");
    }
    int AdjustAudioRecordVol(float) override { return answer("AdjustAudioRecordVol"); }
    int AdjustAudioPlayVol(float) override { return answer("AdjustAudioPlayVol"); }
    int ConvertZqaFormat(const char* source, int format, const char* target, int* out, int size,
                         ConvertZqaDoneFunction done, char* context) override {
        *out = 66;
        {
            // The lock ends with this block because answer() below takes the same mutex.
            std::lock_guard lock(g_mutex);
            // The conversion is queued even when an error code is set. The context is kept as a
            // bare pointer, so it must stay valid until the conversions are finished.
            pending_.push_back({done, context});
        }
        return answer("ConvertZqaFormat " + text(source) + "," + std::to_string(format) + "," + text(target) + "," +
                      std::to_string(size));
    }
    // Completes every pending conversion from the stub's thread, in order.
    void finishConversions() {
        std::vector<std::pair<ConvertZqaDoneFunction, char*>> pending;
        {
            std::lock_guard lock(g_mutex);
            // The list is taken out under the lock and worked through without it, so a done
            // function may ask for another conversion. That one waits for the next "ConvertDone".
            pending.swap(pending_);
        }
        fromOwnThread([&pending] {
            int n = 0;
            for (auto& [done, context] : pending) {
                const std::string data = "converted" + std::to_string(++n);
                // The second conversion of a batch gets 2, -2 and the 10 bytes of "converted2";
                // the count starts again with the next batch. The data lives only during the call,
                // so the receiver must copy what it wants to keep.
                done(context, n, -n, data.data(), static_cast<int>(data.size()));
            }
        });
    }
    // Public because VoiceEngineStubFire reads it directly. It is replaced by each Init, also by
    // one that fails.
    VoiceEngineExCallback* callback = nullptr;
    std::string lastInit;

private:
    std::vector<std::pair<ConvertZqaDoneFunction, char*>> pending_;
};

// Both objects have static storage, so the pointers from the entry points are not to be deleted,
// and state carries over from one user to the next.
StubVoiceEngine g_engine;
StubVoiceEngineEx g_engineEx;

}  // namespace

extern "C" {

// The C name and default visibility let the symbol be found by name at run time, also when the
// rest is built with hidden symbols.
__attribute__((visibility("default"))) voice::VoiceEngine* VoiceEngineApi() { return &g_engine; }

__attribute__((visibility("default"))) voice::VoiceEngineEx* VoiceEngineExApi() { return &g_engineEx; }

// Delivers an event from the stub's own thread (the call returns once it was handed over), or
// answers what the stub kept ("ExInit": the last extended Init record). Answers "" otherwise.
__attribute__((visibility("default"))) const char* VoiceEngineStubFire(const char* event) {
    // Static so that the returned pointer outlives the call; it stays valid until the next
    // "ExInit".
    static std::string kept;
    const std::string e = event;
    VoiceEngineCallBack* c = g_engine.callback();
    auto fire = [&](const std::function<void()>& delivery) {
        // Without an Init or Init2 there is no callback, and the event is dropped silently.
        if (c) fromOwnThread(delivery);
    };
    if (e == "ExInit") return (kept = g_engineEx.lastInit).c_str();
    if (e == "ConvertDone") g_engineEx.finishConversions();
    if (e == "ExInfo" && g_engineEx.callback) fromOwnThread([] { g_engineEx.callback->OnVoiceExInfo("ex news"); });
    if (e == "ExInfoNull" && g_engineEx.callback) fromOwnThread([] { g_engineEx.callback->OnVoiceExInfo(nullptr); });
    // The text travels as a pointer inside an integer. It points to a string literal, so it stays
    // valid after the callback has returned.
    if (e == "Message") fire([c] { c->OnMessage(reinterpret_cast<std::intptr_t>("played.amr")); });
    // 4294967295 is the largest unsigned 32-bit value; treated as signed it would turn into -1.
    if (e == "AuthResult") fire([c] { c->OnAuthResult(4294967295u, 2); });
    if (e == "DeviceResult") fire([c] { c->OnDeviceResult(1, 2, 3, 4); });
    if (e == "CallStatisticNull") fire([c] { c->OnCallStatistic(1, 2, 3, 4, nullptr, nullptr); });
    if (e == "SpeakingLevel")
        fire([c] {
            const std::uint32_t ids[] = {5, 7, 5};
            const float levels[] = {0.1f, 0.2f, 0.3f};
            c->OnSpeakingLevelStatus(9, ids, levels, 3);
        });
    if (e == "SpeakingLevelEmpty") fire([c] { c->OnSpeakingLevelStatus(9, nullptr, nullptr, 0); });
    // The temporary string lives until the callback returns, so the receiver must copy the 1000
    // characters to keep them.
    if (e == "RequestStatusLong") fire([c] { c->OnRequestStatus(1, -2, 3, std::string(1000, 'r').c_str()); });
    if (e == "UserDataEmpty") fire([c] { c->OnUserData(-1, 2, nullptr, 0); });
    // The middle byte is zero, so a receiver that measured the data as text would see one byte in
    // place of three.
    if (e == "UserData") fire([c] { c->OnUserData(3, 4, "\x01\x00\x02", 3); });
    if (e == "OppositeNetMonitor") fire([c] { c->OnOppositeNetMonitor(1, 2, 3, 0.5f); });
    // The audio and song events use the callbacks of their own engines, which the check in fire()
    // does not cover. Those must have been set before.
    if (e == "RecordDataEmpty") g_engine.audio().fireRecordData(0);
    if (e == "RecordData") g_engine.audio().fireRecordData(4);
    if (e == "AudioStatus") g_engine.audio().fireStatus("audio ok");
    if (e == "SongInfo") g_engine.song().fireSongInfo(nullptr);
    return "";
}

// The test's side: the answer of an operation (by the first word of its call), and every
// call so far as "call;call;...", cleared by reading.
__attribute__((visibility("default"))) void VoiceEngineStubAnswer(const char* operation, int code) {
    std::lock_guard lock(g_mutex);
    // Replaces an earlier answer and stays until the reset. The name must be the first word only:
    // a key with a space in it is not matched.
    g_answers[operation] = code;
}

// No answer set and no call recorded: the library is never unloaded (a unique symbol of the
// standard library's keeps it), so a test that needs a clean stub asks for one.
__attribute__((visibility("default"))) void VoiceEngineStubReset() {
    // Clears answers and calls only. Callbacks, the last extended Init record and pending
    // conversions remain, so events still reach the receivers set before.
    std::lock_guard lock(g_mutex);
    g_answers.clear();
    g_calls.clear();
}

__attribute__((visibility("default"))) const char* VoiceEngineStubTakeCalls() {
    static std::string taken;
    std::lock_guard lock(g_mutex);
    // Copying and clearing under one lock means that a call made meanwhile lands in this result or
    // in the next, never in neither. The returned pointer is valid until the next call of this
    // function.
    taken = g_calls;
    g_calls.clear();
    return taken.c_str();
}

}
