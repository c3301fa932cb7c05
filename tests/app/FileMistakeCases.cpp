/*
 * Writes a set of faulty resource files, runs one game over them and checks the outcome from two
 * sides: the event the script records for each file, and the error lines the program prints, with
 * the script stack under them. A single run serves every case, so the output is matched per file
 * by its name.
 */
#include "tests/app/FileMistakeCases.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/app/SampleGameText.h"

namespace apptest {

// A case with no lines must print nothing that holds its file name between "/" and ", ".
void expectFileMistakes(GameRoot& root, const std::vector<FileMistakeCase>& cases, const std::string& game,
                        int reportedLoads, const std::vector<std::string>& loadingCalls) {
    const std::filesystem::path resources = std::filesystem::path(root.path()) / "Resources";
    std::filesystem::copy_file(std::filesystem::path(ZQ_SOURCE_ROOT) / "sample" / "Resources" / "block.png",
                               resources / "block.png", std::filesystem::copy_options::skip_existing);
    std::string files = "FILES = [";
    std::vector<std::string> events;
    for (const FileMistakeCase& c : cases) {
        std::ofstream(resources / c.file, std::ios::binary) << c.text;
        // The comma left after the last name is valid in a Python list.
        files += "'" + c.file + "', ";
        events.push_back(c.file + " " + c.answers);
    }
    root.writeGame(files + "]\n" + game);
    const RunResult result = runToCleanEnd(root);
    // Read back after the run, so that line numbers are counted in the script as it was written,
    // with FILES in front.
    EXPECT_EQ(root.events(), events) << result.output;
    // The stack that follows a line, as the game's call that loaded the file shows in it.
    const std::string main = readText(std::filesystem::path(root.path()) / "Data" / "main.py");
    std::vector<std::string> stacks;
    for (const std::string& call : loadingCalls)
        stacks.push_back(", py stack:\n: Recent Traceback:  File \"" + root.path() + "/bin/../Data/main.py\", line " +
                         std::to_string(scriptLineOf(main, call)) + ", in Start\n    " + call + "\n");
    std::size_t mistakes = 0;
    for (const FileMistakeCase& c : cases) {
        const std::string file = root.path() + "/bin/../Resources/" + c.file;
        std::vector<std::string> expected;
        // The whole list repeats per load: lines a, b with reportedLoads 2 are expected as a, b,
        // a, b.
        for (int load = 0; load < reportedLoads; ++load)
            for (const std::string& line : c.lines) expected.push_back(file + ", " + line + ", py stack:");
        EXPECT_EQ(linesContaining(result.output, "/" + c.file + ", "), expected) << c.file;
        for (const std::string& line : c.lines) {
            const std::string head = file + ", " + line;
            // Finds the first printing only, so a later load's stack is not compared here.
            const std::size_t at = result.output.find(head + ", py stack:");
            if (at == std::string::npos) continue;  // told above
            bool named = false;
            for (const std::string& stack : stacks) named = named || result.output.compare(at + head.size(), stack.size(), stack) == 0;
            EXPECT_TRUE(named) << head << " should name the loading call:\n" << result.output.substr(at, 600);
        }
        mistakes += expected.size();
    }
    // No script raised: the only stacks are the mistakes' own.
    EXPECT_EQ(linesContaining(result.output, "Traceback").size(), mistakes) << result.output;
}

}  // namespace apptest
