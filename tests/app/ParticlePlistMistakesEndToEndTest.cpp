// Mistakes a game's author makes in a particle plist, loaded by the real program: a key the
// reader does not know and a number that does not parse each log one line naming the file and
// the key, once per load, and the system answers what the reader makes of the file.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/FileMistakeCases.h"

namespace apptest {
namespace {

std::string plist(const std::string& keys) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>maxParticles</key><integer>20</integer>\n"
           "\t<key>particleLifespan</key><real>0.5</real>\n"
           "\t<key>blendFuncDestination</key><integer>1</integer>\n"
           "\t<key>textureFileName</key><string>block.png</string>\n" +
           keys + "</dict>\n</plist>\n";
}

std::vector<FileMistakeCase> cases() {
    const std::string good = "\t<key>duration</key><real>2.5</real>\n\t<key>blendFuncSource</key><integer>770</integer>\n";
    const std::string source = "\t<key>blendFuncSource</key><integer>770</integer>\n";
    return {
        {"clean.plist", plist(good), {}, "2.5 (770, 1)"},
        {"case.plist", plist(good + "\t<key>gravityY</key><real>-200</real>\n"),
         {"key 'gravityY': found an unknown key, expected 'gravityy'"}, "2.5 (770, 1)"},
        {"typo.plist", plist(source + "\t<key>duraton</key><real>2.5</real>\n"),
         {"key 'duraton': found an unknown key, expected 'duration'"}, "0.0 (770, 1)"},
        {"unknown.plist", plist(good + "\t<key>glowRadius</key><real>4</real>\n"),
         {"key 'glowRadius': found an unknown key, expected a key of the particle reader"}, "2.5 (770, 1)"},
        {"real.plist", plist(source + "\t<key>duration</key><real>long</real>\n"),
         {"key 'duration': found 'long', expected a number"}, "0.0 (770, 1)"},
        {"text.plist", plist(source + "\t<key>duration</key><string>2,5</string>\n"),
         {"key 'duration': found '2,5', expected a number"}, "2.0 (770, 1)"},
        {"integer.plist", plist("\t<key>duration</key><real>2.5</real>\n\t<key>blendFuncSource</key><integer>77O</integer>\n"),
         {"key 'blendFuncSource': found '77O', expected an integer"}, "2.5 (77, 1)"},
        {"frames.plist",
         plist(good + "\t<key>frames</key><dict><key>first</key><dict><key>lifeTimeIndex</key><real>0.5</real>"
                      "<key>colr</key><dict/></dict></dict>\n"),
         {"key 'frames/first/colr': found an unknown key, expected 'color'"}, "2.5 (770, 1)"},
    };
}

// Each file is loaded twice; the systems then run for a while.
const char* const kGame = R"(
import C_object as C
keep = []
frames = 0

def Start():
    scene = C.CScene()
    for name in FILES:
        for load in range(2):
            spark = C.CParticleSystemQuad(filePath=name)
            scene.AddChild(spark)
            keep.append(spark)
        event('%s %.1f %s' % (name, spark.GetDuration(), spark.GetBlendFunc()))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(seconds):
    global frames
    frames += 1
    return 1 if frames == 60 else 0
)";

TEST(ParticlePlistMistakesEndToEnd, EachMistakeLogsOneLineNamingTheFileAndTheKey) {
    GameRoot root;
    expectFileMistakes(root, cases(), kGame, 2,
                       {"spark = C.CParticleSystemQuad(filePath=name)"});
}

}  // namespace
}  // namespace apptest
