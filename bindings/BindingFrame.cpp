#include "bindings/BindingFrame.h"

#include <list>
#include <vector>

namespace engine::bindings {

void reportParseFailure(const char* label) {
    Python::argumentError(label);
    PyErr_Clear();
}

PyMethodDef* buildTable(std::vector<PyMethodDef> own, std::initializer_list<const PyMethodDef*> sets) {
    // The types point into their tables for the life of the process; one owner keeps them all.
    static auto& tables = *new std::list<std::vector<PyMethodDef>>();
    std::vector<PyMethodDef>* table = &tables.emplace_back(std::move(own));
    for (const PyMethodDef* set : sets) {
        for (const PyMethodDef* entry = set; entry->ml_name; ++entry) table->push_back(*entry);
    }
    table->push_back({nullptr, nullptr, 0, nullptr});
    return table->data();
}

}  // namespace engine::bindings
