/*
 * Loads effect resources by name and shares them through a map that owns one reference to each.
 * Load answers from the map first, otherwise creates the resource and has its file parsed, at once
 * or on the load worker. An asynchronous resource enters the map before it is parsed, so callers
 * can receive one that is still loading and must look at its state. Clear and RemoveUnused give
 * the map's references back.
 */
#include "effects/ResMgr.h"

#include "effects/ModManager.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/base/ThreadTasks.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"
#include "utils/TextTokenReader.h"

#include <climits>
#include <memory>

namespace Eff3D {
namespace {

constexpr int kPurgeCaches = 15;

// The resources hold textures and twins of the GL context a full purge ends: they go while the
// render thread can still release them, before the texture cache's own step, so the next
// context loads its own.
[[maybe_unused]] const bool kPurgeStepAdded =
    (engine::addDirectorPurgeStep(kPurgeCaches, "effect resources",
                                  [](bool full) {
                                      // A partial purge keeps the resources.
                                      if (full) CResMgr::GetInstance()->Clear();
                                  }),
     true);

// Reads the file and runs the load callback over a reader that borrows its bytes (no NUL is
// added); false when the file gave none.
bool readAndLoad(CZQRes* res, const std::string& path, bool binary, const CResMgr::LoadResFunc& load,
                 const std::string& name, const std::string& package, bool async, CResMgr* manager) {
    // The reader points into the local data or text, so the load callback must finish with it
    // before returning. Sizes above the 32-bit signed maximum are refused because the reader takes
    // its length as int32_t.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::CTextTokenReader reader;
    if (binary) {
        engine::Data data = files->getData(path, false, true);
        if (data.isNull() || data.getSize() == 0 || data.getSize() > size_t(INT32_MAX)) return false;
        reader.SetData(reinterpret_cast<const char*>(data.getBytes()), int32_t(data.getSize()), false);
        return load(res, &reader, name, package, async, manager);
    }
    const std::string text = files->getStringFromFile(path, true);
    if (text.empty() || text.size() > size_t(INT32_MAX)) return false;
    reader.SetData(text.data(), int32_t(text.size()), false);
    return load(res, &reader, name, package, async, manager);
}

}  // namespace

CResMgr* CResMgr::GetInstance() {
    static CResMgr manager;
    return &manager;
}

CResMgr::~CResMgr() { Clear(); }

// The key must be new: emplace would keep an older entry, yet the reference would already have
// been taken. Load looks the key up first.
void CResMgr::insert(const std::string& key, CZQRes* res) {
    res->retain();
    m_Resources.emplace(key, res);
}

// Drops the map's references; a resource held elsewhere lives on but is no longer found by name.
void CResMgr::Clear() {
    for (auto& [key, res] : m_Resources) res->release();
    m_Resources.clear();
}

void CResMgr::RemoveUnused() {
    for (auto it = m_Resources.begin(); it != m_Resources.end();) {
        // A count of 1 is the map's own reference. A resource still loading is also held by its
        // task, so it stays.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = m_Resources.erase(it);
        } else {
            ++it;
        }
    }
}

CZQRes* CResMgr::Find(const std::string& key) const {
    auto it = m_Resources.find(key);
    return it == m_Resources.end() ? nullptr : it->second;
}

std::string CResMgr::MakeFullName(const std::string& name, const std::string& package) {
    // Name "a" in package "p" gives "p/a".
    return package.empty() ? name : package + "/" + name;
}

CZQRes* CResMgr::GetRes(CResMgr* manager, const std::string& name, const std::string& package,
                        const std::string& suffix, bool async, const CreateResFunc& create, const LoadResFunc& load,
                        void* user, bool binary) {
    return (manager ? manager : GetInstance())->Load(name, package, suffix, async, create, load, user, binary);
}

// The suffix is part of the key but not of the path, so one file can be stored as several
// resources. Null means a missing file or a failed creation; a failed parse still gives a
// resource, marked kFailed, which stays in the map and is returned to later requests without a
// retry.
CZQRes* CResMgr::Load(const std::string& name, const std::string& package, const std::string& suffix, bool async,
                      const CreateResFunc& create, const LoadResFunc& load, void* user, bool binary) {
    const std::string fullName = MakeFullName(name, package);
    const std::string key = fullName + suffix;
    if (CZQRes* stored = Find(key)) return stored;

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fullName);
    if (path.empty() || !files->isFileExist(path)) {
        engine::logError("ERROR: CResMgr::Load: file not found:%s", fullName.c_str());
        return nullptr;
    }
    CZQRes* res = create(fullName, user);
    if (!res) return nullptr;
    res->SetFilePath(path);

    if (async) {
        // Entered before the task is queued, so a second request for the key gets this resource
        // instead of starting another load.
        insert(key, res);
        res->SetLoadState(CZQRes::kLoading);
        // The creation reference becomes the load task's: it lives until the completion.
        auto ok = std::make_shared<bool>(false);
        auto* worker = engine::ThreadTaskManager::getInstance()->getThreadTasks(engine::ThreadTaskManager::kLoadWorker);
        // The strings and the callback are captured by value because the task may outlive this
        // call. The shared flag carries the result from the worker step to the completion.
        worker->enqueue(
            [res, path, name, package, binary, load, ok, this] {
                *ok = readAndLoad(res, path, binary, load, name, package, true, this);
            },
            [res, ok, name](void*) {
                // Set on failure as well: done means the attempt is over, and the state tells how
                // it went.
                res->SetLoadDone(true);
                if (!*ok) {
                    res->SetLoadState(CZQRes::kFailed);
                    engine::logError("Error on Res Load async:%s!", name.c_str());
                }
                res->release();
            });
        return res;
    }

    bool ok = false;
    {
        engine::LoadRecord record("Eff3D::CResMgr::Load: " + name + "\n");
        ok = readAndLoad(res, path, binary, load, name, package, false, this);
    }
    res->SetLoadDone(true);
    if (!ok) {
        res->SetLoadState(CZQRes::kFailed);
        engine::logError("Error on Res Load:%s!", name.c_str());
    }
    // The map takes its reference before the creation one is dropped, so the count goes from 1 to
    // 2 and back. The other order would destroy the resource before it is stored.
    insert(key, res);
    res->release();
    return res;
}

// With force everything is dropped, otherwise just what nobody else holds. Immediate deletion is
// switched on for the removal, and the director's earlier setting is put back at the end.
void RemoveEffect3DCacheData(bool force) {
    engine::Director* director = engine::Director::getInstance();
    const bool deleteImmediately = director->isDeleteImmediately();
    director->setDeleteImmediately(true);
    CResMgr* manager = CResMgr::GetInstance();
    if (force) manager->Clear();
    else manager->RemoveUnused();
    if (ModManager* mods = ModManager::getInstance()) mods->RemoveCacheData(force);
    director->setDeleteImmediately(deleteImmediately);
}

}  // namespace Eff3D
