/*
 * Records touch positions and owns the single touch table, which is constructed on the first call
 * of touchTable.
 */
#include "engine/window/Touch.h"

namespace engine {

void Touch::setTouchInfo(int id, float x, float y, float force, float maxForce) {
    id_ = id;
    // Must run before point_ is overwritten, or the last position would be lost.
    previous_ = point_;
    point_ = {x, y};
    force_ = force;
    maxForce_ = maxForce;
    if (!startPointCaptured_) {
        start_ = previous_ = point_;
        startPointCaptured_ = true;
    }
}

TouchTable& touchTable() {
    static TouchTable table;
    return table;
}

}  // namespace engine
