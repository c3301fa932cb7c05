/*
 * Checks which strings count as web URLs: the scheme must be http or https in either letter case,
 * something must follow the slashes, and a line break is refused while a space is accepted.
 */
#include "platform/OpenUrl.h"

#include <gtest/gtest.h>

namespace engine::platform {
namespace {

TEST(OpenUrl, OnlyWebUrlsAreOpened)
{
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"http://example.com/a?b=c", true},
        {"HTTPS://example.com", true},
        {"https://example.com/a b", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-e http://x", false},
        {"http://", false},
        {"http://x\n--help", false},
        {"", false},
        {"ftp://example.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isWebUrl(c.url), c.accepted) << c.url;
    // openWebUrl must refuse by itself, without the caller asking isWebUrl first.
    EXPECT_FALSE(openWebUrl("file:///etc/passwd"));
}

}  // namespace
}  // namespace engine::platform
