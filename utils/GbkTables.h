#pragma once
// The GBK code page as tables, built once on first use (by any thread): GBK code to code point
// and back. The mapping is iconv's GBK (the common GBK decoders' table) plus 83 codes of the
// Private Use Area: 0xA8BC -> U+E7C7, 0xA8BF -> U+E7C8, 0xFE50..0xFEA0 -> U+E815..U+E865.
#include <cstdint>

namespace engine::gbk {

// Index of a two-byte code in the 32768-entry GBK tables.
constexpr uint32_t tableIndex(uint8_t lead, uint8_t trail) { return ((lead & 0x7Fu) << 8) | trail; }

// GBK code to code point, indexed by tableIndex (32768 entries; 0: no mapping).
const uint16_t* toUnicodeTable();
// BMP code point to GBK code, lead x 256 + trail (65536 entries; 0: no mapping).
const uint16_t* toGbkTable();

}  // namespace engine::gbk
