/*
 * Decodes bytes to a new str; the byte 0xFF becomes U+DCFF.
 */
#include "script/PyText.h"

namespace engine::Python {

PyObject* textResult(std::string_view text) {
    return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
}

}  // namespace engine::Python
