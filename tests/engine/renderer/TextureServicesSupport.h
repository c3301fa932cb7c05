#pragma once
// Helpers of the texture-service tests: a temporary folder, captured error lines and small
// PNG files written with the engine's own image saver.
#include <string>
#include <vector>

#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {

// The shared temporary folder, with files named and written in it.
class TempFolder : public platform::test::TempFolder {
public:
    std::string file(const std::string& name) const { return path() + "/" + name; }
    std::string write(const std::string& name, const std::string& content) const;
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
