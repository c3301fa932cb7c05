/*
 * Converts text between UTF-8 and an extended GBK by table lookup, and looks for Chinese
 * characters in the latter. Where the table has no code for a character whose UTF-8 lead byte is
 * 0xE2, 0xE3 or 0xF0, an escape byte replaces the lead and the remaining UTF-8 bytes follow
 * unchanged, so the character survives the way back. Both directions write through a buffer sized
 * beforehand and trimmed at the end. Code that reads the extended form must step over escaped
 * characters whole, since their bytes are not GBK pairs.
 */
#include "utils/GbkConvert.h"

#include "engine/base/Log.h"
#include "utils/GbkTables.h"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {

// Affects only ConvertUTF8ToGBK, which then returns its input unchanged; atomic so that another
// thread may switch it during conversions.
std::atomic<bool> s_utf8ToGbkPassThrough{false};

// 0x80 and 0xFF are not GBK lead bytes and 0x7F is a control character, so no ordinary pair starts
// with these.
constexpr unsigned char kEscapeE2 = 0x7F;
constexpr unsigned char kEscapeE3 = 0x80;
constexpr unsigned char kEscapeF0 = 0xFF;

// Bytes after an escape byte, or 0 when b is not one.
size_t escapeTail(unsigned char b) {
    switch (b) {
        case kEscapeE2:
        case kEscapeE3: return 2;
        case kEscapeF0: return 3;
        default: return 0;
    }
}

unsigned char utf8LeadOfEscape(unsigned char b) {
    return b == kEscapeE2 ? 0xE2 : b == kEscapeE3 ? 0xE3 : 0xF0;
}

// Writes a BMP code point as UTF-8; answers the position after it.
unsigned char* putUtf8(unsigned char* out, uint32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | cp >> 6);
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xE0 | cp >> 12);
        *out++ = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Output written straight into a string sized for the worst case; finish() trims it.
class OutputBuffer {
public:
    // next_ points into the string, so the string must not be changed elsewhere before finish().
    // Writes are not bounds-checked: the capacity must cover the worst case.
    OutputBuffer(std::string& out, size_t capacity) : out_(out) {
        out_.resize(capacity);
        next_ = reinterpret_cast<unsigned char*>(out_.data());
    }
    void finish() { out_.resize(static_cast<size_t>(next_ - reinterpret_cast<unsigned char*>(out_.data()))); }
    unsigned char*& next() { return next_; }
    void put(unsigned char b) { *next_++ = b; }
    void copy(const unsigned char* from, size_t count) {
        for (size_t i = 0; i < count; ++i) *next_++ = from[i];
    }

private:
    std::string& out_;
    unsigned char* next_;
};

}  // namespace

void SetUTF8ToGBKPassThrough(bool passThrough) { s_utf8ToGbkPassThrough = passThrough; }

int GBK_to_UTF8(std::string_view source, std::string& out) {
    out.clear();
    if (source.empty()) return -1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(source.data());
    const size_t count = source.size();
    // Plain ASCII (most names) is its own UTF-8: one copy, no worst-case buffer.
    if (std::all_of(bytes, bytes + count, [](unsigned char b) { return b < 0x7F; })) {
        out.assign(source);
        return 0;
    }
    const uint16_t* toUnicode = gbk::toUnicodeTable();
    OutputBuffer buffer(out, count * 3);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        // The bound is 0x7F, not 0x80, because 0x7F is an escape here.
        if (b < 0x7F) {
            buffer.put(b);
        } else if (const size_t tail = escapeTail(b)) {
            // The escape needs tail more bytes after position i. On failure out keeps the text
            // converted so far.
            if (count - i <= tail) {
                logErrorDebug("GBK_to_UTF8: error GBK string!: errPos:%u in %.*s", static_cast<unsigned>(i),
                         static_cast<int>(source.size()), source.data());
                buffer.finish();
                return -1;
            }
            buffer.put(utf8LeadOfEscape(b));
            buffer.copy(bytes + i + 1, tail);
            i += tail;
        } else if (++i < count) {  // a lead byte: the pair is looked up, an unmapped one dropped
            if (const uint16_t cp = toUnicode[gbk::tableIndex(b, bytes[i])]) buffer.next() = putUtf8(buffer.next(), cp);
        }
    }
    buffer.finish();
    return 0;
}

// The result code is ignored, so text with a cut escape yields the part before it.
std::string ConvertGBKToUTF8(std::string_view text) {
    std::string out;
    if (!text.empty()) GBK_to_UTF8(text, out);
    return out;
}

std::string ConvertUTF8ToGBK(std::string_view text) {
    if (s_utf8ToGbkPassThrough) return std::string(text);
    const uint16_t* toGbk = gbk::toGbkTable();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t count = text.size();
    std::string out;
    OutputBuffer buffer(out, count * 2);
    auto putCode = [&buffer](uint16_t code) {
        buffer.put(static_cast<unsigned char>(code >> 8));
        buffer.put(static_cast<unsigned char>(code & 0xFF));
    };
    for (size_t i = 0; i < count;) {
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            // 0x7F is dropped, as GBK_to_UTF8 would read it as an escape and take the two bytes
            // after it for its tail.
            if (b != kEscapeE2) buffer.put(b);
            i += 1;
        } else if (b < 0xC2) {
            i += 1;
        } else if (b < 0xE0) {
            // A character cut off at the end of the text is left out.
            if (count - i < 2) break;
            if (const uint16_t code = toGbk[(b & 0x1Fu) << 6 | (bytes[i + 1] & 0x3Fu)]) putCode(code);
            i += 2;
        } else if (b < 0xF0) {
            if (count - i < 3) break;
            // Payload groups of 4, 6 and 6 bits: E4 B8 AD gives 0x4E2D, and the index cannot
            // exceed 0xFFFF.
            const uint32_t cp = (b & 0x0Fu) << 12 | (bytes[i + 1] & 0x3Fu) << 6 | (bytes[i + 2] & 0x3Fu);
            if (const uint16_t code = toGbk[cp]) {
                putCode(code);
            } else if (b == 0xE2 || b == 0xE3) {
                // Only these two leads have an escape; an unmapped character with another
                // three-byte lead is dropped.
                buffer.put(b == 0xE2 ? kEscapeE2 : kEscapeE3);
                buffer.copy(bytes + i + 1, 2);
            }
            i += 3;
        } else {
            if (count - i < 4) break;
            if (b == 0xF0) {
                buffer.put(kEscapeF0);
                buffer.copy(bytes + i + 1, 3);
            }
            i += 4;
        }
    }
    buffer.finish();
    return out;
}

bool IsChineseGBK(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t count = text.size();
    for (size_t i = 0; i + 1 < count; ++i) {
        const unsigned char b = bytes[i];
        if (const size_t tail = escapeTail(b)) {
            i += tail;
        } else if (b >= 0x80) {
            const unsigned code = b << 8 | bytes[i + 1];
            // The pair is compared as one number, so 0xD6D0 falls in the first range while the
            // full-width comma, 0xA3AC, falls in none.
            if ((code >= 0xB0A1 && code <= 0xF7FE) || (code >= 0x8140 && code <= 0xA0FE) ||
                (code >= 0xAA40 && code <= 0xFEA0))
                return true;
            i += 1;
        }
    }
    return false;
}

}  // namespace engine
