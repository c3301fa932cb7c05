// The character creator (sample/games/creator) run as it stands: at the default interval and at
// 0.25 s it edits its hand-written figure, saves it and loads it again, exports the figure
// through its mesh dictionary and loads that again, shows the wave's last captured frame as a
// thumbnail, a reskinned face and a sorted crowd under a perspective camera and a light, writes
// its picture and its pixel record once both edits show, and each of its five mistakes names its
// file or call, where, and the script line, and the game goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/GameRoot.h"
#include "tests/app/SampleGameText.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

const fs::path kGame = fs::path(ZQ_SOURCE_ROOT) / "sample" / "games" / "creator";

void layOut(GameRoot& root) {
    for (const char* script : {"init.py", "main.py"}) root.writeScript(script, readText(kGame / "Data" / script));
    const std::string make = "python3 '" + (kGame / "make_assets.py").string() + "' '" + root.path() + "/Resources'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
}

class CreatorGame : public ::testing::TestWithParam<Interval> {};

TEST_P(CreatorGame, EditsExportsCapturesAndSortsItsCharacterAndNamesEachMistake) {
    GameRoot root;
    layOut(root);
    root.separateStreams();
    const RunResult result =
        root.run({{"ALSOFT_DRIVERS", "null"}, {"CREATOR_INTERVAL", GetParam().value}}, {}, 240);
    ASSERT_FALSE(result.timedOut) << result.stdoutText << result.stderrText;
    ASSERT_EQ(result.exitCode, 0) << result.stdoutText << result.stderrText;
    const std::string& out = result.stdoutText;
    const std::string& err = result.stderrText;

    EXPECT_EQ(linesStarting(out, "creator: started "),
              std::vector<std::string>{std::string("creator: started at an interval of ") + GetParam().shown + " s"})
        << out;
    for (const char* line : {"creator: edited 1", "creator: saved 1", "creator: exported 1", "creator: wave cached 1",
                             "creator: thumbnail frame 3", "creator: face dressed 1 with ['face']",
                             "creator: sparks loop 1"})
        EXPECT_EQ(linesStarting(out, line), std::vector<std::string>{line}) << out;

    // The picture, taken once the edited figure and the thumbnail's arm showed: the figure as
    // written (a blue body), edited (green) and exported (blue again, its skin kept), the
    // thumbnail's arm at the wave's end and not where it started, the crowd's lit red crate
    // under the perspective camera, and the reskinned face.
    const std::vector<std::string> pixels = {
        "pixel original (0, 0, 255, 255)",  "pixel edited (0, 255, 0, 255)",
        "pixel exported (0, 0, 255, 255)",  "pixel thumb arm (0, 255, 0, 255)",
        "pixel thumb start (0, 0, 0, 255)", "pixel crowd (242, 44, 44, 255)",
        "pixel face (246, 192, 32, 255)"};
    std::vector<std::string> printed;
    for (const std::string& pixel : pixels) printed.push_back("creator: " + pixel);
    EXPECT_EQ(linesStarting(out, "creator: pixel "), printed) << out;
    std::string record;
    for (const std::string& pixel : pixels) record += pixel + "\n";
    const fs::path bin = fs::path(root.path()) / "bin";
    EXPECT_EQ(readText(bin / "character.txt"), record);
    EXPECT_EQ(readText(bin / "creator.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The saved and exported models are text models; the export keeps the skeleton and the bones.
    const std::string exported = readText(fs::path(root.path()) / "Resources" / "exported.c3t");
    EXPECT_NE(exported.find("\"skeleton\": true"), std::string::npos) << exported.substr(0, 400);
    EXPECT_NE(exported.find("\"node\": \"arm\""), std::string::npos) << exported.substr(0, 400);
    EXPECT_EQ(readText(fs::path(root.path()) / "Resources" / "edited.c3t").substr(0, 1), "{");

    const std::string main = readText(kGame / "Data" / "main.py");
    const std::string trace = "File \"" + root.path() + "/bin/../Data/main.py\", line ";
    const std::string file = "File '" + root.path() + "/bin/../Data/main.py', line ";
    auto line = [&](const char* mark) { return std::to_string(scriptLineOf(main, mark)); };
    // Each line is found once, and the script line that made it follows it.
    auto followedBy = [&](const std::string& text, const std::string& script) {
        const std::size_t at = err.find(text);
        EXPECT_NE(at, std::string::npos) << text << "\n" << err;
        EXPECT_EQ(err.find(text, at + 1), std::string::npos) << text << " twice\n" << err;
        if (at != std::string::npos) {
            EXPECT_NE(err.find(script, at), std::string::npos) << script << "\n" << err;
        }
    };
    // 1: a misspelt model file: the file and the script line; the sprite is dead.
    followedBy("CEditableSprite3D init failed!: figur.c3t, py stack:", trace + line("# mistake 1") + ", in add_figures");
    EXPECT_EQ(linesStarting(out, "creator: misspelt figure id "), std::vector<std::string>{"creator: misspelt figure id 0"});
    // 2: a hand-written model whose node names a part its mesh lacks: the file, the node, what
    // was found and expected, and the script line; the hat loads without the part.
    followedBy(root.path() + "/bin/../Resources/hat.c3t, node 'hat': found mesh part 'lid', expected a part of the "
                             "file's meshes (brim), py stack:",
               trace + line("# mistake 2") + ", in add_figures");
    EXPECT_EQ(linesStarting(out, "creator: hat meshes "), std::vector<std::string>{"creator: hat meshes []"});
    // 3: a name for the camera: TypeError in the timer, with its script line; the timer stops.
    followedBy(file + line("# mistake 3") + " ,in 'sort_by_name'\n<class 'TypeError'>: SortTrianglesByCamera: the "
                                           "argument is not a live camera (str)",
               "ERROR: CreatePyCommand: the timer of sort_by_name is stopped");
    EXPECT_EQ(linesStarting(out, "creator: sorting by a name"), std::vector<std::string>{"creator: sorting by a name"});
    // 4: a frame past the four captured: the recording, the frame and its range, the script line;
    // the thumbnail stays on frame 3.
    followedBy("ERROR: CCaptureFrameSprite3D.SetFrameIndex: found frame 99, expected 0 to 3 (the 4 frames recorded "
               "under 'wave'), py stack:",
               trace + line("# mistake 4") + ", in add_thumbnail");
    EXPECT_EQ(linesStarting(out, "creator: thumbnail frame after 99 "),
              std::vector<std::string>{"creator: thumbnail frame after 99 3"});
    // 5: an edit before any model is loaded: what is missing, and the script line; False.
    followedBy("ERROR: CEditableSprite3D.EditMeshData: found mesh 'figure', expected a mesh of the sprite (it has "
               "none: no model is loaded), py stack:",
               trace + std::to_string(scriptLineOf(main, "# mistake 5") + 1) + ", in add_figures");
    EXPECT_EQ(linesStarting(out, "creator: edit before load "), std::vector<std::string>{"creator: edit before load 0"});
    // The game went on after all five to its end.
    EXPECT_EQ(linesStarting(out, "creator: ended after ").size(), 1u) << out;
}

INSTANTIATE_TEST_SUITE_P(Intervals, CreatorGame, gameIntervals(), intervalName);

}  // namespace
}  // namespace apptest
