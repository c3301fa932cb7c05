#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/DirectorPurgeSteps.h"

namespace engine {
namespace {

// A cache registers its step the first time it is asked for, which may be inside another
// step: the run in progress keeps every step it started with, the new ones run next time.
TEST(DirectorPurgeStepsTest, StepsAddedDuringARunWaitForTheNextAndSpoilNone) {
    DirectorPurgeSteps own, others;
    std::vector<std::string> ran;
    constexpr int kAddedSteps = 64;  // enough to move the table's storage
    own.add(1, "registers more", [&](bool) {
        for (int i = 0; i < kAddedSteps; ++i) others.add(3, "added", [&](bool) { ran.push_back("added"); });
    });
    others.add(2, "cache", [&](bool full) { ran.push_back(full ? "cache-full" : "cache"); });
    own.add(4, "last", [&](bool) { ran.push_back("last"); });
    own.runWith(others, true);
    EXPECT_EQ(ran, (std::vector<std::string>{"cache-full", "last"}));

    ran.clear();
    own.clear();
    own.runWith(others, false);
    std::vector<std::string> expected{"cache"};
    expected.insert(expected.end(), kAddedSteps, "added");
    EXPECT_EQ(ran, expected);
}

}  // namespace
}  // namespace engine
