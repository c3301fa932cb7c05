#pragma once
// The keyed resource cache: one resource per package/file/suffix key. A synchronous request
// reads and loads the file at once; an asynchronous one stores the resource in the loading
// state and reads it on the load worker, whose load callback hands its results to the game
// thread itself. Game thread only, except the load callbacks of asynchronous requests.
#include "effects/ZQRes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Eff3D {

class CResMgr {
public:
    using CreateFn = std::function<CZQRes*(const std::string& key)>;
    // (resource, bytes, size, file, package, asynchronous) -> loaded
    using LoadFn = std::function<bool(CZQRes*, const uint8_t*, size_t, const std::string&, const std::string&, bool)>;

    static CResMgr* getDefault();
    ~CResMgr();

    // The resource stays owned by the cache; callers retain what they keep.
    static CZQRes* GetRes(CResMgr* manager, const std::string& file, const std::string& package,
                          const std::string& suffix, bool async, const CreateFn& create, LoadFn load);
    static std::string MakeKey(const std::string& file, const std::string& package, const std::string& suffix);

    CZQRes* find(const std::string& key) const;
    void clear();

private:
    std::map<std::string, CZQRes*> resources_;
};

}  // namespace Eff3D
