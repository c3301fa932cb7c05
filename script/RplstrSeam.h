#pragma once
// What C_marshal needs of the rplstr type (the template string with bindings). The rplstr
// type installs these at its registration; without them use_rplstr does nothing, rplstr
// values are written as plain strings and rplstr forms read back as their template text.
#include "script/PythonApi.h"

namespace engine::Python {

struct RplstrSupport {
    // use_rplstr: switches the feature on for the rest of the process.
    void (*enable)();
    bool (*isEnabled)();
    // The bindings dictionary of an rplstr (borrowed), or null when the object is no rplstr
    // or has none.
    PyObject* (*findBindings)(PyObject* object);
    // A new rplstr with the given template text (new reference), or null with an error set.
    PyObject* (*create)(PyObject* templateText);
    // Binds key to value on the rplstr: 0, or -1 with an error set.
    int (*bind)(PyObject* rplstr, PyObject* key, PyObject* value);
    // The flattened plain str (new reference), or null with an error set.
    PyObject* (*flatten)(PyObject* rplstr);
};

// Not owned; null removes it.
void setRplstrSupport(const RplstrSupport* support);
const RplstrSupport* rplstrSupport();

}  // namespace engine::Python
