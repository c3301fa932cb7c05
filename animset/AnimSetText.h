#pragma once
// The line reader and splitter of animation-set text, and the version comparison. One read
// position is carried through every parse step. The view forms read the same pieces without
// copying them; their views point into the text, which must outlive them.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::extension {

// Reads the line at position (up to its line feed, one trailing carriage return dropped) and
// splits it at its first blank into key and value. False when no line feed follows (nothing
// changes) and for an empty line (the position moves past it, key and value stay).
bool readLine(const std::string& text, std::size_t& position, std::string& line, std::string& key,
              std::string& value);
// readLine's answer, with the value it would read as a view; the position moves as it does.
bool readLineValue(const std::string& text, std::size_t& position, std::string_view& value);
// That value, or empty when no line is read.
std::string_view readValue(const std::string& text, std::size_t& position);
// Where the content of the line at position ends: before its line feed (or the text's end) and
// a carriage return in front of it, so CR LF text reads as LF text.
std::size_t lineContentEnd(const std::string& text, std::size_t position);
// Every piece between separators, empty ones included; the last only when not empty.
void splitString(const std::string& text, char separator, std::vector<std::string>& parts);
// The TABs at the start of the line at position, counted inside the text.
std::size_t leadingTabs(const std::string& text, std::size_t position);
// -1, 0 or 1 as a is lower than, equal to or higher than b, piece by piece at ".".
int compareVersion(const std::string& a, const std::string& b);

// The pieces splitString gives, as views. The first few are held in place, so most lines
// split without an allocation.
class TextPieces {
public:
    TextPieces(std::string_view text, char separator);
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::string_view operator[](std::size_t i) const { return i < kHeld ? held_[i] : more_[i - kHeld]; }
    std::vector<std::string> strings() const;

private:
    static constexpr std::size_t kHeld = 12;
    std::array<std::string_view, kHeld> held_{};
    std::vector<std::string_view> more_;
    std::size_t count_ = 0;
};

// The C library's conversions of a word, read as if the word were a string of its own.
float wordToFloat(std::string_view word);          // strtof
long long wordToInteger(std::string_view word);    // strtoll, base 10
int wordToInt(std::string_view word);              // atoi
double wordToDouble(std::string_view word);        // atof

}  // namespace engine::extension
