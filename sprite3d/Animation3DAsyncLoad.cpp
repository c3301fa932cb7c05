// Clip preloads: the file is parsed on worker 0 into the request's own record; the clip is
// built and cached on the game thread, which alone touches the cache and the callback.
#include <memory>
#include <utility>

#include "engine/3d/Bundle3D.h"
#include "engine/3d/Bundle3DData.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"
#include "sprite3d/Animation3D.h"

namespace engine {

namespace {

constexpr const char* kSourceFile = "engine/3d/CCAnimation3D";

// One preload, owned by whichever step runs next; deleted on the game thread.
struct AnimLoadJob {
    std::string fullPath;
    std::string key;
    Animation3DCache::LoadCallback callback;
    Scheduler* scheduler = nullptr;
    Animation3DData data;  // filled on the worker
};

void finishJob(std::unique_ptr<AnimLoadJob> job, bool loaded) {
    if (job->callback) job->callback(loaded);
}

// Failures and cache hits: the callback at the scheduler's next pass.
void postOutcome(AnimLoadJob* job, bool loaded) {
    job->scheduler->performFunctionInGameThread(
        [job, loaded] { finishJob(std::unique_ptr<AnimLoadJob>(job), loaded); });
}

void loadAnimAsyncDone(AnimLoadJob* raw) {
    std::unique_ptr<AnimLoadJob> job(raw);
    LoadRecord record("async: Animation3DCache:loadAnimAsync:" + job->key + "\n");
    Animation3D* clip = Animation3D::createEmpty();
    clip->init(job->data);
    clip->setSourceName(job->key);
    // A clip already cached under the key (an earlier request) wins; this one goes with the pool.
    Animation3DCache::getInstance()->addAnimation(job->key, clip);
    job->data = Animation3DData();
    finishJob(std::move(job), true);
}

void loadAnimAsyncTask(AnimLoadJob* job) {
    Bundle3D* bundle = Bundle3D::createBundle();
    const bool read = bundle->load(job->fullPath) && bundle->loadAnimationData("", &job->data);
    Bundle3D::destroyBundle(bundle);
    if (!read) {
        logResError(kSourceFile, "engine::Animation3DCache::loadAnimAsyncTask", "ERROR_RES", job->fullPath.c_str(),
                    kResLoading, "Can not load animation3D!");
        postOutcome(job, false);
        return;
    }
    FileUtils::getInstance()->performFunctionInMainThread([job] { loadAnimAsyncDone(job); });
}

}  // namespace

void Animation3DCache::loadAnimAsync(const std::string& path, LoadCallback callback) {
    auto job = std::make_unique<AnimLoadJob>();
    job->key = path + "#";
    job->callback = std::move(callback);
    job->scheduler = Director::getInstance()->getScheduler();
    if (getAnimation(job->key)) return postOutcome(job.release(), true);
    job->fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (job->fullPath.empty())
        logResError(kSourceFile, "engine::Animation3DCache::loadAnimAsync", "ERROR_RES", path.c_str(), kResLoading,
                    "Animation3DCache::loadAnimAsync file not found!");
    AnimLoadJob* queued = job.release();
    if (!ThreadTaskManager::getInstance()->getThreadTasks(0)->enqueue([queued] { loadAnimAsyncTask(queued); })) {
        logError("Animation3DCache::loadAnimAsync: worker 0 is stopping, %s is not loaded", path.c_str());
        postOutcome(queued, false);
    }
}

}  // namespace engine
