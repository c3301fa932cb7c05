/*
 * Holds the steps that skeleton readers share: making reader objects, raising and storing errors,
 * and turning document values into attachment, deform and draw-order data. Failures leave the
 * helpers as a thrown ReadError, which setError turns into the text kept on the reader. Linked
 * meshes wait in the reader's queue and are tied to their parents in one pass over the skins.
 * Vertex data comes either as plain x, y pairs or weighted by bones, and an empty bones list is
 * what tells the two apart throughout.
 */
#include "spine/SkeletonReader.h"

#include <cmath>

namespace spine {

// The loader stays the caller's and must outlive the reader's use of it; with an atlas, the reader
// makes its own loader and disposes it in its destructor.
spSkeletonJson* spSkeletonJson_create(spAttachmentLoader* loader) { return new spSkeletonJson(loader, false); }
spSkeletonJson* spSkeletonJson_createWithAtlas(const spAtlas* atlas) {
    return new spSkeletonJson(spAtlasAttachmentLoader_create(atlas), true);
}
void spSkeletonJson_dispose(spSkeletonJson* self) { delete self; }
spSkeletonBinary* spSkeletonBinary_create(spAttachmentLoader* loader) { return new spSkeletonBinary(loader, false); }
spSkeletonBinary* spSkeletonBinary_createWithAtlas(const spAtlas* atlas) {
    return new spSkeletonBinary(spAtlasAttachmentLoader_create(atlas), true);
}
void spSkeletonBinary_dispose(spSkeletonBinary* self) { delete self; }

namespace reader {

void failUnknown(std::string message, std::string name, const std::string& kind, const std::vector<std::string>& known) {
    std::string names;
    for (const std::string& each : known) names += (names.empty() ? "" : ", ") + each;
    // Only a vowel at position 0 gives "an"; an empty kind falls back to "a".
    const char* article = kind.find_first_of("aeiouAEIOU") == 0 ? "an " : "a ";
    failExpecting(std::move(message), std::move(name), "an unknown " + kind,
                  article + kind + " of the skeleton (" + (names.empty() ? "none" : names) + ")");
}

void setError(spSkeletonReader* reader, const ReadError& error) {
    std::string text = error.message + error.name;
    // The cut applies to the message and name joined, so a long name loses its tail; found and
    // expected keep their full length.
    if (text.size() > 255) text.resize(255);
    reader->error = std::move(text);
    reader->found = error.found;
    reader->expected = error.expected;
}

spTransformMode transformModeFromInherit(bool inheritRotation, bool inheritScale) {
    // The 3.6 word "noScale" matches no pair of these flags, so it has no result here.
    if (inheritRotation) return inheritScale ? SP_TRANSFORMMODE_NORMAL : SP_TRANSFORMMODE_NOSCALEORREFLECTION;
    return inheritScale ? SP_TRANSFORMMODE_NOROTATIONORREFLECTION : SP_TRANSFORMMODE_ONLYTRANSLATION;
}

// With 4 slots and the single pair (0, 2), slot 0 goes to position 2, slots 1, 2 and 3 are
// unchanged, and the result is 1, 2, 0, 3.
std::vector<int> drawOrderFromOffsets(int slotsCount, const std::vector<std::pair<int, int>>& offsets, const std::string& name) {
    std::vector<int> order((size_t)slotsCount, -1);
    std::vector<int> unchanged;
    unchanged.reserve((size_t)slotsCount);
    long long running = 0;
    for (auto [slotIndex, offset] : offsets) {
        // Since running is one past the last slot handled, this also rejects repeated slots and
        // pairs out of slot order.
        if (slotIndex < running || slotIndex >= slotsCount) fail("Invalid index: ", name);
        while (running != slotIndex) unchanged.push_back((int)running++);
        // Offsets arrive as 32-bit values and wrap in the addition.
        long long target = (int32_t)((uint32_t)running + (uint32_t)offset);
        if (target < 0 || target >= slotsCount || order[(size_t)target] != -1) fail("Invalid index: ", name);
        order[(size_t)target] = (int)running++;
    }
    while (running < slotsCount) unchanged.push_back((int)running++);
    // Unmoved slots fill the gaps from the back, which keeps their relative order because the last
    // one collected is taken first.
    for (int i = slotsCount - 1; i >= 0; --i) {
        if (order[(size_t)i] != -1) continue;
        if (unchanged.empty()) fail("Invalid index: ", name);
        order[(size_t)i] = unchanged.back();
        unchanged.pop_back();
    }
    return order;
}

int deformLength(const spVertexAttachment* attachment) {
    int count = attachment->verticesCount();
    // Weighted vertices hold x, y and weight per bone influence, and a deform moves only x and y:
    // 12 floats make 8 deform values.
    return attachment->bones.empty() ? count : 2 * (count / 3);
}

void composeDeform(const spVertexAttachment* attachment, int length, long long start, const float* values, size_t count,
                   std::vector<float>* out) {
    if (start < 0 || start + (long long)count > length) fail("Invalid index: ", attachment->name);
    out->assign((size_t)length, 0.f);
    for (size_t i = 0; i < count; ++i) (*out)[(size_t)start + i] = values[i];
    // Unweighted frames thus hold final positions, while weighted ones stay offsets. The loop
    // needs length to be no more than the setup vertices, as deformLength gives it.
    if (attachment->bones.empty())
        for (int i = 0; i < length; ++i) (*out)[(size_t)i] += attachment->vertices[(size_t)i];
}

void resolveLinkedMeshes(spSkeletonReader* reader, spSkeletonData* data) {
    for (const spLinkedMesh& linked : reader->linkedMeshes) {
        // Needs the skins to be read already, as the parent may sit in any of them; without a
        // named skin the default one is searched.
        const spSkin* skin = linked.hasSkin ? spSkeletonData_findSkin(data, linked.skin.c_str()) : data->defaultSkin;
        if (!skin) fail("Skin not found: ", linked.skin);
        spAttachment* parent = spSkin_getAttachment(skin, linked.slotIndex, linked.parent.c_str());
        if (!parent || (parent->type != SP_ATTACHMENT_MESH && parent->type != SP_ATTACHMENT_LINKED_MESH))
            fail("Parent mesh not found: ", linked.parent);
        // The parent must be set before the UVs are computed, since the mesh takes its UVs and
        // triangles from it.
        spMeshAttachment_setParentMesh(linked.mesh, static_cast<spMeshAttachment*>(parent));
        spMeshAttachment_updateUVs(linked.mesh);
        spAttachmentLoader_configureAttachment(reader->attachmentLoader, linked.mesh);
    }
    reader->linkedMeshes.clear();
}

spAttachment* createAttachment(spSkeletonReader* reader, const spSkin* skin, spAttachmentType type, const std::string& name,
                               const std::string& path) {
    spAttachmentLoader* loader = reader->attachmentLoader;
    spAttachment* attachment = spAttachmentLoader_createAttachment(loader, skin, type, name.c_str(), path.c_str());
    // Errors count only when no attachment came back. The detailed form is tried first so that
    // found and expected are not lost; null without an error means skip.
    if (!attachment && !loader->found.empty()) failExpecting(loader->error1, loader->error2, loader->found, loader->expected);
    if (!attachment && !loader->error1.empty()) fail(loader->error1, loader->error2);
    return attachment;
}

void checkTriangles(const spMeshAttachment* mesh) {
    size_t vertices = mesh->regionUVs.size() / 2;
    if (mesh->triangles.size() % 3 != 0) fail("Invalid index: ", mesh->name);
    for (unsigned short index : mesh->triangles)
        if (index >= vertices) fail("Invalid index: ", mesh->name);
    // The hull length is measured against UV floats, two per vertex, so a mesh of 4 vertices
    // allows up to 8.
    if (mesh->hullLength < 0 || (size_t)mesh->hullLength > mesh->regionUVs.size()) fail("Invalid index: ", mesh->name);
}

void checkSlotIndex(const spSkeletonData* data, long long index, const char* field) {
    if (index < 0 || index >= data->slotsCount()) fail("Invalid index: ", field);
}

void checkBoneIndex(const spSkeletonData* data, long long index, const char* field) {
    if (index < 0 || index >= data->bonesCount()) fail("Invalid index: ", field);
}

void setVerticesFromList(spVertexAttachment* attachment, const spSkeletonData* data, const std::vector<float>& values,
                         int worldVerticesLength, float scale) {
    attachment->worldVerticesLength = worldVerticesLength;
    attachment->bones.clear();
    attachment->vertices.clear();
    // A list exactly as long as the world vertices has no room for bone data and is read as plain
    // x, y pairs.
    if ((int)values.size() == worldVerticesLength) {
        attachment->vertices.reserve(values.size());
        for (float v : values) attachment->vertices.push_back(v * scale);
        return;
    }
    int vertexCount = 0;
    for (size_t i = 0; i < values.size();) {
        float count = values[i++];
        // Each influence takes 4 floats, so with 8 left the count may be at most 2, which keeps
        // the inner loop inside the list. The negated comparison also rejects NaN.
        if (!(count >= 0) || count > (float)(values.size() - i) / 4) fail("Invalid index: ", attachment->name);
        int boneCount = (int)count;
        // The bones list repeats a count and then that many indices. The values 1, 0, 10, 20, 1 at
        // scale 2 give bones 1, 0 and vertices 20, 40, 1.
        attachment->bones.push_back(boneCount);
        for (int k = 0; k < boneCount; ++k, i += 4) {
            float bone = values[i];
            // Checked as a float before the cast, because converting an out-of-range float to int
            // is undefined.
            if (!(bone >= 0) || bone >= (float)data->bonesCount()) fail("Invalid index: ", attachment->name);
            attachment->bones.push_back((int)bone);
            attachment->vertices.push_back(values[i + 1] * scale);
            attachment->vertices.push_back(values[i + 2] * scale);
            // The weight is a proportion, not a length, so it is not scaled.
            attachment->vertices.push_back(values[i + 3]);
        }
        ++vertexCount;
    }
    if (vertexCount * 2 != worldVerticesLength) fail("Invalid index: ", attachment->name);
}

}  // namespace reader
}  // namespace spine
