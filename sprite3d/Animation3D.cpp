/*
 * Builds clips from the animation data of model files and shares them through a cache keyed by
 * path and clip name. Creating a clip asks the cache first; on a miss a bundle reads the file, the
 * key lists become curves, and the finished clip is stored. The cache keeps its own reference to
 * each clip until it is emptied, which a full director purge does.
 */
#include "sprite3d/Animation3D.h"

#include <cmath>

#include "engine/3d/Bundle3D.h"
#include "engine/3d/Bundle3DData.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/Log.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"

namespace engine {

namespace {
constexpr int kPurgeCaches = 15;
}  // namespace

// Equal neighbours pass, so 0, 0.5, 0.5, 1 is accepted and 0, 0.5, 0.4 is not. NaN needs its own
// test because comparisons with it are false and the order test would let it through.
bool keyTimesAreOrdered(const float* keytimes, int count) {
    for (int i = 0; i < count; ++i) {
        if (std::isnan(keytimes[i])) return false;
        if (i > 0 && keytimes[i] < keytimes[i - 1]) return false;
    }
    return true;
}

Animation3D::Curve::~Curve() {
    if (translateCurve) translateCurve->release();
    if (rotCurve) rotCurve->release();
    if (scaleCurve) scaleCurve->release();
    if (weightCurve) weightCurve->release();
}

namespace {

void appendComponents(std::vector<float>& out, const Vec3& v) { out.insert(out.end(), {v.x, v.y, v.z}); }
void appendComponents(std::vector<float>& out, const Quaternion& q) { out.insert(out.end(), {q.x, q.y, q.z, q.w}); }
void appendComponents(std::vector<float>& out, float f) { out.push_back(f); }

// A retained curve of the keys, or null for no keys or keys the search cannot walk.
template <int N, typename Key>
AnimationCurve<N>* makeCurve(const std::vector<Key>& keys, const std::string& owner) {
    if (keys.empty()) return nullptr;
    std::vector<float> times, values;
    for (const Key& key : keys) {
        times.push_back(key.time);
        // Components are laid end to end, so key i of an N-component curve starts at index i x N,
        // where the curve reads it.
        appendComponents(values, key.value);
    }
    if (!keyTimesAreOrdered(times.data(), int(times.size()))) {
        logError("Animation3D: curve of %s dropped, its key times are not in order", owner.c_str());
        return nullptr;
    }
    auto* curve = AnimationCurve<N>::create(times.data(), values.data(), int(times.size()));
    // The curve arrives autoreleased; this reference is the one the destructor of Curve gives
    // back.
    curve->retain();
    return curve;
}

}  // namespace

Animation3D* Animation3D::createEmpty() {
    auto* clip = new Animation3D();
    clip->autorelease();
    return clip;
}

Animation3D* Animation3D::create(const std::string& path, const std::string& clipName) {
    // An empty clip name leaves the key ending in "#", the same key an asynchronous preload of
    // that path uses.
    const std::string key = path + "#" + clipName;
    Animation3DCache* cache = Animation3DCache::getInstance();
    if (Animation3D* cached = cache->getAnimation(key)) return cached;
    auto* clip = new Animation3D();
    if (!clip->initWithFile(FileUtils::getInstance()->fullPathForFilename(path), clipName)) {
        logResError("engine/3d/CCAnimation3D", "engine::Animation3D::create", "ERROR_RES", path.c_str(), kResLoading,
                    "Animation3D::create file not load!");
        // Gives back the reference from new. The clip never reached the cache, so a later call
        // tries the file again.
        clip->release();
        return nullptr;
    }
    cache->addAnimation(key, clip);
    clip->autorelease();
    return clip;
}

bool Animation3D::initWithFile(const std::string& fullPath, const std::string& clipName) {
    bool loaded = false;
    {
        LoadRecord record("Animation3D:initWithFile:" + fullPath + "\n");
        Bundle3D* bundle = Bundle3D::createBundle();
        Animation3DData data;
        // Stops at the first failure, so curves are built only from data that was read; the bundle
        // is destroyed either way.
        loaded = bundle->load(fullPath) && bundle->loadAnimationData(clipName, &data) && init(data);
        Bundle3D::destroyBundle(bundle);
    }
    sourceName_ = fullPath;
    return loaded;
}

bool Animation3D::init(const Animation3DData& data) {
    duration_ = data.totalTime;
    // If the keys are dropped, the bone keeps its entry with a null curve, and the load still
    // counts as successful.
    for (const auto& [bone, keys] : data.translationKeys) boneCurves_.getOrAdd(bone).translateCurve = makeCurve<3>(keys, bone);
    for (const auto& [bone, keys] : data.rotationKeys) boneCurves_.getOrAdd(bone).rotCurve = makeCurve<4>(keys, bone);
    for (const auto& [bone, keys] : data.scaleKeys) boneCurves_.getOrAdd(bone).scaleCurve = makeCurve<3>(keys, bone);
    for (const auto& [mesh, shapes] : data.blendShapeKeys) {
        BlendShapeCurves& curves = blendShapeCurves_.getOrAdd(mesh);
        for (const auto& [index, keys] : shapes) {
            auto& slot = curves[index];
            if (!slot) slot = std::make_unique<Curve>();
            slot->weightCurve = makeCurve<1>(keys, mesh);
        }
    }
    return true;
}

Animation3DCache* Animation3DCache::getInstance() {
    // The initialiser runs once, so the purge step is registered once, at the first use of the
    // cache.
    static auto* instance = [] {
        // The director's end (a full purge) lets go of the clips: a restart reads its files again.
        addDirectorPurgeStep(kPurgeCaches, "3D animation clips", [](bool full) {
            if (full) getInstance()->removeAllAnimations();
        });
        return new Animation3DCache();
    }();
    return instance;
}

Animation3D* Animation3DCache::getAnimation(const std::string& key) const {
    const auto found = clips_.find(key);
    return found == clips_.end() ? nullptr : found->second;
}

void Animation3DCache::addAnimation(const std::string& key, Animation3D* clip) {
    if (!clip) return;
    // An existing entry is left alone, and only a clip really stored is retained, which matches
    // the one release per entry when the cache is emptied.
    const auto [slot, added] = clips_.try_emplace(key, clip);
    if (added) clip->retain();
}

void Animation3DCache::removeAllAnimations() {
    // Clips that something else still retains, such as a running action, outlive this.
    for (auto& [key, clip] : clips_) clip->release();
    clips_.clear();
}

}  // namespace engine
