#pragma once
// Attachments: region, bounding box, mesh (linked meshes share their parent's geometry), path,
// point and clipping.
//
// Region corners (spRegionAttachment_updateOffset): the attachment is a width x height box
// centred on (x, y), turned by rotation and scaled by scaleX, scaleY; when its atlas region was
// stripped of blank edges, the drawn quad covers only the kept part (region offset and size
// over the original size). offset[] holds bottom-left, top-left, top-right, bottom-right, in
// bone space.
// Mesh UVs (spMeshAttachment_updateUVs): u = regionU + regionUV.x * (regionU2 - regionU) and
// likewise v; for a region stored turned 90 degrees clockwise in its page the axes swap:
// u = regionU + (1 - regionUV.y) * (regionU2 - regionU), v = regionV + regionUV.x * (regionV2 - regionV).
#include <memory>
#include <string>
#include <vector>

#include "spine/Color.h"

namespace spine {

struct spBone;
struct spSlot;
struct spSlotData;

enum spAttachmentType {
    SP_ATTACHMENT_REGION,
    SP_ATTACHMENT_BOUNDING_BOX,
    SP_ATTACHMENT_MESH,
    SP_ATTACHMENT_LINKED_MESH,
    SP_ATTACHMENT_PATH,
    SP_ATTACHMENT_POINT,
    SP_ATTACHMENT_CLIPPING
};

struct spAttachment {
    std::string name;
    spAttachmentType type;
    explicit spAttachment(std::string n, spAttachmentType t) : name(std::move(n)), type(t) {}
    virtual ~spAttachment() = default;
};

struct spRegionAttachment : spAttachment {
    std::string path;
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, width = 0, height = 0;
    spColor color;
    void* rendererObject = nullptr;
    float regionOffsetX = 0, regionOffsetY = 0, regionWidth = 0, regionHeight = 0;
    float regionOriginalWidth = 0, regionOriginalHeight = 0;
    float offset[8] = {};
    float uvs[8] = {};
    // The attachment sprite's polygon and the slave sprite's polygon, two floats per vertex in
    // bone space (filled by the extended node).
    std::vector<float> replaceVertices;
    std::vector<float> slaveVertices;
    explicit spRegionAttachment(std::string n) : spAttachment(std::move(n), SP_ATTACHMENT_REGION) {}
};

// Vertex attachments: unweighted vertices are x, y pairs in bone space; weighted ones list, per
// vertex, a bone count and the bone indices in `bones`, and x, y, weight per bone in `vertices`.
struct spVertexAttachment : spAttachment {
    std::vector<int> bones;
    std::vector<float> vertices;
    int worldVerticesLength = 0;
    int id;  // distinguishes attachments in deform property ids
    spVertexAttachment(std::string n, spAttachmentType t);
    int verticesCount() const { return (int)vertices.size(); }
};

struct spBoundingBoxAttachment : spVertexAttachment {
    spColor color;
    explicit spBoundingBoxAttachment(std::string n) : spVertexAttachment(std::move(n), SP_ATTACHMENT_BOUNDING_BOX) {}
};

struct spMeshAttachment : spVertexAttachment {
    std::string path;
    spColor color;
    void* rendererObject = nullptr;
    float regionU = 0, regionV = 0, regionU2 = 1, regionV2 = 1;
    bool regionRotate = false;
    float regionOffsetX = 0, regionOffsetY = 0, regionWidth = 0, regionHeight = 0;
    float regionOriginalWidth = 0, regionOriginalHeight = 0;
    std::vector<float> regionUVs;
    std::vector<float> uvs;
    std::vector<unsigned short> triangles;
    int hullLength = 0;
    std::vector<unsigned short> edges;
    float width = 0, height = 0;
    spMeshAttachment* parentMesh = nullptr;
    bool inheritDeform = true;
    std::vector<float> slaveVertices;  // slave sprite polygon in mesh space (extended node)
    explicit spMeshAttachment(std::string n) : spVertexAttachment(std::move(n), SP_ATTACHMENT_MESH) {}
};

struct spPathAttachment : spVertexAttachment {
    std::vector<float> lengths;  // cumulative length at the end of each curve
    bool closed = false, constantSpeed = true;
    explicit spPathAttachment(std::string n) : spVertexAttachment(std::move(n), SP_ATTACHMENT_PATH) {}
};

struct spPointAttachment : spAttachment {
    float x = 0, y = 0, rotation = 0;
    explicit spPointAttachment(std::string n) : spAttachment(std::move(n), SP_ATTACHMENT_POINT) {}
};

struct spClippingAttachment : spVertexAttachment {
    spSlotData* endSlot = nullptr;
    spColor color;
    explicit spClippingAttachment(std::string n) : spVertexAttachment(std::move(n), SP_ATTACHMENT_CLIPPING) {}
};

void spRegionAttachment_updateOffset(spRegionAttachment* self);
void spRegionAttachment_setUVs(spRegionAttachment* self, float u, float v, float u2, float v2, bool rotate);
// Writes the four corners' x, y to output[offset], one corner every stride floats.
void spRegionAttachment_computeWorldVertices(const spRegionAttachment* self, const spBone* bone, float* output, int offset, int stride);

// count is the number of output floats (vertices x stride); start is in vertex floats (x, y pairs).
// Uses the slot's deform vertices when it has them for this attachment.
void spVertexAttachment_computeWorldVertices(const spVertexAttachment* self, const spSlot* slot, int start, int count,
                                             float* output, int offset, int stride);
// True when a deform keyed for `attachment` applies to this one (itself, or a linked mesh inheriting it).
bool spVertexAttachment_applyDeform(const spAttachment* self, const spVertexAttachment* attachment);

void spMeshAttachment_updateUVs(spMeshAttachment* self);
void spMeshAttachment_setParentMesh(spMeshAttachment* self, spMeshAttachment* parent);

}  // namespace spine
