#pragma once
// The cache of mod readers by the path their callers give (compared exactly): one read and
// parse per path until the cache drops it. The effect loaders reach it as Eff3D::ModManager.
// Game thread only, except LoadModWithPkgPathAsync.
#include <map>
#include <string>

#include "effects/ModManager.h"
#include "modfiles/ModReader.h"

namespace engine {

class ModManager : public Eff3D::ModManager {
public:
    static ModManager* getInstance();
    // Makes the cache the effect loaders' manager and empties both caches in the director's purge.
    static void install();

    // The cached reader whatever its state, or a newly read one with its pee files loaded; null
    // (reported) when the file is missing or does not read. The reader belongs to the cache.
    CModReader* LoadModWithPkgPath(const std::string& path) override;
    CModReader* LoadModWithPkg(const std::string& package, const std::string& name);
    // Posts the load to the game thread, which caches a reader that worker 0 fills; the reader
    // is loaded and starts its dependencies once the game thread has the result. Any thread.
    void LoadModWithPkgPathAsync(const std::string& path, bool reversed, bool withModel) override;
    CModReader* FindMod(const std::string& path) override;
    void RemoveCacheData(bool force) override;
    // Drops the readers only the cache holds.
    void releaseUnused();
    void clear();

    ~ModManager() override;

private:
    void startAsyncLoad(const std::string& path, bool reversed, bool withModel);
    std::map<std::string, CModReader*> readers_;
};

}  // namespace engine
