#pragma once
// One load of a skeleton file and its atlas: read and parsed through the node's parse
// operations (on the game thread or the load worker), then turned into SpineData on the game
// thread. Whatever was made and not taken is disposed with the load.
#include <memory>
#include <string>

#include "spine/SkeletonData.h"
#include "spinenode/SpinePages.h"

namespace spine {

class SpineAnimation;
class SpineData;

struct SpineLoad {
    std::string key, atlasPath, skeletonPath;
    float scale = 1;
    spAtlas* atlas = nullptr;
    spSkeletonData* skeletonData = nullptr;
    std::unique_ptr<DecodedPages> pages;

    SpineLoad() = default;
    SpineLoad(const SpineLoad&) = delete;
    SpineLoad& operator=(const SpineLoad&) = delete;
    ~SpineLoad();

    // Any thread. recordLoads (game thread only) records each file read for the frame's
    // over-time report; function names the caller in the error line.
    void read(SpineAnimation& node, bool recordLoads, const char* function);
    // Game thread: the data of a successful read (one creation reference), else null.
    SpineData* takeData();
};

}  // namespace spine
