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

// The atlas region of a region or mesh attachment read through the loader, else null. Inline:
// every drawn attachment asks for its texture.
inline const spAtlasRegion* attachmentRegion(const spAttachment* attachment) {
    if (!attachment) return nullptr;
    switch (attachment->type) {
        case SP_ATTACHMENT_REGION:
            return static_cast<const spAtlasRegion*>(static_cast<const spRegionAttachment*>(attachment)->rendererObject);
        case SP_ATTACHMENT_MESH:
        case SP_ATTACHMENT_LINKED_MESH:
            return static_cast<const spAtlasRegion*>(static_cast<const spMeshAttachment*>(attachment)->rendererObject);
        default: return nullptr;
    }
}
inline engine::Texture2D* attachmentTexture(const spAttachment* attachment) {
    const spAtlasRegion* region = attachmentRegion(attachment);
    return region && region->page ? static_cast<engine::Texture2D*>(region->page->rendererObject) : nullptr;
}

}  // namespace spine
