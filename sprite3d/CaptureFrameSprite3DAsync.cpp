// The capture sampled on worker 0: the worker poses a private copy of the sprite's skeleton,
// skins and clip bindings into a block of its own, so scripts may change the sprite meanwhile;
// the completion stores the block in the cache and shows the sprite again.
#include <cstring>
#include <memory>
#include <new>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "platform/ByteCopy.h"
#include "sprite3d/BonesMatsDataCache.h"
#include "sprite3d/CaptureFrameSampling.h"
#include "sprite3d/CaptureFrameSprite3D.h"
#include "sprite3d/FrameAnimRecords.h"
#include "sprite3d/Sprite3DAsyncSupport.h"
#include "sprite3d/Sprite3DFrameAnimCache.h"

namespace engine {

namespace {

constexpr const char* kSource = "sprite3d/CaptureFrameSprite3D";
constexpr const char* kOperation = "engine::CaptureFrameSprite3D::captureCurAnimFrameDataAsync";

}  // namespace

// Shared by the worker's task and the completion, and freed with its last holder. The destructor's
// release serves a job whose completion never ran; onCaptureAsyncDone clears bonesTarget itself.
struct CaptureFrameSprite3D::AsyncJob {
    ~AsyncJob() {
        if (bonesTarget) bonesTarget->release();
    }
    std::unique_ptr<CopiedPose> pose;
    std::unique_ptr<std::uint8_t[]> data;
    std::uint32_t dataSize = 0;
    std::string key;
    int frameCount = 0;
    std::int16_t meshCount = 0;  // the block's layout, even if scripts reload the model meanwhile
    std::vector<float> times;
    float duration = 0;
    bool savedVisible = true;
    bool useCache = true;
    CaptureDone done;
    // The bones the worker fills for the sprite's store that was not captured yet.
    CapturedBones bones;
    BonesMatsData* bonesTarget = nullptr;  // retained
};

// Everything the worker needs is copied into the job here, before it is queued. done is not called
// when the skeleton check, the request check or the allocation fails.
void CaptureFrameSprite3D::captureCurAnimFrameDataAsync(int frameCount, CaptureDone done,
                                                        const std::vector<float>& animTimeList,
                                                        const std::string& cacheKey, bool useCache) {
    if (!checkSkeleton(kOperation)) return;
    const std::string key =
        captureCacheKey(cacheKey, kSource, kOperation, "Loading: CaptureFrameSprite3D::captureCurAnimFrameData:");
    if (!validCaptureRequest(frameCount, animTimeList)) return;
    if (useCache) {
        bool mismatched = false;
        if (Sprite3DFrameDataGT* cached = fittingCapture(key, mismatched)) {
            adopt(cached, key);
            // Even on a hit, done is handed to the scheduler instead of being called from inside
            // this method. The extra reference keeps the sprite alive until then.
            retain();
            Director::getInstance()->getScheduler()->performFunctionInGameThread([this, done = std::move(done)] {
                if (done) done(this);
                release();
            });
            return;
        }
        if (mismatched)
            logResError(kSource, kOperation, "ERROR", "", kResOther,
                        "We found captureCurAnimFrameData but Spr3D mesh num is NOT THE SAME!:cacheKey:%s", key.c_str());
    }
    const std::uint64_t dataSize = std::uint64_t(frameCount) * capturedFrameSize(captureSkinsOf(*this));
    auto job = std::make_shared<AsyncJob>();
    // The nothrow form yields null on failure, so lack of memory and an oversized block share the
    // check below. Zero frames still give a non-null pointer and go on.
    if (dataSize <= UINT32_MAX) job->data.reset(new (std::nothrow) std::uint8_t[std::size_t(dataSize)]);
    if (!job->data) {
        logResError(kSource, kOperation, "ERROR", "", kResOther, "cbq space alloc failed!");
        return;
    }
    job->dataSize = static_cast<std::uint32_t>(dataSize);
    job->key = key;
    job->frameCount = frameCount;
    job->meshCount = static_cast<std::int16_t>(getMeshes().size());
    job->times = animTimeList;
    job->useCache = useCache;
    job->done = std::move(done);

    if (frameData_) frameData_->release();
    frameData_ = nullptr;
    Sprite3DClipState& clips = ensureClipState();
    // The restart has to come before the copy below: CopiedPose reads the clip state and takes no
    // curves from an idle one.
    clips.restartAnim();
    unscheduleUpdate();
    job->duration = clips.getAnimOriginalInterval();
    job->pose = std::make_unique<CopiedPose>(*this);
    if (bonesMatsData_ && !bonesMatsData_->captured) {
        job->bonesTarget = bonesMatsData_;
        bonesMatsData_->retain();
        // Only the names are taken over. The worker writes to the job's own map, because the store
        // may be shared with other sprites and read on the game thread meanwhile.
        for (const auto& [name, frames] : bonesMatsData_->bones) job->bones[name];
        prepareCapturedBones(job->bones, frameCount);
    }
    job->savedVisible = isVisible();
    setVisible(false);
    // Balanced by the release at the end of onCaptureAsyncDone, or by the one below when the job
    // cannot be queued.
    retain();
    // The first function runs on the worker and holds only the job, never the sprite; the second
    // one is the completion and may use both.
    const bool queued = async3d::runOnLoadWorker(
        [job] {
            fillCapturedFrames(*job->pose, job->frameCount, job->times, job->duration, job->data.get(),
                               job->bonesTarget ? &job->bones : nullptr);
        },
        [this, job] { onCaptureAsyncDone(*job); });
    if (queued) return;
    logError("CaptureFrameSprite3D: worker 0 is stopping, %s is not captured", key.c_str());
    setVisible(job->savedVisible);
    release();
}

void CaptureFrameSprite3D::onCaptureAsyncDone(AsyncJob& job) {
    bool mismatched = false;
    // The cache is asked again because another sprite may have stored the same key while the
    // worker was busy. The sampled block is then dropped.
    if (!(job.useCache && fittingCapture(job.key, mismatched))) {
        Sprite3DFrameAnimCache& cache = *Sprite3DFrameAnimCache::getInstance();
        if (std::uint8_t* payload = writeStoreCapturedFramesRecord(
                *Director::getInstance()->getCommandBuffer(), job.key, cache.getProxy(), job.frameCount,
                static_cast<std::uint16_t>(job.meshCount), job.dataSize)) {
            // Reservation and copy follow each other directly, with no other record written in
            // between that could move the payload.
            copyBytes(payload, job.data.get(), job.dataSize);
            adopt(cache.getOrCreateFrameData(job.key, job.meshCount, job.frameCount), job.key);
        } else {
            logResError(kSource, kOperation, "ERROR", "", kResOther, "cbq space alloc failed!");
        }
    }
    // The matrices are moved in only if the sprite still uses the store the job was started for
    // and nobody has filled it meanwhile. Otherwise they are discarded with the job.
    if (job.bonesTarget && job.bonesTarget == bonesMatsData_ && !bonesMatsData_->captured) {
        bonesMatsData_->bones = std::move(job.bones);
        bonesMatsData_->frameCount = job.frameCount;
        bonesMatsData_->captured = true;
    }
    afterCapture(job.key);
    setVisible(job.savedVisible);
    // Called after the visibility is restored and while the job's reference still holds the
    // sprite, so the callback may drop its own.
    if (job.done) job.done(this);
    // The worker may drop the job's last holder: what needs the game thread goes now.
    job.done = nullptr;
    job.pose.reset();
    if (job.bonesTarget) job.bonesTarget->release();
    // Cleared so that the job's destructor does not release the store a second time.
    job.bonesTarget = nullptr;
    // Has to stay last, as it may destroy the sprite.
    release();
}

}  // namespace engine
