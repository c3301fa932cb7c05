#pragma once
// A capture device fed by the test: buffers reach the recorder only while capture runs, as
// from a device; start and open can be made to fail a number of times.
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/CaptureSource.h"

namespace audiotest {

struct FakeCaptureCounts {
    int opens = 0, closes = 0, starts = 0, stops = 0;
    int devices = 1;
    // Codes answered by the next calls (0 once used up).
    std::vector<int> openFailures, startFailures;
};

class FakeCaptureSource final : public engine::CaptureSource {
public:
    explicit FakeCaptureSource(std::shared_ptr<FakeCaptureCounts> counts) : counts_(std::move(counts)) {}

    int deviceCount() override { return counts_->devices; }
    int open(BufferHandler handler) override {
        ++counts_->opens;
        if (const int code = next(counts_->openFailures)) return code;
        handler_ = std::move(handler);
        return 0;
    }
    int close() override {
        ++counts_->closes;
        running_ = false;
        return 0;
    }
    int start() override {
        ++counts_->starts;
        if (const int code = next(counts_->startFailures)) return code;
        running_ = true;
        return 0;
    }
    int stop() override {
        ++counts_->stops;
        running_ = false;
        return 0;
    }
    // Hands over the bytes in buffers of at most 8192; false when capture is not running.
    bool feed(const std::vector<std::uint8_t>& bytes) {
        if (!running_ || !handler_) return false;
        for (std::size_t at = 0; at < bytes.size(); at += kBufferBytes)
            handler_(bytes.data() + at, std::min(kBufferBytes, bytes.size() - at));
        return true;
    }

private:
    static int next(std::vector<int>& codes) {
        if (codes.empty()) return 0;
        const int code = codes.front();
        codes.erase(codes.begin());
        return code;
    }

    std::shared_ptr<FakeCaptureCounts> counts_;
    BufferHandler handler_;
    bool running_ = false;
};

}  // namespace audiotest
