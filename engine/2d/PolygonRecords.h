#pragma once
// Layouts of the polygon records on 64 bits (the target pointer takes 8 bytes, later fields
// move by 4).
#include <cstdint>

namespace engine {

namespace polygon_command {
constexpr std::uint16_t kSetPolygon = 139;
constexpr std::uint16_t kPostTriangles = 140;
}  // namespace polygon_command

constexpr std::uint32_t roundUp4(std::uint64_t n) { return static_cast<std::uint32_t>((n + 3) & ~std::uint64_t(3)); }

// id 139: the whole polygon, vertex and index arrays behind the record.
struct PolygonSetRecord {
    static constexpr std::uint32_t kTarget = 4;       // PolygonInfo*
    static constexpr std::uint32_t kRect = 12;        // 4 floats
    static constexpr std::uint32_t kVertCount = 28;   // int32
    static constexpr std::uint32_t kIndexCount = 32;  // int32
    static constexpr std::uint32_t kFlippedX = 36;    // uint8
    static constexpr std::uint32_t kFlippedY = 37;    // uint8
    static constexpr std::uint32_t kWinding = 38;     // uint8, one reserved byte
    static constexpr std::uint32_t kSize = 40;
};
static_assert(PolygonSetRecord::kRect == PolygonSetRecord::kTarget + sizeof(void*));
static_assert(PolygonSetRecord::kSize % 4 == 0);

// id 140: one copy of the triangles and k matrices.
struct PolygonPostRecord {
    static constexpr std::uint32_t kTarget = 4;       // PolygonInfo*
    static constexpr std::uint32_t kRect = 12;        // 4 floats
    static constexpr std::uint32_t kVertCount = 28;   // int32, one copy
    static constexpr std::uint32_t kIndexCount = 32;  // int32, one copy
    static constexpr std::uint32_t kFlags = 36;       // flipX bits 0-7, flipY 8-15, winding 16-23
    static constexpr std::uint32_t kMatrixCount = 40;  // int32
    static constexpr std::uint32_t kSize = 44;
};
static_assert(PolygonPostRecord::kRect == PolygonPostRecord::kTarget + sizeof(void*));
static_assert(PolygonPostRecord::kSize % 4 == 0);

}  // namespace engine
