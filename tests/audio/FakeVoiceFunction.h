/*
 * Stands in for a voice library by turning each operation, apart from the two handler setters,
 * into a line of text with its name and logged arguments. One private helper appends that line to
 * the shared call list and looks up the result code by the line's first word. Values handed back
 * through pointers come from public fields, which a test sets before the call. The handlers are
 * kept in public fields too, so a test can invoke them as the library would.
 */
#pragma once
// A voice-chat library behind the speech side's interface, answering the codes the test sets
// and recording what it was asked, in order.
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "audio/VoiceEngineFunction.h"

namespace audiotest {

class FakeVoiceFunction final : public voice::VoiceEngineFunctionInterface {
public:
    // The flag belongs to the test and must outlive this object. It is only ever set to true, so
    // the test starts it at false to see when the owner destroys the fake.
    explicit FakeVoiceFunction(bool* deleted = nullptr) : deleted_(deleted) {}
    ~FakeVoiceFunction() override {
        if (deleted_) *deleted_ = true;
    }

    // The answer of an operation by name (0 unless set).
    std::map<std::string, int> answers;
    // Arguments follow the name after single spaces, and floats carry six decimals: a ratio of 0.5
    // is logged as "0.500000".
    std::vector<std::string> calls;
    voice::RecordDataHandler dataHandler = nullptr;
    voice::MessageHandler messageHandler = nullptr;
    std::string recordedFile;  // what voice_stopRecordAudioEx names
    float volume = 0.25f;
    int duration = 1234;
    int finishedTask = 7;  // what voice_pollLoadTaskEx reports finished (0: nothing yet)

    // Registering a handler leaves no entry in the call list.
    void voice_setDataHandler(voice::RecordDataHandler handler) override { dataHandler = handler; }
    void voice_setMsgHandler(voice::MessageHandler handler) override { messageHandler = handler; }
    int voice_startRecord() override { return answer("startRecord"); }
    int voice_stopRecord() override { return answer("stopRecord"); }
    int voice_startPlay(const char* path, float ratio) override {
        return answer("startPlay " + std::string(path) + " " + std::to_string(ratio));
    }
    int voice_stopPlay() override { return answer("stopPlay"); }
    int voice_pausePlay() override { return answer("pausePlay"); }
    int voice_resumePlay() override { return answer("resumePlay"); }
    // Only zqaLong is logged from the info, with -1 standing for a null pointer; the callback is
    // ignored.
    int voice_initEx(voice::VoiceEngineExCallback*, const voice::VoiceEngineExInitInfo* info) override {
        return answer("initEx " + std::to_string(info ? info->zqaLong : -1));
    }
    int voice_releaseEx() override { return answer("releaseEx"); }
    int voice_recordAudioEx(int format, int mode) override {
        return answer("recordAudioEx " + std::to_string(format) + " " + std::to_string(mode));
    }
    int voice_stopRecordAudioEx(char* buffer, int size) override {
        // Copies at most size characters and adds no terminating null, so the caller has to zero
        // the buffer beforehand to read it as a C string.
        recordedFile.copy(buffer, static_cast<std::size_t>(size));
        return answer("stopRecordAudioEx " + std::to_string(size));
    }
    int voice_playAudioEx(const char* path, int position, const char* checkCode) override {
        return answer("playAudioEx " + std::string(path) + " " + std::to_string(position) + " " +
                      (checkCode ? checkCode : "(none)"));
    }
    int voice_pausePlayAudioEx(const char* path) override { return answer("pausePlayAudioEx " + std::string(path)); }
    int voice_resumePlayAudioEx(const char* path) override { return answer("resumePlayAudioEx " + std::string(path)); }
    int voice_stopPlayAudioEx(const char* path) override { return answer("stopPlayAudioEx " + std::string(path)); }
    int voice_recordVolumeEx(float* out) override {
        *out = volume;
        // The value is written whatever code is answered, so a test can pair a failure with a
        // changed output.
        return answer("recordVolumeEx");
    }
    // Logged only: the volume field keeps its value, and later reads still return what the test
    // chose.
    int voice_setRecordVolumeEx(float v) override { return answer("setRecordVolumeEx " + std::to_string(v)); }
    int voice_playVolumeEx(const char* path, float* out) override {
        *out = volume;
        return answer("playVolumeEx " + std::string(path));
    }
    int voice_setPlayVolumeEx(float v) override { return answer("setPlayVolumeEx " + std::to_string(v)); }
    int voice_audioDurationEx(const char* path, int* out) override {
        *out = duration;
        return answer("audioDurationEx " + std::string(path));
    }
    // Only the task number is filled in; the other three outputs stay as the caller left them.
    int voice_pollLoadTaskEx(int* task, int*, int*, char*) override {
        *task = finishedTask;
        return answer("pollLoadTaskEx");
    }

private:
    int answer(const std::string& call) {
        calls.push_back(call);
        // The key is the text before the first space, or the whole line if there is none:
        // "stopPlayAudioEx a.amr" looks up "stopPlayAudioEx". An answer thus covers every path and
        // stays in force until the test changes it.
        auto it = answers.find(call.substr(0, call.find(' ')));
        return it == answers.end() ? 0 : it->second;
    }

    bool* deleted_;
};

}  // namespace audiotest
