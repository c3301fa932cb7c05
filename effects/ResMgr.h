#pragma once
// The keyed resource cache: one resource per package/name/suffix key. A synchronous request
// reads and loads the file at once; an asynchronous one stores the resource in the loading
// state and reads it on worker 0, whose load callback hands its results to the game thread
// itself. Entries are never replaced; a failed one stays, so its file is not read again.
// Game thread only, except the load callbacks of asynchronous requests.
#include "effects/ZQRes.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace engine {
class CTextTokenReader;
}

namespace Eff3D {

class CResMgr {
public:
    // (full name, user parameter) -> a new resource with one reference, or null.
    using CreateResFunc = std::function<CZQRes*(const std::string& fullName, void* user)>;
    // (resource, reader over the file's bytes, name, package, asynchronous, manager) -> parsed.
    // It brings the resource to state 2 itself; the cache sets 3 on false.
    using LoadResFunc = std::function<bool(CZQRes*, engine::CTextTokenReader*, const std::string& name,
                                           const std::string& package, bool async, CResMgr*)>;

    static CResMgr* GetInstance();
    CResMgr() = default;
    ~CResMgr();
    CResMgr(const CResMgr&) = delete;
    CResMgr& operator=(const CResMgr&) = delete;

    // The shared manager when manager is null. The answer is not retained for the caller.
    static CZQRes* GetRes(CResMgr* manager, const std::string& name, const std::string& package,
                          const std::string& suffix, bool async, const CreateResFunc& create,
                          const LoadResFunc& load, void* user, bool binary);
    CZQRes* Load(const std::string& name, const std::string& package, const std::string& suffix, bool async,
                 const CreateResFunc& create, const LoadResFunc& load, void* user, bool binary);
    // The package, "/" when there is one, and the name; a key adds the variant suffix.
    static std::string MakeFullName(const std::string& name, const std::string& package);

    CZQRes* Find(const std::string& key) const;
    // Drops the entries only the cache holds.
    void RemoveUnused();
    void Clear();
    std::size_t GetCount() const { return m_Resources.size(); }

private:
    void insert(const std::string& key, CZQRes* res);

    std::map<std::string, CZQRes*> m_Resources;
};

// The scripts' cache removal: with force every entry goes, else the unused ones; the mod and
// pee caches are treated alike. Objects released meanwhile are deleted at once.
void RemoveEffect3DCacheData(bool force);

}  // namespace Eff3D
