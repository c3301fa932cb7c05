#pragma once
// Every error line (engine::logError, ERROR_RES lines) while the object lives, for tests to check.
#include <string>
#include <vector>

namespace engine::testing {

class CapturedErrors {
public:
    CapturedErrors();
    ~CapturedErrors();
    bool contains(const std::string& text) const;
    int count(const std::string& text) const;
    std::string joined() const;

private:
    std::vector<std::string> lines_;
};

}  // namespace engine::testing
