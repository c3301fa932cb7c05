#pragma once
// The loaded data of one skeleton file, shared by every node that shows it: the atlas (its
// pages hold one reference on each page texture) and the skeleton data. Filled only when both
// loaded. Game thread.
#include <string>

#include "engine/base/Ref.h"
#include "spine/Atlas.h"
#include "spine/SkeletonData.h"

namespace spine {

class SpineData : public engine::Ref {
public:
    explicit SpineData(std::string key) : key_(std::move(key)) {}
    ~SpineData() override;

    // Takes both; the data owns them from now on.
    void set(spAtlas* atlas, spSkeletonData* skeletonData);
    const std::string& getKey() const { return key_; }
    spAtlas* getAtlas() const { return atlas_; }
    spSkeletonData* getSkeletonData() const { return skeletonData_; }

private:
    std::string key_;
    spAtlas* atlas_ = nullptr;
    spSkeletonData* skeletonData_ = nullptr;
};

// Disposes an atlas made by the loader: its page textures are released first.
void disposeAtlasWithTextures(spAtlas* atlas);

}  // namespace spine
