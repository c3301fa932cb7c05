#pragma once
// rplstr: the template string type, a subclass of str. Its text is a template with "$key"
// placeholders; its bindings map keys (str, without the "$") to values (str or rplstr). The
// text the rest of the world sees is the flattened string, in which each placeholder is
// replaced by the flattened value bound to it. len, indexing, slicing, iteration, "in",
// find/rfind/index/rindex and str() see the flattened text; ==, hashing, + and the other str
// methods see the template. The methods rpljoin, rplreplace, xreplace, rplformat, rpladd,
// packet and split build rplstr results once use_rplstr has switched the feature on; before
// that they act as the plain str operations they stand for.
#include "script/PythonApi.h"

namespace engine::Python {

// Creates the type, puts it into builtins as "rplstr" and hands C_marshal its rplstr support
// (RplstrSeam.h). Called once after the interpreter has started; false, with the reason
// logged, when the type cannot be made.
bool registerRplstrType();

bool isRplstr(PyObject* object);
// The flattened text as a plain str (new reference), or null with an error set. A plain str
// answers itself; another str subclass a plain copy.
PyObject* flattenRplstr(PyObject* text);

}  // namespace engine::Python
