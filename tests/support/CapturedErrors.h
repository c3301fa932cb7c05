#pragma once
// Every error line (engine::logError, ERROR_RES lines) while the object lives, for tests to check.
// Header-only, so the tests of layers below the window can use it without the GL test support.
#include <string>
#include <vector>

#include "engine/base/Debug.h"

namespace engine::testing {

class CapturedErrors {
public:
    CapturedErrors() {
        Debug::setErrorCallback([this](const std::string& text, int, void*) { lines_.push_back(text); });
    }
    ~CapturedErrors() { Debug::clearErrorCallback(); }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    int count(const std::string& text) const {
        int found = 0;
        for (const std::string& line : lines_) found += line.find(text) != std::string::npos;
        return found;
    }
    bool contains(const std::string& text) const { return count(text) > 0; }
    std::string joined() const {
        std::string all;
        for (const std::string& line : lines_) all += line + "\n";
        return all;
    }

private:
    std::vector<std::string> lines_;
};

}  // namespace engine::testing
