/*
 * Replaces a file by way of a working file next to it: writeReplacement fills and closes that
 * file, then commitReplacement syncs and renames it.
 */
#include "files/ReplaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace engine {

std::string replacementPathFor(const std::string& path) {
    // The process id keeps processes apart; calls for the same path within one process share the
    // name and must not overlap.
    return path + ".zqtmp" + std::to_string(static_cast<long>(::getpid()));
}

bool commitReplacement(const std::string& workingPath, const std::string& path) {
    int fd = ::open(workingPath.c_str(), O_RDWR | O_CLOEXEC);
    // The sync has to precede the rename, or a crash could leave the final name on data that never
    // reached the disk.
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    ok = ok && std::rename(workingPath.c_str(), path.c_str()) == 0;
    if (!ok) discardReplacement(workingPath);
    return ok;
}

void discardReplacement(const std::string& workingPath) { ::unlink(workingPath.c_str()); }

bool writeReplacement(const std::string& path, const std::vector<uint8_t>& bytes) {
    return writeReplacement(path, bytes.data(), bytes.size());
}

bool writeReplacement(const std::string& path, const void* data, size_t size) {
    const std::string working = replacementPathFor(path);
    std::FILE* f = std::fopen(working.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose stands first so that it runs even after a short write; its result counts because
    // buffered bytes may fail only then.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        discardReplacement(working);
        return false;
    }
    return commitReplacement(working, path);
}

}  // namespace engine
