#pragma once
// The measure file of a reskinned face model: the face node's id, then for every vertex of the
// face mesh the two landmark pairs its texture coordinate lies between and the weights along
// them. Text: the id ended by CR LF, then six numbers per record, each followed by one space.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/kit/Math.h"

namespace engine {

struct MeshData;

constexpr int kFaceLandmarkCount = 68;
using FaceLandmarks = std::array<Vec2, kFaceLandmarkCount>;

struct MeasureRecord {
    float uWeight = 0;
    float vWeight = 0;
    std::array<int, 4> landmarks{};  // vFrom, vTo, uFrom, uTo
};

struct MeasureFile {
    std::string faceNodeId;
    std::vector<MeasureRecord> records;
};

// The model path cut before its last "." (wherever it stands), else the whole path, + ".measure".
std::string measurePathFor(const std::string& modelPath);

// False for text that breaks the form: no CR LF after the id, a number that does not read, a
// last record cut short, a landmark outside 0..67.
bool parseMeasureFile(const std::uint8_t* data, std::size_t size, MeasureFile& out);

// Floats into a vertex of the record before its first texture coordinate, from the attributes'
// own sizes; -1 when the record has no texture coordinate.
int texCoordOffset(const MeshData& record);

// Whether the records cover every vertex of the mesh record and the vertex has a texture coordinate.
bool measureFits(const MeshData& record, std::size_t recordCount);

// Writes every vertex's texture coordinate from its record and the landmarks. False, with the
// record untouched, when the records do not fit it.
bool applyMeasureTexCoords(MeshData& record, const std::vector<MeasureRecord>& records,
                           const FaceLandmarks& landmarks);

}  // namespace engine
