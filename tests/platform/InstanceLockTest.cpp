#include "platform/InstanceLock.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace engine::platform {
namespace {

TEST(InstanceLock, SecondInstanceSeesTheLock)
{
    std::string name = "zq-test-instance/" + std::to_string(getpid());
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t first = fork();
    if (first == 0) {
        bool ok = acquireInstanceLock(name) == InstanceLockResult::Acquired;
        char byte = ok ? 1 : 0;
        (void)!write(ready[1], &byte, 1);
        (void)!read(done[0], &byte, 1);  // hold the lock until the parent has looked
        _exit(ok ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    EXPECT_EQ(acquireInstanceLock(name), InstanceLockResult::HeldElsewhere);
    (void)!write(done[1], &byte, 1);
    int status = 0;
    waitpid(first, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The first instance has ended, so the lock is free; a second call in the same
    // process then sees this process's own lock.
    EXPECT_EQ(acquireInstanceLock(name), InstanceLockResult::Acquired);
    EXPECT_EQ(acquireInstanceLock(name), InstanceLockResult::HeldElsewhere);
    unlink(instanceLockPath(name).c_str());
}

TEST(InstanceLock, LockFileLivesInTheRuntimeFolderWithAnEscapedName)
{
    setenv("XDG_RUNTIME_DIR", "/run/user/1234", 1);
    EXPECT_EQ(instanceLockPath("a/../b c"), "/run/user/1234/zqgame-a%2F..%2Fb%20c.lock");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(instanceLockPath("game"), "/tmp/zqgame-" + std::to_string(getuid()) + "-game.lock");
}

}  // namespace
}  // namespace engine::platform
