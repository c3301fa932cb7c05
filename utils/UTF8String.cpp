/*
 * Edits and measures UTF-8 text through two views of one string: the raw bytes in text_ and the
 * displayed characters in characters_. Access by character goes through list(), which splits the
 * text on first use; edits change that list and then rebuild the bytes from it, so both agree
 * afterwards. The UTF-16 position methods bypass the list and walk code points directly.
 */
#include "utils/UTF8String.h"

#include <algorithm>

#include "utils/GbkConvert.h"
#include "utils/UTF8StringSplit.h"

namespace engine {

namespace {

// Calls take(units) with each code point's UTF-16 units (a four-byte character is a surrogate
// pair) until it answers false. Malformed text takes nothing.
template <class Take>
void forEachUnitCount(std::string_view text, Take take) {
    // Lengths are gathered in full before take runs, so a bad sequence at the very end still
    // leaves the callers' sum at 0.
    std::vector<int> units;
    for (std::string_view rest = text; !rest.empty();) {
        const size_t length = utf8CharLength(rest);
        if (length == 0) return;
        units.push_back(length == 4 ? 2 : 1);
        rest.remove_prefix(length);
    }
    for (const int n : units)
        if (!take(n)) break;
}

}  // namespace

UTF8String::UTF8String(std::string_view text, bool separateCodePoints)
    : text_(text), separateCodePoints_(separateCodePoints) {}

UTF8String::~UTF8String() = default;

std::vector<std::string>& UTF8String::list() {
    // An empty list beside non-empty text means it is not split yet; an edit without this step
    // would rebuild the text from nothing.
    if (characters_.empty() && !text_.empty()) SplitUTF8Characters(text_, characters_, separateCodePoints_);
    return characters_;
}

void UTF8String::rebuildText() {
    text_.clear();
    for (const std::string& ch : characters_) text_ += ch;
}

void UTF8String::setString(std::string_view text) {
    if (text == text_) return;
    text_ = text;
    SplitUTF8Characters(text_, characters_, separateCodePoints_);
}

int UTF8String::length() { return static_cast<int>(list().size()); }

std::string UTF8String::getCharAt(unsigned index) {
    const auto& chars = list();
    if (chars.empty()) return {};
    return chars[std::min<size_t>(index, chars.size() - 1)];
}

const std::vector<std::string>& UTF8String::characters() { return list(); }

std::string UTF8String::getSubString(int start, int end) {
    const auto& chars = list();
    const long count = static_cast<long>(chars.size());
    // With five characters, -3 and -1 become 2 and 4, which gives characters 2 and 3; an end
    // before the start is raised to it and gives an empty result.
    long from = start < 0 ? start + count : start;
    long to = end < 0 ? end + count : end;
    from = std::max(from, 0L);
    to = std::min(std::max(to, from), count);
    std::string out;
    for (long i = from; i < to; ++i) out += chars[i];
    return out;
}

void UTF8String::insertString(std::string_view text, unsigned position) {
    auto& chars = list();
    std::vector<std::string> inserted;
    SplitUTF8Characters(text, inserted, false);
    const size_t at = std::min<size_t>(position, chars.size());
    chars.insert(chars.begin() + static_cast<long>(at), inserted.begin(), inserted.end());
    rebuildText();
}

// The -1 becomes the largest unsigned value, which insertString clamps to the list's size.
void UTF8String::appendString(std::string_view text) { insertString(text, static_cast<unsigned>(-1)); }

void UTF8String::deleteCharactersInRange(unsigned start, unsigned count) {
    auto& chars = list();
    if (start >= chars.size()) return;
    const size_t removed = std::min<size_t>(count, chars.size() - start);
    chars.erase(chars.begin() + start, chars.begin() + static_cast<long>(start + removed));
    rebuildText();
}

std::string UTF8String::toGBK() const { return ConvertUTF8ToGBK(text_); }

bool UTF8String::hasChineseChar() const { return IsChineseGBK(ConvertUTF8ToGBK(text_)); }

int UTF8String::snapUnitOffset(int position) const {
    int sum = 0;
    forEachUnitCount(text_, [&](int units) {
        // For units 1, 2, 1 and position 2 the sum goes 0, 1, 3 and stops, so a position inside a
        // surrogate pair moves to its end.
        if (sum >= position) return false;
        sum += units;
        return true;
    });
    return sum;
}

int UTF8String::getUTF16Pos(unsigned count) const {
    int sum = 0;
    unsigned seen = 0;
    forEachUnitCount(text_, [&](int units) {
        if (seen++ >= count) return false;
        sum += units;
        return true;
    });
    return sum;
}

}  // namespace engine
