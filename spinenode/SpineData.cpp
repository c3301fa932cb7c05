/*
 * Frees a loaded skeleton's atlas, page textures and skeleton data when the last reference on
 * their SpineData goes.
 */
#include "spinenode/SpineData.h"

#include "engine/renderer/Texture2D.h"

namespace spine {

void disposeAtlasWithTextures(spAtlas* atlas) {
    if (!atlas) return;
    for (auto& page : atlas->pages) {
        if (!page->rendererObject) break;
        static_cast<engine::Texture2D*>(page->rendererObject)->release();
        // Cleared so that spAtlas_dispose finds no pointer to a texture already released.
        page->rendererObject = nullptr;
    }
    spAtlas_dispose(atlas);
}

SpineData::~SpineData() {
    disposeAtlasWithTextures(atlas_);
    if (skeletonData_) spSkeletonData_dispose(skeletonData_);
}

void SpineData::set(spAtlas* atlas, spSkeletonData* skeletonData) {
    atlas_ = atlas;
    skeletonData_ = skeletonData;
}

}  // namespace spine
