#pragma once
// Helpers of the texture-service tests: a temporary folder, captured error lines and small
// PNG files written with the engine's own image saver.
#include <string>
#include <vector>

#include "tests/support/CapturedErrors.h"

namespace engine::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

// An RGBA8888 PNG of the given size filled with one colour; returns the path.
std::string writeSolidPng(const TempFolder& folder, const std::string& name, int width, int height,
                          unsigned rgba);

// Runs the game thread's queues (file utilities and scheduler) until the predicate holds or
// two seconds have passed.
template <class Predicate>
bool pumpGameThreadUntil(Predicate done);
void pumpGameThreadOnce();

template <class Predicate>
bool pumpGameThreadUntil(Predicate done) {
    for (int i = 0; i < 2000; ++i) {
        pumpGameThreadOnce();
        if (done()) return true;
    }
    return false;
}

}  // namespace engine::testing
