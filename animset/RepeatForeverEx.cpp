/*
 * Creates the repeat around an inner action and clones it together with that action, so copies
 * don't share it.
 */
#include "animset/RepeatForeverEx.h"

namespace engine::extension {

RepeatForeverEx* RepeatForeverEx::create(ActionInterval* inner) {
    return inner ? autoreleased<RepeatForeverEx>(inner) : nullptr;
}

RepeatForeverEx* RepeatForeverEx::clone() const {
    auto* copy = dynamic_cast<ActionInterval*>(getInnerAction()->clone());
    return copy ? create(copy) : nullptr;
}

}  // namespace engine::extension
