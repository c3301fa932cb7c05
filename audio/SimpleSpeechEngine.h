#pragma once
// The voice-message engine the scripts drive: one recording and one playback at a time, a
// status number, the recording's time and level meter, a record per recorded file, and, in
// queue mode, requests carried out one after another. The audio work goes through the speech
// adapter's routes, which report back through onRecordData, postRecordSave and onPlayEnd
// (from any thread; the work they cause runs on the game thread). Everything else is game
// thread only.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "audio/GameSchedulerTimer.h"
#include "engine/base/Ref.h"
#include "script/PythonApi.h"

namespace engine {

namespace Python {
class CallableObject;
}

class SimpleSpeechEngine : public Ref {
public:
    enum Status {
        kIdle = 0,
        kRecording = 1,
        kRecordPaused = 2,
        kRecordEnded = 3,
        kPlaying = 4,
        kPlayPaused = 5,
        kPlayEnded = 6,
        kPlayPausedReleased = 8,
    };
    static constexpr int kLevelHistory = 25;

    struct RecordInfo {
        int state = -1;  // 0 recording or not yet saved, 1 saved, -1 never recorded
        std::uint32_t startTime = 0;
        std::uint32_t endTime = 0;
    };
    // 8000 Hz, 1 channel, 16 bits when none is given.
    struct PcmFormat {
        double rate = 8000;
        int channels = 1;
        int bits = 16;
    };

    static SimpleSpeechEngine* getInstance();
    static SimpleSpeechEngine* peekInstance();
    // Frees the callbacks and unlinks the wrapper; the engine stays.
    static void destroyInstance();
    // Frees the callbacks and releases the engine.
    static void purgeInstance();
    // Non-zero turns on the length check of checkRecordFile.
    static void setCheckFile(int value);

    void release() override;

    bool startRecord(const std::string& file, int format, int mode);
    bool endRecord(bool save);
    int endRecordEx(bool save);
    bool startPlay(const std::string& file, float ratio, int timePosition, const char* checkCode);
    bool pausePlay();
    bool continuePlay();
    bool endPlay();
    void clear();

    int getStatus() const { return m_status; }
    int getRecordTime() const { return m_recordTime; }
    int getErrorCode() const { return m_errorCode; }
    const std::string& getRecordingFile() const { return m_recordingFile; }
    const std::string& getPlayingFile() const { return m_playingFile; }
    float getRecordVolume() const;
    void setRecordVolume(float volume);
    float getPlayVolume() const;
    void setPlayVolume(float volume);
    float getFileLength(const std::string& file) const;
    int hasMicrophone() const;
    void setUseCommandBuffer(bool on) { m_useCommandBuffer = on; }
    bool isUseCommandBuffer() const { return m_useCommandBuffer; }
    std::size_t queuedCommandCount() const { return m_commands.size(); }

    // Null or None frees the slot.
    void setRecordCallback(PyObject* callable);
    void setRecordPermissionCallback(PyObject* callable);
    void setRecordPermissionCallback2(PyObject* callable);

    RecordInfo getRecordInfo(const std::string& file) const;
    bool checkRecordFile(const std::string& file, int state, std::uint32_t startTime, std::uint32_t endTime) const;

    // Any thread.
    void onRecordData(const void* pcm, int count, const PcmFormat* format);
    void postRecordSave(const std::string& file);
    void onPlayEnd(int code);

    // The display level of a raw level (0 … 1).
    static float displayLevel(float raw);
    void pushRecordLevel(float raw);

    // Queue entries, as the queue holds them (tests look).
    struct Command {
        int kind = 0;       // 1 play, 2 record
        int operation = 0;  // 1 start, 2 end, 3 pause, 4 continue
        std::string file;
        float ratio = 0;
        int timePosition = 0;
        std::string checkCode;
    };
    const std::deque<std::unique_ptr<Command>>& commands() const { return m_commands; }

private:
    SimpleSpeechEngine();
    ~SimpleSpeechEngine() override;

    void update(float dt);
    void freeCallbacks();
    void setRecordState(const std::string& file, int state);
    void onRecordSave(const std::string& file);
    void onPlayCallback();
    void playEnded();
    void finishPlaying(int newStatus);

    void queuePlayStart(const std::string& file, float ratio, int timePosition, const char* checkCode);
    void queueRecordStart(const std::string& file);
    bool queuePlayEnd(const std::string& file);
    void queuePlayContinue(const std::string& file);
    void pushStart(std::unique_ptr<Command> start);
    void runNextCommand();

    std::string m_lastRecordFile;
    std::string m_recordingFile;
    std::string m_lastPlayFile;
    std::string m_playingFile;
    int m_status = kIdle;
    Python::CallableObject* m_permissionCallback = nullptr;
    Python::CallableObject* m_permissionCallback2 = nullptr;
    Python::CallableObject* m_recordCallback = nullptr;
    int m_recordTime = 0;
    int m_errorCode = 0;
    float m_levels[kLevelHistory] = {};
    int m_levelCount = 0;
    std::map<std::string, RecordInfo> m_recordInfo;
    float m_peakLevel = 0;
    std::deque<std::unique_ptr<Command>> m_commands;
    bool m_useCommandBuffer = false;
    GameSchedulerTimer m_frame{this, "SimpleSpeechEngine::update", [this](float dt) { update(dt); }};
};

}  // namespace engine
