#include "effects/ResMgr.h"

#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/base/ThreadTasks.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"

#include <memory>

namespace Eff3D {

CResMgr* CResMgr::getDefault() {
    static CResMgr manager;
    return &manager;
}

CResMgr::~CResMgr() { clear(); }

void CResMgr::clear() {
    for (auto& [key, res] : resources_) res->release();
    resources_.clear();
}

CZQRes* CResMgr::find(const std::string& key) const {
    auto it = resources_.find(key);
    return it == resources_.end() ? nullptr : it->second;
}

std::string CResMgr::MakeKey(const std::string& file, const std::string& package, const std::string& suffix) {
    return (package.empty() ? file : package + "/" + file) + suffix;
}

CZQRes* CResMgr::GetRes(CResMgr* manager, const std::string& file, const std::string& package,
                        const std::string& suffix, bool async, const CreateFn& create, LoadFn load) {
    if (!manager) manager = getDefault();
    const std::string key = MakeKey(file, package, suffix);
    if (CZQRes* stored = manager->find(key)) return stored;

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(key.substr(0, key.size() - suffix.size()));
    if (path.empty() || !files->isFileExist(path)) {
        engine::logError("ERROR: CResMgr::Load: file not found:%s", key.c_str());
        return nullptr;
    }
    CZQRes* res = create(key);
    if (!res) return nullptr;
    manager->resources_[key] = res;
    if (async) {
        res->SetLoadState(CZQRes::kLoading);
        res->retain();  // held by the worker's job until it has run
        auto* worker = engine::ThreadTaskManager::getInstance()->getThreadTasks(engine::ThreadTaskManager::kLoadWorker);
        auto ok = std::make_shared<bool>(false);
        worker->enqueue(
            [res, path, file, package, ok, load = std::move(load)] {
                engine::Data data = engine::FileUtils::getInstance()->getData(path, false, true);
                *ok = load(res, data.isNull() ? nullptr : data.getBytes(), data.getSize(), file, package, true);
            },
            [res, ok, path](void*) {
                if (!*ok) {
                    res->SetLoadState(CZQRes::kFailed);
                    engine::logError("Error on Res Load:%s!", path.c_str());
                }
                res->release();
            });
        return res;
    }
    bool ok = false;
    {
        engine::LoadRecord record("Eff3D::CResMgr::Load: " + path + "\n");
        engine::Data data = files->getData(path, false, true);
        ok = !data.isNull() && load(res, data.getBytes(), data.getSize(), file, package, false);
    }
    if (!ok) {
        res->SetLoadState(CZQRes::kFailed);
        engine::logError("Error on Res Load:%s!", path.c_str());
    }
    return res;
}

}  // namespace Eff3D
