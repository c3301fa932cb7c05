#pragma once
// The attachment loader of the Spine nodes: the atlas loader, with each region and mesh
// attachment keeping its atlas region as its renderer object. The region's page then gives the
// texture when it has one, also when page textures arrive after the skeleton was read
// (asynchronous loads make them on the game thread).
#include "spine/AttachmentLoader.h"

namespace engine {
class Texture2D;
}

namespace spine {

struct RegionAttachmentLoader : spAtlasAttachmentLoader {
    using spAtlasAttachmentLoader::spAtlasAttachmentLoader;
    spAttachment* create(const spSkin* skin, spAttachmentType type, const char* name, const char* path) override;
};

// The atlas region of a region or mesh attachment read through the loader, else null.
const spAtlasRegion* attachmentRegion(const spAttachment* attachment);
engine::Texture2D* attachmentTexture(const spAttachment* attachment);

}  // namespace spine
