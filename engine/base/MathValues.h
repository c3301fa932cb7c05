#pragma once
// Reference-counted holders of one matrix and one quaternion: the values scripts keep and pass
// around (CMatrix, CQuat).
#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

namespace engine {

class Matrix : public Ref {
public:
    Mat4 value;  // the identity when made
};

class Quat : public Ref {
public:
    Quaternion value;  // (0, 0, 0, 1) when made
};

}  // namespace engine
