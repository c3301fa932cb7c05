/*
 * Cuts UTF-8 text into displayed characters by taking one encoded character at a time, classing it
 * as plain, modifier or joiner, and either starting a list entry or extending the last one.
 */
#include "utils/UTF8StringSplit.h"

namespace engine {

namespace {

enum class Joining { None, Modifier, Joiner };

Joining joiningOf(std::string_view ch) {
    if (ch == "\xE2\x80\x8D") return Joining::Joiner;
    if (ch == "\xEF\xB8\x8E" || ch == "\xEF\xB8\x8F") return Joining::Modifier;
    if (ch.size() == 4 && ch.substr(0, 3) == "\xF0\x9F\x8F") {
        const auto last = static_cast<unsigned char>(ch[3]);
        if (last >= 0xBB && last <= 0xBF) return Joining::Modifier;
    }
    return Joining::None;
}

}  // namespace

size_t utf8CharLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length;
    if (lead < 0x80) length = 1;
    else if ((lead & 0xE0) == 0xC0) length = 2;
    else if ((lead & 0xF0) == 0xE0) length = 3;
    else if (lead >= 0xF0) length = 4;
    else return 0;
    // A cut-off character fails here, before the loop reads its bytes: E4 B8 needs 3 bytes but has
    // 2.
    if (length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80 || b > 0xBF) return 0;
    }
    return length;
}

bool SplitUTF8Characters(std::string_view text, std::vector<std::string>& list, bool separateCodePoints) {
    list.clear();
    bool appendNext = false;
    while (!text.empty()) {
        const size_t length = utf8CharLength(text);
        if (length == 0) break;
        const std::string_view ch = text.substr(0, length);
        text.remove_prefix(length);
        const Joining joining = separateCodePoints ? Joining::None : joiningOf(ch);
        if (appendNext || joining != Joining::None) {
            // A joiner also claims the character after it, so man, joiner, woman gives one entry.
            // With no entry to extend, the joiner is dropped and the next character starts its
            // own.
            if (!list.empty()) list.back().append(ch);
            appendNext = joining == Joining::Joiner && !list.empty();
            continue;
        }
        list.emplace_back(ch);
    }
    return true;
}

}  // namespace engine

