#pragma once
// Internals shared by the rplstr type (Rplstr.cpp) and its methods (RplstrMethods.cpp).
#include <string>

#include "script/PythonApi.h"

namespace engine::Python::rplstr {

// The object: a str with its bindings dictionary (null until first needed).
struct Object {
    PyUnicodeObject text;
    PyObject* bindings;
};

PyTypeObject* type();
// Whether use_rplstr has switched the feature on.
bool enabled();

// The bindings (borrowed), or null when the object is no rplstr or has none yet.
PyObject* findBindings(PyObject* object);
// The bindings (borrowed), created empty when missing; null with an error when the object is no rplstr.
PyObject* bindingsOf(PyObject* object);

// The object's own text (the template of an rplstr) as a plain str (new reference).
PyObject* templateText(PyObject* text);
// A new rplstr of the given text's own text, without bindings of its own yet.
PyObject* fromTemplate(PyTypeObject* type, PyObject* text);
// A new rplstr with the text's template and a copy of its bindings (the values are shared).
PyObject* fromString(PyObject* text);
// Binds key to value on an rplstr: 0, or -1 with an error set.
int bind(PyObject* object, PyObject* key, PyObject* value);

// The flattened plain str (new reference).
PyObject* flatten(PyObject* text);
// A bound value's text: flattened for strings, the string conversion of anything else.
PyObject* flattenValue(PyObject* value);

// The characters of a str as UCS-4; false with an error set.
bool ucs4Of(PyObject* text, std::u32string& out);
PyObject* fromUcs4(const std::u32string& text);

// The method table of the type (filled by RplstrMethods.cpp).
PyMethodDef* methods();

}  // namespace engine::Python::rplstr
