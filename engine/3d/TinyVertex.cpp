/*
 * Unpacks bit-packed vertex records into floats, along with packed vectors, quaternions and skin
 * weights. TinyVertexHeader::init puts a model's bounds on an integer grid, and chooseLayout picks
 * from them the narrowest field widths that fit. decode and decodeRecords both pass through
 * makeShape, which rejects unsupported input, and decoderFor, which picks a decoder compiled for
 * those widths. Directions are stored as indices into two tables of unit vectors that are built
 * once and shared by all callers.
 */
#include "engine/3d/TinyVertex.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {

// Unit vectors of the first octant, row by row from the pole; n + 1 rows.
size_t buildOctant(int n, float* out) {
    // Row r lies r steps down from the pole and has h + 1 points, with h = n * sin(latitude) cut
    // to an integer, so rows grow towards the equator. For n = 2 the middle row has h = int(1.41)
    // = 1 and thus two points.
    const double quarter = M_PI / 2;
    const double step = quarter / n, sinStep = std::sin(step), cosStep = std::cos(step);
    // Sines and cosines are carried from step to step by the angle-sum formulas. Another way to
    // compute them could round differently, change h in a borderline row and shift every index
    // after it.
    double sinLat = 0, cosLat = 1;
    size_t index = 0;
    for (int r = 0; r <= n; ++r) {
        const int h = static_cast<int>(n * sinLat);
        double sinLon = 0, cosLon = 1;
        // At h = 0 the row is a single point, and there is no step to divide by.
        if (h > 0) {
            const double lonStep = quarter / h;
            sinLon = std::sin(lonStep), cosLon = std::cos(lonStep);
        }
        double c = 1, s = 0;
        for (int j = 0; j <= h; ++j) {
            // With a null out the points are only counted.
            if (out) {
                out[index * 3 + 0] = static_cast<float>(c * sinLat);
                out[index * 3 + 1] = static_cast<float>(cosLat);
                out[index * 3 + 2] = static_cast<float>(s * sinLat);
            }
            ++index;
            // Both new values are worked out before either is stored, since each needs the old
            // pair.
            const double c2 = c * cosLon - s * sinLon, s2 = s * cosLon + c * sinLon;
            // Rounding can take the cosine just below 0 at the quarter turn; the clamp keeps the
            // point in the first octant.
            c = c2 < 0 ? 0 : c2;
            s = s2;
        }
        const double cosLat2 = cosLat * cosStep - sinLat * sinStep, sinLat2 = sinLat * cosStep + cosLat * sinStep;
        cosLat = cosLat2 < 0 ? 0 : cosLat2;
        sinLat = sinLat2;
    }
    return index;
}

struct Tables {
    std::vector<float> large;
    std::vector<float> small;
    Tables() : large(TinyVertex::kLargeTableSize * 3), small(TinyVertex::kSmallTableSize * 3, 0.0f) {
        // Packed vectors refer to entries by index, so a table of another length would give wrong
        // directions; the program stops instead.
        if (buildOctant(640, large.data()) != TinyVertex::kLargeTableSize) std::abort();
        // Slots that the build does not fill stay zero vectors.
        std::vector<float> octant(512 * 3, 0.0f);
        buildOctant(27, octant.data());
        for (int o = 0; o < 8; ++o) {
            // The octant number carries the signs: bit 0 negates x, bit 1 y, bit 2 z. Entries from
            // 5 * 512 = 2560 on therefore have x and z negated.
            const float sign[3] = {o & 1 ? -1.0f : 1.0f, o & 2 ? -1.0f : 1.0f, o & 4 ? -1.0f : 1.0f};
            for (int i = 0; i < 512 * 3; ++i) small[o * 512 * 3 + i] = octant[i] * sign[i % 3];
        }
    }
};

// Built by static initialisation, before main; never written afterwards.
const Tables g_tables;

// Sizes from a file beyond the largest layout (or not numbers) become an extent no layout takes.
int toGrid(float value) {
    // The negated comparison also catches NaN. The result is far beyond the widest layout, yet
    // small enough that c - s / 2 in init cannot overflow.
    constexpr float kLimit = float(1 << 30);
    if (!(std::fabs(value) < kLimit)) return 1 << 30;
    return static_cast<int>(value);
}

}  // namespace

// Records hold unsigned offsets from minimum, which is why the low corner is kept rather than the
// centre. With a factor of 100, size 3.5 and centre 1 become 350 and 100, so minimum is 100 - 175
// = -75.
void TinyVertexHeader::init(const float size[3], const float centre[3], float gridFactor, float uvMax, uint8_t type) {
    vertexType = type;
    uvMaximum = uvMax;
    extent = 0;
    for (int a = 0; a < 3; ++a) {
        const int s = toGrid(size[a] * gridFactor + 0.5f);
        const int c = toGrid(centre[a] * gridFactor + 0.5f);
        // One width serves all three axes, so the longest side decides.
        extent = std::max(extent, std::abs(s));
        minimum[a] = c - s / 2;
    }
    reserved[0] = reserved[1] = 0;
}

namespace TinyVertex {

// Ready once main runs. A static initialiser in another source file may run before the tables are
// built.
const float* largeTable() { return g_tables.large.data(); }
const float* smallTable() { return g_tables.small.data(); }

// The rows go from narrow to wide and the first match wins. The extent must fit the position bits,
// and the UV limits follow from the 0.0005 step: 11 bits reach 2047 * 0.0005 = 1.0235, 12 bits
// 2.0475 and 16 bits 32.7675. An extent of 500 with a UV maximum of 1.5 fails the first row and
// takes layout 2. A NaN UV maximum matches no row.
TinyVertexLayout chooseLayout(const TinyVertexHeader& h) {
    const int e = h.extent;
    const float u = h.uvMaximum;
    if (e < 1024 && u <= 1.02f) return {1, 10, 11};
    if (e < 4096 && u <= 2.04f) return {2, 12, 12};
    if (e < 4096 && u < 32.7f) return {3, 12, 16};
    if (e < 16384 && u < 32.7f) return {4, 14, 16};
    if (e < 65536 && u < 32.7f) return {5, 16, 16};
    if (e < 262144 && u < 32.7f) return {6, 18, 16};
    return {};
}

int recordBytes(const TinyVertexHeader& header, bool hasNormal, bool hasTangent, int uvSets) {
    const TinyVertexLayout layout = chooseLayout(header);
    if (!layout.number) return 0;
    // Fields are packed without gaps and only the whole record is rounded up to bytes. Layout 1
    // with a normal and one UV set takes 30 + 12 + 22 = 64 bits, so 8 bytes.
    const int total = 3 * layout.positionBits + 12 * hasNormal + 24 * hasTangent + 2 * layout.uvBits * uvSets;
    return (total + 7) / 8;
}

namespace {

// One mesh's record shape, worked out once for all its records.
struct RecordShape {
    int positionBits = 0, uvBits = 0, bytes = 0, uvSets = 0;
    bool normal = false, tangent = false, flipV = false;
    int minimum[3] = {0, 0, 0};
    float scale = 1;
};

// All checks come before the first write, so a refused shape keeps its defaults. The tag also
// decides whether V is flipped.
bool makeShape(RecordShape& shape, const TinyVertexHeader& header, float scale, uint32_t tag, bool hasNormal,
               bool hasTangent, int uvSets) {
    if (tag == fourCC('M', 'H', '0', '2')) {
        logError("ERROR:Not support 'MH02' file!");
        return false;
    }
    if (tag != fourCC('M', 'B', '0', '1') && tag != fourCC('M', 'H', '0', '1')) return false;
    // A tangent sits after the normal slot; without a normal the layout is not defined.
    if ((hasTangent && !hasNormal) || uvSets < 0 || uvSets > kMaxUVSets) return false;
    const TinyVertexLayout layout = chooseLayout(header);
    if (!layout.number) return false;
    shape.positionBits = layout.positionBits;
    shape.uvBits = layout.uvBits;
    shape.bytes = recordBytes(header, hasNormal, hasTangent, uvSets);
    shape.uvSets = uvSets;
    shape.normal = hasNormal;
    shape.tangent = hasTangent;
    shape.flipV = tag == fourCC('M', 'H', '0', '1');
    std::memcpy(shape.minimum, header.minimum, sizeof shape.minimum);
    shape.scale = scale;
    return true;
}

// Fields are at most 18 bits wide: one unaligned 64-bit load holds any of them. Offsets and
// widths are constants of the layout, so each field is a load, a shift and a mask.
template <int kStart, int kWidth>
[[gnu::always_inline]] inline uint32_t field(const uint8_t* record) {
    // Bit 0 is the lowest bit of the first byte, so the load relies on a little-endian machine. A
    // 10-bit field at bit 20 is read from byte 2 with a shift of 4.
    uint64_t word;
    std::memcpy(&word, record + (kStart >> 3), 8);
    return uint32_t((word >> (kStart & 7)) & ((uint64_t(1) << kWidth) - 1));
}

template <int kStart>
[[gnu::always_inline]] inline void putEntry(float*& out, const uint8_t* record) {
    // Needs no range check: 12 bits reach 4095, the last entry of eight octants of 512.
    const float* e = g_tables.small.data() + field<kStart, 12>(record) * 3;
    *out++ = e[0], *out++ = e[1], *out++ = e[2];
}

template <int kStart, int kWidth, int kSet>
[[gnu::always_inline]] inline void putUVs(const RecordShape& shape, const uint8_t* record, float*& out) {
    // Recurses at compile time so that field offsets stay constants, while uvSets ends it at run
    // time. With layout 1 and a normal the UVs start at bit 42, so the second set has U at 64 and
    // V at 75.
    if constexpr (kSet < kMaxUVSets) {
        if (kSet >= shape.uvSets) return;
        *out++ = static_cast<float>(field<kStart + 2 * kWidth * kSet, kWidth>(record)) * 0.0005f;
        const float v = static_cast<float>(field<kStart + 2 * kWidth * kSet + kWidth, kWidth>(record)) * 0.0005f;
        *out++ = shape.flipV ? 1 - v : v;
        putUVs<kStart, kWidth, kSet + 1>(shape, record, out);
    }
}

// The record's floats in mesh order: position, normal, tangent and binormal, then each UV
// pair. The record must be followed by 7 readable bytes.
template <int kP, int kW, bool kNormal, bool kTangent>
[[gnu::always_inline]] inline void decodeFloats(const RecordShape& shape, const uint8_t* record, float* out) {
    *out++ = static_cast<float>(shape.minimum[0] + int(field<0, kP>(record))) * shape.scale;
    *out++ = static_cast<float>(shape.minimum[1] + int(field<kP, kP>(record))) * shape.scale;
    *out++ = static_cast<float>(shape.minimum[2] + int(field<2 * kP, kP>(record))) * shape.scale;
    if constexpr (kNormal) putEntry<3 * kP>(out, record);
    if constexpr (kTangent) putEntry<3 * kP + 12>(out, record), putEntry<3 * kP + 24>(out, record);
    putUVs<3 * kP + 12 * kNormal + 24 * kTangent, kW, 0>(shape, record, out);
}

// Decodes count records from record on; the first direct ones are read in place, the rest
// through a padded copy.
template <int kP, int kW, bool kNormal, bool kTangent>
void decodeRun(const RecordShape& shape, const uint8_t* record, uint32_t count, uint32_t direct, float* out,
               size_t stride) {
    const RecordShape local = shape;  // held in registers, not reread through the pointer
    // direct must not exceed count, since the first loop does not test count. stride is in floats
    // and may be larger than a vertex, in which case the floats between are left untouched.
    uint32_t i = 0;
    for (; i < direct; ++i, record += local.bytes, out += stride)
        decodeFloats<kP, kW, kNormal, kTangent>(local, record, out);
    for (; i < count; ++i, record += local.bytes, out += stride) {
        uint8_t padded[40] = {};  // as decode's record
        std::memcpy(padded, record, size_t(local.bytes));
        decodeFloats<kP, kW, kNormal, kTangent>(local, padded, out);
    }
}

using DecodeRun = void (*)(const RecordShape&, const uint8_t*, uint32_t, uint32_t, float*, size_t);

template <int kP, int kW>
DecodeRun runFor(const RecordShape& shape) {
    // A tangent implies a normal, as makeShape ensures, so three decoders per layout are enough.
    if (shape.tangent) return &decodeRun<kP, kW, true, true>;
    return shape.normal ? &decodeRun<kP, kW, true, false> : &decodeRun<kP, kW, false, false>;
}

// One decoder per layout and direction fields, chosen once per run.
DecodeRun decoderFor(const RecordShape& shape) {
    // Only 12-bit positions come with two UV widths. The default stands for 18 bits, because
    // makeShape has already turned away headers without a layout.
    switch (shape.positionBits) {
    case 10: return runFor<10, 11>(shape);
    case 12: return shape.uvBits == 12 ? runFor<12, 12>(shape) : runFor<12, 16>(shape);
    case 14: return runFor<14, 16>(shape);
    case 16: return runFor<16, 16>(shape);
    default: return runFor<18, 16>(shape);
    }
}

}  // namespace

bool decode(TinyVertexData& out, const TinyVertexHeader& header, BundleReader& reader, float scale, uint32_t tag,
            bool hasNormal, bool hasTangent, int uvSets) {
    RecordShape shape;
    if (!makeShape(shape, header, scale, tag, hasNormal, hasTangent, uvSets) || !reader.fits(1, shape.bytes)) return false;
    uint8_t record[40] = {};  // the longest record (28 bytes) and room for the last 8-byte load
    reader.read(record, 1, shape.bytes);
    float floats[3 + 3 + 6 + 2 * kMaxUVSets];
    // The stride can be 0 because there is just one record, and the padded array allows the direct
    // path.
    decoderFor(shape)(shape, record, 1, 1, floats, 0);
    const float* f = floats;
    // Takes the floats in the order decodeFloats wrote them. Attributes the record lacks leave
    // their members of out unchanged.
    auto next = [&f] { const Vec3 v{f[0], f[1], f[2]}; f += 3; return v; };
    out.position = next();
    if (hasNormal) out.normal = next();
    if (hasTangent) out.tangent = next(), out.binormal = next();
    for (int i = 0; i < uvSets; ++i) out.u[i] = *f++, out.v[i] = *f++;
    return true;
}

bool decodeRecords(const TinyVertexHeader& header, BundleReader& reader, uint32_t count, float scale, uint32_t tag,
                   bool hasNormal, bool hasTangent, int uvSets, float* out, size_t stride) {
    RecordShape shape;
    if (!makeShape(shape, header, scale, tag, hasNormal, hasTangent, uvSets) || !reader.fits(count, shape.bytes))
        return false;
    const uint8_t* record = reader.current();
    // Records whose last field's 8-byte load would pass the data's end go through a padded copy.
    const uint64_t available = reader.remaining();
    const uint64_t bytes = uint64_t(shape.bytes);
    uint32_t direct = 0;
    // Counts the records that have 7 more bytes behind them. With 10 records of 8 bytes and 80
    // bytes left, (80 - 15) / 8 + 1 = 9 are read in place and the last is copied. The test in
    // front keeps the unsigned subtraction from wrapping.
    if (available >= bytes + 7) direct = uint32_t(std::min<uint64_t>(count, (available - bytes - 7) / bytes + 1));
    decoderFor(shape)(shape, record, count, direct, out, stride);
    // The decoder read through a raw pointer, so the reader is moved past the whole run here.
    reader.skip(size_t(count) * size_t(shape.bytes));
    return true;
}

}  // namespace TinyVertex

Vec3 decodePackedVector(uint32_t packed, float scale) {
    // The low 11 bits are the length, bits 11, 12 and 13 the signs of z, y and x, and the top 18
    // bits the table index. 0x1064 at scale 0.01 has length 1, negative y and entry 0, the pole,
    // which gives (0, -1, 0).
    const float magnitude = static_cast<float>(packed & 0x7FF) * scale;
    // 18 bits can exceed the table, so larger indices use the last entry.
    uint32_t d = packed >> 14;
    if (d >= TinyVertex::kLargeTableSize) d = TinyVertex::kLargeTableSize - 1;
    const float* t = g_tables.large.data() + d * 3;
    const float sx = packed & (1u << 13) ? -1.0f : 1.0f, sy = packed & (1u << 12) ? -1.0f : 1.0f,
                sz = packed & (1u << 11) ? -1.0f : 1.0f;
    return {t[0] * sx * magnitude, t[1] * sy * magnitude, t[2] * sz * magnitude};
}

Quaternion decodePackedQuaternion(uint32_t low, uint8_t high) {
    // Four components of 10 bits, 9 for the magnitude and one for the sign, fill the 40 bits; the
    // fourth straddles low and high. The result is not normalised again.
    const uint64_t stream = uint64_t(low) | uint64_t(high) << 32;
    auto component = [stream](int start) {
        const float magnitude = static_cast<float>((stream >> start) & 0x1FF) / 511.0f;
        return (stream >> (start + 9)) & 1 ? -magnitude : magnitude;
    };
    return {component(0), component(10), component(20), component(30)};
}

namespace ZQExtends {

int CSkeletalVertexOp::read(BundleReader& reader, uint32_t vertexCount) {
    // Checked before the resize, so a count larger than the data causes no allocation and keeps
    // the old records. 0 means success.
    if (!reader.fits(vertexCount, sizeof(SkinRecord))) return 1;
    m_records.resize(vertexCount);
    return reader.read(m_records.data(), sizeof(SkinRecord), vertexCount) == vertexCount ? 0 : 1;
}

void CSkeletalVertexOp::expand(uint32_t vertex, float out[8]) const {
    // vertex must be below the count last read; it is not checked here.
    const SkinRecord& r = m_records[vertex];
    int kept = 0;
    for (int j = 0; j < 4; ++j) {
        const float weight = static_cast<float>(r.weights[j]) * 0.005f;
        // Raw weights up to 2 are dropped and the rest move to the front, each with its bone.
        // Weights 100, 0, 2, 100 give 0.5, 0.5, 0, 0 with the first and fourth bones. The sum is
        // not rescaled.
        if (weight > 0.01f) {
            out[kept] = weight;
            out[4 + kept] = r.bones[j];
            ++kept;
        }
    }
    for (; kept < 4; ++kept) out[kept] = 0, out[4 + kept] = 0;
}

}  // namespace ZQExtends
}  // namespace engine
