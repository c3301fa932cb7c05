#pragma once
// Replacing kept files safely: the new content is written to a working file beside the final
// one, flushed to disk and renamed over it only when whole, so a full disk, a failed write or a
// killed process leaves either the old file or the complete new one, never a prefix.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace engine::platform {

// The working file beside `path` that will replace it (unique within the process).
std::string replacementPathFor(const std::string& path);
// Flushes the closed working file to disk and renames it over `path`; removes it on failure.
bool commitReplacement(const std::string& workingPath, const std::string& path);
void discardReplacement(const std::string& workingPath);
// Writes `bytes` to a working file and commits it over `path`.
bool writeReplacement(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeReplacement(const std::string& path, const void* data, size_t size);

// Why no file can be written at `path` when its folder is the cause ("the folder <folder> does
// not exist", with ": <file> is a file" when a file stands on its way, "<folder> is not a
// folder"); empty otherwise.
std::string folderFailure(const std::string& path);

// A stream on the working file of `path`, for writers that produce their output piece by piece.
// Destroying it unfinished removes the working file.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& path, const char* mode = "wb");
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Null when the working file could not be created.
    std::FILE* stream() const { return stream_; }
    const std::string& workingPath() const { return working_; }
    // With `complete` (the writer's own verdict), closes the stream and commits it over the
    // path; otherwise, or when any byte did not reach the disk, removes it. True only when the
    // path now holds the whole new content.
    bool finish(bool complete);
    // Like finish, but over `path` instead of the path given at construction (same folder).
    bool finishAs(const std::string& path, bool complete);

private:
    std::string path_, working_;
    std::FILE* stream_ = nullptr;
};

}  // namespace engine::platform
