/*
 * Manages the vertex and index arrays of a polygon, which are either owned heap memory or borrowed
 * pointers, as ownsData tells. Borrowing setters release what was owned and just store pointers,
 * while copying, reserving and flipping the winding end with owned arrays. Only owned arrays are
 * ever freed or reallocated, so the flag must change together with the pointers. A separate
 * builder checks a sheet's integer lists and fills a polygon from them.
 */
#include "engine/2d/PolygonInfo.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "platform/ByteCopy.h"

namespace engine {

namespace {
// Two triangles, 0 1 2 and 3 2 1, share the edge between vertices 1 and 2. All borrowed quads
// point at this one table, so nothing may write through their index pointer.
std::uint16_t kQuadIndices[6] = {0, 1, 2, 3, 2, 1};
}  // namespace

PolygonInfo::PolygonInfo(const PolygonInfo& other) { copyDataFrom(other); }

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other) {
    if (this != &other) {
        releaseOwnedData();
        copyDataFrom(other);
    }
    return *this;
}

PolygonInfo::~PolygonInfo() { releaseOwnedData(); }

// Overwrites the pointers without freeing them, so owned arrays must be released beforehand. The
// result owns its arrays even if the source only borrowed them, and capacity is cut to what the
// source uses.
void PolygonInfo::copyDataFrom(const PolygonInfo& other) {
    filename = other.filename;
    rect = other.rect;
    vertCapacity = std::int64_t(other.vertCount) * sizeof(V3F_C4B_T2F);
    indexCapacity = std::int64_t(other.indexCount) * sizeof(std::uint16_t);
    verts = vertCapacity ? static_cast<V3F_C4B_T2F*>(std::malloc(vertCapacity)) : nullptr;
    indices = indexCapacity ? static_cast<std::uint16_t*>(std::malloc(indexCapacity)) : nullptr;
    if (verts) std::memcpy(verts, other.verts, vertCapacity);
    if (indices) std::memcpy(indices, other.indices, indexCapacity);
    vertCount = verts ? other.vertCount : 0;
    indexCount = indices ? other.indexCount : 0;
    flippedX = other.flippedX, flippedY = other.flippedY, windingFlipped = other.windingFlipped;
    dirty = other.dirty;
    ownsData = true;
}

void PolygonInfo::releaseOwnedData() {
    // Borrowed arrays stay untouched. The counts and ownsData keep their values here; callers that
    // go on set them next.
    if (!ownsData) return;
    std::free(verts);
    std::free(indices);
    verts = nullptr, indices = nullptr;
    vertCapacity = indexCapacity = 0;
}

void PolygonInfo::moveFrom(PolygonInfo* source) {
    if (source == this) return;
    releaseOwnedData();
    if (!source) {
        filename.clear();
        ownsData = false;
        rect = Rect();
        verts = nullptr, indices = nullptr;
        vertCount = indexCount = 0;
        dirty = true;
        return;
    }
    filename = source->filename;
    vertCapacity = source->vertCapacity, indexCapacity = source->indexCapacity;
    rect = source->rect;
    verts = source->verts, indices = source->indices;
    vertCount = source->vertCount, indexCount = source->indexCount;
    flippedX = source->flippedX, flippedY = source->flippedY, windingFlipped = source->windingFlipped;
    dirty = source->dirty;
    ownsData = source->ownsData;
    // The source loses its pointers and its ownership, so a single object frees the arrays. If the
    // source was borrowing, this object now borrows from the same lender.
    source->verts = nullptr, source->indices = nullptr;
    source->ownsData = false;
}

void PolygonInfo::setQuad(V3F_C4B_T2F* quad) {
    releaseOwnedData();
    ownsData = false;
    verts = quad;
    indices = kQuadIndices;
    vertCount = 4, indexCount = 6;
    dirty = true;
}

void PolygonInfo::setTriangles(V3F_C4B_T2F* v, const std::uint16_t* i, int vCount, int iCount) {
    releaseOwnedData();
    ownsData = false;
    verts = v;
    // The cast does not permit writing: the array counts as borrowed, and setFlipWinding copies
    // borrowed indices before it swaps them.
    indices = const_cast<std::uint16_t*>(i);
    vertCount = vCount, indexCount = iCount;
    dirty = true;
}

void PolygonInfo::reserve(std::int64_t vertBytes, std::int64_t indexBytes, float growth) {
    if (!ownsData) {
        // Borrowed arrays are forgotten, never freed or resized.
        verts = nullptr, indices = nullptr;
        vertCount = indexCount = 0;
        vertCapacity = indexCapacity = 0;
    }
    auto grow = [growth](void*& buffer, std::int64_t& capacity, std::int64_t needed) {
        // A buffer that is large enough is kept, so repeated updates of similar size allocate
        // nothing. Otherwise 100 needed bytes with a growth of 1.25 reserve 125.
        if (buffer && capacity >= needed) return;
        const auto size = static_cast<std::int64_t>(static_cast<double>(needed) * growth);
        // At least one byte is requested, because realloc with size zero may free the buffer or
        // return null.
        void* grown = std::realloc(buffer, size > 0 ? size : 1);
        if (!grown) return;
        buffer = grown;
        capacity = size;
    };
    void* v = verts;
    void* i = indices;
    grow(v, vertCapacity, vertBytes);
    grow(i, indexCapacity, indexBytes);
    verts = static_cast<V3F_C4B_T2F*>(v);
    indices = static_cast<std::uint16_t*>(i);
    ownsData = true;
}

// For borrowed arrays only: the old pointers are dropped without a free, as they belong to someone
// else.
void PolygonInfo::takePrivateCopy() {
    const std::int64_t vBytes = std::int64_t(vertCount) * sizeof(V3F_C4B_T2F);
    const std::int64_t iBytes = std::int64_t(indexCount) * sizeof(std::uint16_t);
    auto* v = static_cast<V3F_C4B_T2F*>(std::malloc(vBytes > 0 ? vBytes : 1));
    auto* i = static_cast<std::uint16_t*>(std::malloc(iBytes > 0 ? iBytes : 1));
    copyBytes(v, verts, vBytes);
    copyBytes(i, indices, iBytes);
    verts = v, indices = i;
    vertCapacity = vBytes, indexCapacity = iBytes;
    ownsData = true;
}

void PolygonInfo::setFlipWinding(bool flipped) {
    // Swapping twice restores the old order, so a repeated request for the same state must do
    // nothing.
    if (flipped == windingFlipped) return;
    // Without this copy the swap would alter the lender's indices, or the quad table that other
    // polygons share.
    if (!ownsData) takePrivateCopy();
    for (int i = 0; i + 2 < indexCount; i += 3) std::swap(indices[i], indices[i + 2]);
    windingFlipped = flipped;
    dirty = true;
}

void PolygonInfo::receive(const V3F_C4B_T2F* v, int vCount, const std::uint16_t* i, int iCount, const Rect& r,
                          bool flipX, bool flipY, bool winding) {
    // A quarter more than needed is reserved, so a slightly larger polygon next time can reuse the
    // buffers.
    reserve(std::int64_t(vCount) * sizeof(V3F_C4B_T2F), std::int64_t(iCount) * sizeof(std::uint16_t), 1.25f);
    vertCount = vCount, indexCount = iCount;
    copyBytes(verts, v, std::size_t(vCount) * sizeof(V3F_C4B_T2F));
    copyBytes(indices, i, std::size_t(iCount) * sizeof(std::uint16_t));
    // The indices arrive already in the order that winding describes, so the flag is stored and
    // nothing is swapped.
    flippedX = flipX, flippedY = flipY, windingFlipped = winding;
    dirty = true;
    ownsData = true;
    filename.clear();
    rect = r;
}

// The result only points into this polygon's arrays and must not be used after they are replaced
// or freed.
Triangles PolygonInfo::triangles() const {
    Triangles t;
    t.verts = verts;
    t.indices = indices;
    t.vertCount = vertCount;
    t.indexCount = indexCount;
    return t;
}

bool initializePolygonInfo(Size textureSize, const Rect& rect, Size originalSize, const std::vector<int>& vertices,
                           const std::vector<int>& uvs, const std::vector<int>& triangles, PolygonInfo& target,
                           bool etc) {
    const std::size_t n = vertices.size() / 2;
    const std::size_t m = triangles.size();
    const char* fault = nullptr;
    if (vertices.size() % 2 || m % 3) fault = "the lists do not hold whole vertices and triangles";
    else if (uvs.size() < vertices.size()) fault = "fewer texture coordinates than vertices";
    else if (n > std::size_t(PolygonInfo::kMaxVertices)) fault = "more vertices than 16-bit indices address";
    // All checks finish before target is touched, which keeps it unchanged on refusal. They also
    // bound every index below 65536, so the narrowing to 16 bits further down loses nothing.
    for (std::size_t i = 0; !fault && i < m; ++i)
        if (triangles[i] < 0 || std::size_t(triangles[i]) >= n) fault = "a triangle names a missing vertex";
    if (fault) {
        logError("ERROR: initializePolygonInfo: %s, the polygon is refused!", fault);
        return false;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    // A sheet without its texture size gives no divisor: the caller passes the texture's.
    const float tw = textureSize.width > 0 ? textureSize.width : 1, th = textureSize.height > 0 ? textureSize.height : 1;
    target.reserve(std::int64_t(n) * sizeof(V3F_C4B_T2F), std::int64_t(m) * sizeof(std::uint16_t), 1.0f);
    for (std::size_t i = 0; i < n; ++i) {
        V3F_C4B_T2F& v = target.verts[i];
        v.x = vertices[2 * i] / scale;
        // Sheet y runs downward from the top, so it is turned over against the original height:
        // height 100, y 30 and scale 2 give 35.
        v.y = (originalSize.height - vertices[2 * i + 1]) / scale;
        v.z = 0;
        v.r = v.g = v.b = v.a = 255;
        // Pixel coordinates become fractions of the texture: 64 in a 256 wide texture gives 0.25.
        v.u = uvs[2 * i] / tw;
        v.v = uvs[2 * i + 1] / th;
        // With etc set, v spans only half the texture's height, so 0.5 becomes 0.25.
        if (etc) v.v *= 0.5f;
    }
    for (std::size_t i = 0; i < m; ++i) target.indices[i] = static_cast<std::uint16_t>(triangles[i]);
    target.vertCount = static_cast<int>(n);
    target.indexCount = static_cast<int>(m);
    target.rect = rect;
    target.dirty = true;
    return true;
}

}  // namespace engine
