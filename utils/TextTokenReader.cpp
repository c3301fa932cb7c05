/*
 * Walks a text with a single cursor and cuts it into tokens, numbers, lines, key values and
 * bracketed sections. Blanks, tabs and commas separate tokens, line ends do so too unless the
 * caller asks to stop there, and a zero byte ends the text. The token methods share one skipping
 * step and go on where the last call left the cursor; a restart flag moves it back to the
 * beginning first. The text is either a copy the reader owns or memory borrowed from the caller.
 */
#include "utils/TextTokenReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/ByteCopy.h"

namespace engine {
namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// One look-up per byte in the token loops, which see every byte of a text.
constexpr auto kEndsToken = [] {
    std::array<bool, 256> ends{};
    for (const char c : {'\0', ' ', '\t', ',', '\r', '\n'}) ends[static_cast<unsigned char>(c)] = true;
    return ends;
}();
bool endsToken(char c) { return kEndsToken[static_cast<unsigned char>(c)]; }

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The standard decimal conversion: leading white space, optional sign, digits up to the first
// other character, clamped to the 32-bit range instead of overflowing. Values (key values too)
// may have any number of digits: past the range the sum stops growing, as it is clamped anyway.
int32_t decimalInt(const char* token) {
    while (isSpace(*token)) ++token;
    const bool negative = *token == '-';
    if (*token == '-' || *token == '+') ++token;
    // Far outside 32 bits, yet low enough that one more multiplication by ten still fits in 64
    // bits. Stopping there leaves the clamped result the same.
    constexpr long long kBeyondTheRange = 1LL << 40;
    long long value = 0;
    for (; isDigit(*token); ++token)
        if (value < kBeyondTheRange) value = value * 10 + (*token - '0');
    return int32_t(std::clamp<long long>(negative ? -value : value, INT32_MIN, INT32_MAX));
}

// strtod's value for the token. Plain decimal numbers take from_chars, which rounds as strtod
// does; hexadecimal, infinities, NaN, white space and values out of range are left to strtod.
double decimalReal(const char* token, size_t length) {
    const char* digits = token + (*token == '+' || *token == '-');
    if ((isDigit(*digits) || *digits == '.') && !(digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))) {
        double value = 0;
        // from_chars takes a leading minus but no plus, so a plus is stepped over.
        const char* from = *token == '+' ? digits : token;
        const auto [end, error] = std::from_chars(from, token + length, value);
        if (error == std::errc() && end != from) return value;
    }
    // Needs a zero-terminated token, as strtod gets no length.
    return std::strtod(token, nullptr);
}

int digitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    // A digit too large for the base ends the number like any other character: '2' in base 2 gives
    // -1.
    return v < base ? v : -1;
}

int32_t prefixedInt(const char* digits, int base) {
    uint32_t value = 0;
    // Unsigned arithmetic wraps, so just the low 32 bits remain: the digits FFFFFFFF in base 16
    // give -1 after the cast.
    for (int d; (d = digitValue(*digits, base)) >= 0; ++digits) value = value * uint32_t(base) + uint32_t(d);
    return int32_t(value);
}

}  // namespace

CTextTokenReader::CTextTokenReader() = default;

CTextTokenReader::CTextTokenReader(std::string_view text) {
    // Without a zero byte find answers npos, the largest size_t, so the minimum is the full size.
    const size_t copied = std::min(text.size(), text.find('\0'));
    adoptCopy(text.data(), copied);
    // The length is the copy's: binary readers take text and length as one block.
    length_ = int32_t(std::min<size_t>(copied, INT32_MAX));
}

CTextTokenReader::~CTextTokenReader() { release(); }

// Frees the text only when it is owned and resets the reader to empty, so calling it twice does no
// harm.
void CTextTokenReader::release() {
    if (owns_) delete[] text_;
    text_ = cursor_ = end_ = nullptr;
    last_ = {};
    length_ = 0;
    owns_ = true;
}

void CTextTokenReader::adoptCopy(const char* bytes, size_t size) {
    // One byte more than the text, for the terminating zero.
    char* copy = new char[size + 1];
    copyBytes(copy, bytes, size);
    copy[size] = '\0';
    text_ = cursor_ = copy;
    end_ = copy + size;
    owns_ = true;
}

bool CTextTokenReader::SetData(const char* bytes, int32_t size, bool copy) {
    // The old text goes first, so a refused call leaves the reader empty. It also means that bytes
    // must not point into text this reader owns.
    release();
    if (size < 0 || (size > 0 && bytes == nullptr)) return false;
    if (copy) {
        char* owned = new (std::nothrow) char[size_t(size) + 1];
        if (!owned) return false;
        copyBytes(owned, bytes, size_t(size));
        owned[size] = '\0';
        text_ = owned;
        owns_ = true;
    } else {
        // Borrowed, not copied: the caller has to keep the bytes alive and in place while the
        // reader uses them.
        text_ = bytes;
        owns_ = false;
    }
    cursor_ = text_;
    end_ = text_ + size;
    length_ = size;
    return true;
}

std::string_view CTextTokenReader::rest() const {
    if (!cursor_ || cursor_ >= end_) return {};
    const void* nul = std::memchr(cursor_, '\0', size_t(end_ - cursor_));
    return {cursor_, size_t((nul ? static_cast<const char*>(nul) : end_) - cursor_)};
}

std::string_view CTextTokenReader::view() const {
    if (!text_) return {};
    const void* nul = std::memchr(text_, '\0', size_t(end_ - text_));
    return {text_, size_t((nul ? static_cast<const char*>(nul) : end_) - text_)};
}

// Moves the cursor to the start of the next token and answers whether there is one. When stopped
// by a line end, it reports that character in ended and answers false.
bool CTextTokenReader::toToken(bool restart, bool stopAtLineEnd, char& ended) {
    ended = '\0';
    if (restart) cursor_ = text_;
    if (!cursor_) return false;
    const char* const end = end_;
    const char* p = cursor_;
    for (; p < end; ++p) {
        const char c = *p;
        if (isSeparator(c)) continue;
        if (!isLineEnd(c)) break;
        if (stopAtLineEnd) {
            // The cursor stays on the line end, so further calls with stopAtLineEnd stop here
            // again; a call without it moves on to the next line.
            cursor_ = p;
            ended = c;
            return false;
        }
    }
    cursor_ = p;
    return at(p) != '\0';
}

std::string_view CTextTokenReader::scanToken(bool restart, bool stopAtLineEnd, char& ended) {
    // Cleared up front, so a failed scan does not leave the previous token behind.
    last_ = {};
    if (!toToken(restart, stopAtLineEnd, ended)) return {};
    const char* const end = end_;
    const char* const start = cursor_;
    const char* p = start;
    while (p < end && !endsToken(*p)) ++p;
    cursor_ = p;
    // The character that ended the token is reported but not consumed; the next skipping step
    // deals with it.
    ended = at(p);
    last_ = {start, size_t(p - start)};
    return last_;
}

// Copies the next token, cut to fit and zero-terminated, and answers the character that ended it.
// With bufferSize 4, "abcdef" is stored as "abc", yet the cursor passes the whole token. If no
// token is found, the buffer is not written.
char CTextTokenReader::NextToken(char* buffer, size_t bufferSize, bool restart, bool stopAtLineEnd) {
    char ended;
    if (!toToken(restart, stopAtLineEnd, ended)) return ended;
    // Tokens are short: copying while scanning beats a scan and a memcpy call.
    const char* const end = end_;
    const char* p = cursor_;
    const size_t room = bufferSize ? bufferSize - 1 : 0;
    size_t n = 0;
    for (; p < end && !endsToken(*p); ++p)
        if (n < room) buffer[n++] = *p;
    if (bufferSize) buffer[n] = '\0';
    cursor_ = p;
    return at(p);
}

std::string_view CTextTokenReader::NextTokenView(bool restart, bool stopAtLineEnd) {
    char ended;
    // The view is capped, but the cursor is already past the full token, so the cut-off tail is
    // not read as another token.
    return scanToken(restart, stopAtLineEnd, ended).substr(0, kTextTokenMax);
}

size_t CTextTokenReader::readNumberToken(NumberToken& token, bool restart, bool stopAtLineEnd) {
    char ended;
    const std::string_view whole = scanToken(restart, stopAtLineEnd, ended);
    const size_t n = std::min(whole.size(), kNumberTokenMax);
    // A copy of the buffer's fixed size is a few moves where the text holds that many bytes.
    if (n && size_t(end_ - whole.data()) >= sizeof token) std::memcpy(token, whole.data(), sizeof token);
    else if (n) std::memcpy(token, whole.data(), n);
    // Has to follow the copy, because the fixed-size one also brings in text from behind the
    // token.
    token[n] = '\0';
    return n;
}

// Looks ahead with its own pointer: asking does not move the cursor.
bool CTextTokenReader::AtEnd() const {
    if (!cursor_) return true;
    const char* p = cursor_;
    while (at(p) != '\0' && (isSeparator(at(p)) || isLineEnd(at(p)))) ++p;
    return at(p) == '\0';
}

// Reads a number in one of three notations: "b101" gives 5, "xFF" gives 255 and other tokens are
// read as decimal. A prefix without valid digits gives 0, while kMissingInt stands for no token at
// all.
int32_t CTextTokenReader::ReadInt(bool restart, bool stopAtLineEnd) {
    NumberToken token;
    if (readNumberToken(token, restart, stopAtLineEnd) == 0) return kMissingInt;
    if (token[0] == 'B' || token[0] == 'b') return prefixedInt(token + 1, 2);
    if (token[0] == 'X' || token[0] == 'x') return prefixedInt(token + 1, 16);
    return decimalInt(token);
}

// Stricter than ReadInt, which stops at the first bad digit: "b102" is refused here but read there
// as binary 10, which is 2.
bool CTextTokenReader::IsWholePrefixedInt(std::string_view token) {
    if (token.size() < 2) return false;
    const char prefix = token[0];
    const int base = prefix == 'B' || prefix == 'b' ? 2 : prefix == 'X' || prefix == 'x' ? 16 : 0;
    if (base == 0) return false;
    for (const char c : token.substr(1))
        if (digitValue(c, base) < 0) return false;
    return true;
}

float CTextTokenReader::ReadFloat(bool restart, bool stopAtLineEnd) {
    NumberToken token;
    const size_t length = readNumberToken(token, restart, stopAtLineEnd);
    if (length == 0) return kMissingFloat;
    return float(decimalReal(token, length));
}

std::string CTextTokenReader::ReadString(bool restart, bool stopAtLineEnd) {
    return std::string(NextTokenView(restart, stopAtLineEnd));
}

std::string CTextTokenReader::readUntil(const char* stops) {
    std::string out;
    // Zero is tested first because strchr would also find the terminator of stops. Characters
    // beyond the limit are dropped but still passed over, and the cursor ends on the stop
    // character.
    for (char c; (c = at(cursor_)) != '\0' && !std::strchr(stops, c); ++cursor_)
        if (out.size() < kTextTokenMax) out += c;
    return out;
}

// Skips blank lines and leading separators, then takes the rest of the line with its inner
// separators: "  a, b" gives "a, b". If nothing but separators and line ends is left, the cursor
// does not move.
std::string CTextTokenReader::ReadLine() {
    if (!cursor_) return {};
    const char* p = cursor_;
    while (at(p) != '\0' && (isSeparator(at(p)) || isLineEnd(at(p)))) ++p;
    if (at(p) == '\0') return {};
    cursor_ = p;
    return readUntil("\r\n");
}

const char* CTextTokenReader::Rewind() {
    cursor_ = text_;
    return text_;
}

// Answers a new reader over a copy of one section, or of the whole text when name is null, with
// comments removed. The copy makes the result independent of this reader's lifetime. A section
// that is not found gives null and leaves the cursor alone; success rewinds it.
std::unique_ptr<CTextTokenReader> CTextTokenReader::ExtractSection(const char* name, char openChar,
                                                                   char closeChar) {
    if (!text_) return nullptr;
    const std::string_view all = view();
    std::string_view section = all;
    if (name) {
        const std::string marker = openChar + std::string(name) + closeChar;
        const size_t markerAt = all.find(marker);
        if (markerAt == std::string_view::npos) return nullptr;
        // Steps over one character after the marker, normally the line break; the minimum keeps
        // substr from throwing when the marker ends the text.
        const size_t begin = std::min(all.size(), markerAt + marker.size() + 1);
        // The next openChar ends the section wherever it stands, even inside a value.
        const size_t stop = all.find(openChar, begin);
        section = all.substr(begin, stop == std::string_view::npos ? std::string_view::npos : stop - begin);
    }
    std::string copy;
    copy.reserve(section.size());
    for (size_t i = 0; i < section.size(); ++i) {
        if (section[i] == ';') {
            const size_t lineEnd = section.find('\n', i);
            if (lineEnd == std::string_view::npos) break;
            // Jumping to the line feed keeps it in the copy: "a ;x" and "b" on the next line
            // remain two lines.
            i = lineEnd;
        }
        copy += section[i];
    }
    auto reader = std::make_unique<CTextTokenReader>();
    reader->adoptCopy(copy.data(), copy.size());
    cursor_ = text_;
    return reader;
}

bool CTextTokenReader::findKeyValue(std::string_view key, std::string& value) {
    const std::string_view all = view();
    size_t from = size_t(cursor_ - text_);
    while (from <= all.size()) {
        const size_t found = all.find(key, from);
        if (found == std::string_view::npos) return false;
        from = found + 1;
        // A key counts only at the start of the text or right after a line feed, so "hp" is not
        // found inside "maxhp=5".
        if (found != 0 && all[found - 1] != '\n') continue;
        size_t p = found + key.size();
        while (p < all.size() && (all[p] == ' ' || all[p] == '\t')) ++p;
        // Only blanks may stand between key and equals sign, which keeps "hp" from matching
        // "hp2=5".
        if (p >= all.size() || all[p] != '=') continue;
        ++p;
        while (p < all.size() && (all[p] == ' ' || all[p] == '\t')) ++p;
        cursor_ = text_ + p;
        // The value ends at the first separator: "hp = 12,7" gives "12". The cursor stays behind
        // it, so the next search starts from there.
        value = readUntil(", \t\r\n");
        return true;
    }
    return false;
}

std::string CTextTokenReader::GetKeyValue(std::string_view key, bool restart) {
    if (restart) cursor_ = text_;
    if (!cursor_) return {};
    std::string value;
    if (findKeyValue(key, value)) return value;
    // A search from the middle wraps round once; the nested call has restart set and so cannot
    // repeat itself.
    if (!restart) return GetKeyValue(key, true);
    return {};
}

int32_t CTextTokenReader::GetKeyInt(std::string_view key, bool restart) {
    const std::string value = GetKeyValue(key, restart);
    // A missing key and an empty value both give kMissingInt. Binary and hexadecimal prefixes are
    // not recognised here: "x10" gives 0.
    return value.empty() ? kMissingInt : decimalInt(value.c_str());
}

std::string NormalizeSlashes(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

}  // namespace engine
