// C_sys.UnZipFile and UnZipFileAsync from a game's scripts on archives that cannot be extracted:
// each answers as it always did (0; the callback's own text) and logs one line naming the archive,
// the reason (or the entry that failed and why) and the script line that asked.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// One failing extraction. The first test turns each row into a script call, an expected answer and
// an expected log line.
struct UnzipCase {
    const char* archive;  // under the game root, made by the script's fixtures
    const char* target;   // the folder extracted into, under the game root
    const char* reason;   // what the line says after the archive's path ("<root>" stands for it)
};

// Each archive name appears once, so each generated call is a distinct script line that can be
// looked up by its text. The script makes no none.zip, which is what its row needs. good.zip is a
// sound archive: its row fails because of the target, a plain file where a folder has to be.
const UnzipCase kCases[] = {
    {"none.zip", "out", "the file is missing"},
    {"notes.zip", "out", "not a zip archive"},
    {"folder.zip", "out", "it is a folder, not a zip archive"},
    {"empty.zip", "out", "the archive holds no entries"},
    {"crc.zip", "out", "entry 'a.txt': its data does not match its CRC checksum"},
    {"deflate.zip", "out", "entry 'b.txt': its compressed data is corrupt"},
    {"method.zip", "out", "entry 'c.txt': its compression method 14 is not supported"},
    {"good.zip", "blocker", "entry 'dir/a.txt': '<root>/blocker' is a file, not a folder"},
};

// The script's fixtures: archives that each go wrong in one way, written with Python's zipfile.
const char* const kFixtures = R"(
import C_sys, os, zipfile
ROOT = os.path.abspath('..')
def patched(name, entry, data, method, change):
    path = ROOT + '/' + name
    with zipfile.ZipFile(path, 'w', method) as archive:
        archive.writestr(entry, data)
    raw = bytearray(open(path, 'rb').read())
    change(raw)
    open(path, 'wb').write(bytes(raw))
def data_start(raw):  # the first entry's data, after its local header
    return 30 + int.from_bytes(raw[26:28], 'little') + int.from_bytes(raw[28:30], 'little')
def flip_data(raw):
    raw[data_start(raw)] ^= 0x20
def bad_block(raw):  # a block type of 3, which no deflate stream has
    raw[data_start(raw)] = 0xff
def method_14(raw):  # LZMA, in the local header and the directory record
    raw[8:10] = (14).to_bytes(2, 'little')
    central = raw.index(b'PK\x01\x02')
    raw[central + 10:central + 12] = (14).to_bytes(2, 'little')
def make_fixtures():
    open(ROOT + '/notes.zip', 'w').write('hello')
    os.makedirs(ROOT + '/folder.zip', exist_ok=True)
    zipfile.ZipFile(ROOT + '/empty.zip', 'w').close()
    patched('crc.zip', 'a.txt', b'hello world', zipfile.ZIP_STORED, flip_data)
    patched('deflate.zip', 'b.txt', b'hello ' * 50, zipfile.ZIP_DEFLATED, bad_block)
    patched('method.zip', 'c.txt', b'hello', zipfile.ZIP_STORED, method_14)
    with zipfile.ZipFile(ROOT + '/good.zip', 'w') as archive:
        archive.writestr('dir/a.txt', b'fine')
    open(ROOT + '/blocker', 'w').write('a file where a folder should be')
)";

// Replaces each "<root>", whose length is the 6 below: with root /tmp/g, '<root>/blocker' becomes
// '/tmp/g/blocker'. The search resumes at the start of the text just put in, so root must not
// itself contain "<root>", or the loop would not end.
std::string withRoot(std::string text, const std::string& root) {
    for (std::size_t at = text.find("<root>"); at != std::string::npos; at = text.find("<root>", at))
        text.replace(at, 6, root);
    return text;
}

// "ERROR: <method>: <archive>: <reason>, py stack:" and the stack down to the script's call.
std::string failureLine(const std::string& method, const std::string& root, const UnzipCase& c,
                        const std::string& script, const std::string& call) {
    // The call must be the script's whole line without its indentation, because the traceback
    // quotes the source line that way and the line number is found by the same text. The single
    // frame, "in Start", fits only calls made directly from Start.
    return "ERROR: " + method + ": " + root + "/" + c.archive + ": " + withRoot(c.reason, root) +
           ", py stack:\n: Recent Traceback:  File \"" + root + "/bin/../Data/main.py\", line " +
           std::to_string(scriptLineOf(script, call)) + ", in Start\n    " + call + "\n";
}

TEST(UnzipFailuresEndToEnd, EachFailedExtractionAnswersZeroAndNamesTheArchiveAndTheReason) {
    GameRoot root;
    // The fixtures are made first in Start, before the extraction lines that the loop below
    // appends to the same function.
    std::string script = std::string("import init\n") + kEventHelper + kFixtures + "def Start():\n    make_fixtures()\n";
    std::vector<std::string> calls, answers;
    // The three lists stay in step: calls[i] and answers[i] belong to kCases[i]. For none.zip the
    // script gains the call on ROOT + '/none.zip' and then event('none.zip %d' % answer), which
    // should log "none.zip 0".
    for (const UnzipCase& c : kCases) {
        calls.push_back(std::string("answer = C_sys.UnZipFile(ROOT + '/") + c.archive + "', ROOT + '/" + c.target +
                        "', 1)");
        script += "    " + calls.back() + "\n    event('" + c.archive + " %d' % answer)\n";
        answers.push_back(std::string(c.archive) + " 0");
    }
    // The synchronous calls have all answered by the time Start returns, so the first Loop can end
    // the run.
    script += "def Loop(seconds):\n    return 1\n";
    root.writeScript("init.py", "");
    root.writeScript("main.py", script);
    // Set before the run, since the checks below read the error lines from stderrText alone.
    root.separateStreams();
    const RunResult result = runToCleanEnd(root);

    EXPECT_EQ(root.events(), answers) << result.stderrText;
    // Each line is matched whole, from "ERROR:" through the reason to the quoted call, and must
    // occur exactly once.
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const std::string line = failureLine("UnZipFile", root.path(), kCases[i], script, calls[i]);
        EXPECT_EQ(occurrencesOf(result.stderrText, line), 1u) << line << "\nin\n" << result.stderrText;
    }
    // The total catches what the loop cannot: an additional UnZipFile error with some other
    // wording.
    EXPECT_EQ(occurrencesOf(result.stderrText, "ERROR: UnZipFile: "), std::size(kCases)) << result.stderrText;
}

// The asynchronous form keeps its callback's texts and logs the same line beside them.
TEST(UnzipFailuresEndToEnd, TheAsynchronousFormKeepsItsCallbackTextsAndLogsTheSameLine) {
    GameRoot root;
    // These two texts are both pasted into the script and searched for in the expected stack, so
    // the two uses cannot drift apart.
    const std::string missing = "C_sys.UnZipFileAsync(ROOT + '/none.zip', ROOT + '/out', 1, answered, None)";
    const std::string corrupt = "C_sys.UnZipFileAsync(ROOT + '/crc.zip', ROOT + '/out', 1, answered, None)";
    // One callback slot: the second request starts once the first has answered.
    const std::string script = std::string("import init\n") + kEventHelper + kFixtures + R"(
def answered(ok, text):
    event('%d %s' % (ok, text.replace(ROOT, '<root>')))
    if len(open('../events.txt').read().splitlines()) == 1:
        second()
def first():
    )" + missing + R"(
def second():
    )" + corrupt + R"(
def Start():
    make_fixtures()
    first()
def Loop(seconds):
    return 1 if os.path.exists('../events.txt') and len(open('../events.txt').read().splitlines()) == 2 else 0
)";
    root.writeScript("init.py", "");
    root.writeScript("main.py", script);
    root.separateStreams();
    const RunResult result = runToCleanEnd(root);

    // The two texts name different things: a missing archive is named by its own path, a corrupt
    // entry by the path of the file being extracted, out/a.txt. The callback has already put
    // "<root>" in place of the real folder, so the expected texts hold wherever the root lies.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"0 Open file failed!:<root>/none.zip",
                                                       "0 Failed to read file to unzip!:<root>/out/a.txt"}))
        << result.stderrText;
    const std::string root_ = root.path();
    // Builds a stack two frames deep, the caller first and then the function that made the
    // request. callerLine comes with its four spaces of indentation, since a bare "first()" is
    // also found in "def first():"; substr(4) then drops them, as the traceback quotes the line
    // without them.
    const auto stackOf = [&](const std::string& call, const char* function, const char* caller,
                             const std::string& callerLine) {
        return ", py stack:\n: Recent Traceback:  File \"" + root_ + "/bin/../Data/main.py\", line " +
               std::to_string(scriptLineOf(script, callerLine)) + ", in " + caller + "\n    " + callerLine.substr(4) +
               "\n  File \"" + root_ + "/bin/../Data/main.py\", line " + std::to_string(scriptLineOf(script, call)) +
               ", in " + function + "\n    " + call + "\n";
    };
    const std::string missingLine = "ERROR: UnZipFileAsync: " + root_ + "/none.zip: the file is missing" +
                                    stackOf(missing, "first", "Start", "    first()");
    EXPECT_EQ(occurrencesOf(result.stderrText, missingLine), 1u) << missingLine << "\nin\n" << result.stderrText;
    // The match stops at "py stack:", leaving the frames below unchecked. This request is made by
    // second(), which the callback calls, so its stack does not begin with Start calling first()
    // as the one above does.
    const std::string corruptLine = "ERROR: UnZipFileAsync: " + root_ +
                                    "/crc.zip: entry 'a.txt': its data does not match its CRC checksum, py stack:\n";
    EXPECT_EQ(occurrencesOf(result.stderrText, corruptLine), 1u) << result.stderrText;
    // One line for each request, and no further error from either.
    EXPECT_EQ(occurrencesOf(result.stderrText, "ERROR: UnZipFileAsync: "), 2u) << result.stderrText;
}

}  // namespace
}  // namespace apptest
