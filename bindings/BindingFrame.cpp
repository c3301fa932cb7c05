/*
 * Makes the strings and tables that script types point at for the whole process. The doc builders
 * join a method's name, arguments and result into one text and store it through keep; buildTable
 * joins method entries into one terminated array. Both stores are allocated once and never freed,
 * so the raw pointers handed out stay valid.
 */
#include "bindings/BindingFrame.h"

#include <list>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine::bindings {

namespace detail {
namespace {

// Doc strings live as long as the method tables that point at them.
const char* keep(std::string text) {
    static std::mutex mutex;
    // Set nodes do not move when the set grows, so earlier c_str pointers survive later inserts;
    // equal texts share one copy.
    static auto& kept = *new std::unordered_set<std::string>();
    std::lock_guard lock(mutex);
    return kept.insert(std::move(text)).first->c_str();
}

// Splits at every comma, trims spaces and drops empty pieces: "x, , y" gives x and y, and an empty
// text gives an empty list.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        if (!part.empty()) parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

std::string withLine(std::string signature, const Doc& doc) {
    if (doc.line && *doc.line) signature += std::string("\n") + doc.line;
    return signature;
}

}  // namespace

const char* typedDoc(const char* name, std::initializer_list<const char*> types, const char* result, const Doc& doc) {
    std::vector<std::string> shown;
    for (const char* type : types) {
        // One C++ parameter may stand for several script arguments, so its type text is split
        // before names are matched by position.
        for (std::string& one : splitList(type)) shown.push_back(std::move(one));
    }
    const std::vector<std::string> names = splitList(doc.arguments ? doc.arguments : "");
    std::string arguments;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i) arguments += ", ";
        if (i < names.size()) arguments += names[i] + ": ";
        arguments += shown[i];
    }
    // The reference tool refuses a doc whose names do not fit the arguments.
    if (!names.empty() && names.size() != shown.size()) arguments = "<argument names do not match: " + arguments + ">";
    return keep(withLine(std::string(name) + "(" + arguments + ") -> " + result, doc));
}

const char* rawDoc(const char* name, const Doc& doc) {
    if (!doc.arguments) return keep(withLine(std::string(name) + "(...)", doc));
    const std::string text = doc.arguments;
    // The last arrow separates the result: "mode: int = 0 -> CBillBoard" becomes "(mode: int = 0)
    // -> CBillBoard" after the name.
    const std::size_t arrow = text.rfind("-> ");
    if (arrow == std::string::npos) return keep(withLine(std::string(name) + "(" + text + ")", doc));
    std::string arguments = text.substr(0, arrow);
    arguments.erase(arguments.find_last_not_of(' ') + 1);
    return keep(withLine(std::string(name) + "(" + arguments + ") " + text.substr(arrow), doc));
}

}  // namespace detail

void reportParseFailure(const char* label) {
    Python::argumentError(label);
    // An initialiser that answers success must not leave an exception pending, or the interpreter
    // raises a SystemError.
    PyErr_Clear();
}

PyMethodDef* buildTable(std::vector<PyMethodDef> own, std::initializer_list<const PyMethodDef*> sets) {
    // The types point into their tables for the life of the process; one owner keeps them all.
    static auto& tables = *new std::list<std::vector<PyMethodDef>>();
    std::vector<PyMethodDef>* table = &tables.emplace_back(std::move(own));
    for (const PyMethodDef* set : sets) {
        // Each set must end with a null name, which stops this loop.
        for (const PyMethodDef* entry = set; entry->ml_name; ++entry) table->push_back(*entry);
    }
    table->push_back({nullptr, nullptr, 0, nullptr});
    // Taken only after the last push_back, since growth can move the array.
    return table->data();
}

}  // namespace engine::bindings
