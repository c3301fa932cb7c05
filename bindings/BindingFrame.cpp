#include "bindings/BindingFrame.h"

#include <vector>

namespace engine::bindings {

void reportParseFailure(const char* label) {
    Python::argumentError(label);
    PyErr_Clear();
}

PyMethodDef* buildTable(std::vector<PyMethodDef> own, std::initializer_list<const PyMethodDef*> sets) {
    auto* table = new std::vector<PyMethodDef>(std::move(own));
    for (const PyMethodDef* set : sets) {
        for (const PyMethodDef* entry = set; entry->ml_name; ++entry) table->push_back(*entry);
    }
    table->push_back({nullptr, nullptr, 0, nullptr});
    return table->data();
}

}  // namespace engine::bindings
