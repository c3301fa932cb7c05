#pragma once
// The animation set's repeat-for-ever: the stock one, plus what an animation asks of it when it
// sets its node up at the first frame (the inner duration and a direct update of the inner
// action). Its own update does nothing.
#include "engine/2d/ActionCompose.h"

namespace engine::extension {

class RepeatForeverEx : public RepeatForever {
public:
    // Null without an inner action. Autoreleased.
    static RepeatForeverEx* create(ActionInterval* inner);
    using RepeatForever::RepeatForever;
    void update(float) override {}
    float getInnerDuration() const { return getInnerAction()->getDuration(); }
    void updateInner(float t) { getInnerAction()->update(t); }
    RepeatForeverEx* clone() const override;
};

}  // namespace engine::extension
