#pragma once
// Extended GBK: GBK text in which the escape bytes carry UTF-8 characters that GBK lacks, so
// they survive a round trip. 0x7F + two continuation bytes stands for a UTF-8 character led by
// 0xE2 (U+2000..U+2FFF), 0x80 + two for one led by 0xE3 (U+3000..U+3FFF), 0xFF + three for
// one led by 0xF0 (U+10000..U+3FFFF).
#include <string>
#include <string_view>

namespace engine {

// Decodes extended GBK into out. 0 on success; -1 for an empty source or a cut-off escape,
// with out holding what was decoded before the escape. Unmapped pairs are dropped.
int GBK_to_UTF8(std::string_view source, std::string& out);

// The UTF-8 form of extended GBK text (the part before a cut-off escape on error).
std::string ConvertGBKToUTF8(std::string_view text);
// The extended GBK form of UTF-8 text; characters without a code or an escape are dropped.
// While the pass-through switch is on, the input is answered unchanged.
std::string ConvertUTF8ToGBK(std::string_view text);
void SetUTF8ToGBKPassThrough(bool passThrough);

// True when the extended GBK text holds a Chinese character (a code in 0xB0A1..0xF7FE,
// 0x8140..0xA0FE or 0xAA40..0xFEA0).
bool IsChineseGBK(std::string_view text);

}  // namespace engine
