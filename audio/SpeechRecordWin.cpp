#include "audio/SpeechRecordWin.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

#include "audio/VoiceFile.h"
#include "engine/base/Log.h"
#include "platform/ByteCopy.h"

namespace engine {

namespace {

constexpr int kCommandStart = 1;
constexpr int kCommandStop = 2;
constexpr int kDeviceOpened = 1;
constexpr int kDeviceClosed = 2;

// Only this process records, so a process-wide mutex stands for the system-wide one.
std::recursive_mutex& recorderMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

SpeechRecordWin* s_instance = nullptr;

SpeechRecordWin::SourceFactory& sourceFactory() {
    static SpeechRecordWin::SourceFactory factory = &makeOpenAlCaptureSource;
    return factory;
}

}  // namespace

SpeechRecordWin* SpeechRecordWin::getInstance() {
    std::lock_guard lock(recorderMutex());
    if (!s_instance) s_instance = new SpeechRecordWin(sourceFactory()());
    return s_instance;
}

bool SpeechRecordWin::exists() {
    std::lock_guard lock(recorderMutex());
    return s_instance != nullptr;
}

void SpeechRecordWin::setCaptureSourceFactory(SourceFactory factory) { sourceFactory() = std::move(factory); }

SpeechRecordWin::SpeechRecordWin(std::unique_ptr<CaptureSource> source) : m_source(std::move(source)) {
    try {
        m_store.resize(kStoreCapacity);
        m_storeCapacity = kStoreCapacity;
    } catch (const std::bad_alloc&) {
        engine::logError("SpeechRecordWin error=[malloc fail]");
        m_lastError = -10001;
        return;
    }
    try {
        m_chunk.resize(kChunkCapacity);
    } catch (const std::bad_alloc&) {
        engine::logError("SpeechRecordWin error=[malloc fail 3]");
        m_lastError = -10004;
        return;
    }
    std::lock_guard lock(recorderMutex());
    m_lastError = initRecord();
    if (m_lastError != 0)
        engine::logToFile("SpeechRecordWin initRecord error=[err:%d, errcode:%d]", errno, m_lastError);
    else
        m_initialised = true;
}

SpeechRecordWin::~SpeechRecordWin() {
    // The source's thread is gone before the store it writes to.
    m_source.reset();
    std::lock_guard lock(recorderMutex());
    if (s_instance == this) s_instance = nullptr;
}

int SpeechRecordWin::initRecord() {
    if (m_store.empty() || m_chunk.empty() || !m_source) {
        engine::logToFile("initRecord error=[memory no Ok]");
        return kMemoryNotReady;
    }
    if (const int result = m_source->open([this](const std::uint8_t* data, std::size_t size) { onBuffer(data, size); });
        result != 0) {
        engine::logToFile("initRecord waveInOpen error=%d", result);
        return result;
    }
    m_deviceState = kDeviceOpened;
    return 0;
}

int SpeechRecordWin::deviceCount() { return m_source ? m_source->deviceCount() : 0; }

bool SpeechRecordWin::canOpenDevice() {
    std::lock_guard lock(recorderMutex());
    if (!m_initialised) {
        m_lastError = initRecord();
        m_initialised = m_lastError == 0;
    }
    return m_initialised;
}

int SpeechRecordWin::startRecord(const std::string& path) {
    std::lock_guard lock(recorderMutex());
    if (!canOpenDevice()) return notInitialised();
    if (m_recording) return -1;
    m_path = path;
    // A store that a failed save left filled must not leak into this recording's file.
    m_storeUsed = 0;
    m_command = kCommandStart;
    const int result = recordProc();
    if (result == 0) m_recording = true;
    return result;
}

int SpeechRecordWin::endRecord(bool save) {
    std::lock_guard lock(recorderMutex());
    if (!m_initialised) return notInitialised();
    if (!m_recording) return -1;
    m_recording = false;
    m_command = kCommandStop;
    m_save = save;
    return recordProc();
}

int SpeechRecordWin::recordProc() {
    int result = 0;
    if (m_command == kCommandStart) {
        result = m_source->start();
        if (result != 0) {
            engine::logError("RecordProc waveInStart error=%d", result);
            if (m_source->deviceCount() > 0) {
                const int closed = m_source->close();
                m_deviceState = kDeviceClosed;
                const int opened = initRecord();
                if (opened != 0) {
                    engine::logError("RecordProc waveInStart 3 = %d,%d", closed, opened);
                    result = opened;
                } else {
                    result = m_source->start();
                    engine::logError("RecordProc waveInStart 2 = %d,%d", closed, 0);
                }
            }
        }
    } else if (m_command == kCommandStop) {
        result = m_source->stop();
        if (result != 0) engine::logError("RecordProc waveInStop error=%d", result);
        if (!m_save || sound::WriteVoiceFile(m_store.data(), static_cast<std::size_t>(m_storeUsed), m_path) == 0) {
            m_storeUsed = 0;
            m_finished = 1;
        }
    }
    m_command = 0;
    m_lastError = result;
    return result > 0 ? -result : result;
}

void SpeechRecordWin::onBuffer(const std::uint8_t* data, std::size_t size) {
    std::lock_guard lock(recorderMutex());
    if (m_finished == 1) return;
    const int bytes = static_cast<int>(std::min<std::size_t>(size, kStoreCapacity));
    const int stored = std::min(bytes, m_storeCapacity - m_storeUsed);
    copyBytes(m_store.data() + m_storeUsed, data, static_cast<std::size_t>(stored));
    m_storeUsed += stored;
    m_chunkSize = std::min(bytes, kChunkCapacity);
    copyBytes(m_chunk.data(), data, static_cast<std::size_t>(m_chunkSize));
}

int SpeechRecordWin::takeChunk(std::vector<std::uint8_t>& chunk) {
    std::lock_guard lock(recorderMutex());
    chunk.clear();
    if (!m_initialised) return notInitialised();
    if (m_chunkSize == 0 && !m_recording) return 0;
    chunk.assign(m_chunk.begin(), m_chunk.begin() + m_chunkSize);
    m_chunkSize = 0;
    return static_cast<int>(chunk.size());
}

int SpeechRecordWin::takeFinished() {
    std::lock_guard lock(recorderMutex());
    if (!m_initialised) return notInitialised();
    const int finished = m_finished;
    if (finished == 1) m_finished = 0;
    return finished;
}

std::string SpeechRecordWin::getPath() const {
    std::lock_guard lock(recorderMutex());
    return m_path;
}

}  // namespace engine
