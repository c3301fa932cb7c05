#pragma once
// Sprite configurations (".spr"): the IGS files of one animated sprite and its frame list
// (file, frame column, ticks), read with the text token reader.
#include "effects/ZQRes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class CImagesRes;
class CTextTokenReader;

struct SpriteFrameEntry {
    uint8_t file = 0;
    uint16_t frame = 0;
    uint8_t circles = 1;
    bool operator==(const SpriteFrameEntry&) const = default;
};

// The IGS resources a configuration loaded (kept referenced).
struct IgsImageList {
    std::vector<CImagesRes*> images;
    ~IgsImageList() { clear(); }
    void clear();
};

class CSpriteRes : public Eff3D::CZQRes {
public:
    explicit CSpriteRes(std::string name = {}) : CZQRes(std::move(name)) {}
    static CSpriteRes* create(const std::string& key) { return new CSpriteRes(key); }

    bool ParseConfig(CTextTokenReader& reader, const std::string& path, const std::string& package);
    int LoadAllImages(IgsImageList& container);
    int LoadImages(CImagesRes* res, const std::string& path);

    const std::vector<SpriteFrameEntry>& frames() const { return frames_; }
    const std::vector<std::string>& fileNames() const { return fileNames_; }
    const std::string& packageName() const { return packageName_; }
    const std::string& branchPath() const { return branchPath_; }
    const std::string& defaultFileName() const { return defaultFileName_; }
    const std::optional<std::array<int32_t, 9>>& palPro() const { return palPro_; }
    int32_t scale() const { return scale_; }

private:
    std::vector<SpriteFrameEntry> frames_;
    std::vector<std::string> fileNames_;
    std::string packageName_, branchPath_, defaultFileName_;
    std::optional<std::array<int32_t, 9>> palPro_;
    int32_t scale_ = 0;
};

}  // namespace engine
