#pragma once
// JSON text to Python values and back, for the web-view bridge. Game thread, interpreter
// lock held.
#include <string>
#include <string_view>

#include "script/PythonApi.h"

namespace engine::Python {

// A root object gives a dict and a root array a list (new reference); any other root, text
// that does not parse (one log line with the parser's code) or nesting deeper than
// kMaxJsonDepth gives null, with no Python error pending. Every value converts: objects,
// arrays, strings, true, false, null, integers of any size (int) and other numbers (float).
PyObject* stringToPythonDict(std::string_view text);

// Always valid JSON: dicts (keys in the dict's order, non-str keys as their str()), lists,
// str (escaped), int ("%d" of any size; True and False give 1 and 0), float ("%f" of the
// value in single precision) and null for everything else (None, tuples, NaN ...).
std::string PyToJsonString(PyObject* value);

inline constexpr int kMaxJsonDepth = 256;

}  // namespace engine::Python
