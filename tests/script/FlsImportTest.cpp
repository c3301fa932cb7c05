/*
 * Packs a few Python modules into an archive in the test folder, makes it the script search path
 * and imports from it. Both archive tests keep that order: makeArchive, setScriptSearchPath, then
 * Python code whose asserts do most of the checking. One of them changes a byte of the archive
 * before setting the path. The last test puts a plain folder and a text file on the path instead.
 */
#include "ScriptTestHost.h"
#include "files/fls/FlsExports.h"
#include "script/Interpreter.h"

namespace engine::testing {
namespace {

class FlsImportTest : public ScriptTest {
protected:
    // A zip made with Python's zipfile (stored, so an entry's bytes can be spoiled), then
    // converted by the file layer's converter.
    std::string makeArchive() {
        run(R"(
import zipfile
with zipfile.ZipFile('scripts.zip', 'w', zipfile.ZIP_STORED) as z:
    z.writestr('pkg/__init__.py', 'NAME = "pkg"\nfrom . import helper\n')
    z.writestr('pkg/helper.py', 'def twice(x):\n    return 2 * x\n')
    z.writestr('pkg/sub/__init__.py', 'DEPTH = 2\n')
    z.writestr('plain.py', 'import pkg\nVALUE = pkg.helper.twice(21)\n')
    z.writestr('broken.py', 'SPOIL_ME = 1\n')
    z.writestr('fails.py', 'def f():\n    return 1 / 0\n')
)");
        const std::string fls = (folder_ / "data.fls").string();
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns a string.
        EXPECT_EQ(FlsZip2FlsExport((folder_ / "scripts.zip").string().c_str(), fls.c_str()), 1);
        return fls;
    }
};

TEST_F(FlsImportTest, ImportsPackagesAndModulesFromTheArchive) {
    const std::string fls = makeArchive();
    ASSERT_TRUE(Python::setScriptSearchPath(fls));
    run(R"(
import sys, plain, pkg.sub
assert sys.path[0].endswith('data.fls')
assert plain.VALUE == 42
assert pkg.NAME == 'pkg' and pkg.sub.DEPTH == 2
assert plain.__file__.endswith('data.fls/plain.py'), plain.__file__
assert pkg.__path__[0].endswith('data.fls/pkg')
import json                                  # the standard library stays reachable
import traceback, fails
try:
    fails.f()
except ZeroDivisionError:
    text = traceback.format_exc()
assert 'return 1 / 0' in text, text          # sources of archive modules show in tracebacks
)");
}

TEST_F(FlsImportTest, ABadCrcFailsTheImport) {
    const std::string fls = makeArchive();
    std::string bytes = readFile(fls);
    const size_t at = bytes.find("SPOIL_ME = 1");
    ASSERT_NE(at, std::string::npos);
    // Index 11 is the digit after the eleven characters "SPOIL_ME = ". Swapping one byte for
    // another leaves all sizes and offsets as they were, so only a check of the entry's content
    // can notice.
    bytes[at + 11] = '2';
    {
        std::FILE* out = std::fopen(fls.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    ASSERT_TRUE(Python::setScriptSearchPath(fls));
    run(R"(
try:
    import broken
    outcome = 'imported'
except ImportError as e:
    outcome = str(e)
import plain                                 # the other entries still import
)");
    EXPECT_NE(evalText("outcome").find("broken.py"), std::string::npos) << evalText("outcome");
}

TEST_F(FlsImportTest, OtherPathEntriesAreLeftToTheStandardFinders) {
    run(R"(
import os, sys
os.mkdir('scripts')
with open('scripts/loose.py', 'w') as f:
    f.write('X = 1\n')
with open('notes.txt', 'w') as f:
    f.write('not an archive')
)");
    ASSERT_TRUE(Python::setScriptSearchPath((folder_ / "scripts").string()));
    run("import sys\nsys.path.append('notes.txt')\nimport loose\nassert loose.X == 1");
    // A missing name makes Python try each path entry in turn, notes.txt included, so a file that
    // is no archive must end in a plain ImportError.
    run("try:\n    import nothing_here\nexcept ImportError:\n    pass");
}

}  // namespace
}  // namespace engine::testing
