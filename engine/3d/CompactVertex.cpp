#include "engine/3d/CompactVertex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

// pi/2 as the files' writer has it: the single-precision value, widened.
constexpr double kQuarter = static_cast<double>(static_cast<float>(M_PI / 2));

struct Rings {
    int start[TinyVertexTables::kRings];
    int count[TinyVertexTables::kRings];
    // The sine of each ring angle, stepped incrementally; rounding leaves the last ring 27 wide.
    Rings() {
        const double d = kQuarter / 27, sinD = std::sin(d), cosD = std::cos(d);
        double s = 0, c = 1;
        int next = 0;
        for (int r = 0; r < TinyVertexTables::kRings; ++r) {
            count[r] = static_cast<int>(27 * s) + 1;
            start[r] = next;
            next += count[r];
            const double s2 = s * cosD + c * sinD;
            c = std::max(0.0, c * cosD - s * sinD);
            s = s2;
        }
    }
};

// Built before main; read-only afterwards.
const Rings g_rings;

// Fields are at most 18 bits wide and records at most 28 bytes: one 64-bit word holds a field.
void putBits(uint8_t* record, int start, int width, uint32_t value) {
    uint64_t word;
    std::memcpy(&word, record + (start >> 3), 8);
    word |= uint64_t(value & ((1u << width) - 1)) << (start & 7);
    std::memcpy(record + (start >> 3), &word, 8);
}

// Rounded once and held inside the field, so a vertex on the box's far side cannot wrap to 0.
uint32_t quantize(float value, int width) {
    const float top = static_cast<float>((1u << width) - 1);
    value += 0.5f;
    if (!(value > 0)) return 0;  // NaN as well
    return value >= top ? static_cast<uint32_t>(top) : static_cast<uint32_t>(value);
}

void setReason(std::string* reason, const char* text) {
    if (reason) *reason = text;
}

}  // namespace

namespace TinyVertexTables {
int ringStart(int ring) { return g_rings.start[ring]; }
int ringCount(int ring) { return g_rings.count[ring]; }
}  // namespace TinyVertexTables

void CompactGrid::compute(const Vec3& boundsSize, const Vec3& boundsCenter, const Vec2& uvMin, const Vec2& uvMax,
                          float gridScale) {
    scale = gridScale;
    const float size[3] = {boundsSize.x, boundsSize.y, boundsSize.z};
    const float centre[3] = {boundsCenter.x, boundsCenter.y, boundsCenter.z};
    // A model without texture coordinates keeps its starting extremes: it has no UV range.
    const bool noUVs = !(uvMin.x <= uvMax.x && uvMin.y <= uvMax.y);
    auto floorOf = [noUVs](float value) {
        return noUVs ? 0 : static_cast<int>(std::clamp(std::floor(value), -1e9f, 1e9f));
    };
    uFloor = floorOf(uvMin.x);
    vFloor = floorOf(uvMin.y);
    const float uvSpan = noUVs ? 0.0f
                               : std::max({0.0f, std::fabs(uvMax.x - static_cast<float>(uFloor)),
                                           std::fabs(uvMax.y - static_cast<float>(vFloor))});
    // The reader rebuilds the corner and span from the written size and centre by this same step.
    header.init(size, centre, gridScale, uvSpan, 1);
    layout = TinyVertex::chooseLayout(header);
}

uint32_t compactDirectionCode(const Vec3& direction) {
    const uint32_t octant = (direction.x < 0 ? 1u : 0u) | (direction.y < 0 ? 2u : 0u) | (direction.z < 0 ? 4u : 0u);
    const float length = direction.length();
    // A zero or non-finite vector has no direction: it takes the pole.
    if (!(length > 0) || !std::isfinite(length)) return octant * 512;
    const Vec3 n = direction * (1.0f / length);
    const double a = std::acos(std::min(std::fabs(n.y), 1.0f));
    const int r = std::min(static_cast<int>(a * 27 / kQuarter + 0.5), TinyVertexTables::kRings - 1);
    uint32_t code = static_cast<uint32_t>(g_rings.start[r]);
    if (r != 0) {
        const int last = g_rings.count[r] - 1;
        const double b = std::asin(std::min(std::fabs(n.z) / std::sin(a), 1.0));
        code += static_cast<uint32_t>(std::min(last, static_cast<int>(b * last / kQuarter + 0.5)));
    }
    return octant * 512 + code;
}

int packCompactVertex(const fbxconv::modeldata::CompactVertex& vertex, const CompactGrid& grid, int uvCount,
                      bool hasNormal, bool hasTangent, uint8_t* record) {
    const int p = grid.layout.positionBits, w = grid.layout.uvBits;
    if (grid.layout.number == 0 || uvCount < 0 || uvCount > TinyVertex::kMaxUVSets) return 0;
    const float position[3] = {vertex.position.x, vertex.position.y, vertex.position.z};
    for (int a = 0; a < 3; ++a)
        putBits(record, a * p, p,
                quantize(position[a] * grid.scale - static_cast<float>(grid.header.minimum[a]), p));
    int at = 3 * p;
    if (hasNormal) putBits(record, at, 12, compactDirectionCode(vertex.normal)), at += 12;
    if (hasTangent) {
        putBits(record, at, 12, compactDirectionCode(vertex.tangent));
        putBits(record, at + 12, 12, compactDirectionCode(vertex.binormal));
        at += 24;
    }
    for (int i = 0; i < uvCount; ++i) {
        putBits(record, at, w, quantize((vertex.u[i] - static_cast<float>(grid.uFloor)) * 2000.0f, w));
        putBits(record, at + w, w, quantize((vertex.v[i] - static_cast<float>(grid.vFloor)) * 2000.0f, w));
        at += 2 * w;
    }
    return (at + 7) / 8;
}

bool writeCompactVertex(const fbxconv::modeldata::CompactVertex& vertex, const CompactGrid& grid, int uvCount,
                        bool hasNormal, bool hasTangent, std::string& out, std::string* reason) {
    if (grid.layout.number == 0) {
        std::printf(
            "ERROR：模型或者贴图范围超过压缩格式可以处理的范围,请转用非压缩方式来转换!\n其中：模型跨度:%d (max:262144), "
            "UV跨度:%f (max:32.7)!\n",
            grid.header.extent, static_cast<double>(grid.header.uvMaximum));
        std::fflush(stdout);
        setReason(reason, "模型或者贴图范围超标");
        return false;
    }
    uint8_t record[kMaxCompactRecordBytes + 8] = {};
    const int bytes = packCompactVertex(vertex, grid, uvCount, hasNormal, hasTangent, record);
    if (bytes == 0) {
        setReason(reason, "uvCount");
        return false;
    }
    out.append(reinterpret_cast<const char*>(record), static_cast<size_t>(bytes));
    return true;
}

bool quantizeBlendWeights(float w0, float w1, float w2, float w3, uint8_t out[4], std::string* reason) {
    const float weights[4] = {w0, w1, w2, w3};
    int b[4], sum = 0;
    for (int i = 0; i < 4; ++i) {
        const float scaled = weights[i] * 200;
        // Out-of-range weights are held to a byte instead of wrapping.
        b[i] = scaled > 0 ? static_cast<int>(std::min(scaled, 255.0f)) : 0;
        sum += b[i];
    }
    if (sum != 0 && sum != 200) {
        int last = 3;
        while (last > 0 && b[last] == 0) --last;
        b[last] += 200 - sum;
        if (b[last] < 0 || b[last] > 200) {
            std::printf("定点权重错误, %d\n", b[last]);
            std::fflush(stdout);
            setReason(reason, "定点权重错误");
            return false;
        }
    }
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(b[i]);
    return true;
}

}  // namespace engine
