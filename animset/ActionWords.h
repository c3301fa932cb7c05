#pragma once
// The words of one action line (the keyword first); values that are not there read as 0. The
// words are views into the line's text, which outlives them.
#include <cstdint>
#include <string_view>

#include "animset/AnimSetText.h"
#include "engine/2d/ActionTransform.h"
#include "engine/kit/Math.h"

namespace engine::extension {

class ActionWords {
public:
    explicit ActionWords(std::string_view line) : words_(line, ' ') {}
    // The number of words, the keyword included.
    std::size_t count() const { return words_.size(); }
    std::string_view text(std::size_t i) const { return i < words_.size() ? words_[i] : std::string_view(); }
    int integer(std::size_t i) const { return static_cast<int>(wordToInteger(text(i))); }
    float number(std::size_t i) const { return wordToFloat(text(i)); }
    std::uint8_t byte(std::size_t i) const { return static_cast<std::uint8_t>(integer(i)); }
    Vec2 point(std::size_t i) const { return {number(i), number(i + 1)}; }
    Vec3 point3(std::size_t i) const { return {number(i), number(i + 1), number(i + 2)}; }
    BezierConfig bezier() const { return {point(2), point(4), point(6)}; }

private:
    TextPieces words_;
};

}  // namespace engine::extension
