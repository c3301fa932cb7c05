#include "tests/app/FileMistakeCases.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace apptest {

void expectFileMistakes(GameRoot& root, const std::vector<FileMistakeCase>& cases, const std::string& game,
                        int reportedLoads) {
    const std::filesystem::path resources = std::filesystem::path(root.path()) / "Resources";
    std::filesystem::copy_file(std::filesystem::path(ZQ_SOURCE_ROOT) / "sample" / "Resources" / "block.png",
                               resources / "block.png", std::filesystem::copy_options::skip_existing);
    std::string files = "FILES = [";
    std::vector<std::string> events;
    for (const FileMistakeCase& c : cases) {
        std::ofstream(resources / c.file, std::ios::binary) << c.text;
        files += "'" + c.file + "', ";
        events.push_back(c.file + " " + c.answers);
    }
    root.writeGame(files + "]\n" + game);
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), events) << result.output;
    for (const FileMistakeCase& c : cases) {
        const std::string file = root.path() + "/bin/../Resources/" + c.file;
        std::vector<std::string> expected;
        for (int load = 0; load < reportedLoads; ++load)
            for (const std::string& line : c.lines) expected.push_back(file + ", " + line);
        EXPECT_EQ(linesContaining(result.output, "/" + c.file + ", "), expected) << c.file;
    }
    EXPECT_EQ(linesContaining(result.output, "Traceback").size(), 0u) << result.output;
}

}  // namespace apptest
