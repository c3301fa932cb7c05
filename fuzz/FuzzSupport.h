#pragma once
// Shared by the harnesses: a scratch file for parsers that read paths, and a reader that takes
// parameters off the front of the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace fuzz {

// A path under /dev/shm private to this process: the input written there costs no disk.
inline std::string scratchPath(const char* name) {
    return "/dev/shm/zqfuzz-" + std::to_string(::getpid()) + "-" + name;
}

inline bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Parameters come off the front; what is left is the payload.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() {
        if (size_ == 0) return 0;
        --size_;
        return *data_++;
    }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t{byte()} << (8 * i);
        return v;
    }
    // Up to n bytes as text (fewer at the end).
    std::string_view text(size_t n) {
        n = n < size_ ? n : size_;
        std::string_view t(reinterpret_cast<const char*>(data_), n);
        data_ += n;
        size_ -= n;
        return t;
    }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    std::string_view rest() const { return {reinterpret_cast<const char*>(data_), size_}; }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace fuzz
