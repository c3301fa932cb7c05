#pragma once
// Small wrapper types for tests: CProbe(value) wraps a Probe engine object, with GetValue and
// SetValue following the binding rules (liveness check, argument errors); CProbeNode() wraps
// a scene-graph node.
#include "engine/2d/Node.h"
#include "engine/base/Ref.h"
#include "script/RefObject.h"

namespace engine::testing {

struct Probe : Ref {
    explicit Probe(int v) : value(v) {}
    int value;
    int getResState() override { return 3; }
};

// Each readied once per process.
PyTypeObject* probeType();
PyTypeObject* probeNodeType();
Ref* refOf(PyObject* wrapper);

}  // namespace engine::testing
