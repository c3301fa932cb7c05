// The memory-mapped engine log on a disk without room for it: the program keeps running (no
// SIGBUS on the first write to a page the disk cannot hold) and the log goes on in plain writes.
// The logging runs in a fresh process: a small tmpfs mounted in a mount namespace of its own
// where that is allowed, and under a file-size limit in every case.
#include "engine/base/Log.h"
#include "engine/base/LogFile.h"

#include "LogTestFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace engine {
namespace {

using Common::Detail::CLog;
using MappedLogFullDisk = testing::LogTestFolder;

constexpr const char* kFolderVariable = "ZQ_SMALL_DISK";

// Run only by TheProgramKeepsLoggingInPlainWrites, in a process of its own.
TEST_F(MappedLogFullDisk, DISABLED_LogsOnTheSmallDisk) {
    const char* folder = std::getenv(kFolderVariable);
    ASSERT_NE(folder, nullptr);
    ::testing::internal::CaptureStdout();
    CLog::getInstance().configure(std::string(folder) + "/EngineLog.txt", false, true, 0, true);
    // 3,000 records of about 100 bytes: far past the 64 KiB the disk holds.
    for (int i = 0; i < 3000; ++i) log("line %04d %s", i, std::string(80, 'x').c_str());
    drainLog();
    ::testing::internal::GetCapturedStdout();
    const std::string text = readFile(std::string(folder) + "/EngineLog.txt");
    EXPECT_NE(text.find("] line 0000 xxx"), std::string::npos);
    EXPECT_NE(text.find("] line 0300 xxx"), std::string::npos);
    EXPECT_LE(text.size(), 64u * 1024);
}

bool writeText(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY);
    const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ::close(fd);
    return ok;
}

// In a forked (single-threaded) child: a mount namespace of its own, as root or through a user
// namespace, with a 64 KiB tmpfs on the folder.
bool mountSmallDisk(const std::string& folder) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        writeText("/proc/self/setgroups", "deny");
        if (!writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
}

enum class SmallDisk { Tmpfs, SizeLimit };

// The exit status of the inner test run on the small disk; -1 when no tmpfs may be mounted.
int runOnSmallDisk(SmallDisk disk, const std::string& folder) {
    int ready[2];
    if (::pipe(ready) != 0) return -2;
    const pid_t child = fork();
    if (child == 0) {
        ::close(ready[0]);
        const bool mounted = disk == SmallDisk::SizeLimit || mountSmallDisk(folder);
        const char answer = mounted ? 1 : 0;
        static_cast<void>(::write(ready[1], &answer, 1));
        if (!mounted) _exit(0);
        if (disk == SmallDisk::SizeLimit) {
            ::signal(SIGXFSZ, SIG_IGN);  // what a full disk answers: the write fails, nothing more
            const rlimit size{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &size);
        }
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        ::setenv(kFolderVariable, folder.c_str(), 1);
        ::execl("/proc/self/exe", "zq_base_tests", "--gtest_also_run_disabled_tests",
                "--gtest_filter=MappedLogFullDisk.DISABLED_LogsOnTheSmallDisk", static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(ready[1]);
    char answer = 0;
    const bool told = ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!told || !answer) return -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

TEST_F(MappedLogFullDisk, TheProgramKeepsLoggingInPlainWrites) {
    for (SmallDisk disk : {SmallDisk::Tmpfs, SmallDisk::SizeLimit}) {
        const std::string folder = (folder_ / (disk == SmallDisk::Tmpfs ? "tmpfs" : "limited")).string();
        std::filesystem::create_directories(folder);
        const int status = runOnSmallDisk(disk, folder);
        if (status == -1) {
            std::printf("no tmpfs may be mounted here: the size limit stands for the small disk\n");
            continue;
        }
        EXPECT_NE(status, 128 + SIGBUS);
        EXPECT_EQ(status, 0) << (disk == SmallDisk::Tmpfs ? "tmpfs" : "size limit");
    }
}

}  // namespace
}  // namespace engine
