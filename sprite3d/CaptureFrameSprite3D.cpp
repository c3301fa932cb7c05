/*
 * Samples a clip of the sprite into a block of skin palettes stored under a key, then shows a
 * frame by sending one record per mesh with that key and an index. A capture request can first
 * look for a cached block that fits the sprite's mesh count and adopt it; otherwise the clip is
 * posed time by time, straight into the render command buffer. The same sampling fills the bone
 * store, so a new store has to be set before the capture. Showing a frame puts the stored matrices
 * back on the bones.
 */
#include "sprite3d/CaptureFrameSprite3D.h"

#include <cstdint>

#include "engine/3d/Mesh.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/BonesMatsDataCache.h"
#include "sprite3d/CaptureFrameSampling.h"
#include "sprite3d/FrameAnimCacheKey.h"
#include "sprite3d/FrameAnimRecords.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3DFrameAnimCache.h"

namespace engine {

namespace {

constexpr const char* kSource = "sprite3d/CaptureFrameSprite3D";

Sprite3DFrameAnimCache& frameCache() { return *Sprite3DFrameAnimCache::getInstance(); }

std::int16_t meshCountOf(const Sprite3D& sprite) { return static_cast<std::int16_t>(sprite.getMeshes().size()); }

}  // namespace

// Logs the key in full before fitting it. Lookup and storage both use the returned form, so a
// capture made under a long key is found again under the same one.
std::string captureCacheKey(const std::string& key, const char* sourceFile, const char* operation,
                            const char* messagePrefix) {
    if (key.size() > kFrameAnimKeyMaxLength)
        logResError(sourceFile, operation, "ERROR", "", kResOther,
                    "%s cacheKey size is over 255, We will clamp to 255! :%s", messagePrefix, key.c_str());
    return fitFrameAnimCacheKey(key);
}

CaptureFrameSprite3D* CaptureFrameSprite3D::create(const std::string& path) {
    auto* sprite = new CaptureFrameSprite3D();
    if (!sprite->initWithFile(path)) {
        // The sprite is not in the autorelease pool yet, so it is deleted directly.
        delete sprite;
        return nullptr;
    }
    sprite->setName(path);
    sprite->contentSize_ = sprite->getBoundingBox().size;
    sprite->autorelease();
    return sprite;
}

CaptureFrameSprite3D* CaptureFrameSprite3D::create() {
    auto* sprite = new CaptureFrameSprite3D();
    sprite->init();
    sprite->autorelease();
    return sprite;
}

CaptureFrameSprite3D::~CaptureFrameSprite3D() {
    if (bonesMatsData_) bonesMatsData_->release();
    if (frameData_) frameData_->release();
}

bool CaptureFrameSprite3D::checkSkeleton(const char* operation) const {
    // Every loaded sprite has a skeleton object; a model without bones has an empty one.
    if (getSkeleton() && getSkeleton()->getRootCount() > 0) return true;
    logResError(kSource, operation, "ERROR", "", kResOther,
                "Spr3D:%s not contain skeleton, make sure model export with skin biped!!", getModelPath().c_str());
    return false;
}

// Tells two kinds of miss apart. For a sprite with 3 meshes, a key cached with 2 gives null and
// mismatched true, while an unknown key gives null and mismatched false.
Sprite3DFrameDataGT* CaptureFrameSprite3D::fittingCapture(const std::string& key, bool& mismatched) const {
    Sprite3DFrameDataGT* data = frameCache().getFrameData(key);
    // Both counts are compared as unsigned 16-bit values, so one that turned negative in the
    // signed field still matches.
    mismatched = data && static_cast<std::uint16_t>(data->meshCount) != static_cast<std::uint16_t>(meshCountOf(*this));
    return mismatched ? nullptr : data;
}

void CaptureFrameSprite3D::adopt(Sprite3DFrameDataGT* data, const std::string& key) {
    // Retaining before releasing matters when data is the block already held: the other order
    // could free it in between.
    data->retain();
    if (frameData_) frameData_->release();
    frameData_ = data;
    clearSkeletonDirty();
    lastCacheKey_ = key;
}

// A cache hit returns before the clip is loaded, so the sprite's clip state stays as it was. After
// a mismatch the capture goes ahead under the same key.
void CaptureFrameSprite3D::captureAnimFrameData(const std::string& animPath, int frameCount,
                                                const std::vector<float>& animTimeList, const std::string& cacheKey,
                                                bool useCache) {
    constexpr const char* kOperation = "engine::CaptureFrameSprite3D::captureAnimFrameData";
    if (!checkSkeleton(kOperation)) return;
    const std::string key = captureCacheKey(cacheKey.empty() ? animPath : cacheKey, kSource, kOperation,
                                            "Loading: CaptureFrameSprite3D::captureAnimFrameData:");
    if (useCache) {
        bool mismatched = false;
        if (Sprite3DFrameDataGT* cached = fittingCapture(key, mismatched)) return adopt(cached, key);
        if (mismatched)
            logResError(kSource, kOperation, "ERROR", "", kResOther,
                        "We found captureAnimFrameData but Spr3D mesh num is NOT THE SAME!:cacheKey:%s animPath:%s",
                        key.c_str(), animPath.c_str());
    }
    Animation3D* clip = Animation3D::create(animPath, "");
    if (!clip) return;
    // The clip has to be in the clip state before captureFrames, which takes both the poses and
    // the duration from there.
    ensureClipState().setAnimations({clip}, false, 0);
    captureFrames(frameCount, animTimeList, key);
}

// Samples whatever clip the sprite's clip state holds now. Unlike captureAnimFrameData, it has no
// path to fall back on, so an empty key is used as it is.
void CaptureFrameSprite3D::captureCurAnimFrameData(int frameCount, const std::vector<float>& animTimeList,
                                                   const std::string& cacheKey, bool useCache) {
    constexpr const char* kOperation = "engine::CaptureFrameSprite3D::captureCurAnimFrameData";
    if (!checkSkeleton(kOperation)) return;
    const std::string key = captureCacheKey(cacheKey, kSource, kOperation,
                                            "Loading: CaptureFrameSprite3D::captureCurAnimFrameData:");
    if (useCache) {
        bool mismatched = false;
        if (Sprite3DFrameDataGT* cached = fittingCapture(key, mismatched)) return adopt(cached, key);
        if (mismatched)
            logResError(kSource, kOperation, "ERROR", "", kResOther,
                        "We found captureCurAnimFrameData but Spr3D mesh num is NOT THE SAME!:cacheKey:%s", key.c_str());
    }
    captureFrames(frameCount, animTimeList, key);
}

// Reserves room in the command buffer, registers the capture, and only then samples into the
// reserved room. A refused request returns before the running clip is touched.
void CaptureFrameSprite3D::captureFrames(int frameCount, const std::vector<float>& animTimeList,
                                         const std::string& key) {
    if (!validCaptureRequest(frameCount, animTimeList)) return;
    Sprite3DClipState& clips = ensureClipState();
    clips.restartAnim();
    SpritePose pose(*this);
    // The request check has ruled out negative counts, which this conversion would turn into huge
    // ones. 100 frames of 1448 bytes make 144800.
    const std::uint64_t dataSize = std::uint64_t(frameCount) * capturedFrameSize(pose.skins());
    Sprite3DFrameAnimCache& cache = frameCache();
    // Nothing may write records between the reservation and the sampling: the payload stays in place.
    std::uint8_t* payload = dataSize <= UINT32_MAX
                                ? writeStoreCapturedFramesRecord(*Director::getInstance()->getCommandBuffer(), key,
                                                                 cache.getProxy(), frameCount,
                                                                 static_cast<std::uint16_t>(meshCountOf(*this)),
                                                                 static_cast<std::uint32_t>(dataSize))
                                : nullptr;
    // An oversized block and a failed reservation both end here, before the cache entry is made,
    // so the key gets no entry without a record behind it.
    if (!payload) {
        logResError(kSource, "engine::CaptureFrameSprite3D::captureFrames", "ERROR", "", kResOther,
                    "cbq space alloc failed!");
        return;
    }
    adopt(cache.getOrCreateFrameData(key, meshCountOf(*this), frameCount), key);
    CapturedBones* bones = nullptr;
    // A store is filled once. When several sprites share it by key, the first capture fills it and
    // later ones sample palettes only.
    if (bonesMatsData_ && !bonesMatsData_->captured) {
        bonesMatsData_->captured = true;
        bonesMatsData_->frameCount = frameCount;
        prepareCapturedBones(bonesMatsData_->bones, frameCount);
        bones = &bonesMatsData_->bones;
    }
    // The payload pointer leads into the command buffer itself, so the palettes are not copied a
    // second time.
    fillCapturedFrames(pose, frameCount, animTimeList, clips.getAnimOriginalInterval(), payload, bones);
    afterCapture(key);
}

// Ends live animation: with the clip stopped and the update unscheduled, the sprite stays on the
// captured frames. The dirty flag is cleared after the last pose, since the sampling itself moves
// the bones.
void CaptureFrameSprite3D::afterCapture(const std::string& key) {
    ensureClipState().stopAnim();
    clearSkeletonDirty();
    unscheduleUpdate();
    lastCacheKey_ = key;
}

// Never samples. On false the sprite keeps its former capture and key.
bool CaptureFrameSprite3D::loadCachedFrameData(const std::string& cacheKey) {
    constexpr const char* kOperation = "engine::CaptureFrameSprite3D::loadCachedFrameData";
    const std::string key = captureCacheKey(cacheKey, kSource, kOperation,
                                            "Loading: CaptureFrameSprite3D::loadCachedFrameData:");
    bool mismatched = false;
    if (Sprite3DFrameDataGT* cached = fittingCapture(key, mismatched)) {
        adopt(cached, key);
        return true;
    }
    if (mismatched)
        logResError(kSource, kOperation, "ERROR", "", kResOther,
                    "We found loadCachedFrameData but Spr3D mesh num is NOT THE SAME!:cacheKey:%s", key.c_str());
    return false;
}

void CaptureFrameSprite3D::setCacheBonesData(const std::vector<std::string>& boneNames, const std::string& cacheKey,
                                             bool useCache) {
    // The old store is let go first, whichever branch follows. Other holders, such as the cache,
    // keep it alive.
    if (bonesMatsData_) bonesMatsData_->release();
    bonesMatsData_ = nullptr;
    std::vector<std::string> names = boneNames;
    if (names.empty() && getSkeleton())
        for (const Bone3D* bone : getSkeleton()->getBoneMap().bones()) names.push_back(bone->getName());
    if (useCache && !cacheKey.empty()) {
        BonesMatsDataCache& bonesCache = *frameCache().getBonesCache();
        // On a hit the requested names are ignored: the store keeps the bones chosen by whoever
        // created it.
        if (BonesMatsData* cached = bonesCache.getBonesMatsData(cacheKey)) {
            cached->retain();
            bonesMatsData_ = cached;
            clearSkeletonDirty();
            return;
        }
        bonesMatsData_ = new BonesMatsData(names);
        // The store now has two holders: the sprite through the reference from new, and the cache
        // through the one it takes here.
        bonesCache.addBonesMatsData(cacheKey, bonesMatsData_);
        return;
    }
    bonesMatsData_ = new BonesMatsData(names);
    logError("ERROR: CaptureFrameSprite3D:%s setCacheBonesData in no cache way!, It will lead to unexpected behavour!",
             getName().c_str());
}

void CaptureFrameSprite3D::setFrameIndex(const std::string& cacheKey, int index) {
    lastCacheKey_ = cacheKey;
    setFrameIndexFromLastCacheKey(index);
}

void CaptureFrameSprite3D::setFrameIndexFromLastCacheKey(int index) {
    curFrameIndex_ = index;
    ZQCommandBuffer& buffer = *Director::getInstance()->getCommandBuffer();
    Sprite3DFrameAnimCacheProxy* twin = frameCache().getProxy();
    const std::vector<Mesh*>& meshes = getMeshes();
    // Each mesh gets its own record. Its position in the list picks its palette within the frame,
    // so the mesh order must be the same as at the capture.
    for (std::size_t i = 0; i < meshes.size(); ++i)
        writeSetCapturedFrameRecord(buffer, meshes[i]->getProxy(), twin, lastCacheKey_, index, static_cast<int>(i));
    // The flush is posted after the last record, so it covers the whole set. The bone checks below
    // come later and cannot hold back the frame.
    ThreadTaskManager::getInstance()->postRenderCommandFlush();
    if (!bonesMatsData_) return;
    if (!bonesMatsData_->captured) {
        logError("ERROR:not init bones data, may not exec capture yet or not cacheBoneDatas!!!");
        // Dropping the unfilled store means the error appears once; later calls return at the null
        // check above.
        bonesMatsData_->release();
        bonesMatsData_ = nullptr;
        return;
    }
    // With 10 frames, 0 to 9 pass and 10 is refused, leaving the bones at their previous matrices.
    if (index < 0 || index >= bonesMatsData_->frameCount) {
        logError("ERROR:frame index out of range !!!");
        return;
    }
    for (const auto& [name, frames] : bonesMatsData_->bones) {
        // Bones are found by name, not by pointer, so a store filled by one sprite also works on
        // another one's skeleton.
        Bone3D* bone = getSkeleton() ? getSkeleton()->getBoneByName(name) : nullptr;
        if (!bone) {
            logError("ERROR:not find bone %s !!!", name.c_str());
            continue;
        }
        const auto at = static_cast<std::size_t>(index);
        // A null slot marks a bone that was not found at the capture; the bone here then keeps its
        // current matrix.
        if (at < frames.size() && frames[at]) bone->setWorldMat(*frames[at]);
    }
}

}  // namespace engine
