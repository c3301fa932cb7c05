#include "platform/InstanceLock.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine::platform {
namespace {

std::mutex g_lock;
std::vector<int> g_heldFiles;  // kept open (and locked) until the process ends

std::string escapedName(std::string_view name)
{
    std::string escaped;
    for (unsigned char c : name) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.') {
            escaped += static_cast<char>(c);
        } else {
            static const char digits[] = "0123456789ABCDEF";
            escaped += '%';
            escaped += digits[c >> 4];
            escaped += digits[c & 15];
        }
    }
    return escaped;
}

}  // namespace

std::string instanceLockPath(std::string_view name)
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/')
        return std::string(runtime) + "/zqgame-" + escapedName(name) + ".lock";
    return "/tmp/zqgame-" + std::to_string(getuid()) + "-" + escapedName(name) + ".lock";
}

InstanceLockResult acquireInstanceLock(std::string_view name)
{
    std::string path = instanceLockPath(name);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return InstanceLockResult::Failed;
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_uid != getuid()) {
        close(fd);  // someone else's file: do not let it decide for us
        return InstanceLockResult::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? InstanceLockResult::HeldElsewhere : InstanceLockResult::Failed;
    }
    std::lock_guard lock(g_lock);
    g_heldFiles.push_back(fd);
    return InstanceLockResult::Acquired;
}

}  // namespace engine::platform
