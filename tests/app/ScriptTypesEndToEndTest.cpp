// The real program serves the script types of textures, images, grids, colour tables, XML,
// UTF-8 strings and RSA from C_object.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

TEST(ScriptTypesEndToEnd, ResourceTypesAreInCObjectAndWork) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + R"(
import C_object
def Start():
    names = ['CTexture2D', 'CImageObject', 'CTextureGrid', 'CTextureGridCache', 'CTColorManager',
             'CXmlDocument', 'CXmlElement', 'CUTF8String', 'CRSACrypto']
    event('missing:' + ','.join(n for n in names if not hasattr(C_object, n)))
    event('texture methods:%d' % len([m for m in dir(C_object.CTexture2D) if m[0].isupper()]))
    text = C_object.CUTF8String('a\u4e2db')
    event('utf8 length:%d' % text.Length())
def Loop(time):
    return 1
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> events = root.events();
    ASSERT_EQ(events.size(), 3u) << result.output << result.engineLog;
    EXPECT_EQ(events[0], "missing:");
    // The five base methods and the texture's own.
    EXPECT_GT(std::stoi(events[1].substr(events[1].find(':') + 1)), 5) << events[1];
    EXPECT_EQ(events[2], "utf8 length:3");
}

}  // namespace
}  // namespace apptest
