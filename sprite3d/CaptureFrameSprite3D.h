#pragma once
// A 3D sprite that samples one clip once into the frame-animation cache (the palettes of all
// its meshes at a list of times) and afterwards shows any sampled frame by index, without
// evaluating curves, bones or skins again. Sprites of one model share a capture by its key;
// chosen bones can keep their world matrices per frame too, for what hangs on them.
// Game thread.
#include <functional>
#include <string>
#include <vector>

#include "sprite3d/Sprite3D.h"

namespace engine {

class BonesMatsData;
class Sprite3DFrameDataGT;

class CaptureFrameSprite3D : public Sprite3D {
public:
    // Null when the model does not load. Named after the path; the content size is the box's.
    static CaptureFrameSprite3D* create(const std::string& path);
    static CaptureFrameSprite3D* create();
    ~CaptureFrameSprite3D() override;

    // An empty key captures under the clip's path.
    void captureAnimFrameData(const std::string& animPath, int frameCount, const std::vector<float>& animTimeList,
                              const std::string& cacheKey, bool useCache);
    void captureCurAnimFrameData(int frameCount, const std::vector<float>& animTimeList, const std::string& cacheKey,
                                 bool useCache);
    // Called on the game thread once the capture is stored or found, with the sprite shown
    // again as it was. Meanwhile the sprite is hidden and its update unscheduled.
    using CaptureDone = std::function<void(CaptureFrameSprite3D* sprite)>;
    void captureCurAnimFrameDataAsync(int frameCount, CaptureDone done, const std::vector<float>& animTimeList,
                                      const std::string& cacheKey, bool useCache);
    bool loadCachedFrameData(const std::string& cacheKey);
    // Empty names take every bone of the skeleton; an empty key or no cache keeps them private.
    void setCacheBonesData(const std::vector<std::string>& boneNames, const std::string& cacheKey, bool useCache);
    void setFrameIndex(const std::string& cacheKey, int index);
    void setFrameIndexFromLastCacheKey(int index);
    int getCurFrameIndex() const { return curFrameIndex_; }

    const std::string& getLastCacheKey() const { return lastCacheKey_; }
    Sprite3DFrameDataGT* getFrameData() const { return frameData_; }
    BonesMatsData* getBonesMatsData() const { return bonesMatsData_; }

private:
    struct AsyncJob;

    // False, with the line, for a sprite without skeleton.
    bool checkSkeleton(const char* operation) const;
    // The cached capture that fits the sprite's mesh count, or null; mismatched is set when
    // the key is cached for another count.
    Sprite3DFrameDataGT* fittingCapture(const std::string& key, bool& mismatched) const;
    void adopt(Sprite3DFrameDataGT* data, const std::string& key);
    void captureFrames(int frameCount, const std::vector<float>& animTimeList, const std::string& key);
    void afterCapture(const std::string& key);
    void onCaptureAsyncDone(AsyncJob& job);

    std::string lastCacheKey_;
    int curFrameIndex_ = 0;
    BonesMatsData* bonesMatsData_ = nullptr;  // retained
    Sprite3DFrameDataGT* frameData_ = nullptr;  // retained
};

// The key as the cache stores it, with the operation's line when it was too long.
std::string captureCacheKey(const std::string& key, const char* sourceFile, const char* operation,
                            const char* messagePrefix);

}  // namespace engine
