#include <gtest/gtest.h>

#include "utils/Big5Convert.h"

namespace {

TEST(Big5Convert, MatchesCodePage950) {
    struct Case {
        std::string big5;
        std::string utf8;
    } cases[] = {
        {"\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},  // 中文
        {"\xB0\xEA", "\xE5\x9C\x8B"},                       // 國
        {"\xA1\x45\xA3\xE1", "\xE2\x80\xA7\xE2\x82\xAC"},  // code page 950's own: U+2027 and the euro
        {"abc", "abc"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::ConvertBIG5ToUTF8(c.big5), c.utf8);
        EXPECT_EQ(engine::ConvertUTF8ToBIG5(c.utf8), c.big5);
    }
    EXPECT_EQ(engine::ConvertBIG5ToUTF8("\xF9\xF9"), "\xE2\x95\x90");  // a second code of U+2550
}

TEST(Big5Convert, UnmappableCharactersBecomeTheDefaultCharacter) {
    EXPECT_EQ(engine::ConvertUTF8ToBIG5("a\xF0\x9F\x98\x80" "b"), "a?b");       // no emoji in BIG5
    EXPECT_EQ(engine::ConvertUTF8ToBIG5("a\xFF" "b"), "a?b");                   // malformed UTF-8
    EXPECT_EQ(engine::ConvertBIG5ToUTF8("a\xA4\x20" "b"), "a?b");               // bad trail byte
    EXPECT_EQ(engine::ConvertBIG5ToUTF8("a\xA4"), "a?");                        // cut-off pair
}

}  // namespace
