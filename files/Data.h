#pragma once
// A byte buffer handed out by the file utilities; owns its malloc'd bytes.
#include <cstddef>
#include <cstdint>

namespace engine {

class Data {
public:
    Data() = default;
    Data(Data&& other) noexcept;
    Data& operator=(Data&& other) noexcept;
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    ~Data();

    // Takes ownership of a malloc'd buffer.
    void fastSet(uint8_t* bytes, std::size_t size);
    void clear();
    // Hands the buffer to the caller, who frees it with free().
    uint8_t* takeBuffer();

    uint8_t* getBytes() const { return m_bytes; }
    std::size_t getSize() const { return m_size; }
    bool isNull() const { return m_bytes == nullptr || m_size == 0; }

private:
    uint8_t* m_bytes = nullptr;
    std::size_t m_size = 0;
};

}  // namespace engine
