#pragma once
// Compact vertex records of binary model files, the writing side: positions on a 1/16 grid
// inside the model's box, 12-bit direction codes, texture coordinates in steps of 1/2000 above
// the whole number below the smallest one, and skin weights as bytes summing to 200. TinyVertex
// reads what is written here.
#include <cstdint>
#include <string>

#include "engine/3d/TinyVertex.h"
#include "engine/kit/Math.h"

namespace engine {

namespace fbxconv::modeldata {
// One vertex in the order the exporter fills it.
struct CompactVertex {
    Vec3 position, normal, tangent, binormal;
    float u[4] = {0, 0, 0, 0};
    float v[4] = {0, 0, 0, 0};
    float blendWeights[4] = {0, 0, 0, 0};
    uint8_t blendIndices[4] = {0, 0, 0, 0};
    int32_t vertexNumber = -1;
};
}  // namespace fbxconv::modeldata

// The rings of one octant of directions, by angle from the y axis: ring r holds count(r)
// directions from code start(r) on.
namespace TinyVertexTables {
constexpr int kRings = 28;
int ringStart(int ring);
int ringCount(int ring);
}  // namespace TinyVertexTables

// The quantisation of one compact write, shared by every vertex of every mesh in it.
struct CompactGrid {
    TinyVertexHeader header;  // the minimum corner, span and UV span a reader rebuilds from the file
    TinyVertexLayout layout;  // the record variant; number 0 when none holds the model
    int uFloor = 0, vFloor = 0;
    float scale = 16;

    void compute(const Vec3& boundsSize, const Vec3& boundsCenter, const Vec2& uvMin, const Vec2& uvMax,
                 float gridScale);
};

constexpr int kMaxCompactRecordBytes = 28;

// Octant bits (x, y, z below zero) times 512 plus the ring code of the normalised vector.
uint32_t compactDirectionCode(const Vec3& direction);

// Fills a zeroed record of at least kMaxCompactRecordBytes + 8 bytes; answers its length, 0 when
// the grid has no variant or uvCount is outside 0..4.
int packCompactVertex(const fbxconv::modeldata::CompactVertex& vertex, const CompactGrid& grid, int uvCount,
                      bool hasNormal, bool hasTangent, uint8_t* record);

// Appends one record. False, with nothing appended and the reason given, when no variant holds
// the model (the write is to be abandoned).
bool writeCompactVertex(const fbxconv::modeldata::CompactVertex& vertex, const CompactGrid& grid, int uvCount,
                        bool hasNormal, bool hasTangent, std::string& out, std::string* reason = nullptr);

// The four weight bytes, corrected to sum to 200 unless they sum to 0. False, with the reason
// given, when the correction leaves 0..200.
bool quantizeBlendWeights(float w0, float w1, float w2, float w3, uint8_t out[4], std::string* reason = nullptr);

}  // namespace engine
