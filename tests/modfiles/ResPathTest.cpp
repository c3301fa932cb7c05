// Names from model and material files as clean relative paths: plain names as they are, dots
// and empty parts folded, anything absolute or climbing above its folder refused.
#include "modfiles/ResPath.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ResPath, NamesBecomeCleanRelativePaths) {
    const struct {
        const char* name;
        const char* clean;  // null: refused
    } cases[] = {
        {"", ""},
        {"a.png", "a.png"},
        {"tex\\body.png", "tex/body.png"},
        {"a/b\\c", "a/b/c"},
        {".a/b./..c/c..", ".a/b./..c/c.."},
        {"a//b", "a/b"},
        {"a/./b", "a/b"},
        {"./a", "a"},
        {"a/", "a"},
        {"a/b/../c", "a/c"},
        {"a\\..\\b", "b"},
        {".", ""},
        {"..", nullptr},
        {"../a", nullptr},
        {"a/../../b", nullptr},
        {"/a", nullptr},
        {"\\a", nullptr},
        {"c:a", nullptr},
        {"C:\\a", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> clean = CleanRelativePath(c.name);
        if (c.clean)
            EXPECT_EQ(clean, std::optional<std::string>(c.clean)) << c.name;
        else
            EXPECT_FALSE(clean) << c.name << " -> " << clean.value_or("");
    }
}

}  // namespace
}  // namespace engine
