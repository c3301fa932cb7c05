/*
 * Cuts set text into lines, keys, values and pieces, and converts words to numbers. Line readers
 * share takeLine, which moves the caller's position past each line feed, and both splitters share
 * eachPiece, so the copying and the view forms cut at the same places.
 */
#include "animset/AnimSetText.h"

#include <cstdlib>
#include <cstring>

#include "platform/ByteCopy.h"

namespace engine::extension {

namespace {

// The line at position without its line feed and one carriage return before it; false, with
// nothing moved, when no line feed follows.
bool takeLine(const std::string& text, std::size_t& position, std::string_view& line) {
    const std::size_t end = text.find('\n', position);
    if (end == std::string::npos) return false;
    line = std::string_view(text).substr(position, end - position);
    position = end + 1;
    // Files saved with CR LF read like LF files: otherwise the empty separator line would hold
    // a CR and the header would swallow the blocks.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

template <class Piece>
void eachPiece(std::string_view text, char separator, const Piece& piece) {
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        piece(text.substr(start, at - start));
        start = at + 1;
    }
    // With a blank as separator, "1  2 " gives "1", "" and "2": the doubled blank yields an empty
    // piece, the trailing one nothing. Empty text gives no pieces.
    if (start < text.size()) piece(text.substr(start));
}

// The conversion on a terminated copy of the word; short words are copied on the stack.
template <class Convert>
auto onTerminated(std::string_view word, const Convert& convert) {
    // The C conversions need a terminating zero, which a view lacks. Words of up to 63 characters
    // fit here with their zero; longer ones go through a string.
    char small[64];
    if (word.size() < sizeof small) {
        copyBytes(small, word.data(), word.size());
        small[word.size()] = '\0';
        return convert(static_cast<const char*>(small));
    }
    const std::string copy(word);
    return convert(copy.c_str());
}

}  // namespace

std::size_t leadingTabs(const std::string& text, std::size_t position) {
    std::size_t count = 0;
    while (position + count < text.size() && text[position + count] == '\t') ++count;
    return count;
}

bool readLine(const std::string& text, std::size_t& position, std::string& line, std::string& key,
              std::string& value) {
    std::string_view view;
    if (!takeLine(text, position, view)) return false;
    line.assign(view);
    // The position has already moved past the empty line, so a caller that stops here continues at
    // the line after it.
    if (view.empty()) return false;
    // Only the first blank splits: "RootPos 10 20" gives the key "RootPos" and the value "10 20".
    // Leading TABs stay in the key.
    const std::size_t blank = view.find(' ');
    if (blank == std::string_view::npos) {
        key.assign(view);
        value.clear();
    } else {
        key.assign(view.substr(0, blank));
        value.assign(view.substr(blank + 1));
    }
    return true;
}

bool readLineValue(const std::string& text, std::size_t& position, std::string_view& value) {
    std::string_view view;
    if (!takeLine(text, position, view) || view.empty()) return false;
    const std::size_t blank = view.find(' ');
    value = blank == std::string_view::npos ? std::string_view() : view.substr(blank + 1);
    return true;
}

std::string_view readValue(const std::string& text, std::size_t& position) {
    std::string_view value;
    return readLineValue(text, position, value) ? value : std::string_view();
}

std::size_t lineContentEnd(const std::string& text, std::size_t position) {
    std::size_t end = text.find('\n', position);
    if (end == std::string::npos) end = text.size();
    // The test against position keeps the step back inside this line, and avoids reading before
    // the text when an empty line starts at 0.
    if (end > position && text[end - 1] == '\r') --end;
    return end;
}

void splitString(const std::string& text, char separator, std::vector<std::string>& parts) {
    parts.clear();
    eachPiece(text, separator, [&](std::string_view piece) { parts.emplace_back(piece); });
}

TextPieces::TextPieces(std::string_view text, char separator) {
    eachPiece(text, separator, [&](std::string_view piece) {
        // Of 14 pieces, 12 land in held_ and the last two in more_ at 0 and 1, the split that
        // operator[] undoes by subtracting kHeld.
        if (count_ < kHeld) held_[count_] = piece;
        else more_.push_back(piece);
        ++count_;
    });
}

std::vector<std::string> TextPieces::strings() const {
    std::vector<std::string> out;
    out.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) out.emplace_back((*this)[i]);
    return out;
}

float wordToFloat(std::string_view word) {
    return onTerminated(word, [](const char* s) { return std::strtof(s, nullptr); });
}
// A word that starts with no number gives 0; a value out of range is clamped to the limits of long
// long.
long long wordToInteger(std::string_view word) {
    return onTerminated(word, [](const char* s) { return std::strtoll(s, nullptr, 10); });
}
int wordToInt(std::string_view word) {
    return onTerminated(word, [](const char* s) { return std::atoi(s); });
}
double wordToDouble(std::string_view word) {
    return onTerminated(word, [](const char* s) { return std::atof(s); });
}

// Pieces compare as numbers, not text, so "0.10" is higher than "0.9". When the shared pieces are
// equal the longer version wins: "0.4" is lower than "0.4.0".
int compareVersion(const std::string& a, const std::string& b) {
    std::vector<std::string> pa, pb;
    splitString(a, '.', pa);
    splitString(b, '.', pb);
    for (std::size_t i = 0; i < pa.size(); ++i) {
        if (i >= pb.size()) return 1;
        const int x = std::atoi(pa[i].c_str()), y = std::atoi(pb[i].c_str());
        if (x < y) return -1;
        if (x > y) return 1;
    }
    return pa.size() < pb.size() ? -1 : 0;
}

}  // namespace engine::extension
