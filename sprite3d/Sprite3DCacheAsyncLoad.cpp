// Preloading a model into the cache without a sprite: the file is read on worker 0 into the
// request's own records; the entry is built and stored on the game thread, which alone
// touches the cache and the callback.
#include <memory>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DCache.h"

namespace engine {
namespace {

struct AddFileJob {
    std::string key;
    std::string fullPath;
    Sprite3DCache::AddFileCallback callback;
    bool result = false;
    std::unique_ptr<NodeDatas> nodes = std::make_unique<NodeDatas>();
    std::unique_ptr<MaterialDatas> materials = std::make_unique<MaterialDatas>();
    MeshDatas meshes;
};

void afterAddFileToCache(AddFileJob& job) {
    if (job.result) {
        LoadRecord record("async: Spr3DCache::addFileToCacheAsync:" + job.key + "\n");
        // A key stored meanwhile (an earlier request) keeps its entry; this one is destroyed.
        Sprite3DCache::getInstance()->addFileRecords(job.key, std::move(job.nodes), std::move(job.materials),
                                                     job.meshes);
    }
    if (job.callback) job.callback(job.result);
    job.callback = nullptr;
}

}  // namespace

void Sprite3DCache::addFileToCacheAsync(const std::string& key, AddFileCallback callback) {
    if (getSpriteData(key)) {
        if (callback) callback(true);
        return;
    }
    auto job = std::make_shared<AddFileJob>();
    job->key = key;
    job->callback = std::move(callback);
    job->fullPath = FileUtils::getInstance()->fullPathForFilename(key);
    if (job->fullPath.empty())
        logResError("engine/3d/CCSprite3D", "engine::Sprite3DCache::addFileToCacheAsync", "ERROR_RES", key.c_str(),
                    kResLoading, "Sprite3DCache::addFileToCacheAsync file not found!");
    ThreadTasks* worker = ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker);
    const bool queued = worker->enqueue([job] {
        job->result = Sprite3D::loadFromFile(job->fullPath, *job->nodes, job->meshes, *job->materials);
        FileUtils::getInstance()->performFunctionInMainThread([job] { afterAddFileToCache(*job); });
    });
    if (queued) return;
    logError("Sprite3DCache::addFileToCacheAsync: worker 0 is stopping, %s is not loaded", key.c_str());
    if (job->callback) job->callback(false);
}

}  // namespace engine
