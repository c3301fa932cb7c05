#include "spinenode/RegionAttachmentLoader.h"

namespace spine {

spAttachment* RegionAttachmentLoader::create(const spSkin* skin, spAttachmentType type, const char* name,
                                             const char* path) {
    spAttachment* attachment = spAtlasAttachmentLoader::create(skin, type, name, path);
    if (!attachment || (type != SP_ATTACHMENT_REGION && type != SP_ATTACHMENT_MESH && type != SP_ATTACHMENT_LINKED_MESH))
        return attachment;
    const spAtlasRegion* region = spAtlas_findRegion(atlas, path);
    if (type == SP_ATTACHMENT_REGION) {
        static_cast<spRegionAttachment*>(attachment)->rendererObject = const_cast<spAtlasRegion*>(region);
    } else {
        static_cast<spMeshAttachment*>(attachment)->rendererObject = const_cast<spAtlasRegion*>(region);
    }
    return attachment;
}

const spAtlasRegion* attachmentRegion(const spAttachment* attachment) {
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

engine::Texture2D* attachmentTexture(const spAttachment* attachment) {
    const spAtlasRegion* region = attachmentRegion(attachment);
    return region && region->page ? static_cast<engine::Texture2D*>(region->page->rendererObject) : nullptr;
}

}  // namespace spine
