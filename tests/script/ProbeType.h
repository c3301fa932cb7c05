#pragma once
// A small wrapper type for tests: CProbe(value) wraps a Probe engine object; GetValue and
// SetValue follow the binding rules (liveness check, argument errors).
#include <vector>

#include "engine/base/Ref.h"
#include "script/RefObject.h"

namespace engine::testing {

struct Probe : Ref {
    explicit Probe(int v) : value(v) {}
    int value;
    int getResState() override { return 3; }
};

// Readies CProbe (once per interpreter) and records what Destroy hands to the engine.
PyTypeObject* probeType();
std::vector<Ref*>& destroyedObjects();
Ref* refOf(PyObject* wrapper);

}  // namespace engine::testing
