/*
 * Feeds a timed action's progress to a script callable, reporting 0.0 at the start itself so the
 * callable hears the beginning before any update.
 */
#include "animsetnode/PyDelayTime.h"

#include "script/PyRef.h"

namespace engine::extension {

PyDelayTime* PyDelayTime::create(std::shared_ptr<AnimSetCallback> callable, float duration) {
    // Refused here because report dereferences the callback unchecked.
    if (!callable || !callable->isSet()) return nullptr;
    return autoreleased<PyDelayTime>(std::move(callable), duration);
}

void PyDelayTime::report(float t) const {
    Python::PyRef value = Python::PyRef::steal(PyFloat_FromDouble(t));
    callable_->callWith(value.get());
}

void PyDelayTime::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    report(0.0f);
}

void PyDelayTime::update(float t) { report(t); }

}  // namespace engine::extension
