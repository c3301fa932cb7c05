// scripts/run-game.sh runs an existing game root with the built program: the game's own scripts
// and resources are run as they are and left byte for byte; the program is put in bin/ when it
// is missing; scripts packed in Data/data.fls run as the loose ones do; a folder with neither is
// refused.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the script on the folder; answers its exit code and fills its output.
int runGame(const std::string& folder, std::string& output) {
    const std::string command = "ZQ_PROGRAM='" ZQGAME_PROGRAM "' timeout 60 '" ZQ_SOURCE_ROOT "/scripts/run-game.sh' '" +
                                folder + "' 2>&1";
    output.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RunGameScript, RunsAGameRootAsItIsAndLeavesItsFilesAlone) {
    GameRoot root;
    const std::string init = "# the game's own init\n";
    const std::string main = std::string(kEventHelper) +
                             "def Start():\n"
                             "    event('started with ' + open('../Resources/words.txt').read())\n"
                             "def Loop(time):\n"
                             "    return 1\n";
    root.writeScript("init.py", init);
    root.writeScript("main.py", main);
    const fs::path words = fs::path(root.path()) / "Resources" / "words.txt";
    std::ofstream(words) << "hello";
    fs::remove(fs::path(root.path()) / "bin" / "zqgame");

    std::string output;
    EXPECT_EQ(runGame(root.path(), output), 0) << output;
    EXPECT_EQ(root.events(), (std::vector<std::string>{"started with hello"})) << output;
    EXPECT_EQ(contents(fs::path(root.path()) / "Data" / "init.py"), init);
    EXPECT_EQ(contents(fs::path(root.path()) / "Data" / "main.py"), main);
    EXPECT_EQ(contents(words), "hello");
    EXPECT_EQ(contents(fs::path(root.path()) / "bin" / "zqgame"), contents(ZQGAME_PROGRAM));
    // A second run finds the program in place and runs the game again.
    EXPECT_EQ(runGame(root.path(), output), 0) << output;
    EXPECT_EQ(root.events(), (std::vector<std::string>{"started with hello", "started with hello"})) << output;
}

// A game whose scripts come packed: a first game packs an init.py and a main.py with
// C_sys.Zip2Fls into the second game's Data/data.fls (named by PACK), which has no loose scripts.
TEST(RunGameScript, RunsAGameRootWhoseScriptsArePackedInDataFls) {
    GameRoot packed;
    GameRoot packer;
    packer.writeGame(R"(
import C_sys, os, zipfile
packed_main = """import init
def Start():
    with open('../events.txt', 'a') as f:
        f.write('started from the pack, ' + init.SETTING + '\\n')
def Loop(time):
    return 1
"""
def Start():
    with zipfile.ZipFile('../scripts.zip', 'w') as z:
        z.writestr('init.py', 'SETTING = "packed"\n')
        z.writestr('main.py', packed_main)
    event('packed %d' % C_sys.Zip2Fls('../scripts.zip', os.environ['PACK']))
def Loop(time):
    return 1
)");
    const RunResult packing = packer.run({{"PACK", packed.path() + "/Data/data.fls"}});
    ASSERT_EQ(packing.exitCode, 0) << packing.output;
    ASSERT_EQ(packer.events(), (std::vector<std::string>{"packed 1"})) << packing.output;
    ASSERT_FALSE(fs::exists(fs::path(packed.path()) / "Data" / "main.py"));

    std::string output;
    EXPECT_EQ(runGame(packed.path(), output), 0) << output;
    EXPECT_EQ(packed.events(), (std::vector<std::string>{"started from the pack, packed"})) << output;
}

TEST(RunGameScript, RefusesAFolderWithNeitherMainPyNorDataFls) {
    GameRoot root;
    std::string output;
    EXPECT_EQ(runGame(root.path(), output), 1);
    EXPECT_NE(output.find("is not a game root: it has neither Data/main.py nor Data/data.fls"), std::string::npos)
        << output;
    EXPECT_FALSE(fs::exists(fs::path(root.path()) / "Data" / "main.py"));
}

}  // namespace
}  // namespace apptest
