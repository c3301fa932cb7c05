/*
 * Keeps the materials of material scripts by name and translates each file once. loadMaterials
 * compiles a file and hands its material objects to the translator; addMaterial stores a material
 * and getMaterial finds it. The cache owns the materials, so a pointer it gives out lasts until a
 * purge or until a material of the same name replaces it.
 */
#include "particles3d/PUMaterialCache.h"

#include "engine/base/DirectorPurgeSteps.h"
#include "particles3d/CCPUMaterialTranslator.h"
#include "particles3d/PUScriptCompiler.h"

namespace engine {

namespace {
constexpr int kPurgeCaches = 15;
}  // namespace

PUMaterialCache* PUMaterialCache::getInstance() {
    static PUMaterialCache instance;
    // The director's end (a full purge) lets go of the materials: a restart translates its files again.
    static const bool purged = (addDirectorPurgeStep(kPurgeCaches, "particle materials", [](bool full) {
                                    if (full) instance.purge();
                                }),
                                true);
    static_cast<void>(purged);
    return &instance;
}

bool PUMaterialCache::loadMaterials(const std::string& fullPath) {
    if (loadedFiles_.count(fullPath)) return true;
    PUScriptTree* tree = PUScriptCompiler::getInstance()->compile(fullPath);
    // A file that fails is not recorded, so the next call tries it again.
    if (!tree) return false;
    for (const auto& node : tree->nodes) {
        if (node->isObject() && node->name == "material") CCPUMaterialTranslator::translate(*tree, *node);
    }
    loadedFiles_.insert(fullPath);
    return true;
}

PUMaterial* PUMaterialCache::addMaterial(std::unique_ptr<PUMaterial> material) {
    auto& slot = materials_[material->name];
    slot = std::move(material);
    return slot.get();
}

PUMaterial* PUMaterialCache::getMaterial(const std::string& name) const {
    auto found = materials_.find(name);
    return found == materials_.end() ? nullptr : found->second.get();
}

std::vector<std::string> PUMaterialCache::materialNames() const {
    std::vector<std::string> names;
    for (const auto& [name, material] : materials_) names.push_back(name);
    return names;
}

void PUMaterialCache::purge() {
    // Both are cleared together: with the file names kept, loadMaterials would return true early
    // and the materials would stay missing.
    materials_.clear();
    loadedFiles_.clear();
}

}  // namespace engine
