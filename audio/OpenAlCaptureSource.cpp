// OpenAL capture: one thread for the source's life polls the device and hands out each full
// buffer outside the source's lock.
#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/CaptureSource.h"
#include "audio/SoundLibraryLines.h"

namespace engine {

namespace {

// The wave-input codes these failures stand for.
constexpr int kNoDevice = 2;      // bad device id
constexpr int kNotOpen = 5;       // invalid handle
constexpr int kDeviceError = 1;   // unspecified error

// One mono 16-bit sample takes two bytes, and OpenAL counts samples where the handler gets bytes.
constexpr ALCsizei kBufferSamples = static_cast<ALCsizei>(CaptureSource::kBufferBytes / 2);

// Callers open, start, stop and close the device while the polling thread drains it. The mutex
// guards the device, the capturing flag and the handler; running_ is atomic because the loop reads
// it without the lock.
class OpenAlCaptureSource final : public CaptureSource {
public:
    OpenAlCaptureSource() : thread_([this] { run(); }) { sound::quietSoundLibraryLines(); }
    ~OpenAlCaptureSource() override {
        // The thread is joined before the device closes. The wait can last one sleep or one
        // handler call, and the handler must not destroy the source, since a thread can't join
        // itself.
        running_ = false;
        thread_.join();
        close();
    }

    int deviceCount() override {
        const ALCchar* names = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
        int count = 0;
        // The names form one list, each ended by a zero byte and the list by an empty name:
        // "A\0B\0\0" counts 2.
        for (const ALCchar* name = names; name && *name; name += std::strlen(name) + 1) ++count;
        return count;
    }

    int open(BufferHandler handler) override {
        std::lock_guard lock(mutex_);
        // Opening twice succeeds but keeps the first handler; the new one is dropped.
        if (device_) return 0;
        // Room for four buffers, so a late poll loses nothing.
        device_ = alcCaptureOpenDevice(nullptr, kSampleRate, AL_FORMAT_MONO16, kBufferSamples * 4);
        if (!device_) return kNoDevice;
        handler_ = std::move(handler);
        return 0;
    }

    int close() override {
        std::lock_guard lock(mutex_);
        if (!device_) return kNotOpen;
        if (capturing_) alcCaptureStop(device_);
        capturing_ = false;
        alcCaptureCloseDevice(device_);
        device_ = nullptr;
        return 0;
    }

    int start() override { return control(true); }
    int stop() override { return control(false); }

private:
    int control(bool start) {
        std::lock_guard lock(mutex_);
        if (!device_) return kNotOpen;
        // Clears an older error so that the check below judges only this start or stop.
        alcGetError(device_);
        start ? alcCaptureStart(device_) : alcCaptureStop(device_);
        if (alcGetError(device_) != ALC_NO_ERROR) return kDeviceError;
        capturing_ = start;
        return 0;
    }

    // A full buffer when one is waiting.
    bool take(std::vector<std::uint8_t>& buffer, BufferHandler& handler) {
        std::lock_guard lock(mutex_);
        if (!device_ || !capturing_) return false;
        ALCint available = 0;
        alcGetIntegerv(device_, ALC_CAPTURE_SAMPLES, 1, &available);
        // Less than a full buffer stays in the device, so the tail of a recording is not handed
        // out when capture stops.
        if (available < kBufferSamples) return false;
        alcCaptureSamples(device_, buffer.data(), kBufferSamples);
        handler = handler_;
        return true;
    }

    void run() {
        std::vector<std::uint8_t> buffer(kBufferBytes);
        while (running_) {
            BufferHandler handler;
            if (take(buffer, handler)) {
                // Runs without the lock, so the handler may call stop() or close(). It may also
                // still run just after another thread's stop() returns. The buffer is reused, so
                // bytes needed later must be copied.
                if (handler) handler(buffer.data(), buffer.size());
                // Skips the sleep to work off a backlog at once.
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::mutex mutex_;
    ALCdevice* device_ = nullptr;
    bool capturing_ = false;
    BufferHandler handler_;
    std::atomic<bool> running_{true};
    // Declared last so that the mutex, flags and handler exist before the thread starts using
    // them.
    std::thread thread_;
};

}  // namespace

std::unique_ptr<CaptureSource> makeOpenAlCaptureSource() { return std::make_unique<OpenAlCaptureSource>(); }

}  // namespace engine
