#pragma once
// Where the recorder's PCM comes from: the default capture device at 8 kHz, mono, 16-bit, in
// 8192-byte (512 ms) buffers handed over on the source's own thread. Tests put their own
// source in its place, since there is no microphone to record from.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class CaptureSource {
public:
    static constexpr int kSampleRate = 8000;
    static constexpr std::size_t kBufferBytes = 8192;
    // Called with each full buffer, on the source's thread, never while the source holds a
    // lock of its own (so the receiver may call open, close, start or stop meanwhile).
    using BufferHandler = std::function<void(const std::uint8_t* data, std::size_t size)>;

    virtual ~CaptureSource() = default;
    // Capture devices of the system.
    virtual int deviceCount() = 0;
    // Each answers 0 or a positive device code.
    virtual int open(BufferHandler handler) = 0;
    virtual int close() = 0;
    virtual int start() = 0;
    virtual int stop() = 0;
};

// OpenAL capture of the default device.
std::unique_ptr<CaptureSource> makeOpenAlCaptureSource();

}  // namespace engine
