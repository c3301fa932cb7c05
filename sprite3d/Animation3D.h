#pragma once
// One skeletal clip read from a model file: a duration and, per animated bone, translation,
// rotation and scale curves, plus blend-shape weight curves per mesh. Clips loaded by path
// are shared through Animation3DCache under path + "#" + clip name. Curve maps iterate in the
// order their names first appear. Game thread.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "sprite3d/AnimationCurve.h"

namespace engine {

struct Animation3DData;

// Names in first-insertion order with a hash index.
template <typename T>
class NamedTable {
public:
    T* find(const std::string& name) const {
        const auto found = index_.find(name);
        return found == index_.end() ? nullptr : entries_[found->second].second.get();
    }
    T& getOrAdd(const std::string& name) {
        const auto [slot, added] = index_.try_emplace(name, entries_.size());
        if (added) entries_.emplace_back(name, std::make_unique<T>());
        return *entries_[slot->second].second;
    }
    std::size_t size() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<std::pair<std::string, std::unique_ptr<T>>> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

class Animation3D : public Ref {
public:
    // Each curve retained, or null.
    struct Curve {
        Curve() = default;
        Curve(const Curve&) = delete;
        Curve& operator=(const Curve&) = delete;
        ~Curve();
        AnimationCurve<3>* translateCurve = nullptr;
        AnimationCurve<4>* rotCurve = nullptr;
        AnimationCurve<3>* scaleCurve = nullptr;
        AnimationCurve<1>* weightCurve = nullptr;
    };
    using BlendShapeCurves = std::map<int, std::unique_ptr<Curve>>;

    // The cached clip, or one loaded now (cached, autoreleased); null after a logged failure.
    static Animation3D* create(const std::string& path, const std::string& clipName = "");
    // A clip with no curves, for scripts to fill (autoreleased).
    static Animation3D* createEmpty();

    bool initWithFile(const std::string& fullPath, const std::string& clipName);
    // Curves whose key times decrease or are NaN are dropped with an error line.
    bool init(const Animation3DData& data);

    Curve* getBoneCurveByName(const std::string& boneName) const { return boneCurves_.find(boneName); }
    const NamedTable<Curve>& getBoneCurves() const { return boneCurves_; }
    const NamedTable<BlendShapeCurves>& getBlendShapeCurves() const { return blendShapeCurves_; }
    NamedTable<BlendShapeCurves>& getBlendShapeCurves() { return blendShapeCurves_; }
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    const std::string& getSourceName() const { return sourceName_; }
    void setSourceName(const std::string& name) { sourceName_ = name; }

private:
    Animation3D() = default;

    std::string sourceName_;
    NamedTable<Curve> boneCurves_;
    NamedTable<BlendShapeCurves> blendShapeCurves_;
    float duration_ = 0;
};

// The process-wide clip cache; every stored clip is retained once.
class Animation3DCache {
public:
    // Game thread: true when the clip is in the cache. It may hold script objects; it is kept,
    // called and destroyed on the game thread only.
    using LoadCallback = std::function<void(bool loaded)>;

    static Animation3DCache* getInstance();
    Animation3D* getAnimation(const std::string& key) const;
    // Nothing happens when the key is present.
    void addAnimation(const std::string& key, Animation3D* clip);
    void removeAllAnimations();
    // Caches the file's first clip under path + "#": read on worker 0, built on the game
    // thread. The callback always comes later, from the game thread's queues, never inside
    // this call; a request the stopping worker refuses is reported and called back with false.
    void loadAnimAsync(const std::string& path, LoadCallback callback);
    std::size_t size() const { return clips_.size(); }

private:
    std::unordered_map<std::string, Animation3D*> clips_;
};

}  // namespace engine
