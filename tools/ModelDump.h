#pragma once
// A plain-text summary of a model file (.c3b, .c3t, .obj): meshes with their attributes,
// sub-mesh ids and boxes, the node trees, the skin, the first clip and the file type.
#include <string>

namespace tools {

std::string dumpModel(const std::string& path);

}  // namespace tools
