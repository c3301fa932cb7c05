// Models and skins loaded on worker 0: the request resolves paths and snapshots the texture
// settings on the game thread, the worker reads the model, its clips and images into the job
// alone, and the completion builds textures, clips and meshes on the game thread and calls back.
#include <map>
#include <unordered_map>

#include "engine/2d/SpriteFrameCache.h"
#include "engine/3d/Bundle3D.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/Image.h"
#include "engine/image/LoadRecord.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DAsyncSupport.h"
#include "sprite3d/Sprite3DCache.h"

namespace engine {

// Everything one load carries between threads. The worker task receives only this object, never
// the sprite, and the completion reads it after the task has filled it. It cannot be copied
// because the destructor releases the images it holds.
struct Sprite3D::AsyncLoadJob {
    struct ClipItem {
        std::string fullPath;
        std::unique_ptr<Animation3DData> data;  // null once its read failed
    };

    AsyncLoadJob() = default;
    AsyncLoadJob(const AsyncLoadJob&) = delete;
    AsyncLoadJob& operator=(const AsyncLoadJob&) = delete;
    // Covers the ways out that never reach makeTextures, such as a failed model read or a refused
    // request, so those paths need no cleanup of their own.
    ~AsyncLoadJob() { async3d::releaseImages(images); }

    AsyncLoadCallback callback;
    bool result = false;
    std::string modelPath;
    std::string fullPath;
    std::unique_ptr<MeshDatas> meshes = std::make_unique<MeshDatas>();
    std::unique_ptr<MaterialDatas> materials = std::make_unique<MaterialDatas>();
    std::unique_ptr<NodeDatas> nodes = std::make_unique<NodeDatas>();
    bool needLoadModel = true;
    bool isSkin = false;
    bool lowRes = false;
    // addSkinAsync sets neither this nor lowRes, so skin images are decoded with the defaults
    // given here.
    bool premultiply = true;
    std::uint8_t skinId = 0;
    int pixelFormat = -1;
    // Filled with null images on the game thread; decodeImages then replaces the values without
    // adding or removing keys.
    async3d::DecodedImages images;  // full path -> decoded image
    std::map<std::string, ClipItem> clips;           // clip path -> item
    bool reload = false;
};

namespace {

constexpr const char* kSource = "engine/3d/CCSprite3D";

// Looks the name up as given, without resolving it to a full path first.
bool hasTexture(const std::string& path) { return TextureCache::getInstance()->getTextureForKey(path) != nullptr; }

// The file names of the entry's material textures that pick accepts, appended once each.
template <typename Pick>
void addMaterialTextures(const Sprite3DCache::Sprite3DData& entry, std::vector<std::string>& out, Pick&& pick) {
    for (const MaterialData& material : entry.materialDatas->materials)
        for (const TextureData& texture : material.textures)
            if (pick(texture.filename)) out.push_back(texture.filename);
}

// The resolved images of names, each reported when it does not resolve.
void resolveImages(Sprite3D::AsyncLoadJob& job, const std::vector<std::string>& names, const char* function,
                   const char* message) {
    // Two names that resolve to the same full path end up as one entry, because emplace leaves an
    // existing key alone. An unresolved name is logged and dropped, and the rest of the request
    // goes on.
    for (const std::string& name : names) {
        const std::string full = FileUtils::getInstance()->fullPathForFilename(name);
        if (full.empty())
            logResError(kSource, function, "ERROR_RES", name.c_str(), kResLoading, "%s", message);
        else
            job.images.emplace(full, nullptr);
    }
}

void decodeImages(Sprite3D::AsyncLoadJob& job) {
    const async3d::DecodeReport report = job.isSkin ? async3d::DecodeReport::kSkin : async3d::DecodeReport::kModel;
    for (auto& [path, image] : job.images) image = async3d::decodeImage(path, job.lowRes, job.premultiply, report);
}

// Runs on the worker and touches nothing but the job. Only the model read decides job.result;
// clips and images that fail do not change it.
void asyncLoadTask(Sprite3D::AsyncLoadJob& job) {
    // With needLoadModel false the right side is never evaluated, so the result is true without
    // opening the file.
    job.result = !job.needLoadModel || Sprite3D::loadFromFile(job.fullPath, *job.nodes, *job.meshes, *job.materials);
    for (auto& [path, item] : job.clips) {
        if (!item.data) continue;
        Bundle3D* bundle = Bundle3D::createBundle();
        // A failed clip loses its data, which is how afterAsyncLoad knows to skip it. The bundle
        // is destroyed on the next line either way.
        if (!bundle->load(item.fullPath) || !bundle->loadAnimationData("", item.data.get())) item.data.reset();
        Bundle3D::destroyBundle(bundle);
    }
    // Images are not decoded for a model that could not be read, since the completion stops early
    // in that case.
    if (job.result) decodeImages(job);
}

// The same as asyncLoadTask without the clips, which a skin request never carries.
void addSkinAsyncTask(Sprite3D::AsyncLoadJob& job) {
    job.result = !job.needLoadModel || Sprite3D::loadFromFile(job.fullPath, *job.nodes, *job.meshes, *job.materials);
    if (job.result) decodeImages(job);
}

}  // namespace

// Collects what is not cached yet, or everything on reload. If nothing is missing the sprite is
// built at once from the cache and only the callback is deferred; otherwise a job goes to the
// worker.
void Sprite3D::initWithFileAsync(const std::string& path, const std::vector<std::string>& clipPaths,
                                 const std::vector<std::string>& imagePaths, AsyncLoadCallback callback, bool reload) {
    modelPath_ = path;
    notReady_ = false;
    auto wanted = [reload](const std::string& image) { return reload || !hasTexture(image); };
    std::vector<std::string> images;
    for (const std::string& image : imagePaths)
        if (wanted(image)) images.push_back(image);
    bool needLoadModel = true;
    Sprite3DCache* cache = Sprite3DCache::getInstance();
    if (const Sprite3DCache::Sprite3DData* entry = cache->getSpriteData(path)) {
        // The entry's texture names are gathered before removeSpriteData below, and entry is not
        // used after that removal.
        addMaterialTextures(*entry, images, wanted);
        needLoadModel = reload;
        if (reload) cache->removeSpriteData(path);
    }
    std::vector<std::string> clips;
    // Clips are cached under their path plus "#", the same key afterAsyncLoad stores them with.
    // Both places must change together.
    for (const std::string& clip : clipPaths)
        if (reload || !Animation3DCache::getInstance()->getAnimation(clip + "#")) clips.push_back(clip);

    // If loadFromCache fails here, control falls through to a job with needLoadModel false and
    // nothing to read. Its completion tries the cache once more and then falls back to
    // initWithFile.
    if (!needLoadModel && images.empty() && clips.empty()) {
        releaseModelAndItsChildren();
        if (loadFromCache(path)) {
            // The posted function holds a bare this, so the sprite is retained until
            // afterCachedLoad releases it. The callback is moved only on this branch, so the job
            // below still has it after a failed cache load.
            retain();
            Director::getInstance()->getScheduler()->performFunctionInGameThread(
                [this, callback = std::move(callback)] { afterCachedLoad(callback); });
            return;
        }
    }
    auto job = std::make_unique<AsyncLoadJob>();
    job->fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    // An unresolved model path is logged but does not end the request, so the caller still gets
    // its answer through the job's completion.
    if (job->fullPath.empty())
        logResError(kSource, "engine::Sprite3D::initWithFileAsync", "ERROR_RES", path.c_str(), kResLoading,
                    "Sprite3D::initWithFileAsync modelPath file not found");
    job->callback = std::move(callback);
    job->modelPath = path;
    job->needLoadModel = needLoadModel;
    job->pixelFormat = Texture2D::getDefaultAlphaPixelFormat();
    job->lowRes = SpriteFrameCache::getInstance()->isUsingLowRes();
    job->premultiply = Configuration::getInstance()->isImageNeedPremultipliedAlpha();
    job->reload = reload;
    for (const std::string& clip : clips) {
        const std::string full = FileUtils::getInstance()->fullPathForFilename(clip);
        if (full.empty()) {
            logResError(kSource, "engine::Sprite3D::initWithFileAsync", "ERROR_RES", clip.c_str(), kResLoading,
                        "Sprite3D::initWithFileAsync animPath file not found");
            continue;
        }
        // The empty Animation3DData is allocated here for the worker to fill. A clip listed twice
        // is read once, because try_emplace keeps the first item.
        job->clips.try_emplace(clip, AsyncLoadJob::ClipItem{full, std::make_unique<Animation3DData>()});
    }
    resolveImages(*job, images, "engine::Sprite3D::initWithFileAsync",
                  "Sprite3D::initWithFileAsync imagePath file not found!");
    enqueueAsyncJob(std::move(job), asyncLoadTask);
}

// Puts the skin at path under skinId. Unlike initWithFileAsync, it calls back before returning
// when no job is needed or the path does not resolve.
void Sprite3D::addSkinAsync(const std::string& path, std::uint8_t skinId, AsyncLoadCallback callback) {
    bool needLoadModel = true;
    std::vector<std::string> images;
    // Only a skin entry can serve: an ordinary model's entry is read again as a skin.
    const Sprite3DCache::Sprite3DData* entry = Sprite3DCache::getInstance()->getSpriteData(path);
    if (entry && entry->isSkin) {
        needLoadModel = false;
        addMaterialTextures(*entry, images, [](const std::string& image) { return !hasTexture(image); });
    }
    bool done = false;
    bool loadNeeded = true;
    // Asking again for the skin already held under the id succeeds without any work. If id 3 holds
    // a.c3b, a request for a.c3b reports true at once, while one for b.c3b goes to the branch
    // below.
    if (const auto held = extraSkins_.find(skinId); held != extraSkins_.end() && held->second == path) {
        done = true;
        loadNeeded = false;
    } else {
        // The old skin is removed before the new one is read, so a load that fails later does not
        // bring it back. The iterator held is not used after this call.
        if (held != extraSkins_.end()) removeSkin(skinId);
        // The cache is tried only when neither the file nor a texture has to be read. If the build
        // fails, loadNeeded stays true and a job is queued.
        if (!needLoadModel && images.empty() && loadSkinFromCache(path, skinId)) {
            extraSkins_[skinId] = path;
            done = true;
            loadNeeded = false;
        }
    }
    if (loadNeeded) {
        const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
        if (!fullPath.empty()) {
            auto job = std::make_unique<AsyncLoadJob>();
            job->callback = std::move(callback);
            job->modelPath = path;
            job->fullPath = fullPath;
            // Must be set before the job is queued, because the worker passes these nodes to
            // loadFromFile.
            job->nodes->isExtraSkin = true;
            job->needLoadModel = needLoadModel;
            job->isSkin = true;
            job->skinId = skinId;
            job->pixelFormat = Texture2D::getDefaultAlphaPixelFormat();
            resolveImages(*job, images, "engine::Sprite3D::addSkinAsyncPy",
                          "Sprite3D::addSkinAsyncPy imagePath file not found!");
            enqueueAsyncJob(std::move(job), addSkinAsyncTask);
            return;
        }
        logResError(kSource, "engine::Sprite3D::addSkinAsyncPy", "ERROR_RES", path.c_str(), kResLoading,
                    "Sprite3D::addSkinAsyncPy file not found!");
    }
    Texture2D::takeDefaultAlphaPixelFormat();
    // Reached only when no job was queued, so the callback has not been moved away. done is true
    // for a skin already held or built from the cache, and false for an unresolved path.
    if (callback) callback(done);
}

// The retain keeps the sprite alive while the completion holds a bare this. One release answers
// it, in afterAsyncLoad if the job was accepted or in refuseAsyncRequest if not. The job becomes
// shared because both closures need it.
void Sprite3D::enqueueAsyncJob(std::unique_ptr<AsyncLoadJob> job, void (*task)(AsyncLoadJob&)) {
    retain();
    auto shared = std::shared_ptr<AsyncLoadJob>(std::move(job));
    if (async3d::runOnLoadWorker([shared, task] { task(*shared); }, [this, shared] { afterAsyncLoad(*shared); }))
        return;
    refuseAsyncRequest(shared->modelPath, shared->callback);
}

void Sprite3D::refuseAsyncRequest(const std::string& path, const AsyncLoadCallback& callback) {
    logError("Sprite3D: worker 0 is stopping, %s is not loaded", path.c_str());
    if (callback) callback(false);
    // Comes last because it may drop the final reference and destroy this sprite.
    release();
}

// Registers the clips first, then builds the model or skin, then calls back. Clips that were read
// are cached even when the model failed.
void Sprite3D::afterAsyncLoad(AsyncLoadJob& job) {
    {
        LoadRecord record("");
        for (auto& [path, item] : job.clips) {
            if (!item.data) continue;
            const std::string key = path + "#";
            // Checked again because another request may have cached the same clip while this job
            // was on the worker; the one already there stays.
            if (!Animation3DCache::getInstance()->getAnimation(key)) {
                Animation3D* clip = Animation3D::createEmpty();
                if (clip->init(*item.data)) {
                    clip->setSourceName(key);
                    Animation3DCache::getInstance()->addAnimation(key, clip);
                }
            }
            record.append("async: Spr3D::afterAsyncLoadPy Animation3D init: " + path + "\n");
        }
    }
    afterAsyncLoadImages(job);
    // Read only after afterAsyncLoadImages, which can still turn the result to false when a skin
    // cannot be built from the cache.
    if (job.callback) job.callback(job.result);
    // Drops whatever the callback captured now, as the completion closure still holds the job. The
    // release then comes last, since it may destroy this.
    job.callback = nullptr;
    release();
}

void Sprite3D::afterAsyncLoadImages(AsyncLoadJob& job) {
    if (!job.result) {
        logResError(kSource, "engine::Sprite3D::afterAsyncLoadImagesPy", "ERROR_RES", job.modelPath.c_str(),
                    kResLoading, "file load failed");
        return;
    }
    // The old model goes only once the new one has been read, so a failed load leaves the sprite
    // as it was. A skin is added to the present model, which therefore stays.
    if (!job.isSkin) releaseModelAndItsChildren();
    LoadRecord record("");
    async3d::makeTextures(job.images, job.pixelFormat, job.reload, "async Spr3D::afterAsyncLoadImagesPy:", record);
    Director::getInstance()->setCrashInfo("lastAsyncLoadC3b", job.modelPath);
    if (job.isSkin) {
        if (job.needLoadModel) {
            // Nodes and materials are moved out, so the job's own pointers are null from here on.
            addSkinFromRecords(job.modelPath, job.skinId, std::move(job.nodes), *job.meshes, std::move(job.materials),
                               false);
            record.append("async Spr3D::afterAsyncLoadImagesPy setupSkinFile:" + job.modelPath + "\n");
            contentSizeDirty_ = true;
        } else {
            // A failed build leaves no skin to record under the id.
            if (loadSkinFromCache(job.modelPath, job.skinId))
                extraSkins_[job.skinId] = job.modelPath;
            else
                job.result = false;
            record.append("async Spr3D::afterAsyncLoadImagesPy loadSkinFromCache:" + job.modelPath + "\n");
        }
        return;
    }
    if (job.needLoadModel) {
        if (initFrom(*job.nodes, *job.meshes, *job.materials)) {
            // Storing follows initFrom because it moves away the nodes and materials that initFrom
            // reads. An entry added meanwhile by another request is kept.
            if (!Sprite3DCache::getInstance()->getSpriteData(job.modelPath))
                storeInCache(job.modelPath, std::move(job.nodes), std::move(job.materials), *job.meshes);
            contentSizeDirty_ = true;
            if (isAsyncEnabled()) notifyAsyncDone();
        }
        record.append("async Spr3D::afterAsyncLoadImagesPy bNeedLoadModel:" + job.modelPath + "\n");
        return;
    }
    const bool cached = loadFromCache(job.modelPath);
    // The entry seen at request time may be gone by now, for instance removed by a reload of the
    // same path. The model is then read here, on the game thread.
    if (!cached) initWithFile(job.modelPath);
    record.append(std::string(cached ? "async Spr3D::afterAsyncLoadImagesPy loadFromCache:"
                                     : "async Spr3D::afterAsyncLoadImagesPy re initWithFile:") +
                  job.modelPath + "\n");
    if (isAsyncEnabled()) notifyAsyncDone();
    contentSizeDirty_ = true;
}

// Reports true because loadFromCache succeeded before this was posted. Here the callback runs
// before notifyAsyncDone, while after a job the notification comes first. The release answers the
// retain in initWithFileAsync and must stay last.
void Sprite3D::afterCachedLoad(const AsyncLoadCallback& callback) {
    Texture2D::takeDefaultAlphaPixelFormat();
    if (callback) callback(true);
    if (isAsyncEnabled()) notifyAsyncDone();
    release();
}

}  // namespace engine
