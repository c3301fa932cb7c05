// The real program writes a screenshot in the format of its name's last extension, whatever dots
// stand before it, and a name it cannot write gives the callback None and a line with the reason.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// ImageMagick's name for the file's format ("PNG", "JPEG"); empty when it cannot read it.
std::string formatOf(const std::string& path) {
    // The deleter closes the pipe on return, and unique_ptr skips it for a null pointer, so a
    // popen that failed is never handed to pclose.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("identify -format %m '" + path + "' 2>/dev/null").c_str(), "r"),
                                              pclose);
    std::array<char, 64> text{};
    // A null pipe or an identify that prints nothing gives n = 0 and so an empty string; the
    // length comes from n, not from a terminator.
    const std::size_t n = pipe ? std::fread(text.data(), 1, text.size() - 1, pipe.get()) : 0;
    return std::string(text.data(), n);
}

TEST(ScreenShotNamesEndToEnd, ANameTakesItsFormatFromItsLastExtensionAndAFailedWriteSaysWhy) {
    GameRoot root;
    // The checks at the end count lines in stderrText alone, so the two outputs must be kept
    // apart.
    root.separateStreams();
    const std::string script = std::string(kEventHelper) + R"(
import C_object as C
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
red = C.CLayerColor(255, 0, 0, 255)
names = ['shot_05.50.png', 'Lap.2.Best.JPG', 'shot.tga', 'shot']
heard = []
def saved(texture, name):
    heard.append(name)
    event('%s: %s' % (name, None if texture is None else texture.GetPixel(10, 10)))
def Start():
    scene.AddChild(red)
    director.RunWithScene(scene)
frames = 0
def Loop(time):
    global frames
    frames += 1
    if frames == 3:
        for name in names:
            C.CScreenShot().GetTextureWithCallFunc(C.CCallFunc(saved, name), 1, name)
    return 1 if len(heard) == len(names) else 0
)";
    root.writeScript("init.py", "");
    root.writeScript("main.py", script);
    // Loop returns 1 only once all four callbacks have been heard, so the game's end also depends
    // on the two failed writes calling back.
    const RunResult result = runToCleanEnd(root);
    std::vector<std::string> events = root.events();
    // The callbacks' order is not fixed, so it is sorted away. Sorting goes by byte: 'L' comes
    // before 's', and after "shot" come '.' (46), ':' (58) and '_' (95).
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"Lap.2.Best.JPG: (255, 0, 0, 255)", "shot.tga: None", "shot: None",
                                                "shot_05.50.png: (255, 0, 0, 255)"}));
    const std::string bin = root.path() + "/bin/";
    EXPECT_EQ(formatOf(bin + "shot_05.50.png"), "PNG");
    EXPECT_EQ(formatOf(bin + "Lap.2.Best.JPG"), "JPEG");

    // The line number is looked up in the same string that was written as main.py, so it follows
    // edits to the script.
    const std::string stack = ", py stack:\n: Recent Traceback:  File \"" + root.path() +
                              "/bin/../Data/main.py\", line " +
                              std::to_string(scriptLineOf(script, "C.CScreenShot().GetTextureWithCallFunc(")) +
                              ", in Loop\n";
    for (const std::string& line :
         {"ERROR: ScreenShot: writing " + bin + "shot.tga failed: its extension .tga is none of .png, .jpg, .webp "
          "and .bmp" + stack,
          "ERROR: ScreenShot: writing " + bin + "shot failed: the name has no extension, one of .png, .jpg, .webp "
          "and .bmp" + stack})
        EXPECT_EQ(occurrencesOf(result.stderrText, line), 1u) << line << "\n" << result.stderrText;
    // Two in total, one for each refused name: the PNG and the JPEG add no such line.
    EXPECT_EQ(occurrencesOf(result.stderrText, "ScreenShot: writing"), 2u) << result.stderrText;
}

}  // namespace
}  // namespace apptest
