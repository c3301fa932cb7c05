#include "utils/GbkConvert.h"

#include "engine/base/Log.h"
#include "utils/EncodingUtf8.h"
#include "utils/GbkTables.h"

#include <atomic>

namespace engine {

namespace {

std::atomic<bool> s_utf8ToGbkPassThrough{false};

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

void appendUtf8(std::string& out, uint32_t codePoint) {
    unsigned char bytes[6];
    out.append(reinterpret_cast<const char*>(bytes), EncodeUTF8Char(static_cast<int32_t>(codePoint), bytes));
}

}  // namespace

void SetUTF8ToGBKPassThrough(bool passThrough) { s_utf8ToGbkPassThrough = passThrough; }

int GBK_to_UTF8(std::string_view source, std::string& out) {
    out.clear();
    if (source.empty()) return -1;
    out.reserve(source.size() * 3);
    const auto* bytes = reinterpret_cast<const unsigned char*>(source.data());
    const size_t count = source.size();
    bool leadPending = false;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        if (leadPending) {
            leadPending = false;
            if (const uint16_t cp = gbk::codePointOf(bytes[i - 1], b)) appendUtf8(out, cp);
        } else if (const size_t tail = escapeTail(b)) {
            if (count - i <= tail) {
                logError("GBK_to_UTF8: error GBK string!: errPos:%u in %.*s", static_cast<unsigned>(i),
                              static_cast<int>(source.size()), source.data());
                return -1;
            }
            out.push_back(static_cast<char>(utf8LeadOfEscape(b)));
            out.append(source.substr(i + 1, tail));
            i += tail;
        } else if (b >= 0x81) {
            leadPending = true;
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    return 0;
}

std::string ConvertGBKToUTF8(std::string_view text) {
    std::string out;
    if (!text.empty()) GBK_to_UTF8(text, out);
    return out;
}

std::string ConvertUTF8ToGBK(std::string_view text) {
    if (s_utf8ToGbkPassThrough) return std::string(text);
    std::string out;
    out.reserve(text.size() * 2);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t count = text.size();
    auto writeCode = [&out](uint16_t code) {
        out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
    };
    for (size_t i = 0; i < count;) {
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            if (b != kEscapeE2) out.push_back(static_cast<char>(b));
            i += 1;
        } else if (b < 0xC2) {
            i += 1;
        } else if (b < 0xE0) {
            if (count - i < 2) break;
            if (const uint16_t code = gbk::codeOf((b & 0x1Fu) << 6 | (bytes[i + 1] & 0x3Fu))) writeCode(code);
            i += 2;
        } else if (b < 0xF0) {
            if (count - i < 3) break;
            const uint32_t cp = (b & 0x0Fu) << 12 | (bytes[i + 1] & 0x3Fu) << 6 | (bytes[i + 2] & 0x3Fu);
            if (const uint16_t code = gbk::codeOf(cp)) {
                writeCode(code);
            } else if (b == 0xE2 || b == 0xE3) {
                out.push_back(static_cast<char>(b == 0xE2 ? kEscapeE2 : kEscapeE3));
                out.append(text.substr(i + 1, 2));
            }
            i += 3;
        } else {
            if (count - i < 4) break;
            if (b == 0xF0) {
                out.push_back(static_cast<char>(kEscapeF0));
                out.append(text.substr(i + 1, 3));
            }
            i += 4;
        }
    }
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
            if ((code >= 0xB0A1 && code <= 0xF7FE) || (code >= 0x8140 && code <= 0xA0FE) ||
                (code >= 0xAA40 && code <= 0xFEA0))
                return true;
            i += 1;
        }
    }
    return false;
}

}  // namespace engine
