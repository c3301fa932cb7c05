#pragma once
// The local route's voice-message recorder. The capture device is opened once and keeps its
// buffers coming; while a recording runs they are appended to one store allocated up front
// (about 415 s), and a stop writes the store as a voice file. The latest buffer is also kept
// for the level meter's poll. Codes: 0, -1 (already / not recording), or a device code made
// negative. Every field is shared with the capture thread under one process-wide recursive
// mutex.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/CaptureSource.h"
#include "engine/base/Ref.h"

namespace engine {

class SpeechRecordWin : public Ref {
public:
    static constexpr int kStoreCapacity = 6653600;
    static constexpr int kChunkCapacity = 8192;
    static constexpr int kMemoryNotReady = -99999;

    // The singleton, made on first call with the installed capture source (OpenAL's by default).
    static SpeechRecordWin* getInstance();
    static bool exists();
    using SourceFactory = std::function<std::unique_ptr<CaptureSource>()>;
    // Takes effect for a singleton not made yet.
    static void setCaptureSourceFactory(SourceFactory factory);

    explicit SpeechRecordWin(std::unique_ptr<CaptureSource> source);
    ~SpeechRecordWin() override;

    int startRecord(const std::string& path);
    int endRecord(bool save);
    // Hands out a copy of the latest buffer (empty when there is none) and its size.
    int takeChunk(std::vector<std::uint8_t>& chunk);
    // 1 once after a stop, else 0.
    int takeFinished();
    std::string getPath() const;
    int deviceCount();
    // Whether the capture device is open or opens now (a device plugged in later counts).
    bool canOpenDevice();

private:
    int initRecord();
    int notInitialised() const { return m_lastError > 0 ? -m_lastError : m_lastError; }
    // Runs m_command; the device's result made negative.
    int recordProc();
    void onBuffer(const std::uint8_t* data, std::size_t size);

    std::unique_ptr<CaptureSource> m_source;
    std::vector<std::uint8_t> m_store;
    int m_storeCapacity = 0;
    int m_storeUsed = 0;
    std::vector<std::uint8_t> m_chunk;
    int m_chunkSize = 0;
    bool m_initialised = false;
    bool m_recording = false;
    int m_command = 0;
    int m_finished = 0;
    int m_lastError = 0;
    int m_deviceState = 0;
    std::string m_path;
    bool m_save = true;
};

}  // namespace engine
