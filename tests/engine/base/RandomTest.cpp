/*
 * Pins the exact numbers of the engine's random generator and shows that its state belongs to the
 * thread. The sequence case runs in a fresh process, since it needs a state nobody has drawn from.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/base/Random.h"
#include "tests/support/FreshProcess.h"

using namespace engine;
using engine::testing::inFreshProcess;

namespace {

std::vector<int> draw(int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(rand15());
    return values;
}

}  // namespace

TEST(Random, ClassicSequenceFromTheDefaultSeedAndAfterReseeding) {
    inFreshProcess([&] {
        const std::vector<int> fromSeedOne = {41, 18467, 6334, 26500, 19169};
        EXPECT_EQ(draw(5), fromSeedOne);
        srand15(1);
        EXPECT_EQ(draw(5), fromSeedOne);
        srand15(0);
        EXPECT_EQ(draw(3), (std::vector<int>{38, 7719, 21238}));
    });
}

// Reseeding and drawing on this thread must not touch the new thread, which still starts with the
// default seed's sequence.
TEST(Random, EachThreadHasItsOwnState) {
    srand15(12345);
    rand15();
    std::vector<int> other;
    std::thread thread([&] { other = draw(2); });
    thread.join();
    EXPECT_EQ(other, (std::vector<int>{41, 18467}));
}
