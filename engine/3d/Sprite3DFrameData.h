#pragma once
// One captured bone-matrix frame of a frame-animation cache: the matrix palette rows (three Vec4
// rows per bone) that mesh twins sharing the frame draw with instead of their skin's. Render
// thread.
#include <vector>

#include "engine/base/DirectorMath.h"
#include "engine/base/Ref.h"

namespace engine {

class Sprite3DFrameData : public RefProxy {
public:
    explicit Sprite3DFrameData(std::vector<dmath::Vec4> rows) : rows_(std::move(rows)) {}

    int getRowCount() const { return static_cast<int>(rows_.size()); }
    const dmath::Vec4* getRows() const { return rows_.data(); }

private:
    std::vector<dmath::Vec4> rows_;
};

}  // namespace engine
