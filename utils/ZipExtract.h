#pragma once
// Extracts zip archives into a folder on disk with minizip. Entries whose names could leave the
// target (a ".." anywhere, an absolute name) are skipped with a warning; the rest is extracted
// with the archive's time stamps. A file is written beside its target and renamed over it only
// once its data is complete and checked, so a corrupt archive never replaces a good file.
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

class CUnzipper {
public:
    CUnzipper() = default;
    ~CUnzipper();
    CUnzipper(const CUnzipper&) = delete;
    CUnzipper& operator=(const CUnzipper&) = delete;

    bool Open(const std::string& archivePath);
    // Extracts every entry under targetFolder; without overwrite existing files are left alone.
    // Answers false after the first entry that could not be read or written.
    bool Unzip(std::string_view targetFolder, bool overwrite);
    // Empties the last error and closes the archive; true when nothing was open.
    bool Close();

    const std::string& lastError() const { return lastError_; }
    // Why the last Open or Unzip failed, for a log line after the archive's path: "the file is
    // missing", "not a zip archive", or the entry that failed and why; empty after a success.
    const std::string& failure() const { return failure_; }

    // Longest target path (folder, separator and entry name).
    static constexpr size_t kMaxTargetPath = 259;

private:
    enum class EntryResult { Done, Skipped, Failed, Stop };
    EntryResult extractCurrent(std::string_view targetFolder, bool overwrite);
    EntryResult writeCurrentFile(const std::string& name, const std::string& path, uint32_t dosDateTime);
    void report(std::string text);
    void failEntry(const std::string& name, const std::string& why);

    void* archive_ = nullptr;  // unzFile
    std::string lastError_ = "unknown";
    std::string failure_;
};

// Makes sure the folder exists, creating missing levels; a path without '/' counts as present.
bool CreateFolder(const std::string& path);
// Sets the file's last-write time to a DOS date (high 16 bits) and time, read as local time.
bool SetFileTimeFromZip(const std::string& path, uint32_t dosDateTime);

}  // namespace Engine
