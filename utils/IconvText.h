#pragma once
// Code-page conversions through the C library's iconv.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class IconvText {
public:
    IconvText(const char* toCode, const char* fromCode);
    ~IconvText();
    IconvText(const IconvText&) = delete;
    IconvText& operator=(const IconvText&) = delete;

    bool valid() const;
    // Converts all of input; false (out unspecified) on any invalid or cut-off sequence.
    bool convertExact(std::string_view input, std::string& out);
    // Converts input, writing replacement for each sequence the conversion refuses;
    // skipInvalid answers how many input bytes such a sequence takes (at least 1).
    std::string convertReplacing(std::string_view input, char replacement,
                                 size_t (*skipInvalid)(std::string_view rest));

private:
    // Converts as much as possible; answers the bytes consumed and whether it all went through.
    bool convertSome(std::string_view input, std::string& out, size_t& consumed);

    void* handle_;
};

}  // namespace engine
