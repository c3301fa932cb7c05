/*
 * Reads the text that ties each face vertex to photograph landmarks, and computes texture
 * coordinates from it. parseMeasureFile produces the records, and applyMeasureTexCoords later
 * pairs record i with vertex i, so the records must stand in the mesh's vertex order. The place of
 * the coordinate inside a vertex is derived from the mesh's attribute list, and measureFits checks
 * layout and count before anything is written.
 */
#include "sprite3d/MeasureFile.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "engine/3d/Bundle3DData.h"

namespace engine {
namespace {

constexpr int kNumbersPerRecord = 6;

// "%f" of the text: leading white space skipped, false when no number starts there.
bool readNumber(std::string_view text, float& out) {
    // strtof needs a terminating NUL, which a view into the file does not have; the copy also
    // stops it from reading into the next number.
    const std::string token(text);
    char* end = nullptr;
    out = std::strtof(token.c_str(), &end);
    // Only the start has to be a number: "1.5x" reads as 1.5, while an empty token fails.
    return end != token.c_str();
}

// Cut toward zero, the landmark must name one of the 68 points (NaN names none).
bool readLandmark(float value, int& out) {
    // Tested before the cast, since converting NaN or an out-of-range float to int is undefined.
    // -0.5 becomes 0 and 67.9 becomes 67; -1 and 68 are refused.
    if (!(value > -1.0f && value < float(kFaceLandmarkCount))) return false;
    out = static_cast<int>(value);
    return true;
}

// The weights come first, then the landmarks: "0.5 0.25 10 12 30 34 " gives uWeight 0.5, vWeight
// 0.25, v between points 10 and 12, u between 30 and 34.
bool fillRecord(const float (&numbers)[kNumbersPerRecord], MeasureRecord& record) {
    record.uWeight = numbers[0];
    record.vWeight = numbers[1];
    for (int i = 0; i < 4; ++i)
        if (!readLandmark(numbers[2 + i], record.landmarks[std::size_t(i)])) return false;
    return true;
}

std::size_t floatsPerVertex(const MeshData& record) {
    return std::size_t(std::max(record.getPerVertexSize(), 0)) / sizeof(float);
}

}  // namespace

std::string measurePathFor(const std::string& modelPath) {
    const std::size_t dot = modelPath.rfind('.');
    return (dot == std::string::npos ? modelPath : modelPath.substr(0, dot)) + ".measure";
}

bool parseMeasureFile(const std::uint8_t* data, std::size_t size, MeasureFile& out) {
    // Cleared up front, but a later failure can leave the id and some records in it, so use the
    // result only when true is returned.
    out = {};
    if (!data || size == 0) return false;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = text.find("\r\n");
    if (lineEnd == std::string_view::npos) return false;
    out.faceNodeId = std::string(text.substr(0, lineEnd));

    float numbers[kNumbersPerRecord];
    int pending = 0;
    for (std::size_t at = lineEnd + 2;;) {
        const std::size_t space = text.find(' ', at);
        // A number counts only once its space is found. Text after the last space is ignored, so a
        // sixth number without one leaves pending at 5 and the parse fails.
        if (space == std::string_view::npos) break;
        if (!readNumber(text.substr(at, space - at), numbers[pending])) return false;
        at = space + 1;
        if (++pending < kNumbersPerRecord) continue;
        pending = 0;
        MeasureRecord record;
        if (!fillRecord(numbers, record)) return false;
        out.records.push_back(record);
    }
    return pending == 0;
}

int texCoordOffset(const MeshData& record) {
    int offset = 0;
    for (const MeshVertexAttrib& attrib : record.attribs) {
        if (attrib.vertexAttrib == kAttribTexCoord) return offset;
        // Sizes are in bytes, the offset in floats: a 12-byte position and a 12-byte normal ahead
        // of the coordinate give 3 + 3 = 6.
        offset += attrib.attribSizeBytes / int(sizeof(float));
    }
    return -1;
}

bool measureFits(const MeshData& record, std::size_t recordCount) {
    const std::size_t stride = floatsPerVertex(record);
    const int offset = texCoordOffset(record);
    // The stride test comes first because it guards the division. Surplus records are accepted,
    // missing ones are not.
    return stride > 0 && offset >= 0 && std::size_t(offset) + 2 <= stride && record.vertex.size() / stride <= recordCount;
}

bool applyMeasureTexCoords(MeshData& record, const std::vector<MeasureRecord>& records,
                           const FaceLandmarks& landmarks) {
    if (!measureFits(record, records.size())) return false;
    const std::size_t stride = floatsPerVertex(record);
    const std::size_t offset = std::size_t(texCoordOffset(record));
    const std::size_t count = record.vertex.size() / stride;
    for (std::size_t i = 0; i < count; ++i) {
        const MeasureRecord& r = records[i];
        const auto& [vFrom, vTo, uFrom, uTo] = r.landmarks;
        const Vec2 &u0 = landmarks[std::size_t(uFrom)], &u1 = landmarks[std::size_t(uTo)];
        const Vec2 &v0 = landmarks[std::size_t(vFrom)], &v1 = landmarks[std::size_t(vTo)];
        float* uv = record.vertex.data() + i * stride + offset;
        // Only x matters for u and only y for v. With u0.x = 0.2, u1.x = 0.6 and a weight of 0.25,
        // u is 0.2 + 0.4 * 0.25 = 0.3.
        uv[0] = u0.x + (u1.x - u0.x) * r.uWeight;
        uv[1] = v0.y + (v1.y - v0.y) * r.vWeight;
    }
    return true;
}

}  // namespace engine
