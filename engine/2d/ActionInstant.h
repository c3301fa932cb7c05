#pragma once
// The kit's instant actions: visibility and the call action. The call action runs a function
// object, a member function of a retained target, or a script call; the script host supplies
// the script call behind the ActionScriptCall interface (this layer knows no interpreter).
#include <functional>
#include <memory>

#include "engine/2d/ActionInterval.h"
#include "engine/kit/Math.h"

namespace engine {

class Show : public ActionInstant {
public:
    static Show* create() { return autoreleased<Show>(); }
    void update(float t) override;
    Show* clone() const override { return create(); }
    ClonableAction* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create() { return autoreleased<Hide>(); }
    void update(float t) override;
    Hide* clone() const override { return create(); }
    ClonableAction* reverse() const override { return Show::create(); }
};

// Puts the node at a 2D point; its z stays.
class Place : public ActionInstant {
public:
    static Place* create(Vec2 position) { return autoreleased<Place>(position); }
    explicit Place(Vec2 position) : position_(position) {}
    void update(float t) override;
    Place* clone() const override { return create(position_); }
    Place* reverse() const override { return clone(); }

private:
    Vec2 position_;
};

// Flips a sprite's image along X (or Y); other nodes are left alone.
template <bool AlongX>
class Flip : public ActionInstant {
public:
    static Flip* create(bool flipped) { return autoreleased<Flip>(flipped); }
    explicit Flip(bool flipped) : flipped_(flipped) {}
    void update(float t) override;
    Flip* clone() const override { return create(flipped_); }
    Flip* reverse() const override { return create(!flipped_); }

private:
    bool flipped_;
};
using FlipX = Flip<true>;
using FlipY = Flip<false>;

// A script callable (or a named method of a weakly held script object) with its stored
// arguments. Shared between a call action and its clones.
class ActionScriptCall {
public:
    virtual ~ActionScriptCall() = default;
    virtual void execute() = 0;
    // The same with the node's script object first.
    virtual void executeWithNode(Ref* node) = 0;
};

using SEL_CallFunc = void (Ref::*)();

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    static CallFunc* create(Ref* target, SEL_CallFunc selector);
    static CallFunc* createWithScriptCall(std::shared_ptr<ActionScriptCall> call);
    ~CallFunc() override;

    // Any t: the call runs each time the action is updated.
    void update(float t) override { execute(); }
    virtual void execute();
    virtual void executeWithNode(Ref* node);
    CallFunc* clone() const override;
    CallFunc* reverse() const override { return clone(); }
    const std::shared_ptr<ActionScriptCall>& getScriptCall() const { return scriptCall_; }

private:
    std::shared_ptr<ActionScriptCall> scriptCall_;
    Ref* selectorTarget_ = nullptr;
    SEL_CallFunc selector_ = nullptr;
    std::function<void()> function_;
};

}  // namespace engine
