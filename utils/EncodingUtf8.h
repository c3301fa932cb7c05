#pragma once
// UTF-8 in the RFC 2279 form (one to six bytes) and the packed-character form used by the
// script dictionaries: the bytes of one character read as a number, first byte lowest.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Writes codePoint into out (room for 6 bytes) and answers the byte count; 0 for a negative value.
int EncodeUTF8Char(int32_t codePoint, unsigned char* out);

// Decodes a sequence whose length the caller knows (1 to 6). Answers the length, or 0 when
// a following byte is not a continuation byte or the length is out of range; *out is zeroed first.
// The lead byte's marker bits are not checked.
int DecodeUTF8Char(const unsigned char* bytes, int count, uint32_t* out);

// Packs up to four bytes of one character into a number, first byte lowest.
uint32_t packUtf8Char(std::string_view bytes);
// The bytes of a packed character (stops at the first zero byte, at most four bytes).
std::string unpackUtf8Char(uint32_t packed);

// Maps a three-byte full-width form to its half-width character: U+3000 to a space, U+FF01 to
// U+FF5E (but for U+FF07 to U+FF09) to ASCII. Answers the packed result; a character that does
// not decode, or has no half-width form, is answered unchanged.
uint32_t FullWidthToHalfWidth(const unsigned char* threeBytes);

}  // namespace engine
