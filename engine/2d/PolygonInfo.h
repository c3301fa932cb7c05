#pragma once
// The triangles of a polygon frame or sprite. It owns its vertex and index arrays or borrows
// them (a sprite's quad, a caller's triangle set); anything that must change borrowed data
// copies it first. The render thread gets its own, always owning copy: through a record (139),
// through data blocks read back by a render task, or replicated once per matrix (140).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/kit/Math.h"
#include "engine/renderer/TrianglesCommand.h"

namespace engine {

class PolygonInfo {
public:
    // 16-bit indices address at most this many vertices.
    static constexpr int kMaxVertices = 65536;

    PolygonInfo() = default;
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo();

    // Takes over the source's arrays and ownership; null resets to empty and non-owning.
    void moveFrom(PolygonInfo* source);
    // Borrows four caller-owned vertices with the quad index table.
    void setQuad(V3F_C4B_T2F* quad);
    void setTriangles(V3F_C4B_T2F* verts, const std::uint16_t* indices, int vertCount, int indexCount);
    // Makes the arrays owning and at least this many bytes (grown by the factor).
    void reserve(std::int64_t vertBytes, std::int64_t indexBytes, float growth);
    void setFlipWinding(bool flipped);
    void releaseOwnedData();

    // Game thread: copies the data to the render-thread copy named by target, through a record
    // (viaCommand) or data blocks and a render task.
    void sendDataToRTProxy(PolygonInfo* target, bool viaCommand) const;
    // Game thread: the target gets one transformed copy of the triangles per matrix; refused
    // (with an error line, target unchanged) when the copies would pass 16-bit indices.
    bool postTriangles(PolygonInfo* target, const std::vector<Mat4>& matrices) const;
    // Render thread: the receive steps, from data that passed its checks.
    void receive(const V3F_C4B_T2F* verts, int vertCount, const std::uint16_t* indices, int indexCount,
                 const Rect& rect, bool flipX, bool flipY, bool winding);

    Triangles triangles() const;

    Rect rect;
    std::string filename;
    V3F_C4B_T2F* verts = nullptr;
    std::uint16_t* indices = nullptr;
    int vertCount = 0;
    int indexCount = 0;
    bool flippedX = false;
    bool flippedY = false;
    bool windingFlipped = false;
    bool dirty = true;
    std::int64_t vertCapacity = 0;
    std::int64_t indexCapacity = 0;
    bool ownsData = true;

private:
    void copyDataFrom(const PolygonInfo& other);
    void takePrivateCopy();
};

// Builds a polygon from sheet lists (vertex pixels with y downward, UV pixels, triangles).
// Refused, with an error line and the target unchanged, when the lists do not describe whole
// vertices and triangles over existing vertices, or pass 16-bit indices.
bool initializePolygonInfo(Size textureSize, const Rect& rect, Size originalSize, const std::vector<int>& vertices,
                           const std::vector<int>& uvs, const std::vector<int>& triangles, PolygonInfo& target,
                           bool etc);

// Installs nothing: ids 139 and 140 register themselves on first use.
}  // namespace engine
