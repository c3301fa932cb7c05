// Truncated and corrupted skeletons fail with a reader error; nothing reads past the data.
#include <gtest/gtest.h>

#include <random>

#include "SpineTestSupport.h"

namespace spine::test {
namespace {

constexpr Form kForms[] = {Form::Skel32, Form::Skel34, Form::Skel36, Form::Json32, Form::Json34, Form::Json36};

TEST(SpineCorruptInput, EveryTruncatedPrefixFails) {
    for (Form form : kForms) {
        std::string bytes = readFile(dataPath(fixtureName(form)));
        ASSERT_FALSE(bytes.empty()) << fixtureName(form);
        ASSERT_TRUE(readForm(form, bytes)) << fixtureName(form);
        // Each prefix is copied to a block of its own size, so a read past it is caught.
        // A JSON document stays whole without its trailing newline.
        size_t whole = bytes.find_last_not_of(" \n") + 1;
        for (size_t n = 0; n < whole; ++n) {
            std::string prefix = bytes.substr(0, n);
            prefix.shrink_to_fit();
            std::string error;
            EXPECT_FALSE(readForm(form, prefix, &error)) << fixtureName(form) << " cut at " << n;
            EXPECT_FALSE(error.empty()) << fixtureName(form) << " cut at " << n;
        }
    }
}

TEST(SpineCorruptInput, RandomByteFlipsNeverCrash) {
    std::mt19937 random(20261227);
    for (Form form : kForms) {
        std::string bytes = readFile(dataPath(fixtureName(form)));
        int failures = 0;
        for (int round = 0; round < 2000; ++round) {
            std::string copy = bytes;
            int flips = 1 + (int)(random() % 4);
            for (int i = 0; i < flips; ++i) copy[random() % copy.size()] ^= (char)(1 + random() % 255);
            std::string error;
            DataPtr d = readForm(form, copy, &error);
            if (!d) {
                ++failures;
                EXPECT_FALSE(error.empty()) << fixtureName(form);
            }
        }
        EXPECT_GT(failures, 0) << fixtureName(form);
    }
}

}  // namespace
}  // namespace spine::test
