#pragma once
// Saving a model's plain records as a model file: the records become the export model, which
// the text or the binary writer then writes. Runs on the calling (game) thread.
#include <memory>
#include <string>
#include <vector>

#include "engine/3d/Bundle3DData.h"
#include "engine/3d/ExportModel.h"

namespace engine {

class Sprite3DExport {
public:
    enum class Form { kNone, kText, kBinary };
    // Exactly "c3t"/"C3T" or "c3b"/"C3B".
    static Form formOf(const std::string& format);

    // Completes the model (a new one when null) from the records and writes it; outPath gains
    // ".c3t" or ".c3b". compress asks for the compact binary form, or version 3.20 of the text.
    // False, with nothing written and an existing file left as it was, for an unknown format,
    // records the export cannot hold (vertex size 0, attributes shorter than read, more parts
    // than ids or boxes, a compact model without parts or beyond +-16380), compact data out of
    // range, or a file that cannot be written.
    static bool saveToFile(std::unique_ptr<fbxconv::modeldata::Model> model, const MaterialDatas* materials,
                           const MeshDatas* meshes, const NodeDatas* nodes, std::string& outPath,
                           const std::string& format, bool compress);
    // One export node per record, children under their parent; children are never skeletons.
    static void convertNodes(const std::vector<std::unique_ptr<NodeData>>& list,
                             std::vector<std::unique_ptr<fbxconv::modeldata::Node>>& destination, bool skeleton);
    // The grey default every exported material starts from.
    static std::unique_ptr<fbxconv::modeldata::Material> defaultMaterial(const std::string& id);
    // A texture's path cut to its file name: after the last "/", else after the last "\".
    static std::string textureFileName(const std::string& path);
    static int32_t wrapMode(unsigned glWrap);
};

}  // namespace engine
