// Measure files of reskinned face models from outside bytes, and the mapping of their records
// onto a face mesh of as many vertices as they hold.
#include <cstddef>
#include <cstdint>

#include "engine/3d/Bundle3DData.h"
#include "sprite3d/MeasureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::MeasureFile file;
    if (!engine::parseMeasureFile(data, size, file)) return 0;
    engine::MeshData face;
    face.attribs = {{3, 0x1406, engine::kAttribPosition, 12}, {2, 0x1406, engine::kAttribTexCoord, 8}};
    face.vertex.assign(file.records.size() * 5, 0.0f);
    engine::FaceLandmarks landmarks;
    landmarks.fill({0.5f, 0.5f});
    engine::applyMeasureTexCoords(face, file.records, landmarks);
    return 0;
}
