#pragma once
// Every material loaded from material scripts, by name; a file is translated once until the
// cache is purged. Game thread.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "particles3d/PUMaterial.h"

namespace engine {

class PUMaterialCache {
public:
    static PUMaterialCache* getInstance();

    // Compiles the file (full path) and translates its "material" objects; false when it does
    // not compile.
    bool loadMaterials(const std::string& fullPath);
    // A material of the same name replaces the cached one.
    PUMaterial* addMaterial(std::unique_ptr<PUMaterial> material);
    PUMaterial* getMaterial(const std::string& name) const;
    // Releases every material and forgets the loaded files.
    void purge();
    std::size_t materialCount() const { return materials_.size(); }
    // The names of the cached materials, in order.
    std::vector<std::string> materialNames() const;

private:
    std::map<std::string, std::unique_ptr<PUMaterial>> materials_;
    std::set<std::string> loadedFiles_;
};

}  // namespace engine
