/*
 * Writes JSON text as a stream, with line breaks chosen from announced counts and line limits.
 * BaseJSONWriter keeps the state of the open block and a stack of its parents, and decides when a
 * separator or line break is due; JSONWriter puts the characters into its output string. Each
 * value or nested block first passes through advance(), then through the hook that writes it.
 * Inside an object the writes alternate between key and value, so callers must keep to that order
 * and close each block they open.
 */
#include "engine/3d/JSONWriter.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace engine::json {

// Steps the block to its next item. With a limit of 2 the third item makes linePos 3, which breaks
// the line; linePos then returns to 1, not 0, because that item is the first on the new line. In
// an object only the keys are counted.
void BaseJSONWriter::advance() {
    Block& b = m_current;
    if (b.kind == kObject) {
        b.keyFlag = !b.keyFlag;
        if (!b.keyFlag) return;  // the value of the key just written: no separator, not counted
    }
    ++b.linePos;
    const bool lineBreak = b.linePos > b.lineLimit;
    const bool first = b.written == 0;
    ++b.written;
    nextValue(first, lineBreak);
    if (b.linePos > b.lineLimit) b.linePos = 1;
}

void BaseJSONWriter::beginBlock(int32_t kind, int64_t count, uint32_t lineLimit) {
    // Comes before the push, so that the new block counts as an item, or a key's value, of its
    // parent and gets the parent's separator.
    advance();
    m_stack.push_back(m_current);
    m_current = Block{kind, count, 0, lineLimit, 0, false};
    // With a limit of 12, an announced 12 is small and 13 is not. An unknown count, below 0, never
    // is.
    const bool small = count >= 0 && count <= int64_t(lineLimit);
    if (kind == kObject)
        openObject(count < 0, count, small);
    else
        openArray(count < 0, count, small);
}

void BaseJSONWriter::endBlock() {
    // Refers to m_current itself, so the closing hook has to run before the parent is restored.
    // The small test uses the announced count again, not the number written, so that the closing
    // bracket matches the opening one.
    const Block& b = m_current;
    const bool small = b.count >= 0 && b.count <= int64_t(b.lineLimit);
    if (b.kind == kObject)
        closeObject(b.count < 0, b.written, small);
    else
        closeArray(b.count < 0, b.written, small);
    // A close without an open (a caller fault) stays at the top level.
    if (m_stack.empty()) {
        m_current = Block{};
        return;
    }
    m_current = m_stack.back();
    m_stack.pop_back();
}

void BaseJSONWriter::write(const char* value) {
    // The separator belongs in front of the value, so advance() goes first.
    advance();
    writeValue(value, keyDue());
}

void BaseJSONWriter::write(int value) {
    advance();
    writeValue(static_cast<int32_t>(value), keyDue());
}

void BaseJSONWriter::write(float value) {
    advance();
    writeValue(value, keyDue());
}

void BaseJSONWriter::write(bool value) {
    advance();
    writeValue(value, keyDue());
}

template <typename T>
void BaseJSONWriter::writeNumbers(const T* values, size_t count, uint32_t lineLimit) {
    // Replaced before the block opens, since both the small test and the line breaks use the
    // limit.
    if (lineLimit == kDefaultLineLimitRequest) lineLimit = kDefaultLineLimit;
    beginBlock(kArray, static_cast<int64_t>(count), lineLimit);
    for (size_t i = 0; i < count; ++i) {
        advance();
        // The cast to int32_t turns the unsigned 0xFFFFFFFF of an empty blend-shape slot into -1.
        if constexpr (std::is_same_v<T, float>)
            writeValue(values[i], false);
        else
            writeValue(static_cast<int32_t>(values[i]), false);
    }
    endBlock();
}

void BaseJSONWriter::writeArray(const std::vector<float>& values, uint32_t lineLimit) {
    writeNumbers(values.data(), values.size(), lineLimit);
}

void BaseJSONWriter::writeArray(const std::vector<uint16_t>& values, uint32_t lineLimit) {
    writeNumbers(values.data(), values.size(), lineLimit);
}

void BaseJSONWriter::writeArray(const std::vector<uint32_t>& values, uint32_t lineLimit) {
    writeNumbers(values.data(), values.size(), lineLimit);
}

void BaseJSONWriter::writeArray(const float* values, size_t count, uint32_t lineLimit) {
    writeNumbers(values, count, lineLimit);
}

void appendFixed6(std::string& out, double value) {
    char text[360];  // the widest double in fixed notation with six decimals
    // Leaves one character free in front for the blank. 1.5 becomes " 1.500000" and -1.5
    // "-1.500000", so the two are equally wide.
    char* p = text + 1;
    const std::to_chars_result r = std::to_chars(p, text + sizeof text, value, std::chars_format::fixed, 6);
    // The blank stands where a non-negative number's sign would; every result is wider than 8.
    if (*p != '-') *--p = ' ';
    out.append(p, r.ptr);
}

// Pads to at least three characters: 5 gives "  5", -1 gives " -1", and 123 gives " 123", as its
// blank for the sign stays.
void appendPaddedInt(std::string& out, int32_t value) {
    char text[16];
    char* p = text + 1;
    const std::to_chars_result r = std::to_chars(p, text + sizeof text, value);
    if (*p != '-') *--p = ' ';
    for (ptrdiff_t width = r.ptr - p; width < 3; ++width) out.push_back(' ');
    out.append(p, r.ptr);
}

void JSONWriter::newLine() {
    m_out.append("\r\n", 2);
    m_out.append(static_cast<size_t>(m_depth), '\t');
}

void JSONWriter::open(char brace, bool small) {
    m_out.push_back(brace);
    // The depth grows for a small block too, so that a line break inside it is still indented by
    // its nesting.
    ++m_depth;
    if (!small) newLine();
}

void JSONWriter::close(char brace, bool small) {
    // The depth drops before the line break, which puts the bracket level with the line that
    // opened the block. At 0 it stays, because a negative depth would turn into a huge tab count
    // in newLine().
    if (m_depth > 0) --m_depth;
    if (!small) newLine();
    m_out.push_back(brace);
}

void JSONWriter::openObject(bool, int64_t, bool small) { open('{', small); }
void JSONWriter::closeObject(bool, uint64_t, bool small) { close('}', small); }
void JSONWriter::openArray(bool, int64_t, bool small) { open('[', small); }
void JSONWriter::closeArray(bool, uint64_t, bool small) { close(']', small); }

void JSONWriter::nextValue(bool first, bool lineBreak) {
    // The first item needs no line break either: open() has already made one unless the block is
    // small.
    if (first) return;
    m_out.append(", ", 2);
    if (lineBreak) newLine();
}

void JSONWriter::writeValue(int32_t value, bool key) {
    appendPaddedInt(m_out, value);
    keySeparator(key);
}

// Infinity, 0x7F800000, becomes 0x7E800000, which is 2 to the power of 126.
void JSONWriter::writeValue(float value, bool key) {
    // Infinities and NaNs lose exponent bit 24 and so stay finite numbers a JSON reader takes.
    if (!std::isfinite(value)) value = std::bit_cast<float>(std::bit_cast<uint32_t>(value) & ~(1u << 24));
    appendFixed6(m_out, value);
    keySeparator(key);
}

void JSONWriter::writeValue(bool value, bool key) {
    m_out.append(value ? "true" : "false");
    keySeparator(key);
}

void JSONWriter::writeValue(const char* value, bool key) {
    static const char kHex[] = "0123456789abcdef";
    m_out.push_back('"');
    for (const char* c = value; *c; ++c) {
        // Where char is signed, bytes from 0x80 up would be negative and fall under the
        // control-character test below; the cast prevents that.
        const unsigned char ch = static_cast<unsigned char>(*c);
        switch (ch) {
            case '"': m_out.append("\\\"", 2); break;
            case '\\': m_out.append("\\\\", 2); break;
            case '\b': m_out.append("\\b", 2); break;
            case '\f': m_out.append("\\f", 2); break;
            case '\n': m_out.append("\\n", 2); break;
            case '\r': m_out.append("\\r", 2); break;
            case '\t': m_out.append("\\t", 2); break;
            default:
                if (ch < 0x20) {
                    const char escape[6] = {'\\', 'u', '0', '0', kHex[ch >> 4], kHex[ch & 15]};
                    m_out.append(escape, 6);
                } else {
                    m_out.push_back(*c);  // other bytes (UTF-8, GBK) as they are
                }
        }
    }
    m_out.push_back('"');
    keySeparator(key);
}

}  // namespace engine::json
