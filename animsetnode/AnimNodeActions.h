#pragma once
// The animation set's actions that reach the animation of their target (through the node's
// user data) or need its node class: the end, key-frame and picture actions, the HSL actions
// of shader sprites, and the switches of nested sets and advance sprites. On a target of
// another class they do nothing.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "animsetnode/BlendData.h"
#include "engine/2d/ActionInterval.h"

namespace engine {
class ShaderSprite;
}

namespace engine::extension {

// The animation of the target reached its end.
class ActionEnd : public ActionInstant {
public:
    static ActionEnd* create() { return autoreleased<ActionEnd>(); }
    void update(float t) override;
    ActionEnd* clone() const override { return create(); }
    ActionEnd* reverse() const override { return clone(); }
};

// The set owning the target's animation ends its actions now.
class AnimEnd : public ActionInstant {
public:
    static AnimEnd* create() { return autoreleased<AnimEnd>(); }
    void update(float t) override;
    AnimEnd* clone() const override { return create(); }
    AnimEnd* reverse() const override { return clone(); }
};

class KeyFrame : public ActionInstant {
public:
    static KeyFrame* create(const std::string& name) { return autoreleased<KeyFrame>(name); }
    explicit KeyFrame(std::string name) : name_(std::move(name)) {}
    void update(float t) override;
    KeyFrame* clone() const override { return create(name_); }
    KeyFrame* reverse() const override { return clone(); }
    const std::string& getName() const { return name_; }

private:
    std::string name_;
};

class Picture : public ActionInstant {
public:
    struct Source {
        std::string path;
        std::vector<std::string> sheets;
        BlendData blend;
        bool fullPath = false;
        bool async = false;
    };
    static Picture* create(const Source& source) { return autoreleased<Picture>(source); }
    explicit Picture(const Source& source);
    void update(float t) override;
    Picture* clone() const override { return create(source_); }
    Picture* reverse() const override { return clone(); }
    const std::string& getFrameName() const { return frameName_; }

private:
    Source source_;
    std::string frameName_;
};

// Plays a state of the nested set of a type 8 animation (mode 1), or pauses it (mode 0).
class PlayAnimSet : public ActionInstant {
public:
    static PlayAnimSet* create(int mode, const std::string& state) { return autoreleased<PlayAnimSet>(mode, state); }
    PlayAnimSet(int mode, std::string state) : mode_(mode), state_(std::move(state)) {}
    void update(float t) override;
    PlayAnimSet* clone() const override { return create(mode_, state_); }
    PlayAnimSet* reverse() const override { return clone(); }

private:
    int mode_;
    std::string state_;
};

class PlayAdvance : public ActionInstant {
public:
    static PlayAdvance* create(const std::string& name, int value, const BlendData& blend) {
        return autoreleased<PlayAdvance>(name, value, blend);
    }
    PlayAdvance(std::string name, int value, const BlendData& blend)
        : name_(std::move(name)), value_(value), blend_(blend) {}
    void update(float t) override;
    PlayAdvance* clone() const override { return create(name_, value_, blend_); }
    PlayAdvance* reverse() const override { return clone(); }

private:
    std::string name_;
    int value_;
    BlendData blend_;
};

// Starts the named animation on track 0 of a Spine target; a pose flag of 0 or 1 first
// becomes its setup-to-first-frame-pose flag (-1 leaves it).
class PlaySpine : public ActionInstant {
public:
    static PlaySpine* create(const std::string& name, bool loop, int pose) {
        return autoreleased<PlaySpine>(name, loop, pose);
    }
    PlaySpine(std::string name, bool loop, int pose) : name_(std::move(name)), loop_(loop), pose_(pose) {}
    void update(float t) override;
    PlaySpine* clone() const override { return create(name_, loop_, pose_); }
    PlaySpine* reverse() const override { return clone(); }

private:
    std::string name_;
    bool loop_;
    int pose_;
};

// Stops (0, or 3 clearing the live particles), resumes (1) or restarts (any other mode) a
// particle system target.
class ParticleSwitch : public ActionInstant {
public:
    static ParticleSwitch* create(int mode) { return autoreleased<ParticleSwitch>(mode); }
    explicit ParticleSwitch(int mode) : mode_(mode) {}
    void update(float t) override;
    ParticleSwitch* clone() const override { return create(mode_); }
    ParticleSwitch* reverse() const override { return clone(); }

private:
    int mode_;
};

// A gfx effect's switches, -1 leaving one alone: enabled, paused (forwarded to the emitters),
// stop mode (1 stops emitting, 2 replays), the direction-camera and ribbon UV schemes (low 8
// bits). Other nodes are left alone.
class ChgEffect3D : public ActionInstant {
public:
    struct Settings {
        int enabled = -1, paused = -1, stop = 0, dirCam = -1, ribbon = -1;
    };
    static ChgEffect3D* create(const Settings& settings) { return autoreleased<ChgEffect3D>(settings); }
    explicit ChgEffect3D(const Settings& settings) : settings_(settings) {}
    void update(float t) override;
    ChgEffect3D* clone() const override { return create(settings_); }
    ChgEffect3D* reverse() const override { return clone(); }

private:
    Settings settings_;
};

// Plays the first clip of a model file once on a 3D sprite target; other nodes, and a file
// without a clip, are left alone.
class ChgSprite3D : public ActionInstant {
public:
    static ChgSprite3D* create(const std::string& path) { return autoreleased<ChgSprite3D>(path); }
    explicit ChgSprite3D(std::string path) : path_(std::move(path)) {}
    void update(float t) override;
    ChgSprite3D* clone() const override { return create(path_); }
    ChgSprite3D* reverse() const override { return clone(); }

private:
    std::string path_;
};

// Where an HSL action's values go: nowhere (0), the target (1) or a stretchy sprite's inner
// shader sprite (2).
struct HSLTarget {
    void bind(Node* target);
    // The sprite to change now, or null (no sprite, or its texture has not arrived while
    // waiting for it).
    ShaderSprite* sprite(Node* target) const;

    std::uint8_t kind = 0;
    bool waitForTexture = false;
};

class ActionHSL : public ActionInstant {
public:
    static ActionHSL* create(bool enable, int h, int s, int l) { return autoreleased<ActionHSL>(enable, h, s, l); }
    ActionHSL(bool enable, int h, int s, int l) : hsl_{h, s, l}, enable_(enable) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionHSL* clone() const override { return create(enable_, hsl_[0], hsl_[1], hsl_[2]); }
    ActionHSL* reverse() const override { return clone(); }
    void setWaitForTexture(bool wait) { where_.waitForTexture = wait; }

private:
    std::array<int, 3> hsl_;
    bool enable_;
    HSLTarget where_;
};

// HSLTo tweens to the values, HSLBy by them, from the sprite's values at the start (0 while
// its HSL is off); each value is truncated toward zero.
class HSLTween : public ActionInterval {
public:
    HSLTween(float duration, int h, int s, int l, bool relative)
        : ActionInterval(duration), values_{h, s, l}, relative_(relative) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void setWaitForTexture(bool wait) { where_.waitForTexture = wait; }
    const std::array<int, 3>& getStart() const { return start_; }

protected:
    std::array<int, 3> start_{};
    std::array<int, 3> values_;
    bool relative_;
    HSLTarget where_;
};

class HSLTo : public HSLTween {
public:
    static HSLTo* create(float duration, int h, int s, int l) { return autoreleased<HSLTo>(duration, h, s, l); }
    HSLTo(float duration, int h, int s, int l) : HSLTween(duration, h, s, l, false) {}
    HSLTo* clone() const override { return create(duration_, values_[0], values_[1], values_[2]); }
    HSLTo* reverse() const override { return nullptr; }
};

class HSLBy : public HSLTween {
public:
    static HSLBy* create(float duration, int h, int s, int l) { return autoreleased<HSLBy>(duration, h, s, l); }
    HSLBy(float duration, int h, int s, int l) : HSLTween(duration, h, s, l, true) {}
    HSLBy* clone() const override { return create(duration_, values_[0], values_[1], values_[2]); }
    HSLBy* reverse() const override { return create(duration_, -values_[0], -values_[1], -values_[2]); }
};

}  // namespace engine::extension
