#pragma once
// The engine log as a memory-mapped, pre-sized file. Writes past the mapped size are cut;
// once the write position passes nine tenths of the capacity the file reports itself full and
// the engine log moves on to the next rotation name (EngineLog__temp0.txt, ...__temp1.txt...).
// Log worker only.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class MappedLogFile {
public:
    static constexpr uint32_t kDefaultSize = 716800;

    MappedLogFile() = default;
    ~MappedLogFile() { close(); }
    MappedLogFile(const MappedLogFile&) = delete;
    MappedLogFile& operator=(const MappedLogFile&) = delete;

    // Creates (truncating) a file of size bytes, reserves its space on the disk and maps it;
    // size 0 maps an existing file whole. A failure (no room on the disk among others) prints
    // its reason to standard output and leaves the file closed (and empty when it was created).
    bool open(const std::string& path, uint32_t size);
    void close();
    bool isOpen() const { return view_ != nullptr && !error_; }
    bool isFull() const { return full_; }

    void write(const void* data, uint32_t length);
    // The text followed by CR LF.
    void writeLine(std::string_view text);

    std::string nextRotationName();
    void resetRotation();

    const std::string& path() const { return path_; }
    uint64_t mappedSize() const { return mappedSize_; }
    uint32_t position() const { return position_; }

private:
    bool fail(const char* reason);  // always false
    void resetFields();

    uint8_t* view_ = nullptr;
    int fd_ = -1;
    bool error_ = false;
    uint64_t mappedSize_ = 0;
    std::string path_;
    uint32_t capacity_ = 0;
    bool full_ = false;
    uint32_t position_ = 0;
    uint32_t highWater_ = 0;
    uint32_t rotationCounter_ = 0;
    std::string rotationBase_;
};

}  // namespace engine
