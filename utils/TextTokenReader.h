#pragma once
// Tokenizer of the engine's own text resource formats (effects, render styles, palette
// projects, sprite configurations...). It walks a NUL-terminated byte text with a cursor:
// separated tokens, whole lines, bracketed sections and key=value lines. It also serves as a
// plain byte block for loaders that read binary headers (text() and length()).
//
// Absent numbers read as sentinels that callers compare against: kMissingInt and
// kMissingFloat. Tokens longer than their buffer (15 characters for numbers, 511 for strings,
// lines and values) are cut; the cursor still moves past the whole token.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class CTextTokenReader {
public:
    static constexpr int32_t kMissingInt = 0x12345678;
    static constexpr float kMissingFloat = 305419904.0f;  // nearest float to 0x12345678
    static constexpr size_t kNumberTokenMax = 15;
    static constexpr size_t kTextTokenMax = 511;

    CTextTokenReader();
    // Copies the text up to its first NUL into an owned buffer; length() is the copy's size.
    explicit CTextTokenReader(std::string_view text);
    ~CTextTokenReader();
    CTextTokenReader(const CTextTokenReader&) = delete;
    CTextTokenReader& operator=(const CTextTokenReader&) = delete;

    // With copy the bytes are copied behind a NUL and owned; without it they are borrowed
    // (reads never go past size bytes, whether or not they are NUL-terminated).
    bool SetData(const char* bytes, int32_t size, bool copy);

    // Reads the next token into buffer (at most bufferSize - 1 characters and a NUL) and
    // returns the character that ended it: 0 at the end of the text, or the line end where
    // stopAtLineEnd stopped before any token (buffer untouched then).
    char NextToken(char* buffer, size_t bufferSize, bool restart = false, bool stopAtLineEnd = false);
    // The token NextToken would copy into a buffer of kTextTokenMax + 1, borrowed from the text
    // (valid while the text is); empty where NextToken leaves its buffer untouched.
    std::string_view NextTokenView(bool restart = false, bool stopAtLineEnd = false);
    int32_t ReadInt(bool restart = false, bool stopAtLineEnd = false);
    // Whether ReadInt reads the whole token in base 2 or 16: a leading B/b or X/x and nothing but
    // digits of that base after it.
    static bool IsWholePrefixedInt(std::string_view token);
    float ReadFloat(bool restart = false, bool stopAtLineEnd = false);
    std::string ReadString(bool restart = false, bool stopAtLineEnd = false);
    std::string ReadLine();
    // No token is left: only separators and line ends stand before the end of the text.
    bool AtEnd() const;
    const char* Rewind();

    // The text after the marker openChar+name+closeChar up to the next openChar, with ';'
    // comments removed; the whole text when name is null. Null when there is no text or no
    // marker.
    std::unique_ptr<CTextTokenReader> ExtractSection(const char* name, char openChar, char closeChar);
    std::string GetKeyValue(std::string_view key, bool restart = false);
    int32_t GetKeyInt(std::string_view key, bool restart = false);

    const char* text() const { return text_; }
    const char* cursor() const { return cursor_; }
    // The text after the cursor up to its first NUL: borrowed bytes need not end in one.
    std::string_view rest() const;
    // The whole (uncut) token that the last ReadInt, ReadFloat, ReadString or NextTokenView
    // took, borrowed from the text; empty when it found none. Readers that report a mistake
    // show it and its place.
    std::string_view lastToken() const { return last_; }
    int32_t length() const { return length_; }

private:
    using NumberToken = char[kNumberTokenMax + 1];
    // The cursor moved to the next token's first byte; false where NextToken finds none, ended
    // then being what it answers.
    bool toToken(bool restart, bool stopAtLineEnd, char& ended);
    // The whole next token (uncut) with the cursor moved past it; ended is what NextToken answers.
    // Empty where NextToken leaves its buffer untouched.
    std::string_view scanToken(bool restart, bool stopAtLineEnd, char& ended);
    // The number token's length, 0 when there is none.
    size_t readNumberToken(NumberToken& token, bool restart, bool stopAtLineEnd);
    void release();
    void adoptCopy(const char* bytes, size_t size);
    char at(const char* p) const { return p < end_ ? *p : '\0'; }
    std::string_view view() const;  // the text up to its first NUL
    std::string readUntil(const char* stops);
    bool findKeyValue(std::string_view key, std::string& value);

    const char* text_ = nullptr;
    const char* cursor_ = nullptr;
    int32_t length_ = 0;
    bool owns_ = true;
    const char* end_ = nullptr;  // one past the last readable byte
    std::string_view last_;
};

// A copy of the path with every '\' turned into '/'.
std::string NormalizeSlashes(std::string_view path);

}  // namespace engine
