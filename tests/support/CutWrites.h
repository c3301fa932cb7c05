#pragma once
// Cut writes of kept files: a writer runs in a forked child whose files may not grow past a
// given size, and either its writes fail there (as on a full disk: EFBIG, with SIGXFSZ ignored)
// or the child is killed at that point (by SIGXFSZ). Each case writes over a good file of the
// same name; afterwards the file must hold the good bytes or the whole new content, never a
// prefix or a mix, and a full disk must never be reported as success.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace zqtest {

enum class WriteCut { FullDisk, Killed };

inline const char* cutName(WriteCut cut) { return cut == WriteCut::FullDisk ? "full disk" : "killed"; }

struct CutOutcome {
    bool killed = false;           // the child ended at the limit (SIGXFSZ)
    bool reportedSuccess = false;  // the writer answered success
};

// Runs `write` in a forked child in which no file grows past `limit` bytes.
inline CutOutcome runCutWrite(WriteCut cut, uint64_t limit, const std::function<bool()>& write) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(60);
        // Killed: SIGXFSZ's default action ends the child at the write itself, which a sanitizer
        // cannot put off as it does a handler of the program's (TSan ran the writer on to its
        // failure report first); no core file.
        struct sigaction action {};
        action.sa_handler = cut == WriteCut::Killed ? SIG_DFL : SIG_IGN;
        sigaction(SIGXFSZ, &action, nullptr);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
        _exit(write() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    CutOutcome outcome;
    outcome.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
    outcome.reportedSuccess = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the file holds exactly these bytes; a failure tells the sizes, not the bytes.
inline ::testing::AssertionResult holdsBytes(const std::filesystem::path& path, const std::string& bytes) {
    const std::string now = readBytes(path);
    if (now == bytes) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << " holds " << now.size() << " other bytes than the "
                                         << bytes.size() << " expected";
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Names of the entries below a folder, relative to it.
inline std::set<std::string> entriesBelow(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.insert(std::filesystem::relative(entry.path(), folder).string());
    return names;
}

// Working files (of a replacement being written) left in a folder.
inline std::vector<std::string> workingFilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const std::string& name : entriesBelow(folder))
        if (name.find(".zqtmp") != std::string::npos) found.push_back(name);
    return found;
}

struct KeptFileCase {
    std::string name;
    // Lays out the inputs and the good file in the folder; answers the good file's path.
    std::function<std::string(const std::string& folder)> prepare;
    // Writes the new content over the good file; answers the writer's success report.
    std::function<bool(const std::string& folder)> write;
    // Blanks what two complete outputs may differ in (time stamps); none by default.
    std::function<void(std::string& bytes)> normalise;
};

class CutFolder {
public:
    CutFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zq-cut-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~CutFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Writes the case once whole to learn its new content, then cuts it at a few sizes (from one
// byte to one byte short of the new file, and between the good file's size and the new one's)
// by a full disk and by a kill, each in a fresh folder.
inline void expectCutWritesKeepFiles(const KeptFileCase& c) {
    SCOPED_TRACE(c.name);
    auto normalised = [&](std::string bytes) {
        if (c.normalise) c.normalise(bytes);
        return bytes;
    };
    std::string good, complete;
    {
        CutFolder folder;
        const std::string target = c.prepare(folder.path());
        good = readBytes(target);
        ASSERT_FALSE(good.empty());
        ASSERT_TRUE(c.write(folder.path()));
        complete = readBytes(target);
        ASSERT_NE(normalised(complete), normalised(good)) << "the new content must differ from the good one";
        EXPECT_TRUE(workingFilesIn(folder.path()).empty());
    }
    const uint64_t size = complete.size(), goodSize = good.size();
    std::vector<uint64_t> limits = {1, size / 4, size / 2, size * 3 / 4, size - 1};
    // Writers that update a copy of the good file are cut past the copy too.
    if (size > goodSize + 4) limits.insert(limits.end(), {goodSize + (size - goodSize) / 4, goodSize + (size - goodSize) / 2});
    for (WriteCut cut : {WriteCut::FullDisk, WriteCut::Killed}) {
        for (uint64_t limit : limits) {
            SCOPED_TRACE(std::string(cutName(cut)) + " at " + std::to_string(limit) + " of " + std::to_string(size));
            CutFolder folder;
            const std::string target = c.prepare(folder.path());
            const std::set<std::string> before = entriesBelow(folder.path());
            const CutOutcome outcome = runCutWrite(cut, limit, [&] { return c.write(folder.path()); });
            const std::string now = readBytes(target);
            const bool kept = now == good, whole = normalised(now) == normalised(complete);
            EXPECT_TRUE(kept || whole) << "a prefix or a mix of " << now.size() << " bytes";
            if (cut == WriteCut::FullDisk) {
                EXPECT_FALSE(outcome.killed);
                EXPECT_EQ(outcome.reportedSuccess, whole) << "the report must match what the file holds";
                EXPECT_EQ(entriesBelow(folder.path()), before) << "nothing is left beside the file";
            } else {
                EXPECT_TRUE(outcome.killed || outcome.reportedSuccess);
                // A killed writer may leave its working file, never anything under another name.
                std::set<std::string> after = entriesBelow(folder.path());
                for (const std::string& working : workingFilesIn(folder.path())) after.erase(working);
                EXPECT_EQ(after, before);
            }
        }
    }
}

}  // namespace zqtest
