/*
 * Turns an attachment type and name into a newly allocated attachment, or returns null with the
 * reason in the loader's error strings. Callers enter through spAttachmentLoader_createAttachment,
 * which empties those strings and then dispatches to the virtual create. The atlas loader builds
 * regions and meshes itself and hands the other types to the base loader. A direct call to create
 * skips the clearing, so messages of an earlier failure would remain.
 */
#include "spine/AttachmentLoader.h"

namespace spine {

spAttachment* spAttachmentLoader::create(const spSkin*, spAttachmentType type, const char* name, const char*) {
    switch (type) {
        case SP_ATTACHMENT_REGION: return new spRegionAttachment(name);
        // Linked meshes share the mesh class; the requested type is not passed to the constructor.
        case SP_ATTACHMENT_MESH:
        case SP_ATTACHMENT_LINKED_MESH: return new spMeshAttachment(name);
        case SP_ATTACHMENT_BOUNDING_BOX: return new spBoundingBoxAttachment(name);
        case SP_ATTACHMENT_PATH: return new spPathAttachment(name);
        case SP_ATTACHMENT_POINT: return new spPointAttachment(name);
        case SP_ATTACHMENT_CLIPPING: return new spClippingAttachment(name);
    }
    // found and expected are left alone here, so after the entry function's clearing they stay
    // empty for this failure.
    error1 = "Unknown attachment type: ";
    error2 = std::to_string((int)type);
    return nullptr;
}

spAttachment* spAtlasAttachmentLoader::create(const spSkin* skin, spAttachmentType type, const char* name, const char* path) {
    // The remaining types use no texture, so they skip the atlas lookup and their path is ignored.
    if (type != SP_ATTACHMENT_REGION && type != SP_ATTACHMENT_MESH && type != SP_ATTACHMENT_LINKED_MESH)
        return spAttachmentLoader::create(skin, type, name, path);
    const spAtlasRegion* region = spAtlas_findRegion(atlas, path);
    if (!region) {
        error1 = type == SP_ATTACHMENT_REGION ? "Region not found: " : "Region not found for mesh: ";
        error2 = path ? path : "";
        found = "an unknown region '" + error2 + "'";
        std::string names;
        for (const auto& known : atlas->regions) names += (names.empty() ? "" : ", ") + known->name;
        // With atlasName "hero.atlas" and regions a and b this reads "a region of the atlas
        // hero.atlas (a, b)"; without a name, "a region of the atlas (a, b)".
        expected = "a region of the atlas " + (atlasName.empty() ? std::string() : atlasName + " ") + "(" +
                   (names.empty() ? std::string("it has none") : names) + ")";
        return nullptr;
    }
    if (type == SP_ATTACHMENT_REGION) {
        auto* a = new spRegionAttachment(name);
        a->rendererObject = region->page ? region->page->rendererObject : nullptr;
        spRegionAttachment_setUVs(a, region->u, region->v, region->u2, region->v2, region->rotate);
        a->regionOffsetX = (float)region->offsetX, a->regionOffsetY = (float)region->offsetY;
        a->regionWidth = (float)region->width, a->regionHeight = (float)region->height;
        a->regionOriginalWidth = (float)region->originalWidth, a->regionOriginalHeight = (float)region->originalHeight;
        return a;
    }
    auto* m = new spMeshAttachment(name);
    m->rendererObject = region->page ? region->page->rendererObject : nullptr;
    // A mesh only records the region's corners and rotate flag at this point, whereas the region
    // branch has its UVs set at once.
    m->regionU = region->u, m->regionV = region->v, m->regionU2 = region->u2, m->regionV2 = region->v2;
    m->regionRotate = region->rotate;
    m->regionOffsetX = (float)region->offsetX, m->regionOffsetY = (float)region->offsetY;
    m->regionWidth = (float)region->width, m->regionHeight = (float)region->height;
    m->regionOriginalWidth = (float)region->originalWidth, m->regionOriginalHeight = (float)region->originalHeight;
    return m;
}

spAttachmentLoader* spAttachmentLoader_create() { return new spAttachmentLoader(); }
// The loader keeps the pointer, not a copy, so the atlas must outlive it. atlasName stays empty on
// this route.
spAtlasAttachmentLoader* spAtlasAttachmentLoader_create(const spAtlas* atlas) { return new spAtlasAttachmentLoader(atlas); }
// The virtual destructor lets an atlas loader be deleted through the base pointer; its atlas is
// not deleted with it.
void spAttachmentLoader_dispose(spAttachmentLoader* self) { delete self; }

spAttachment* spAttachmentLoader_createAttachment(spAttachmentLoader* self, const spSkin* skin, spAttachmentType type,
                                                  const char* name, const char* path) {
    self->error1.clear();
    self->error2.clear();
    self->found.clear();
    self->expected.clear();
    return self->create(skin, type, name, path);
}

void spAttachmentLoader_configureAttachment(spAttachmentLoader* self, spAttachment* attachment) { self->configure(attachment); }

}  // namespace spine
