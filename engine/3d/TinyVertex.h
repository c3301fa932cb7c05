#pragma once
// Compact model encodings: bit-packed vertex records in six layouts chosen by the model's
// extent and UV range, skin records, packed vectors and packed quaternions. The unit-vector
// tables the packed directions index are built before main and read-only afterwards, so any
// thread may decode.
#include <cstdint>
#include <vector>

#include "engine/3d/BundleReader.h"
#include "engine/kit/Math.h"

namespace engine {

constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

struct TinyVertexHeader {
    uint8_t vertexType = 1;
    int minimum[3] = {0, 0, 0};
    int extent = 0;
    int reserved[2] = {0, 0};
    float uvMaximum = 0;

    void init(const float size[3], const float centre[3], float gridFactor, float uvMax, uint8_t type);
};

struct TinyVertexData {
    Vec3 position, normal, tangent, binormal;
    float u[4] = {0, 0, 0, 0};
    float v[4] = {0, 0, 0, 0};
};

struct TinyVertexLayout {
    int number = 0;        // 1..6; 0 when no layout holds the header
    int positionBits = 0;  // P
    int uvBits = 0;        // W
};

namespace TinyVertex {
constexpr int kMaxUVSets = 4;
constexpr int kLargeTableSize = 261396;
constexpr int kSmallTableSize = 4096;

TinyVertexLayout chooseLayout(const TinyVertexHeader& header);
// Bytes per record; 0 when no layout holds.
int recordBytes(const TinyVertexHeader& header, bool hasNormal, bool hasTangent, int uvSets);
// Reads one record. False, with nothing read, for an unsupported tag, a header outside every
// layout, a tangent without a normal, more than four UV sets or a short record.
bool decode(TinyVertexData& out, const TinyVertexHeader& header, BundleReader& reader, float scale, uint32_t tag,
            bool hasNormal, bool hasTangent, int uvSets);
// Reads count records one after another into out, stride floats apart, each as position, normal,
// tangent and binormal, then its UV pairs (what the record holds). Refuses as decode does, or
// when fewer than count records remain, with nothing read.
bool decodeRecords(const TinyVertexHeader& header, BundleReader& reader, uint32_t count, float scale, uint32_t tag,
                   bool hasNormal, bool hasTangent, int uvSets, float* out, size_t stride);
const float* largeTable();  // 3 floats per entry
const float* smallTable();
}  // namespace TinyVertex

Vec3 decodePackedVector(uint32_t packed, float scale);
Quaternion decodePackedQuaternion(uint32_t low, uint8_t high);

namespace ZQExtends {
// Four weight bytes and four bone-index bytes per vertex.
struct SkinRecord {
    uint8_t weights[4];
    uint8_t bones[4];
};

class CVertexOp {
public:
    virtual ~CVertexOp() = default;
    // Non-zero on failure.
    virtual int read(BundleReader&, uint32_t) { return 0; }
};

class CSkeletalVertexOp : public CVertexOp {
public:
    int read(BundleReader& reader, uint32_t vertexCount) override;
    // Four weights, then four bone indices, into out[0..7]; weights of 0.01 or less are dropped
    // and the kept pairs move to the front.
    void expand(uint32_t vertex, float out[8]) const;
    const SkinRecord& record(uint32_t vertex) const { return m_records[vertex]; }

private:
    std::vector<SkinRecord> m_records;
};
}  // namespace ZQExtends

}  // namespace engine
