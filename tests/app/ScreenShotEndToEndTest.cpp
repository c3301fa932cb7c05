// The real program serves CScreenShot: a script captures the window at half size with a file and
// a callback that receives the texture; ImageMagick decodes the file.
#include <cstdlib>
#include <fstream>
#include <utility>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

const char* const kShotGame = R"(
import os
import C_object as C
frames = 0
keep = {}

calls = 0

def done(texture, name):
    global calls
    calls += 1
    size = texture.GetContentSizeInPixels()
    w, h = int(size[0]), int(size[1])
    event('%s %s %d %d %s %s' % (name, type(texture).__name__, w, h,
                                 texture.GetPixel(10, h - 10), texture.GetPixel(w - 10, 10)))

def Start():
    scene = C.CScene()
    red = C.CLayerColor(255, 0, 0, 255, 200, 200)
    scene.AddChild(red)
    keep.update(scene=scene, red=red, shot=C.CScreenShot())
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(time):
    global frames
    frames += 1
    shot = keep['shot']
    if frames == 2:
        shot.GetTextureWithCallFunc(C.CCallFunc(done, 'half'), scale=0.5, outputPath=os.path.abspath('../shot.png'))
        shot.GetTextureWithCallFunc(C.CCallFunc(done, 'full'))
        event('camera 20 %s' % shot.GetCameraTexture(20))
        try:
            shot.GetTextureWithCallFunc(5)
        except TypeError:
            event('type error')
    return 1 if calls == 2 or frames > 600 else 0
)";

TEST(ScreenShotEndToEnd, AScriptCapturesTheWindowIntoATextureAndAFile) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kShotGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Image rows are top-down: the red square at the window's bottom-left is at the bottom rows.
    // The two completions may come in either order: one waits for its file on worker 0.
    std::vector<std::string> events = root.events();
    if (events.size() == 4 && events[2] > events[3]) std::swap(events[2], events[3]);
    EXPECT_EQ(events, (std::vector<std::string>{"camera 20 None", "type error",
                                                        "full CTexture2D 960 640 (255, 0, 0, 255) (0, 0, 0, 255)",
                                                        "half CTexture2D 480 320 (255, 0, 0, 255) (0, 0, 0, 255)"}))
        << result.output << result.engineLog;
    const std::string shot = root.path() + "/shot.png", raw = root.path() + "/shot.rgb";
    ASSERT_EQ(std::system(("convert '" + shot + "' -depth 8 rgb:'" + raw + "'").c_str()), 0);
    std::ifstream in(raw, std::ios::binary);
    const std::vector<unsigned char> pixels((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(pixels.size(), 480u * 320 * 3);
    const std::size_t bottomLeft = (310u * 480 + 10) * 3, topLeft = (10u * 480 + 10) * 3;
    EXPECT_EQ(std::vector<int>(pixels.begin() + bottomLeft, pixels.begin() + bottomLeft + 3), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(std::vector<int>(pixels.begin() + topLeft, pixels.begin() + topLeft + 3), (std::vector<int>{0, 0, 0}));
}

}  // namespace
}  // namespace apptest
