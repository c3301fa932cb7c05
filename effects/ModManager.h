#pragma once
// What the effect loaders use of the effect-model (mod) files and their material (pee) files.
// The 3D layer reads model files into records but has no mod reader yet, so this stays a narrow
// interface that the mod layer installs; until then every mod request answers null and a model
// emitter naming a mod never becomes ready.
#include <string>
#include <vector>

#include "engine/kit/Math.h"

namespace engine {
class Sprite3D;
}  // namespace engine

namespace Eff3D {

// A gfx effect the mod puts on its model.
struct ModEffectData {
    engine::Vec3 position;
    float scale = 1.0f;
    engine::Vec3 rotation;  // for the node's 3D rotation
    std::string path;
};

// A gfx effect the mod puts on a bone of its model.
struct ModAttachData {
    std::string boneName;
    float scale = 1.0f;
    engine::Vec3 position;
    engine::Vec3 rotation;
    std::string path;
};

class CModReader {
public:
    virtual ~CModReader() = default;
    // The file and its model and pee parts are in.
    virtual bool IsLoaded() const = 0;
    // Ready for the given variant; runs the reader's one-time completion step once.
    virtual bool CheckReady(bool reversed) = 0;
    // For readers loaded without an effect resource: the completion step is not wanted.
    virtual void MarkCompletionDone() = 0;

    // What a model emitter builds its models from. The model file, or empty.
    virtual const std::string& ModelPath() const = 0;
    // The clip looped on the models, or empty.
    virtual const std::string& AnimPath() const = 0;
    virtual const std::vector<ModEffectData>& ModelEffects() const = 0;
    virtual const std::vector<ModAttachData>& BoneEffects() const = 0;
    // A model just built: the meshes the mod's materials name take their textures, and meshes
    // without a diffuse texture their material's.
    virtual void DressModel(engine::Sprite3D& model) = 0;
    // The mod's effect materials on the meshes they name.
    virtual void ApplyMaterials(engine::Sprite3D& model, const std::string& resourceName, bool reverse) = 0;
};

class ModManager {
public:
    // The installed manager, or null. Any thread (asynchronous effect loads ask on worker 0).
    static ModManager* getInstance();
    // Not owned; null uninstalls.
    static void setInstance(ModManager* manager);

    virtual ~ModManager() = default;
    // The cached or newly loaded reader with the pee files it names; null when missing.
    virtual CModReader* LoadModWithPkgPath(const std::string& path) = 0;
    // The same load on worker 0, completing on the game thread.
    virtual void LoadModWithPkgPathAsync(const std::string& path, bool reversed, bool hasOwner) = 0;
    // The cached reader without loading, or null.
    virtual CModReader* FindMod(const std::string& path) = 0;
    // The cache removal of the mod and pee caches: all entries with force, else the unused ones.
    virtual void RemoveCacheData(bool force) = 0;
};

}  // namespace Eff3D
