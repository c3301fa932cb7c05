// A pack list with lines that name no pack, loaded by the real program: each such line logs
// one line naming the list, the line and what the file is, the call still answers 1 and the
// packs that are good load. A binary file handed over as a list shows its "names" escaped and
// cut, not as raw bytes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

struct Case {
    const char* line;   // as the list names it
    const char* bytes;  // a Python expression for the file's bytes; None for no file
    const char* found;  // what the line says it found
};

// Whether the text is UTF-8 without control characters: what a shown name may hold (bytes of a
// binary file that happen to spell a letter stay that letter; the rest are escaped).
bool printableText(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                                     : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || at + length > text.size() || (length == 1 && (lead < 0x20 || lead == 0x7F))) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return false;
        at += length;
    }
    return true;
}

// pack(count, index offset, data start) is a 32-byte header.
const std::vector<Case> kCases = {
    {"gone.pak", "None", "no file 'gone.pak'"},
    {"short.pak", "b'PACK' + bytes(16)", "'short.pak' of 20 bytes, no larger than a pack's 32-byte header"},
    {"header.pak", "pack(1, 32, 32)", "'header.pak' of 32 bytes, no larger than a pack's 32-byte header"},
    {"game.zip", "b'PK\\x03\\x04' + bytes(60)", "'game.zip' starting with 'PK\\x03\\x04' instead of 'PACK'"},
    {"notes.txt", "b'one pack a line\\n' * 4", "'notes.txt' starting with 'one ' instead of 'PACK'"},
    {"empty.pak", "pack(0, 32, 32) + bytes(16)", "'empty.pak' with no entries"},
    {"index.pak", "pack(3, 40, 32) + bytes(40)", "'index.pak' whose index of 3 entries at 40 lies outside its 72 bytes"},
    {"below.pak", "pack(1, 8, 32) + bytes(16)", "'below.pak' whose index of 1 entries at 8 lies outside its 48 bytes"},
    {"data.pak", "pack(1, 32, 900) + bytes(16)", "'data.pak' whose entry data start 900 lies outside its 48 bytes"},
};

const char* const kGame = R"(
import os, struct, zipfile
import C_sys

def pack(count, index, data):
    return struct.pack('<4sIIIII8s', b'PACK', count, index, data, 0, 0, b'')

def write_good_pack(path, name, content):
    # One plain entry: the header, the content, then the index entry (id, offset, sizes).
    h, k, text = 0, 1, name.lower().encode()
    for c in text:
        h = (((c * k + h) & 0xFFFFFFFF) % 0x8000000B) * -17 & 0xFFFFFFFF
        k += 1
    entry = struct.pack('<IIII', h ^ 0x12345678, 32, len(content), len(content))
    with open(path, 'wb') as out:
        out.write(pack(1, 32 + len(content), 32) + content + entry)

def Start():
    lines = []
    for line, content in CASES:
        if content is not None:
            with open('../Resources/' + line, 'wb') as out:
                out.write(content)
        lines.append(line)
    write_good_pack('../Resources/good.pak', 'hello.txt', b'hello from the pack')
    with open('../Resources/packs.txt', 'w') as out:
        out.write('\n'.join(lines[:2] + ['good.pak', ''] + lines[2:]) + '\n')
    event('answer %d' % C_sys.LoadPackageFiles('packs.txt'))
    event('read %r' % C_sys.LoadFile('hello.txt'))
    # A long binary line, then an FLS archive, named where a list goes.
    with open('../Resources/binary.txt', 'wb') as out:
        out.write(bytes(range(1, 10)) + b'\xff' * 300 + b'\n')
    event('binary %d' % C_sys.LoadPackageFiles('binary.txt'))
    with zipfile.ZipFile('../Resources/game.zip', 'w') as archive:
        archive.writestr('main.py', bytes(range(256)) * 4)
    C_sys.Zip2Fls('../Resources/game.zip', '../Resources/data.fls')
    event('fls %d' % C_sys.LoadPackageFiles('data.fls'))

def Loop(seconds):
    return 1
)";

TEST(PackListMistakesEndToEnd, EachLineNamingNoPackLogsWhatItFoundAndTheGoodPackLoads) {
    GameRoot root;
    std::string cases = "CASES = [\n";
    for (const Case& c : kCases) cases += std::string("    ('") + c.line + "', " + c.bytes + "),\n";
    root.writeGame(kGame + cases + "]\n");
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{"answer 1", "read b'hello from the pack'", "binary 1", "fls 1"}))
        << result.output;

    const std::string list = root.path() + "/bin/../Resources/packs.txt";
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        // Lines 3 and 4 are the good pack and a blank line.
        const std::size_t line = i < 2 ? i + 1 : i + 3;
        expected.push_back(list + ", line " + std::to_string(line) + ": found " + kCases[i].found +
                           ", expected a PACK file, py stack:");
    }
    EXPECT_EQ(linesContaining(result.output, "packs.txt, line"), expected) << result.output;

    const std::string binary = "\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\x09" + [] {
        std::string ff;
        for (int i = 0; i < 15; ++i) ff += "\\xFF";
        return ff;
    }() + "... (309 bytes)";
    EXPECT_EQ(linesContaining(result.output, "binary.txt, line"),
              (std::vector<std::string>{root.path() + "/bin/../Resources/binary.txt, line 1: found no file '" +
                                        binary + "', expected a PACK file, py stack:"}))
        << result.output;
    EXPECT_EQ(linesContaining(result.output, "hash path:" + binary.substr(0, 20)),
              (std::vector<std::string>{"hash path:" + binary + " exceed MAX_PATH"}))
        << result.output;

    // The archive's lines are named, each in a line of printable text no longer than a name
    // cut to be read.
    const std::vector<std::string> fls = linesContaining(result.output, "data.fls, line ");
    EXPECT_FALSE(fls.empty()) << result.output;
    for (const std::string& line : linesContaining(result.output, "exceed MAX_PATH")) {
        EXPECT_LE(line.size(), 160u) << line;
        EXPECT_TRUE(printableText(line)) << line;
    }
    for (const std::string& line : fls) {
        EXPECT_LE(line.size(), root.path().size() + 260u) << line;
        EXPECT_NE(line.find(", expected a PACK file"), std::string::npos) << line;
        EXPECT_TRUE(printableText(line)) << line;
    }
}

// A name is read from where the packs loaded now put it: a loose file read before a pack that
// holds the name is loaded, and the pack's entry once the packs are replaced by none.
TEST(PackListMistakesEndToEnd, ReadsFollowThePacksLoadedLast) {
    GameRoot root;
    root.writeGame(std::string(kGame) + R"(
CASES = []
def Start():
    with open('../Resources/level.txt', 'w') as out:
        out.write('loose')
    write_good_pack('../Resources/level.pak', 'level.txt', b'packed')
    with open('../Resources/packs.txt', 'w') as out:
        out.write('level.pak\n')
    with open('../Resources/none.txt', 'w') as out:
        out.write('\n')
    event('before %r' % C_sys.LoadFile('level.txt'))
    C_sys.LoadPackageFiles('packs.txt')
    event('with the pack %r' % C_sys.LoadFile('level.txt'))
    C_sys.LoadPackageFiles('none.txt')
    event('without %r' % C_sys.LoadFile('level.txt'))
)");
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{"before b'loose'", "with the pack b'packed'", "without b'loose'"}))
        << result.output;
}

}  // namespace
}  // namespace apptest
