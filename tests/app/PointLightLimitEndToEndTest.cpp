// The real program holds the point light limit within what the graphics driver takes: a limit
// past it is cut to the driver's bound with one line, and lit models are still drawn lit.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/TexturedModelText.h"

namespace apptest {
namespace {

struct LitRun {
    std::string report, errors, script;
};

// A 90-point square of (100, 100, 100) at (480, 300), lit by 60 dim white point lights 100
// points in front of it, with the limit asked for (None: left at 0). A few frames on the game
// tells the limit in use and the colour at the square's middle.
LitRun litSquare(const std::string& asked) {
    GameRoot root;
    root.separateStreams();
    std::ofstream(root.path() + "/Resources/square.c3t", std::ios::binary) << texturedSquareText();
    EXPECT_EQ(std::system(("convert -size 8x8 'xc:rgb(100,100,100)' PNG32:'" + root.path() + "/Resources/skin.png'").c_str()),
              0);
    root.writeScript("init.py", "");
    LitRun run;
    run.script = std::string(kEventHelper) + R"(
import C_object as C
import C_ext
director = C.CDisplayLinkDirector.GetInstance()
asked = )" + asked + R"(
if asked is not None:
    director.SetConfigInfo("3d.max_point_light", asked)
scene = C.CScene()
square = C.CSprite3D('square.c3t')
lights = [C.CPointLight((8, 8, 8), 1000.0) for i in range(60)]
def Start():
    square.SetScale(90)
    square.SetPos(480, 300)
    square.SetIsNoDepthTest(1)
    square.SetLightMask(1)
    scene.AddChild(square, 1)
    for light in lights:
        light.SetPos(480, 300, 100)
        scene.AddChild(light)
    director.RunWithScene(scene)
frames = 0
def Loop(time):
    global frames
    frames += 1
    if frames < 8:
        return 0
    pixels = C_ext.GetBitmap(960, 640)
    offset = ((639 - 300) * 960 + 480) * 4
    event('limit %s, square %d %d %d' % (director.GetConfigInfo("3d.max_point_light"), pixels[offset + 2],
                                          pixels[offset + 1], pixels[offset]))
    return 1
)";
    root.writeScript("main.py", run.script);
    const RunResult result = runToCleanEnd(root);
    const std::vector<std::string> events = root.events();
    run.report = events.empty() ? "" : events[0];
    run.errors = result.stderrText + result.stdoutText;
    return run;
}

TEST(PointLightLimitEndToEnd, ALimitPastTheDriversBoundIsCutToItWithOneLineAndLitModelsStayDrawn) {
    const LitRun past = litSquare("60");
    // The limit in use, as the game read it.
    const std::string prefix = "limit ";
    ASSERT_EQ(past.report.substr(0, prefix.size()), prefix) << past.report << past.errors;
    const int used = std::atoi(past.report.c_str() + prefix.size());
    ASSERT_GT(used, 0) << past.report;
    ASSERT_LT(used, 60) << past.report;
    EXPECT_EQ(occurrencesOf(past.errors, "graphics driver"), 1u) << past.errors;
    EXPECT_EQ(occurrencesOf(past.errors,
                            "ERROR: SetConfigInfo: 3d.max_point_light 60 is more than the graphics driver takes, " +
                                std::to_string(used) + " used (a lit mesh's shader takes at most " +
                                std::to_string(used) + " point and spot lights together), py stack:\n: "
                                "Recent Traceback:  File \""),
              1u)
        << past.errors;
    EXPECT_EQ(occurrencesOf(past.errors, "link"), 0u) << past.errors;

    // Asked for the bound itself, the same lights light the square the same way, and nothing is said.
    const LitRun bound = litSquare(std::to_string(used));
    EXPECT_EQ(bound.report, past.report) << bound.errors;
    EXPECT_EQ(occurrencesOf(bound.errors, "graphics driver"), 0u) << bound.errors;
    // And it is lit by them: without the limit the square shows its texture flat.
    const LitRun none = litSquare("None");
    EXPECT_EQ(none.report, "limit None, square 100 100 100");
    EXPECT_NE(past.report, "limit " + std::to_string(used) + ", square 100 100 100");
    EXPECT_NE(past.report.find(", square "), std::string::npos);
}

}  // namespace
}  // namespace apptest
