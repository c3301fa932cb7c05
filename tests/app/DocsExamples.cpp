#include "tests/app/DocsExamples.h"

#include <sstream>

namespace apptest {

// The marked blocks of the guide: path -> text.
std::map<std::string, std::string> guideExamples() {
    std::ifstream in(std::string(ZQ_SOURCE_ROOT) + "/docs/README.md");
    std::map<std::string, std::string> examples;
    std::string line, path;
    bool inBlock = false;
    const std::string marker = "<!-- example: ";
    while (std::getline(in, line)) {
        if (inBlock) {
            if (line.rfind("```", 0) == 0) {
                inBlock = false;
                path.clear();
            } else {
                examples[path] += line + "\n";
            }
        } else if (line.rfind(marker, 0) == 0) {
            path = line.substr(marker.size(), line.find(" -->") - marker.size());
        } else if (!path.empty() && line.rfind("```", 0) == 0) {
            inBlock = true;
        }
    }
    return examples;
}

// The lines where a reader of a hand-written file says what it found and what it expected.
std::vector<std::string> fileMistakes(const std::string& log) {
    std::vector<std::string> mistakes;
    for (const std::string& line : linesContaining(log, ": found "))
        if (line.find(", expected ") != std::string::npos) mistakes.push_back(line);
    return mistakes;
}

// The lines of a page block, one a line, with "<game root>" made the root's path when given.
std::vector<std::string> pageLines(const std::string& block, const std::string& root) {
    std::vector<std::string> lines;
    std::istringstream in(block);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = root.empty() ? std::string::npos : line.find("<game root>");
        if (at != std::string::npos) line.replace(at, std::string("<game root>").size(), root);
        lines.push_back(line);
    }
    return lines;
}

std::string withoutLine(std::string text, const std::string& start) {
    const std::size_t at = text.rfind('\n' + start) + 1;
    if (at == 0) {
        ADD_FAILURE() << "no line starts with " << start;
        return text;
    }
    return text.erase(at, text.find('\n', at) + 1 - at);
}

std::string checkAtFrame(const std::string& module, int frame, const std::string& body) {
    return "import " + module + "\nframes = 0\ndef Start():\n    " + module +
           ".Start()\ndef Loop(seconds):\n    global frames\n    frames += 1\n    if frames < " +
           std::to_string(frame) + ":\n        return 0\n" + body + "    return 1\n";
}

// window_colours(): the last frame's colour ('rrggbb') at a window point, y up.
extern const char* const kWindowColours = R"(
import C_ext
def window_colours():
    pixels = C_ext.GetBitmap(960, 640)  # BGRA rows from the top
    def colour(x, y):
        at = ((639 - y) * 960 + x) * 4
        return '%02x%02x%02x' % (pixels[at + 2], pixels[at + 1], pixels[at])
    return colour
)";

// What a game's print() writes, one event a line, for the examples that print.
extern const char* const kPrintedLines = R"(
import sys
class Printed(object):
    def __init__(self):
        self.lines, self.partial = [], ''
    def write(self, text):
        self.partial += text
        *done, self.partial = self.partial.split('\n')
        for line in done:
            self.lines.append(line)
            event(line)
    def flush(self):
        pass
printed = Printed()
sys.stdout = printed
)";

void DocsExamples::expectPrintsAsThePageShows(const std::string& module, const std::string& last,
                                              const std::string& shown) {
    const std::vector<std::string> events = run(std::string(kPrintedLines) + "import " + module + R"(
frames = 0
def Start():
    pass
def Loop(seconds):
    global frames
    frames += 1
    )" + module + R"(.poll()
    return 1 if any(line.startswith(')" + last + R"(') for line in printed.lines) or frames > 1200 else 0
)");
    EXPECT_EQ(events, pageLines(examples.at(shown)));
}

}  // namespace apptest
