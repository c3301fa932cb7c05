#pragma once
// UTF-16 ("wide") text and the ANSI code page, which is UTF-8 on this platform (GBK stays
// explicit in GbkConvert.h). Malformed input becomes U+FFFD.
#include <string>
#include <string_view>

namespace engine::GlobalFunc {

// A leading byte-order mark is removed.
std::u16string AnsiToWide(const char* bytes, size_t length);
inline std::u16string AnsiToWide(std::string_view text) { return AnsiToWide(text.data(), text.size()); }
std::string WideToUtf8(std::u16string_view wide);
inline std::string WideToAnsi(std::u16string_view wide) { return WideToUtf8(wide); }
// The UTF-8 size including the terminator.
int Utf8Length(std::u16string_view wide);

}  // namespace engine::GlobalFunc
