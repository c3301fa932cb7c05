#pragma once
// Palette projects: consecutive regions of the 256 palette entries, each with a list of colour
// matrices; one chosen matrix per region recolours an image set.
#include "effects/ZQRes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class CImages;
class CTextTokenReader;

using PaletteMatrix = std::array<int32_t, 9>;

struct PalProjectRegion {
    int32_t from = 0, to = 255;
    std::vector<PaletteMatrix> matrices;
};

class CPalProjectRes : public Eff3D::CZQRes {
public:
    explicit CPalProjectRes(std::string name = {}) : CZQRes(std::move(name)) {}
    static CPalProjectRes* create(const std::string& key) { return new CPalProjectRes(key); }

    virtual bool SetRegions(const std::vector<PaletteMatrix>& matrices);
    virtual bool Load(CTextTokenReader& reader, const std::string& fileName);
    int Apply(CImages& images, const std::vector<int32_t>& choices, const PaletteMatrix& offset) const;

    const std::vector<PalProjectRegion>& regions() const { return regions_; }

private:
    std::vector<PalProjectRegion> regions_;
};

}  // namespace engine
