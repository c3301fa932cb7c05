/*
 * Gives the byte offset of each field in the record and works out how much room a record needs. A
 * writer allocates size bytes, puts the vertices at kHeaderSize and the indices vertexBytes
 * further on.
 */
#pragma once
// The skeleton-triangles record (id 82) on 64 bits: the header, then the vertices
// (V3F_C4B_T2F, padded to 4) and the 16-bit indices (padded to 4).
#include <cstdint>

#include "engine/base/CommandBufferRecord.h"
#include "engine/renderer/TrianglesCommand.h"

namespace spine {

struct SkeletonTrianglesRecord {
    static constexpr std::uint16_t kId = 82;
    static constexpr std::uint32_t kGlobalZ = 4;     // float
    static constexpr std::uint32_t kBlendSrc = 8;    // uint32_t
    static constexpr std::uint32_t kBlendDst = 12;   // uint32_t
    static constexpr std::uint32_t kTransform = 16;  // 16 floats
    static constexpr std::uint32_t kFlags = 80;      // uint32_t
    static constexpr std::uint32_t kTexture = 84;    // engine::Texture2D*
    static constexpr std::uint32_t kVertCount = 92;  // int32_t
    static constexpr std::uint32_t kIndexCount = 96;  // int32_t
    static constexpr std::uint32_t kHeaderSize = 100;

    static constexpr std::uint32_t vertexBytes(std::int64_t count) {
        return engine::alignCommandSize(std::uint32_t(count * sizeof(engine::V3F_C4B_T2F)));
    }
    // Three indices take 6 bytes and are padded to 8; six take 12 and need no padding.
    static constexpr std::uint32_t indexBytes(std::int64_t count) {
        return engine::alignCommandSize(std::uint32_t(count * sizeof(std::uint16_t)));
    }
    static constexpr std::uint32_t size(std::int64_t vertCount, std::int64_t indexCount) {
        return kHeaderSize + vertexBytes(vertCount) + indexBytes(indexCount);
    }
};
// Ties the layout to 8-byte pointers: 84 + 8 = 92. A build with 4-byte pointers stops here instead
// of writing fields at wrong places.
static_assert(SkeletonTrianglesRecord::kVertCount == SkeletonTrianglesRecord::kTexture + sizeof(void*));
static_assert(SkeletonTrianglesRecord::kFlags == SkeletonTrianglesRecord::kTransform + 64);
// Keeps the vertices, which follow the header directly, on a 4-byte offset.
static_assert(SkeletonTrianglesRecord::kHeaderSize % 4 == 0);

}  // namespace spine
