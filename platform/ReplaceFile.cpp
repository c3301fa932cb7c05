#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

namespace engine::platform {
namespace {

// The folder's entry of the rename reaches the disk too, so a power cut keeps one of the two.
void syncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string replacementPathFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    // A hidden name, cut so that it stays within the file-name limit beside the longest names.
    const size_t slash = path.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameAt) + "." + path.substr(nameAt, 200) + ".zqtmp" +
           std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(counter++);
}

std::string folderFailure(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) return "";
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::status(folder, error).type();
    if (type == std::filesystem::file_type::not_found) {
        // A file on the way stands where a folder should be.
        for (std::filesystem::path above = folder.parent_path(); !above.empty() && above != above.parent_path();
             above = above.parent_path()) {
            const std::filesystem::file_type aboveType = std::filesystem::status(above, error).type();
            if (aboveType == std::filesystem::file_type::not_found) continue;
            if (aboveType != std::filesystem::file_type::directory && !error)
                return "the folder " + folder.string() + " does not exist: " + above.string() + " is a file";
            break;
        }
        return "the folder " + folder.string() + " does not exist";
    }
    if (type != std::filesystem::file_type::directory && !error) return folder.string() + " is not a folder";
    return "";
}

bool commitReplacement(const std::string& workingPath, const std::string& path) {
    int fd = ::open(workingPath.c_str(), O_RDWR | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(workingPath.c_str(), path.c_str()) == 0;
    if (!ok) {
        discardReplacement(workingPath);
        return false;
    }
    syncFolderOf(path);
    return true;
}

void discardReplacement(const std::string& workingPath) { ::unlink(workingPath.c_str()); }

bool writeReplacement(const std::string& path, const std::vector<uint8_t>& bytes) {
    return writeReplacement(path, bytes.data(), bytes.size());
}

bool writeReplacement(const std::string& path, const void* data, size_t size) {
    ReplacementFile file(path);
    if (!file.stream()) return false;
    return file.finish(size == 0 || std::fwrite(data, 1, size, file.stream()) == size);
}

ReplacementFile::ReplacementFile(const std::string& path, const char* mode)
    : path_(path), working_(replacementPathFor(path)), stream_(std::fopen(working_.c_str(), mode)) {}

ReplacementFile::~ReplacementFile() {
    if (stream_) finish(false);
}

bool ReplacementFile::finish(bool complete) { return finishAs(path_, complete); }

bool ReplacementFile::finishAs(const std::string& path, bool complete) {
    if (!stream_) return false;
    // fclose writes what the stream still buffers: its failure is a failed write too.
    complete = std::fflush(stream_) == 0 && !std::ferror(stream_) && complete;
    complete = std::fclose(stream_) == 0 && complete;
    stream_ = nullptr;
    if (!complete) {
        discardReplacement(working_);
        return false;
    }
    return commitReplacement(working_, path);
}

}  // namespace engine::platform
