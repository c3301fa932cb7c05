// A stand-in for the voice-chat library, loaded by the tests as the real one would be: both
// entry points, objects in the library's slot order answering result codes, and recorded
// data and extended-interface news delivered from a thread of its own. The tests set the
// answers and read what was called through the stub's own two functions.
#include <chrono>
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

std::mutex g_mutex;
std::map<std::string, int> g_answers;
std::string g_calls;

int answer(const std::string& call) {
    std::lock_guard lock(g_mutex);
    g_calls += call + ";";
    auto it = g_answers.find(call.substr(0, call.find(' ')));
    return it == g_answers.end() ? 0 : it->second;
}

// Runs the delivery on the stub's thread and waits, so the test sees it done on return.
void fromOwnThread(const std::function<void()>& delivery) { std::thread(delivery).join(); }

class StubAudioEngine final : public AudioEngine {
public:
    void Reserved0() override {}
    void SetCallback(AudioEngineCallback* callback) override { callback_ = callback; }
    int Release() override { return answer("AudioEngine.Release"); }
    int PlayAudio(const char*, void*) override { return answer("AudioEngine.PlayAudio"); }
    int PlayAudioFromBuffer(const char*, const void*, int, void*) override { return answer("AudioEngine.PlayAudioFromBuffer"); }
    int PlayAudioFromNet(const char*, const char*, int, void*) override { return answer("AudioEngine.PlayAudioFromNet"); }
    int PauseAudio(int, std::uint8_t) override { return answer("AudioEngine.PauseAudio"); }
    int StopAudio(int) override { return answer("AudioEngine.StopAudio"); }
    int GetAudioDuration(int, int*) override { return answer("AudioEngine.GetAudioDuration"); }
    int AdjustAudioVolume(int, float, int) override { return answer("AudioEngine.AdjustAudioVolume"); }
    int GetAudioVolume(int, float*) override { return answer("AudioEngine.GetAudioVolume"); }
    int AdjustAudioPos(int, int) override { return answer("AudioEngine.AdjustAudioPos"); }
    int GetAudioPos(int, int*) override { return answer("AudioEngine.GetAudioPos"); }
    int StartRecordData(float volume) override {
        const int result = answer("AudioEngine.StartRecordData " + std::to_string(volume));
        // Half a second of 8 kHz silence as recorded data.
        if (result == 0 && callback_)
            fromOwnThread([this] {
                const std::vector<std::uint8_t> pcm(8000, 0);
                callback_->OnRecordData(pcm.data(), static_cast<int>(pcm.size()));
            });
        return result;
    }
    int StopRecordData() override { return answer("AudioEngine.StopRecordData"); }

private:
    AudioEngineCallback* callback_ = nullptr;
};

class StubVoiceEngine final : public VoiceEngine {
public:
    void Reserved0() override {}
    SongEngine* GetSongEngine() override { return nullptr; }
    AudioEngine* GetAudioEngine() override {
        answer("VoiceEngine.GetAudioEngine");
        return &audio_;
    }
    void Reserved3() override {}

private:
    StubAudioEngine audio_;
};

class StubVoiceEngineEx final : public VoiceEngineEx {
public:
    int Init(VoiceEngineExCallback* callback, const VoiceEngineExInitInfo* info) override {
        const int result = answer("Init " + std::to_string(info ? info->productId : -1));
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
    int GetAudioPlayPos(const char*, std::uint32_t*) override { return answer("GetAudioPlayPos"); }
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
    int PollLoadTask(int* task, int*, int*, char*) override {
        *task = 13;
        return answer("PollLoadTask");
    }
    int AdjustAudioRecordVol(float) override { return answer("AdjustAudioRecordVol"); }
    int AdjustAudioPlayVol(float) override { return answer("AdjustAudioPlayVol"); }
    int ConvertZqaFormat(const char*, int, const char*, ConvertZqaDoneFunction, const char*) override {
        return answer("ConvertZqaFormat");
    }
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) voice::VoiceEngine* VoiceEngineApi() {
    static StubVoiceEngine engine;
    return &engine;
}

__attribute__((visibility("default"))) voice::VoiceEngineEx* VoiceEngineExApi() {
    static StubVoiceEngineEx engine;
    return &engine;
}

// The test's side: the answer of an operation (by the first word of its call), and every
// call so far as "call;call;...", cleared by reading.
__attribute__((visibility("default"))) void VoiceEngineStubAnswer(const char* operation, int code) {
    std::lock_guard lock(g_mutex);
    g_answers[operation] = code;
}

__attribute__((visibility("default"))) const char* VoiceEngineStubTakeCalls() {
    static std::string taken;
    std::lock_guard lock(g_mutex);
    taken = g_calls;
    g_calls.clear();
    return taken.c_str();
}

}
