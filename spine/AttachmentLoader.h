#pragma once
// Attachment loaders create attachments by kind for the skeleton readers and finish them once
// their fields are read. The atlas loader binds regions and meshes to the atlas region named by
// their path ("Region not found: " when absent); bounding boxes, paths and clipping need none.
#include <string>

#include "spine/Atlas.h"
#include "spine/Attachment.h"

namespace spine {

struct spSkin;

struct spAttachmentLoader {
    std::string error1, error2;
    // Set with the error for a name the loader's source lacks: what an author is told.
    std::string found, expected;
    virtual ~spAttachmentLoader() = default;
    virtual spAttachment* create(const spSkin* skin, spAttachmentType type, const char* name, const char* path);
    virtual void configure(spAttachment* attachment) {}
};

struct spAtlasAttachmentLoader : spAttachmentLoader {
    const spAtlas* atlas;
    std::string atlasName;  // the atlas file, named by a region-not-found failure
    explicit spAtlasAttachmentLoader(const spAtlas* a, std::string name = {}) : atlas(a), atlasName(std::move(name)) {}
    spAttachment* create(const spSkin* skin, spAttachmentType type, const char* name, const char* path) override;
};

// Plain loader: attachments without texture regions (tests, tools, bounds).
spAttachmentLoader* spAttachmentLoader_create();
spAtlasAttachmentLoader* spAtlasAttachmentLoader_create(const spAtlas* atlas);
void spAttachmentLoader_dispose(spAttachmentLoader* self);
spAttachment* spAttachmentLoader_createAttachment(spAttachmentLoader* self, const spSkin* skin, spAttachmentType type,
                                                  const char* name, const char* path);
void spAttachmentLoader_configureAttachment(spAttachmentLoader* self, spAttachment* attachment);

}  // namespace spine
