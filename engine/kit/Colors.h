#pragma once
// The kit's colour values: bytes for node colours and vertices, floats for GL state.
#include <cstdint>

namespace engine {

struct Color3B {
    std::uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(std::uint8_t ar, std::uint8_t ag, std::uint8_t ab) : r(ar), g(ag), b(ab) {}
    bool operator==(const Color3B&) const = default;
    static constexpr Color3B white() { return {255, 255, 255}; }
};

struct Color4B {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t ar, std::uint8_t ag, std::uint8_t ab, std::uint8_t aa) : r(ar), g(ag), b(ab), a(aa) {}
    bool operator==(const Color4B&) const = default;
};

struct Color4F {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color4F&) const = default;
};

// Each channel of 0 to 1 as its byte (engine/kit/Math.h channelByte).
Color4B bytesOf(const Color4F& colour);

}  // namespace engine
