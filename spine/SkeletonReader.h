#pragma once
// Reader objects of the JSON and binary skeleton readers, and what all readers share.
#include <memory>
#include <string>
#include <vector>

#include "spine/Atlas.h"
#include "spine/AttachmentLoader.h"
#include "spine/SkeletonData.h"

namespace spine {

struct spLinkedMesh {
    std::string parent;
    std::string skin;
    bool hasSkin;
    int slotIndex;
    spMeshAttachment* mesh;
};

struct spSkeletonReader {
    float scale = 1;
    spAttachmentLoader* attachmentLoader = nullptr;
    bool ownsLoader = false;
    std::string error;
    // Of the last failure, when the reader can tell an author: where it stands in the document
    // ("animation 'attack', timeline 'rotate' of bone 'amr'"), what was found there ("an unknown
    // bone") and what was expected ("a bone of the skeleton (root, arm)"); empty otherwise.
    std::string where, found, expected;
    std::vector<spLinkedMesh> linkedMeshes;
    void clearFailure() { error.clear(), where.clear(), found.clear(), expected.clear(); }
    explicit spSkeletonReader(spAttachmentLoader* loader, bool owns) : attachmentLoader(loader), ownsLoader(owns) {}
    ~spSkeletonReader() {
        if (ownsLoader) spAttachmentLoader_dispose(attachmentLoader);
    }
};

struct spSkeletonJson : spSkeletonReader {
    using spSkeletonReader::spSkeletonReader;
};
struct spSkeletonBinary : spSkeletonReader {
    using spSkeletonReader::spSkeletonReader;
};

spSkeletonJson* spSkeletonJson_create(spAttachmentLoader* loader);
spSkeletonJson* spSkeletonJson_createWithAtlas(const spAtlas* atlas);
void spSkeletonJson_dispose(spSkeletonJson* self);
spSkeletonBinary* spSkeletonBinary_create(spAttachmentLoader* loader);
spSkeletonBinary* spSkeletonBinary_createWithAtlas(const spAtlas* atlas);
void spSkeletonBinary_dispose(spSkeletonBinary* self);

namespace reader {

// A failed read: the message and the offending name, as the reader's error text.
struct ReadError {
    std::string message, name;
    std::string found, expected;  // set for a name that matches nothing the document defines
};
[[noreturn]] inline void fail(std::string message, std::string name = {}) {
    throw ReadError{std::move(message), std::move(name), {}, {}};
}
// The same, with what an author is told was found and expected instead.
[[noreturn]] inline void failExpecting(std::string message, std::string name, std::string found, std::string expected) {
    throw ReadError{std::move(message), std::move(name), std::move(found), std::move(expected)};
}
// A name that matches none of the kind's names read so far: "an unknown <kind>", expected
// "a(n) <kind> of the skeleton (<names>)".
[[noreturn]] void failUnknown(std::string message, std::string name, const std::string& kind,
                              const std::vector<std::string>& known);

// Error text: the message and the name, cut to 255 characters; with what was found and expected.
void setError(spSkeletonReader* reader, const ReadError& error);

spTransformMode transformModeFromInherit(bool inheritRotation, bool inheritScale);

// Slot order of a draw-order frame from (slot index, offset) pairs in slot order, for
// slotsCount slots; "Invalid index: " with name when the pairs do not form an order.
std::vector<int> drawOrderFromOffsets(int slotsCount, const std::vector<std::pair<int, int>>& offsets, const std::string& name);

// A deform frame: zeros, then values from start on, plus the setup vertices when unweighted.
// "Invalid index: " with the attachment's name when the values do not fit.
void composeDeform(const spVertexAttachment* attachment, int deformLength, long long start, const float* values, size_t count,
                   std::vector<float>* out);
int deformLength(const spVertexAttachment* attachment);

// Resolves the queued linked meshes against the skins read.
void resolveLinkedMeshes(spSkeletonReader* reader, spSkeletonData* data);

// The loader's attachment, none to skip the member; fails with the loader's error.
spAttachment* createAttachment(spSkeletonReader* reader, const spSkin* skin, spAttachmentType type, const std::string& name,
                               const std::string& path);

// Checks a mesh's triangles against its vertex count.
void checkTriangles(const spMeshAttachment* mesh);
void checkSlotIndex(const spSkeletonData* data, long long index, const char* field);
void checkBoneIndex(const spSkeletonData* data, long long index, const char* field);

// Fills a weighted or unweighted attachment from its vertex floats as the JSON format lists them.
void setVerticesFromList(spVertexAttachment* attachment, const spSkeletonData* data, const std::vector<float>& values,
                         int worldVerticesLength, float scale);

}  // namespace reader
}  // namespace spine
