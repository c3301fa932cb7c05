#pragma once
// Field access for render command records. A record is a 16-bit id, a flag byte (1: may run
// in the pre-pass at the head of a frame), an argument byte and a payload laid out by the
// record's owner; its size is a multiple of 4. Fields are read and written with memcpy, never
// by casting into the buffer: records are only 4-byte aligned and pointer fields take 8 bytes.
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace engine {

constexpr uint32_t kCommandHeaderSize = 4;
constexpr uint8_t kCommandFlagPrepass = 1;

constexpr uint32_t alignCommandSize(uint32_t size) { return (size + 3u) & ~3u; }

template <class T>
T readCommandField(const uint8_t* record, uint32_t offset) {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

template <class T>
void writeCommandField(uint8_t* record, uint32_t offset, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(record + offset, &value, sizeof value);
}

struct CommandHeader {
    uint16_t id;
    uint8_t flag;
    uint8_t argument;
};

inline CommandHeader readCommandHeader(const uint8_t* record) {
    return {readCommandField<uint16_t>(record, 0), record[2], record[3]};
}

inline void writeCommandHeader(uint8_t* record, uint16_t id, uint8_t flag, uint8_t argument = 0) {
    writeCommandField(record, 0, id);
    record[2] = flag;
    record[3] = argument;
}

}  // namespace engine
