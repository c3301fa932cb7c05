#pragma once
// The words of one action line (the keyword first); values that are not there read as 0.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/2d/ActionTransform.h"
#include "engine/kit/Math.h"

namespace engine::extension {

class ActionWords {
public:
    explicit ActionWords(std::vector<std::string> words) : words_(std::move(words)) {}
    // The number of words, the keyword included.
    std::size_t count() const { return words_.size(); }
    const std::string& text(std::size_t i) const { return i < words_.size() ? words_[i] : empty_; }
    int integer(std::size_t i) const { return static_cast<int>(std::strtoll(text(i).c_str(), nullptr, 10)); }
    float number(std::size_t i) const { return std::strtof(text(i).c_str(), nullptr); }
    std::uint8_t byte(std::size_t i) const { return static_cast<std::uint8_t>(integer(i)); }
    Vec2 point(std::size_t i) const { return {number(i), number(i + 1)}; }
    Vec3 point3(std::size_t i) const { return {number(i), number(i + 1), number(i + 2)}; }
    BezierConfig bezier() const { return {point(2), point(4), point(6)}; }

private:
    std::vector<std::string> words_;
    const std::string empty_;
};

}  // namespace engine::extension
