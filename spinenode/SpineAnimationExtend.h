#pragma once
// The Spine node that shows each region and mesh attachment as a shader sprite made from the
// sprite frame named after the attachment's atlas region (".png" appended), so the images come
// from the sprite-frame cache; the atlas is read for region names and sizes only. Game thread.
#include "spinenode/SpineAnimation.h"

namespace spine {

class SpineAnimationExtend : public SpineAnimation {
public:
    explicit SpineAnimationExtend(bool useCache = false);
    ~SpineAnimationExtend() override;

    bool usesPageTextures() const override { return false; }
};

}  // namespace spine
