#pragma once
// The Spine node of the scripts: a skeleton animation whose data comes from the Spine
// animation manager, advancing in fixed steps of a frame rate (30 per second by default),
// forwards or backwards; every entry it starts is handed out as a SpineTrackEntry; state
// events reach script listeners of the node and of each entry. Game thread, except the parse
// operations, which also run on the load worker.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spine/Atlas.h"
#include "spinenode/SkeletonAnimation.h"
#include "spinenode/SpineTrackEntry.h"

namespace spine {

struct RegionAttachmentLoader;

class SpineAnimation : public SkeletonAnimation {
public:
    static constexpr float kDefaultFrameInterval = 0.033333f;
    enum Kind { kExtended = 0, kPlain = 1 };

    explicit SpineAnimation(bool useCache = false, int kind = kPlain);
    ~SpineAnimation() override;

    // --- parsing (game thread or the load worker) ---
    virtual spAtlas* newAtlas(const unsigned char* bytes, std::size_t length, const std::string& path);
    // A mistake the reader can place is reported against file (the skeleton file's path).
    virtual spSkeletonData* newSkeletonDataJson(const char* text, std::size_t length, float scale, const std::string& file);
    virtual spSkeletonData* newSkeletonDataBinary(const unsigned char* bytes, std::size_t length, float scale);
    // Whether the atlas pages of this node's data carry textures.
    virtual bool usesPageTextures() const { return true; }

    int getResState() override { return resState_; }
    void setResState(int state) { resState_ = state; }
    int getKind() const { return kind_; }
    bool usesCache() const { return useCache_; }
    void setUseCache(bool on) { useCache_ = on; }
    float getScale() const { return scale_; }

    void initialize() override;
    void update(float dt) override;
    void setAnchorPoint(engine::Vec2 anchor) override;
    engine::Rect getBoundingBox() const override;
    engine::Rect getBoundingBoxInWorldSpace() const override;

    // --- tracks ---
    SpineTrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    SpineTrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay);
    SpineTrackEntry* createSpineTrackEntry(const std::string& name);
    void setSpineTrackEntry(int trackIndex, SpineTrackEntry* wrapper);
    void addSpineTrackEntry(int trackIndex, SpineTrackEntry* wrapper);
    // The entries of a track: the current one and those queued behind it (empty for an
    // invalid index).
    std::vector<spTrackEntry*> trackChain(int trackIndex) const;
    bool isValidTrack(int trackIndex) const { return state_ && trackIndex >= 0 && trackIndex < state_->tracksCount(); }
    // The track's current entry's time over the node's time scale.
    float currentTimeOf(const spTrackEntry* entry) const;

    // --- playback ---
    void gotoPause(float time);
    void gotoPlay(float time);
    void setFPS(float fps);
    float getFPS() const { return frameInterval_ > 0 ? 1 / frameInterval_ : 30; }
    void setForward(bool on) { forward_ = on; }
    void setForceUpdate(bool on) { forceUpdate_ = on; }
    bool isForceUpdate() const { return forceUpdate_; }
    void setSetupToFirstFramePose(bool on) { setupToFirstFramePose_ = on; }
    bool isSetupToFirstFramePose() const { return setupToFirstFramePose_; }
    void setRootOffset(float x, float y);
    engine::Vec2 getRootOffset() const { return rootOffset_; }

    // --- script listeners (a callable, a bound method kept weakly, or None) ---
    enum ListenerKind { kStart, kInterrupt, kEnd, kComplete, kEvent, kEventWithTime };
    void setScriptListener(ListenerKind kind, PyObject* listener);
    // Nothing without an entry or its wrapper.
    void setTrackScriptListener(SpineTrackEntry* entry, ListenerKind kind, PyObject* listener);

    void onAnimationStateEvent(spTrackEntry* entry, spEventType type, spEvent* event) override;
    void onTrackEntryEvent(spTrackEntry* entry, spEventType type, spEvent* event) override;
    TrackEntryListeners* getListeners(spTrackEntry* entry) override;

    // --- queries ---
    std::string getCurrentSkinName() const;
    std::string getSpineHash() const;

protected:
    // The root-offset translation as the additional transform (when the node has one).
    void refreshRootOffsetTransform();
    // Content size, root offset and a new animation state for the data just set.
    void prepareForData();
    // The entry's wrapper (made with this node as owner when it has none), held for the track.
    SpineTrackEntry* wrapOnTrack(spTrackEntry* entry);
    // The wrapper of an entry just set or queued, applied at once; null (with the operation's
    // error line) for none.
    SpineTrackEntry* startedEntry(spTrackEntry* entry, const char* operation, int trackIndex, const std::string& name);
    // Whether the skeleton has the animation; when not, one error line names the skeleton file,
    // the name, the animations it has and the script line of the call.
    bool hasAnimation(const std::string& name, const char* call) const;
    void stepSkeleton(float dt);
    // The script listener call of one state event, when the node can still be called.
    void callScriptListener(engine::Python::CallableObject& holder, spTrackEntry* entry, spEventType type, spEvent* event,
                            bool withTime);

    std::unique_ptr<RegionAttachmentLoader> attachmentLoader_;
    ScriptListenersPtr listeners_{new ScriptListeners()};
    bool forward_ = true;
    float scale_ = 1;
    bool setupToFirstFramePose_ = false;
    float stepRemainder_ = 0;
    engine::Vec2 rootOffset_{0.5f, 0.0f};
    int kind_;
    int resState_ = 0;
    bool forceUpdate_ = false;
    bool renderSlave_ = false;
    bool useCache_;
    float frameInterval_ = kDefaultFrameInterval;
};

}  // namespace spine
