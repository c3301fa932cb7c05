/*
 * Tests a named memory block that one process writes and another reads by id, optionally backed by
 * a file. A writer has to create the block before it can write; readSharedMemory opens it by name
 * alone and checks the mark, the id and the stored size before it hands out a payload. The object
 * is 32 bytes larger than the payload asked for: 12 bytes of header come first and the payload
 * starts at offset 31, which leaves one byte behind a full payload. Names carry the process id, so
 * test runs side by side do not meet.
 */
#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine::platform {
namespace {

std::string uniqueName(const char* what)
{
    return std::string("Local//_ZQM_MAP_test-") + what + "-" + std::to_string(getpid());
}

TEST(SharedMemory, AnotherProcessReadsWhatWasWritten)
{
    // The name is made before the fork, as getpid would give the child a different one.
    std::string name = uniqueName("share");
    SharedMemoryWriter writer;
    ASSERT_EQ(writer.create(name, 64), SharedMemoryStatus::Ok);
    ASSERT_EQ(writer.write(7, "hello from the launcher"), SharedMemoryStatus::Ok);

    pid_t child = fork();
    if (child == 0) {
        std::string payload;
        bool ok = readSharedMemory(name, 7, payload) == SharedMemoryStatus::Ok && payload == "hello from the launcher";
        // _exit passes the verdict on as the exit status and skips the destructor of the child's
        // copy of the writer, along with the rest of the test program.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SharedMemory, BlockLayoutAndOwnerOnlyMode)
{
    std::string name = uniqueName("layout");
    SharedMemoryWriter writer;
    ASSERT_EQ(writer.create(name, 8), SharedMemoryStatus::Ok);
    ASSERT_EQ(writer.write(0x01020304, "abc"), SharedMemoryStatus::Ok);

    int fd = shm_open(sharedMemoryObjectName(name).c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat info {};
    fstat(fd, &info);
    // The mask removes the file type bits, leaving the permissions to compare.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 8 + 32);
    unsigned char block[40] = {};
    ASSERT_EQ(pread(fd, block, sizeof(block), 0), 40);
    close(fd);
    // Four mark bytes, then the id 0x01020304 with its lowest byte first, then the length 3 as
    // four bytes, also lowest first.
    const unsigned char header[] = {0xFF, 0xDB, 0x11, 0x12, 0x04, 0x03, 0x02, 0x01, 3, 0, 0, 0};
    EXPECT_EQ(memcmp(block, header, sizeof(header)), 0);
    // The bytes between the header and the payload, 12 to 30, must stay zero.
    for (int i = 12; i < 31; ++i)
        EXPECT_EQ(block[i], 0) << i;
    EXPECT_EQ(memcmp(block + 31, "abc", 3), 0);
}

TEST(SharedMemory, RefusesBadIdsSizesAndMissingBlocks)
{
    std::string name = uniqueName("refuse");
    SharedMemoryWriter writer;
    std::string payload;
    // Nothing has been created yet, so there is no view to write to.
    EXPECT_EQ(writer.write(1, "x"), SharedMemoryStatus::NoView);
    // With the 32 extra bytes added, -1 would become a plausible 31 while -33 stays negative, so
    // the payload size itself has to be checked and not just the sum.
    EXPECT_EQ(writer.create(name, -1), SharedMemoryStatus::TooLarge);
    EXPECT_EQ(writer.create(name, -33), SharedMemoryStatus::TooLarge);
    EXPECT_EQ(writer.create(name, kSharedMemoryMaxPayload + 1), SharedMemoryStatus::TooLarge);
    // The refused creates must not leave an object under the name.
    EXPECT_EQ(readSharedMemory(name, 1, payload), SharedMemoryStatus::NoView);

    ASSERT_EQ(writer.create(name, 4), SharedMemoryStatus::Ok);
    // Id 0 is refused by the writer here and by the reader below, even though a valid block exists
    // by then.
    EXPECT_EQ(writer.write(0, "x"), SharedMemoryStatus::BadId);
    EXPECT_EQ(writer.write(1, "12345"), SharedMemoryStatus::TooLarge);
    EXPECT_EQ(readSharedMemory(name, 1, payload), SharedMemoryStatus::BadMagic);  // never written
    ASSERT_EQ(writer.write(5, "1234"), SharedMemoryStatus::Ok);
    EXPECT_EQ(readSharedMemory(name, 6, payload), SharedMemoryStatus::BadId);
    EXPECT_EQ(readSharedMemory(name, 0, payload), SharedMemoryStatus::BadId);
    EXPECT_EQ(readSharedMemory(name, 5, payload), SharedMemoryStatus::Ok);
    EXPECT_EQ(payload, "1234");
    writer.destroy();
    EXPECT_EQ(readSharedMemory(name, 5, payload), SharedMemoryStatus::NoView);
}

// Returns the object's size in bytes, or -1 when it cannot be opened or queried.
off_t objectSize(const std::string& name)
{
    int fd = shm_open(sharedMemoryObjectName(name).c_str(), O_RDONLY, 0);
    struct stat info {};
    bool ok = fd >= 0 && fstat(fd, &info) == 0;
    if (fd >= 0)
        close(fd);
    return ok ? info.st_size : -1;
}

TEST(SharedMemory, SizesAndTheLimitOfAWrite)
{
    std::string name = uniqueName("sizes");
    SharedMemoryWriter writer;
    ASSERT_EQ(writer.create(name, 100), SharedMemoryStatus::Ok);
    EXPECT_EQ(objectSize(name), 132);
    EXPECT_EQ(writer.write(3, std::string(100, 'a')), SharedMemoryStatus::Ok);
    EXPECT_EQ(writer.write(3, std::string(101, 'a')), SharedMemoryStatus::TooLarge);
    // A second create replaces the first block.
    ASSERT_EQ(writer.create(name, kSharedMemoryDefaultPayload), SharedMemoryStatus::Ok);
    // The default payload is thus 65536 - 32 = 65504 bytes: a write of that length fits, and one
    // of 65505 does not.
    EXPECT_EQ(objectSize(name), 65536);
    EXPECT_EQ(writer.write(3, std::string(65536 - 32, 'b')), SharedMemoryStatus::Ok);
    EXPECT_EQ(writer.write(3, std::string(65536 - 31, 'b')), SharedMemoryStatus::TooLarge);
}

// An object someone else left under the name is shared only when it is ours and of the size
// asked for: a smaller one would be written past its end, a larger one read past the block.
TEST(SharedMemory, PreExistingObjectsMustBeOursAndOfTheSize)
{
    std::string name = uniqueName("existing");
    std::string object = sharedMemoryObjectName(name);
    // O_EXCL makes the setup fail if the name is already taken, so the object is known to be the
    // one made here.
    int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 16 + 32), 0);
    close(fd);
    SharedMemoryWriter writer;
    // The object has 48 bytes, while a payload of 8 needs 40 and one of 64 needs 96; only 16 + 32
    // matches.
    EXPECT_EQ(writer.create(name, 8), SharedMemoryStatus::SystemError);
    EXPECT_EQ(writer.create(name, 64), SharedMemoryStatus::SystemError);
    EXPECT_EQ(objectSize(name), 48);  // left as it was
    ASSERT_EQ(writer.create(name, 16), SharedMemoryStatus::Ok);
    EXPECT_EQ(writer.write(2, "shared"), SharedMemoryStatus::Ok);
    std::string payload;
    EXPECT_EQ(readSharedMemory(name, 2, payload), SharedMemoryStatus::Ok);
    EXPECT_EQ(payload, "shared");
    writer.destroy();
    // The exclusive create below needs the name to be free. If it is already gone, the call merely
    // fails and the result is ignored.
    shm_unlink(object.c_str());

    // Another owner's object (root's, seen by an unprivileged child) is refused.
    if (geteuid() != 0)
        GTEST_SKIP() << "another owner's object needs root to make";
    fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 16 + 32), 0);
    // The umask may have removed bits from the mode given to shm_open. With mode 0666 and the
    // right size, only the owner is left as a reason to refuse.
    ASSERT_EQ(fchmod(fd, 0666), 0);
    close(fd);
    pid_t child = fork();
    if (child == 0) {
        // Exit code 2 tells a failed change of user from a wrongly accepted object, which gives 1.
        if (setuid(65534) != 0)
            _exit(2);
        SharedMemoryWriter other;
        _exit(other.create(name, 16) == SharedMemoryStatus::SystemError ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    shm_unlink(object.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
}

TEST(SharedMemory, ReaderChecksTheStoredSizeAgainstTheMapping)
{
    // A block whose header claims more payload than the object holds.
    std::string name = uniqueName("forged");
    std::string object = sharedMemoryObjectName(name);
    int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // The mark and the id 9 are right, but the length bytes read 0xFFFF = 65535 in an object of
    // only 40 bytes. Trusting them would read far past the mapping.
    unsigned char block[40] = {0xFF, 0xDB, 0x11, 0x12, 9, 0, 0, 0, 0xFF, 0xFF, 0, 0};
    ASSERT_EQ(write(fd, block, sizeof(block)), 40);
    close(fd);
    std::string payload;
    EXPECT_EQ(readSharedMemory(name, 9, payload), SharedMemoryStatus::TooLarge);
    EXPECT_TRUE(payload.empty());
    shm_unlink(object.c_str());
}

// A backing file holds the block: a new block starts with the file's bytes, and each write
// reaches the file, which is made owner-only and grown to the block's size.
TEST(SharedMemory, BackingFileSeedsTheBlockAndReceivesEveryWrite)
{
    const std::string dir = ::testing::TempDir() + "shm-file-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string path = dir + "/state.bin";
    std::string name = uniqueName("file");
    std::string payload;
    // Reads up to 200 bytes although 48 are expected, so a file grown too large shows in the size.
    // A failed open or read gives an empty string.
    auto fileBytes = [&] {
        std::string bytes(200, '\0');
        int fd = open(path.c_str(), O_RDONLY);
        bytes.resize(fd < 0 ? 0 : size_t(std::max<ssize_t>(pread(fd, bytes.data(), bytes.size(), 0), 0)));
        if (fd >= 0)
            close(fd);
        return bytes;
    };
    {
        // This scope ends the first writer before the second is made, as between two runs of the
        // program.
        SharedMemoryWriter writer;
        ASSERT_EQ(writer.create(name, 16, path), SharedMemoryStatus::Ok);
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_size, 48);
        EXPECT_EQ(readSharedMemory(name, 1, payload), SharedMemoryStatus::BadMagic);  // the new file is zeros
        ASSERT_EQ(writer.write(6, "kept"), SharedMemoryStatus::Ok);
        const std::string bytes = fileBytes();
        ASSERT_EQ(bytes.size(), 48u);
        // The length 12 must be given, since the literal holds zero bytes that would otherwise end
        // the string early.
        EXPECT_EQ(bytes.substr(0, 12), std::string("\xFF\xDB\x11\x12\x06\0\0\0\x04\0\0\0", 12));
        EXPECT_EQ(bytes.substr(31, 5), std::string("kept\0", 5));
    }
    // The next run's block starts as the file left it, before anything is written.
    SharedMemoryWriter again;
    ASSERT_EQ(again.create(name, 16, path), SharedMemoryStatus::Ok);
    EXPECT_EQ(readSharedMemory(name, 6, payload), SharedMemoryStatus::Ok);
    EXPECT_EQ(payload, "kept");
    // The block is removed first, so that the NoView below speaks for the failed create alone.
    again.destroy();

    // A file that cannot be opened fails the create and leaves no block behind.
    EXPECT_EQ(again.create(name, 16, dir + "/missing/state.bin"), SharedMemoryStatus::SystemError);
    EXPECT_EQ(readSharedMemory(name, 6, payload), SharedMemoryStatus::NoView);
    // rmdir removes only an empty folder, so the file has to go first.
    unlink(path.c_str());
    rmdir(dir.c_str());
}

TEST(SharedMemory, ObjectNamesAreDistinctAndValid)
{
    EXPECT_EQ(sharedMemoryObjectName("Local//_ZQM_MAP_a"), "/Local%2F%2F_ZQM_MAP_a");
    // The percent sign must be escaped as well; if only slashes were, both names would become
    // "a%2Fb" and share one object.
    EXPECT_NE(sharedMemoryObjectName("a/b"), sharedMemoryObjectName("a%2Fb"));
}

}  // namespace
}  // namespace engine::platform
