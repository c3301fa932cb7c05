#pragma once
// Texts handed to scripts: UTF-8 bytes become a str, and bytes that are not UTF-8 survive as
// surrogate escapes, so a script that writes the text back gives the same bytes.
#include <string_view>

#include "script/PythonApi.h"

namespace engine::Python {

PyObject* textResult(std::string_view text);

}  // namespace engine::Python
