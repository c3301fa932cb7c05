#pragma once
// Advance-sprite configurations by file name, and the animation bundles built from them: named
// animations of sprite frames shared by every sprite of one configuration. Game thread; an
// asynchronous load parses on worker 0 and is stored on the game thread.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "animset/AdvanceSpriteConfig.h"
#include "engine/base/Ref.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class AdvanceSpriteFrame {
public:
    AdvanceSpriteFrame() = default;
    AdvanceSpriteFrame(const AdvanceSpriteFrame&) = delete;
    AdvanceSpriteFrame& operator=(const AdvanceSpriteFrame&) = delete;
    virtual ~AdvanceSpriteFrame();
    // Held through the frame LRU; its texture is tagged as an advance sprite's.
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return spriteFrame_; }
    void setPaletteTexture(Texture2D* texture);
    Texture2D* getPaletteTexture() const { return paletteTexture_; }
    // The palette image resource (retained), or null.
    void setImageRes(SimpleRef* res);
    SimpleRef* getImageRes() const { return imageRes_; }

    float offsetX = 0, offsetY = 0;
    bool keyFrame = false;
    std::string description;
    bool visible = true;

private:
    SpriteFrame* spriteFrame_ = nullptr;
    Texture2D* paletteTexture_ = nullptr;
    SimpleRef* imageRes_ = nullptr;
};

class AdvanceSpriteAnimation {
public:
    virtual ~AdvanceSpriteAnimation() = default;
    void addFrame(std::unique_ptr<AdvanceSpriteFrame> frame) { frames_.push_back(std::move(frame)); }
    int getFrameCount() const { return static_cast<int>(frames_.size()); }
    // Null outside 0 .. count - 1.
    AdvanceSpriteFrame* getFrame(int index) const;
    // The target takes this animation's rate, flips and copies of its frames.
    void copyInfoToAdvanceSpriteAnimation(AdvanceSpriteAnimation& target) const;

    bool flipX = false, flipY = false;
    int framesPerSecond = 8;
    bool shared = false;

private:
    std::vector<std::unique_ptr<AdvanceSpriteFrame>> frames_;
};

class AnimationBundle : public Ref {
public:
    AnimationBundle(const AdvanceSpriteConfigData& config, const std::string& name);
    ~AnimationBundle() override;
    const std::string& getName() const { return name_; }
    const std::vector<std::pair<std::string, std::unique_ptr<AdvanceSpriteAnimation>>>& getAnimations() const {
        return animations_;
    }
    AdvanceSpriteAnimation* find(const std::string& animation) const;

private:
    std::string name_;
    std::vector<std::pair<std::string, std::unique_ptr<AdvanceSpriteAnimation>>> animations_;
};

// The palette-image layer reads text-form (".spr") configurations and packs their frames;
// installed at start-up. Without it text forms are refused.
class AdvanceSpritePaletteImages {
public:
    virtual ~AdvanceSpritePaletteImages() = default;
    // Any thread (worker 0 for asynchronous loads): touches nothing shared.
    virtual std::unique_ptr<AdvanceSpriteConfigData> parseSprConfigData(const std::string& path) = 0;
    // Game thread: the frames of the configuration's images in one new sheet texture.
    virtual void addSpriteFramesWithIgs(AdvanceSpriteConfigData& config) = 0;
};
void setAdvanceSpritePaletteImages(AdvanceSpritePaletteImages* images);

// The configuration's sprite frames: its palette images' sheet, or its plist (fast: the
// sprite-frame cache's fast path).
void addConfigSpriteFrames(AdvanceSpriteConfigData& config, bool fast = false);

class AdvanceSpriteCache : public Ref {
public:
    struct AsyncTask {
        std::string name, fullPath, plistPath;
        int value = 0;
        AdvanceSpriteConfigData* config = nullptr;
        bool success = true;
    };
    using AsyncCompletion = std::function<void(const AsyncTask&)>;

    static AdvanceSpriteCache* getInstance();
    static void destroyInstance();

    // Stored, or loaded and stored ("ERROR:advanceSprite:Load Failed" when it cannot be).
    AdvanceSpriteConfigData* getConfigData(const std::string& name);
    AdvanceSpriteConfigData* findConfigData(const std::string& name) const;
    void removeConfigData(const std::string& name);
    void clearAllConfigData();
    std::unique_ptr<AdvanceSpriteConfigData> loadConfigData(const std::string& name);
    std::unique_ptr<AdvanceSpriteConfigData> parseConfigData(const std::string& fullPath, std::string& plistOut);
    std::string resolvePlistPath(const std::string& plist, const std::string& name);
    // The stored bundle of that name, else a new one (autoreleased).
    AnimationBundle* getAnimationBundle(const AdvanceSpriteConfigData& config, const std::string& name);
    void loadConfigDataAsync(const std::string& name, AsyncCompletion completion, int value);
    // Loads the configuration and its sprite frames, then calls done with the value.
    void addAdvanceSpriteConfigAsync(const std::string& name, std::function<void(int)> done, int value);

    void forgetBundle(const std::string& name) { bundles_.erase(name); }

private:
    void onConfigDataLoaded(std::unique_ptr<AdvanceSpriteConfigData> config, AsyncTask task,
                            const AsyncCompletion& completion);

    std::map<std::string, std::unique_ptr<AdvanceSpriteConfigData>> configs_;
    std::unordered_map<std::string, AnimationBundle*> bundles_;
};

}  // namespace engine
