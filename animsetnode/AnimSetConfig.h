#pragma once
// Process-wide settings of the animation sets, set by the scripts: the two limits and the
// script configuration dictionary that script-made nodes and script actions read. Game
// thread, interpreter lock held.
#include "script/PythonApi.h"

namespace engine::extension {

struct AnimSetLimits {
    // Particle animations are built as plain nodes and their switches are dropped.
    bool noParticle = false;
    // The blocks' blend settings are not applied.
    bool noBlend = false;
};
AnimSetLimits& animSetLimits();

// Borrowed; null when none is set.
PyObject* animPyConfig();
// Keeps a dictionary (a new reference); anything else drops the stored one.
void setAnimPyConfig(PyObject* config);
// The callable stored under config[section][key], or null (borrowed).
PyObject* animPyFactory(const char* section, PyObject* key);

}  // namespace engine::extension
