/*
 * Moves ownership of one malloc'd buffer between objects and callers, leaving the source empty so
 * that the bytes are freed once.
 */
#include "files/Data.h"

#include <cstdlib>
#include <utility>

namespace engine {

Data::Data(Data&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

Data& Data::operator=(Data&& other) noexcept {
    // Without this test a self-move would free the bytes it is meant to keep.
    if (this != &other) {
        clear();
        m_bytes = std::exchange(other.m_bytes, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

Data::~Data() { clear(); }

void Data::fastSet(uint8_t* bytes, std::size_t size) {
    // Frees the old buffer first, so bytes must not be the one already held.
    clear();
    m_bytes = bytes;
    m_size = size;
}

void Data::clear() {
    std::free(m_bytes);
    m_bytes = nullptr;
    m_size = 0;
}

uint8_t* Data::takeBuffer() {
    m_size = 0;
    return std::exchange(m_bytes, nullptr);
}

}  // namespace engine
