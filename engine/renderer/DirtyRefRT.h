#pragma once
// A render-thread flag object: registered with the render queues for one frame, it is told
// setDirty(false) after the render in which it was registered.
#include "engine/base/Ref.h"

namespace engine {

class DirtyRefRT : public RefProxy {
public:
    virtual void setDirty(bool dirty) { dirty_ = dirty; }
    bool isDirty() const { return dirty_; }

private:
    bool dirty_ = true;
};

}  // namespace engine
