#include "spinenode/SpineAnimationExtend.h"

namespace spine {

SpineAnimationExtend::SpineAnimationExtend(bool useCache) : SpineAnimation(useCache, kExtended) {
    // The root offset always moves the skeleton.
    const engine::Mat4 identity;
    setAdditionalTransform(&identity);
}

SpineAnimationExtend::~SpineAnimationExtend() = default;

}  // namespace spine
