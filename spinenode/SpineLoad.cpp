/*
 * Reads an atlas and then its skeleton through the node's parse functions, and hands both over as
 * one SpineData. A failed step ends the read early and leaves its pointer null, which takeData
 * later reports as null. Until takeData succeeds the load owns whatever was parsed.
 */
#include "spinenode/SpineLoad.h"

#include <optional>

#include "engine/base/Log.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"
#include "spinenode/SpineAnimation.h"
#include "spinenode/SpineData.h"
#include "spinenode/SpineParsers.h"

namespace spine {

namespace {

// Source name given in error lines; it is not this file's own path.
constexpr const char* kSourceFile = "spinenode/SpineAnimationManager.cpp";

engine::Data readRecorded(const std::string& path, bool recordLoads, const char* prefix) {
    std::optional<engine::LoadRecord> record;
    // The optional keeps the record alive until the return, so it spans the file read.
    if (recordLoads) record.emplace(prefix + path + "\n");
    return engine::FileUtils::getInstance()->getDataFromFile(path, true);
}

}  // namespace

SpineLoad::~SpineLoad() {
    if (atlas) spAtlas_dispose(atlas);
    if (skeletonData) spSkeletonData_dispose(skeletonData);
}

void SpineLoad::read(SpineAnimation& node, bool recordLoads, const char* function) {
    engine::Data atlasBytes = readRecorded(atlasPath, recordLoads, "SpineMgr_atlaData:");
    if (atlasBytes.isNull() || atlasBytes.getSize() == 0) return;
    atlas = node.newAtlas(atlasBytes.getBytes(), std::size_t(atlasBytes.getSize()), atlasPath);
    if (!atlas) return;
    // Only decoded here; textures are made in takeData, which belongs to the game thread.
    if (node.usesPageTextures()) pages = decodePageImages(*atlas);
    engine::Data skeletonBytes = readRecorded(skeletonPath, recordLoads, "SpineMgr_skeletonData:");
    if (skeletonBytes.isNull() || skeletonBytes.getSize() == 0) {
        engine::logResError(kSourceFile, function, "ERROR_RES", skeletonPath.c_str(), engine::kResLoading,
                            "Spine: skeleton file not found!");
        return;
    }
    const auto length = std::size_t(skeletonBytes.getSize());
    // An unknown extension leaves skeletonData null, and the atlas is then disposed with the load.
    switch (parseType(skeletonPath)) {
        case 1: skeletonData = node.newSkeletonDataBinary(skeletonBytes.getBytes(), length, scale); break;
        case 2:
            skeletonData = node.newSkeletonDataJson(reinterpret_cast<const char*>(skeletonBytes.getBytes()), length, scale,
                                                   skeletonPath);
            break;
        default: break;
    }
}

SpineData* SpineLoad::takeData() {
    if (!atlas || !skeletonData) return nullptr;
    if (pages) attachPageTextures(*atlas, *pages);
    auto* data = new SpineData(key);
    data->set(atlas, skeletonData);
    // Ownership has passed to the SpineData, so both are cleared to keep the destructor from
    // disposing them.
    atlas = nullptr;
    skeletonData = nullptr;
    return data;
}

}  // namespace spine
