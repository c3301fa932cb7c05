#pragma once
// A FreeType bitmap as tight 8-bit coverage, rows top first: rows are read by their pitch
// (which may be padded or negative) and 1-bit strikes, which CJK fonts carry at small sizes,
// are expanded to 0 or 255.
#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace engine {

std::vector<std::uint8_t> glyphCoverage(const FT_Bitmap& bitmap);

}  // namespace engine
