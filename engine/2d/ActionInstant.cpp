#include "engine/2d/ActionInstant.h"

#include "engine/2d/Sprite.h"

namespace engine {

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

ClonableAction* Show::reverse() const { return Hide::create(); }

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

template <bool AlongX>
void Flip<AlongX>::update(float) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite) return;
    if (AlongX) {
        sprite->setFlippedX(flipped_);
    } else {
        sprite->setFlippedY(flipped_);
    }
}
template class Flip<true>;
template class Flip<false>;

CallFunc* CallFunc::create(std::function<void()> function) {
    CallFunc* action = autoreleased<CallFunc>();
    action->function_ = std::move(function);
    return action;
}

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    CallFunc* action = autoreleased<CallFunc>();
    if (target) target->retain();
    action->selectorTarget_ = target;
    action->selector_ = selector;
    return action;
}

CallFunc* CallFunc::createWithScriptCall(std::shared_ptr<ActionScriptCall> call) {
    CallFunc* action = autoreleased<CallFunc>();
    action->scriptCall_ = std::move(call);
    return action;
}

CallFunc::~CallFunc() {
    if (selectorTarget_) selectorTarget_->release();
}

void CallFunc::execute() {
    if (scriptCall_) {
        scriptCall_->execute();
    } else if (selectorTarget_ && selector_) {
        (selectorTarget_->*selector_)();
    } else if (function_) {
        function_();
    }
}

void CallFunc::executeWithNode(Ref* node) {
    if (scriptCall_) scriptCall_->executeWithNode(node);
}

CallFunc* CallFunc::clone() const {
    if (scriptCall_) return createWithScriptCall(scriptCall_);
    if (selectorTarget_) return create(selectorTarget_, selector_);
    return create(function_);
}

}  // namespace engine
