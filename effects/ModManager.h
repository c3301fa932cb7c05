#pragma once
// What the effect loaders use of the effect-model (mod) files and their material (pee) files.
// The 3D layer reads model files into records but has no mod reader yet, so this stays a narrow
// interface that the mod layer installs; until then every mod request answers null and a model
// emitter naming a mod never becomes ready.
#include <string>

namespace Eff3D {

class CModReader {
public:
    virtual ~CModReader() = default;
    // The file and its model and pee parts are in.
    virtual bool IsLoaded() const = 0;
    // Ready for the given variant; runs the reader's one-time completion step once.
    virtual bool CheckReady(bool reversed) = 0;
    // For readers loaded without an effect resource: the completion step is not wanted.
    virtual void MarkCompletionDone() = 0;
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
