#pragma once
// A shader sprite that plays named frame animations: from advance-sprite configurations (shared
// through bundles), a sheet plist, a GIF or a list of sprite frames. Every scheduler update
// steps through the current animation's range by elapsed time or by counted updates, with
// loops, ping-pong, key-frame and end callbacks into the scripts. Game thread, interpreter
// lock held for the callbacks.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "animset/AdvanceSpriteCache.h"
#include "spritex/ShaderSprite.h"
#include "script/PythonApi.h"

namespace engine {

namespace Python {
class CallableObject;
}


class AdvanceSprite : public ShaderSprite {
public:
    static AdvanceSprite* create();
    AdvanceSprite();
    ~AdvanceSprite() override;

    // --- animations ---
    // An own animation of the sheet's frames in key order; nothing when the name exists.
    void addFrames(const std::string& name, const std::string& plist);
    bool initWithPlistFile(const std::string& name, const std::string& plist);
    bool initWithGif(const std::string& name, const std::string& file);
    // Shader sprite frames bring their offset, key-frame mark, description and palette;
    // plain frames have none.
    void addFramesWithSpriteFrames(const std::string& name, const std::vector<SpriteFrame*>& frames);
    // Asynchronous when async-enabled, else synchronous.
    bool loadAnimConfig(const std::string& config);
    bool initWithAnimConfig(const std::string& config, bool fast);
    // The sprite stays retained until the configuration and its frames have arrived.
    bool initWithAnimConfigAsync(const std::string& config);
    bool findAnimation(const std::string& name) const { return animations_.count(name) != 0; }
    bool setCurAnimation(const std::string& name);
    const std::string& getCurAnimationName() const { return curName_; }

    // --- playing ---
    // Callables may be null; a bound method is held weakly and called by name.
    void startAnimation(int start, int end, int loops, PyObject* endCallback, int fps, bool pingPong,
                        bool removeAtEnd);
    // The whole animation at its own rate (8, or -1 while an async sprite is still loading).
    void playAnimation(const std::string& name, int loops, PyObject* endCallback) {
        play(name, loops, endCallback, false);
    }
    void playAnimationAndDelItself(const std::string& name, int loops, PyObject* endCallback) {
        play(name, loops, endCallback, true);
    }
    void stopAnimation();
    void setKeyFrameCallback(PyObject* callback);
    bool isPlaying() const { return playing_; }
    int getCurFrameIndex() const;
    void setFrameIndex(int index);
    int getCurAnimFrameAmount() const;
    Vec2 getCurFrameOffset() const { return frameOffset_; }
    void setTimeScale(float scale);
    float getTimeScale() const { return timeScale_; }
    // The empty name asks for the current animation; -1 when absent.
    int getFramesPerSecondByName(const std::string& name) const;
    void getFramesPerSecondDict(std::map<std::string, int>& out) const;
    void setIsFrameBasePlay(bool on) { frameBased_ = on; }
    void setAnimBaseFPS(int fps);
    void setFrameOffsetsToAnimation(const std::string& name, const std::vector<Vec2>& offsets);

    // The cycle collector's view of the callables, and letting them go.
    int traverseCallables(visitproc visit, void* arg) const;
    void dropCallables();

    // --- node overrides ---
    void update(float dt) override;
    void draw(const Mat4& transform, std::uint32_t flags) override;
    Rect getBoundingBox() const override;
    Rect getBoundingBoxInWorldSpace() const override;
    using Sprite::setTextureRect;
    void setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize, bool lowRes) override;

protected:
    // An advance sprite stays in the 2D queue whatever its materials ask.
    bool materialsForce3DQueue() const override { return false; }

private:
    struct Entry {
        AdvanceSpriteAnimation* animation = nullptr;
        std::unique_ptr<AdvanceSpriteAnimation> owned;  // null for a bundle's animation
    };

    // The error line of a name the sprite has no animation of, with its names and the script line.
    void reportMissingAnimation(const std::string& name) const;
    // Replaces an entry of the same name; owned is null for a bundle's animation.
    void play(const std::string& name, int loops, PyObject* endCallback, bool removeAtEnd);
    void store(const std::string& name, AdvanceSpriteAnimation* animation,
               std::unique_ptr<AdvanceSpriteAnimation> owned);
    void storeOwn(const std::string& name, std::unique_ptr<AdvanceSpriteAnimation> animation) {
        AdvanceSpriteAnimation* raw = animation.get();
        store(name, raw, std::move(animation));
    }
    void setAnimConfig(const AdvanceSpriteConfigData& config, const std::string& name);
    void onConfigLoaded(AdvanceSpriteConfigData* config, const std::string& name);
    void applyPendingAnimation();
    // True: the key-frame callback asked to stop this update.
    bool showFrame(int index, bool keyOnly);
    void applyFrame(const AdvanceSpriteFrame& frame);
    // One step through the range; true ends this update (a turn, the end, a stopping key frame).
    bool advanceFrame(bool keyOnly);
    // The current frame's sprite frame, offset and visibility, without its key-frame call.
    void showWhole();
    void updateStep();
    // Counts the finished loop; true when the limit is reached (play has finished).
    bool countLoop();
    void finish();
    void setFrameInterval(float interval);
    bool callKeyFrame(const AdvanceSpriteFrame& frame);

    std::map<std::string, Entry> animations_;
    AdvanceSpriteAnimation* current_ = nullptr;
    std::string curName_;
    int start_ = 0, end_ = 0, cur_ = 0, step_ = 0, loopsPlayed_ = 0, loopLimit_ = 0;
    float interval_ = 0;
    std::unique_ptr<Python::CallableObject> endCallback_, keyFrameCallback_;
    float elapsed_ = 0;
    bool pingPong_ = false, forward_ = false, playing_ = false, removeAtEnd_ = false, frameVisible_ = true;
    Vec2 frameOffset_;
    bool frameBased_ = false;
    int baseFps_ = 60, updatesPerFrame_ = 1, updateCounter_ = 0;
    float timeScale_ = 1.0f;
    std::set<AnimationBundle*> bundles_;
};

}  // namespace engine
