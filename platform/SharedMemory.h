#pragma once
// Named shared memory between processes: a POSIX shared-memory object (mode 0600, the
// owner only) holding one block, optionally backed by a file:
//   offset 0: magic 0x1211DBFF, 4: id (not 0), 8: payload size, 12..30: zero,
//   31: the payload. The object is payload size + 32 bytes long.
// The status codes are those the scripts see as the reason of a failure.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::platform {

enum class SharedMemoryStatus : uint32_t {
    Ok = 0,
    NoView = 0xE00002FF,
    BadId = 0xE00001FF,
    BadMagic = 0xE00003FF,
    TooLarge = 111,        // the payload does not fit the block, or a bad size was asked for
    SystemError = 0xE00004FF,  // the object could not be created, sized or mapped
};

inline constexpr uint32_t kSharedMemoryMagic = 0x1211DBFF;
inline constexpr size_t kSharedMemoryHeader = 32;
inline constexpr size_t kSharedMemoryPayloadOffset = 31;
// Larger payloads are refused; the scripts exchange small state blocks.
inline constexpr int64_t kSharedMemoryMaxPayload = 64ll * 1024 * 1024;
// The size asked for a 64 KiB object (65,536 bytes with its header).
inline constexpr int64_t kSharedMemoryDefaultPayload = -32;
inline constexpr size_t kSharedMemoryDefaultSize = 65536;

// The POSIX object name for a mapping name: "/" and the name with '/' and '%' escaped,
// so any text the scripts give maps to one distinct valid name.
std::string sharedMemoryObjectName(std::string_view mappingName);

// The writing side: one block at a time.
class SharedMemoryWriter {
public:
    SharedMemoryWriter() = default;
    ~SharedMemoryWriter() { destroy(); }
    SharedMemoryWriter(const SharedMemoryWriter&) = delete;
    SharedMemoryWriter& operator=(const SharedMemoryWriter&) = delete;

    // Closes an earlier block, then creates the named object of payloadSize + 32 bytes (64 KiB
    // for kSharedMemoryDefaultPayload). An object of that name already there is shared only
    // when this user owns it and it has exactly that size; anything else is refused.
    // With a backing file (opened read-write, created 0600 when missing, grown to the block's
    // size) a new block starts with the file's bytes and every write is stored through to it,
    // as a mapping of the file would be; readers still find the block by its name.
    SharedMemoryStatus create(std::string_view mappingName, int64_t payloadSize, const std::string& backingFile = {});
    SharedMemoryStatus write(uint32_t id, std::string_view payload);
    void destroy();
    bool isOpen() const { return m_view != nullptr; }

private:
    std::string m_objectName;
    unsigned char* m_view = nullptr;
    size_t m_size = 0;
    bool m_created = false;
    int m_file = -1;
};

// Reads the payload stored under id in the named block, up to its first zero byte.
SharedMemoryStatus readSharedMemory(std::string_view mappingName, uint32_t id, std::string& payload);

}  // namespace engine::platform
