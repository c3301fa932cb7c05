// The real program's image saves on a full disk (the script lowers its own file-size limit, with
// SIGXFSZ ignored, so writes past it fail as on a full disk): CImageObject.SaveToFile answers
// False, CRenderTexture.SaveToFile and CScreenShot log the file they could not write and the
// screenshot's callback gets None; every good file of the same name stays byte for byte, and no
// working file is left. With room again the same screenshot hands its texture over.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/support/CutWrites.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// BMP files are stored whole: 512 x 512 x 3 bytes and more, far past the 200 KB limit, while the
// engine log and the output stay below it.
const char* const kFullDiskGame = R"(
import os
import resource
import signal
import C_object as C
frames = 0
keep = {}
soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)

def full_disk(on):
    resource.setrlimit(resource.RLIMIT_FSIZE, (200000 if on else hard, hard))

def shot_done(texture, name):
    event('%s callback %s' % (name, type(texture).__name__))
    if name == 'full':
        full_disk(False)
        keep['shot'].GetTextureWithCallFunc(C.CCallFunc(shot_done, 'room'), outputPath=os.path.abspath('../room.bmp'))
    else:
        keep['done'] = True

def rt_done():
    event('render texture callback')

def Start():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    scene = C.CScene()
    scene.AddChild(C.CLayerColor(255, 0, 0, 255, 200, 200))
    rt = C.CRenderTexture(512, 512)
    rt.BeginWithClear(0, 0, 255, 255)
    rt.End()
    keep.update(scene=scene, rt=rt, shot=C.CScreenShot())
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(time):
    global frames
    frames += 1
    if frames == 3:
        full_disk(True)
        image = C.CImageObject()
        event('image init %s' % image.InitWithRawData(bytes(range(256)) * 4096, 512, 512, 32))
        event('image saved %s' % image.SaveToFile(os.path.abspath('../image.bmp')))
        keep['rt'].SaveToFile(os.path.abspath('../rt.bmp'), False, callFunc=C.CCallFunc(rt_done))
        keep['shot'].GetTextureWithCallFunc(C.CCallFunc(shot_done, 'full'), outputPath=os.path.abspath('../shot.bmp'))
    return 1 if keep.get('done') or frames > 600 else 0
)";

TEST(KeptFilesEndToEnd, ImageSavesOnAFullDiskReportTheFailureAndKeepTheGoodFiles) {
    GameRoot root;
    const fs::path folder(root.path());
    const std::vector<std::string> names = {"image.bmp", "rt.bmp", "shot.bmp"};
    for (const std::string& name : names) zqtest::writeBytes(folder / name, "the good " + name);
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kFullDiskGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The render texture's and the screenshot's completions may come in either order.
    std::vector<std::string> events = root.events();
    if (events.size() == 5 && events[2] > events[3]) std::swap(events[2], events[3]);
    EXPECT_EQ(events, (std::vector<std::string>{"image init 1", "image saved 0", "full callback NoneType",
                                                "render texture callback", "room callback CTexture2D"}))
        << result.output << result.engineLog;
    for (const std::string& name : names) EXPECT_TRUE(zqtest::holdsBytes(folder / name, "the good " + name)) << name;
    EXPECT_EQ(fs::file_size(folder / "room.bmp"), 54u + 960u * 640 * 3);
    EXPECT_TRUE(zqtest::workingFilesIn(folder).empty());
    EXPECT_EQ(linesContaining(result.engineLog, "ERROR: RenderTexture::saveToFile: writing " + (folder / "rt.bmp").string() +
                                                    " failed").size(), 1u) << result.engineLog;
    EXPECT_EQ(linesContaining(result.engineLog, "ERROR: ScreenShot: writing " + (folder / "shot.bmp").string() +
                                                    " failed").size(), 1u) << result.engineLog;
}

}  // namespace
}  // namespace apptest
