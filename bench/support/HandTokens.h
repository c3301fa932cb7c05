/*
 * Walks a text buffer once, front to back: each token or number read moves a shared cursor past
 * it, so callers must read fields in file order, and the text must outlive the reader and its
 * tokens.
 */
#pragma once
// The token pass of the hand-written reader anchors: the engine's text separators, keys by the
// formats' name hash, numbers by from_chars.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "engine/base/HashResName.h"

namespace bench {

class HandTokens {
public:
    explicit HandTokens(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    // Returns a view into the text, not a copy; an empty view means the end was reached, since
    // runs of separators are skipped first and ",," yields no empty field.
    std::string_view token() {
        while (at_ < end_ && separates(*at_)) ++at_;
        const char* start = at_;
        while (at_ < end_ && !separates(*at_)) ++at_;
        return std::string_view(start, size_t(at_ - start));
    }

    static uint32_t keyOf(std::string_view token) {
        char key[64];
        // Keeps one byte for the terminator, so a token over 63 bytes is hashed by its first 63
        // only.
        const size_t n = std::min(token.size(), sizeof key - 1);
        std::memcpy(key, token.data(), n);
        key[n] = 0;
        return engine::HashResName(key);
    }

    template <typename T>
    T number() {
        const std::string_view t = token();
        if constexpr (std::is_same_v<T, float>) {
            double value = 0;
            std::from_chars(t.data(), t.data() + t.size(), value);
            return float(value);
        } else {
            // Stays 0 if the token is empty, not numeric or out of range for T; "12ab" gives 12,
            // and the whole token is consumed either way.
            T value = 0;
            std::from_chars(t.data(), t.data() + t.size(), value);
            return value;
        }
    }

private:
    static bool separates(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

    const char* at_;
    const char* end_;
};

}  // namespace bench
