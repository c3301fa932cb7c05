#pragma once
// Writers of small ".c2b" armature files for the tests and the fuzz seeds.
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/3d/ModelFixtures.h"

namespace armature::test {

using engine::test3d::Bytes;

// Every record kind: three bones (one name twice) with every display type, movements of 255
// and 256 frames and a repeated name, a texture with a contour, and an image list cut by an
// empty name. Content scale 2, data version 1.5.
Bytes sampleFile();

// One armature of the given data version, then one movement of 10 frames whose track "b" has
// one key frame per (skew x, duration) pair.
Bytes trackFile(float dataVersion, const std::vector<std::pair<float, int>>& frames);

// Armatures of data version 1.5, each (name, display) with one bone "b" whose one display is
// the armature named display, shown by the first key frame of the armature's one movement.
Bytes nestingFile(const std::vector<std::pair<std::string, std::string>>& armatures);

// The magic, a content scale and zero counts.
Bytes emptyFile();

}  // namespace armature::test
