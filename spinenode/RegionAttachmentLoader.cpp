/*
 * Lets the atlas loader build the attachment, then points it at its atlas region.
 */
#include "spinenode/RegionAttachmentLoader.h"

namespace spine {

spAttachment* RegionAttachmentLoader::create(const spSkin* skin, spAttachmentType type, const char* name,
                                             const char* path) {
    spAttachment* attachment = spAtlasAttachmentLoader::create(skin, type, name, path);
    // A failed creation and kinds that show no atlas image pass through unchanged.
    if (!attachment || (type != SP_ATTACHMENT_REGION && type != SP_ATTACHMENT_MESH && type != SP_ATTACHMENT_LINKED_MESH))
        return attachment;
    // Looked up by path, not by attachment name. When nothing is found the renderer object becomes
    // null, and attachmentTexture then returns null.
    const spAtlasRegion* region = spAtlas_findRegion(atlas, path);
    if (type == SP_ATTACHMENT_REGION) {
        static_cast<spRegionAttachment*>(attachment)->rendererObject = const_cast<spAtlasRegion*>(region);
    } else {
        static_cast<spMeshAttachment*>(attachment)->rendererObject = const_cast<spAtlasRegion*>(region);
    }
    return attachment;
}

}  // namespace spine
