/*
 * Collects the lines Debug hands to its error callback and searches them by substring; the
 * callback holds this object's address, so the destructor has to clear it.
 */
#include "tests/support/CapturedErrors.h"

#include "engine/base/Debug.h"

namespace engine::testing {

CapturedErrors::CapturedErrors() {
    Debug::setErrorCallback([this](const std::string& text, int, void*) { lines_.push_back(text); });
}

CapturedErrors::~CapturedErrors() { Debug::clearErrorCallback(); }

int CapturedErrors::count(const std::string& text) const {
    int found = 0;
    // Counts lines, not occurrences: "ab ab" adds 1 for "ab".
    for (const std::string& line : lines_) found += line.find(text) != std::string::npos;
    return found;
}

bool CapturedErrors::contains(const std::string& text) const { return count(text) > 0; }

std::string CapturedErrors::joined() const {
    std::string all;
    for (const std::string& line : lines_) all += line + "\n";
    return all;
}

}  // namespace engine::testing
