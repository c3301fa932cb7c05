// Mistakes a game's author makes in a sprite-sheet plist, loaded by the real program: a key the
// reader does not know, a value it cannot read and a key without its value each log one line
// naming the file, the frame or the metadata, and the key, once per load; the frames come out
// as the reader makes them of the file.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/FileMistakeCases.h"

namespace apptest {
namespace {

// Builds small sheets that each differ from a correct one in a single respect, apart from the
// format-0 sheet with its two mistakes, and loads them all in one game. Each case pairs the
// sheet's text with the log messages it must cause and with what the game then reads of frame 'a'.
// The game removes that frame after each sheet; otherwise a sheet that yields no frame would be
// answered with the one left by the sheet before.
const char* const kFrame = "<key>frame</key><string>{{0,0},{32,16}}</string>"
                           "<key>offset</key><string>{0,0}</string>"
                           "<key>rotated</key><false/>"
                           "<key>sourceSize</key><string>{32,16}</string>";

// Puts the frame records and the metadata keys into their dictionaries, while top lands beside the
// two, inside the outermost dictionary. The texture name is supplied here, but the format is left
// to the caller, since some cases vary it.
std::string sheet(const std::string& frames, const std::string& metadata, const std::string& top = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>frames</key>\n\t<dict>\n" + frames + "\t</dict>\n"
           "\t<key>metadata</key>\n\t<dict>\n\t\t<key>textureFileName</key><string>block.png</string>\n" +
           metadata + "\t</dict>\n" + top + "</dict>\n</plist>\n";
}

// The key is fixed to 'a' because the game asks for the frame by that name.
std::string frame(const std::string& keys) { return "\t\t<key>a</key><dict>" + keys + "</dict>\n"; }

std::vector<FileMistakeCase> cases() {
    const std::string format2 = "\t\t<key>format</key><integer>2</integer>\n";
    const std::string plain = std::string(kFrame);
    // Changes the first match in a fresh copy of the correct keys, so the cases do not affect each
    // other. The offset case has to include the string tags, since a bare {0,0} would match inside
    // the frame's rectangle first. Text that is not found makes replace throw instead of giving an
    // unchanged sheet.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string keys = plain;
        keys.replace(keys.find(from), from.size(), to);
        return keys;
    };
    // An unreadable value mostly costs only itself: a bad offset leaves the rectangle at 32 by 16,
    // and a bad rectangle reads as zeros. A key without a value and an unknown format cost the
    // whole frame, hence None. In the format-0 sheet x falls back to 0 while width and height stay
    // 8, and the rotated key is not taken, so the last figure is 0 despite the true.
    return {
        {"clean.plist", sheet(frame(plain), format2), {}, "(0.0, 0.0, 32.0, 16.0) 0"},
        {"frme.plist", sheet(frame(replaced("<key>frame</key>", "<key>frme</key>")), format2),
         {"frame 'a', key 'frme': found an unknown key, expected 'frame'"}, "(0.0, 0.0, 0.0, 0.0) 0"},
        {"rect.plist", sheet(frame(replaced("{{0,0},{32,16}}", "{{0,0},{32}}")), format2),
         {"frame 'a', key 'frame': found '{{0,0},{32}}', expected a rectangle as {{x,y},{w,h}}"},
         "(0.0, 0.0, 0.0, 0.0) 0"},
        {"offset.plist", sheet(frame(replaced("<string>{0,0}</string>", "<string>{3;4}</string>")), format2),
         {"frame 'a', key 'offset': found '{3;4}', expected two numbers as {a,b}"}, "(0.0, 0.0, 32.0, 16.0) 0"},
        {"rotated.plist", sheet(frame(replaced("<false/>", "<string>true</string>")), format2),
         {"frame 'a', key 'rotated': found <string>, expected <true/> or <false/>"}, "(0.0, 0.0, 32.0, 16.0) 0"},
        {"novalue.plist", sheet(frame(replaced("<false/>", "")), format2),
         {"frame 'a', key 'rotated': found no value, expected a value after the key"}, "None"},
        {"record.plist", sheet(frame(plain) + "\t\t<key>b</key><string>b.png</string>\n", format2),
         {"frame 'b': found <string>, expected a dictionary"}, "(0.0, 0.0, 32.0, 16.0) 0"},
        {"size.plist", sheet(frame(plain), format2 + "\t\t<key>Size</key><string>{64,64}</string>\n"),
         {"metadata, key 'Size': found an unknown key, expected 'size'"}, "(0.0, 0.0, 32.0, 16.0) 0"},
        {"format.plist", sheet(frame(plain), "\t\t<key>format</key><integer>4</integer>\n"),
         {"metadata, key 'format': found '4', expected 0, 1, 2 or 3"}, "None"},
        {"top.plist", sheet(frame(plain), format2, "\t<key>texturePath</key><string>block.png</string>\n"),
         {"key 'texturePath': found an unknown key, expected 'frames' or 'metadata'"},
         "(0.0, 0.0, 32.0, 16.0) 0"},
        {"format0.plist",
         sheet(frame("<key>x</key><real>one</real><key>y</key><real>0</real><key>width</key><real>8</real>"
                     "<key>height</key><real>8</real><key>originalWidth</key><integer>8</integer>"
                     "<key>originalHeight</key><integer>8</integer><key>rotated</key><true/>"),
               "\t\t<key>format</key><integer>0</integer>\n"),
         {"frame 'a', key 'x': found 'one', expected a number",
          "frame 'a', key 'rotated': found an unknown key, expected a key of a format-0 frame"},
         "(0.0, 0.0, 8.0, 8.0) 0"},
    };
}

// Each sheet is loaded twice (the second load finds it loaded), then its frame 'a' is read and
// dropped for the next sheet's.
const char* const kGame = R"(
import C_object as C
cache = C.CSpriteFrameCache.GetInstance()

def Start():
    for name in FILES:
        for load in range(2):
            cache.AddSpriteFramesWithFile(name)
        frame = cache.GetSpriteFrameByName('a')
        event('%s %s' % (name, 'None' if frame is None else '%s %s' % (frame.GetRect(), frame.IsRotated())))
        cache.RemoveSpriteFrameWithName('a')

def Loop(seconds):
    return 1
)";

TEST(SheetPlistMistakesEndToEnd, EachMistakeLogsOneLineNamingTheFileTheFrameAndTheKey) {
    GameRoot root;
    // The game loops over FILES, which its own text does not define. The quoted call has to match
    // the statement in the game letter for letter.
    expectFileMistakes(root, cases(), kGame, 1,
                       {"cache.AddSpriteFramesWithFile(name)"});
}

}  // namespace
}  // namespace apptest
