/*
 * Describes consecutive regions of a 256-entry palette, each with a list of nine-number matrices,
 * and recolours an image set with one matrix per region. SetRegions or Load replaces the region
 * list that Apply later walks in order. A Load that fails leaves the list empty, so no half-read
 * project can be applied.
 */
#include "palimage/PalProjectRes.h"

#include "engine/base/Log.h"
#include "palimage/Images.h"
#include "utils/TextTokenReader.h"

namespace engine {

bool CPalProjectRes::SetRegions(const std::vector<PaletteMatrix>& matrices) {
    if (matrices.empty()) return false;
    regions_.assign(1, PalProjectRegion{0, 255, matrices});
    return true;
}

bool CPalProjectRes::Load(CTextTokenReader& reader, const std::string& fileName) {
    constexpr int32_t kMissing = CTextTokenReader::kMissingInt;
    regions_.clear();
    const int32_t count = reader.ReadInt();
    // Regions must lie inside the palette, and every count must be present.
    auto invalid = [&] {
        regions_.clear();
        logError("Engine Error:m_Regions num is invalid, filename:%s", fileName.c_str());
        return false;
    };
    if (count == kMissing || count < 1 || count > 256) return invalid();
    int32_t start = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t size = reader.ReadInt();
        // A region may take only what its predecessors left: sizes 100 and 156 give 0..99 and
        // 100..255, and a third region would then fail.
        if (size == kMissing || size < 1 || size > 256 - start) return invalid();
        regions_.push_back({start, start + size - 1, {}});
        start += size;
    }
    for (PalProjectRegion& region : regions_) {
        const int32_t matrices = reader.ReadInt();
        if (matrices == kMissing || matrices < 0 || matrices > 4096) return invalid();
        for (int32_t m = 0; m < matrices; ++m) {
            PaletteMatrix k{};
            for (int32_t& v : k) {
                v = reader.ReadInt();
                if (v == kMissing) return invalid();
            }
            region.matrices.push_back(k);
        }
    }
    return true;
}

int CPalProjectRes::Apply(CImages& images, const std::vector<int32_t>& choices, const PaletteMatrix& offset) const {
    for (size_t i = 0; i < regions_.size(); ++i) {
        const PalProjectRegion& region = regions_[i];
        // A region without a choice uses matrix 0; a negative choice becomes a huge unsigned
        // number and fails the range test below.
        const uint32_t choice = i < choices.size() ? uint32_t(choices[i]) : 0;
        if (choice >= region.matrices.size()) {
            images.ApplyPaletteLight(8, true);
            return -1;
        }
        // Works on a copy, so the offset never builds up in the stored matrices.
        PaletteMatrix k = region.matrices[choice];
        for (size_t e = 0; e < k.size(); ++e) k[e] += offset[e];
        images.ApplyPalettePro(region.from, region.to, k, i == 0);
    }
    return 0;
}

}  // namespace engine
