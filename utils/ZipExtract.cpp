/*
 * Unpacks a zip archive into a folder with minizip, entry by entry. Unzip walks the directory;
 * extractCurrent checks an entry's name, makes its folder and hands file data to writeCurrentFile,
 * which copies it in blocks and then sets the file's time. Two messages are kept along the way:
 * lastError_ holds the latest report, failure_ the first cause in words for the user. Open must
 * succeed before Unzip, and both messages must be read before Close, which clears them.
 */
#include "utils/ZipExtract.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unzip.h>
#include <vector>

#include "engine/base/Log.h"
#include "platform/ReplaceFile.h"
#include "utils/LocalTime.h"

namespace Engine {

namespace {

unzFile zip(void* archive) { return static_cast<unzFile>(archive); }

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

bool isAbsoluteName(std::string_view name) {
    // The second test catches drive names such as "C:", whose colon is the second character.
    return (!name.empty() && name[0] == '/') || (name.size() >= 2 && name[1] == ':');
}

// Why an archive would not open: it is not there, it is a folder, or its bytes are no zip.
std::string openFailureOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? "the file is missing" : std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a zip archive";
    // An archive of no entries is its end record alone, which the reader does not open.
    char magic[4] = {};
    std::unique_ptr<FILE, FileCloser> in(std::fopen(path.c_str(), "rb"));
    // These four bytes open the end record; at the very start of the file they mean that no entry
    // comes before it.
    if (in && std::fread(magic, 1, 4, in.get()) == 4 && std::memcmp(magic, "PK\5\6", 4) == 0)
        return "the archive holds no entries";
    return "not a zip archive";
}

// What minizip's read or close code means for an entry's data.
std::string dataFailureOf(int code) {
    switch (code) {
        case UNZ_CRCERROR: return "its data does not match its CRC checksum";
        case UNZ_ERRNO: return std::string("the archive cannot be read: ") + std::strerror(errno);
        case Z_DATA_ERROR: return "its compressed data is corrupt";
        case UNZ_BADZIPFILE: return "the archive is damaged";
        default: return "read error " + std::to_string(code);
    }
}

// Why an entry could not be opened: its method, its encryption, or a damaged header.
std::string entryOpenFailureOf(const unz_file_info64& info) {
    // Bit 0 of the flags marks encryption. The tests run from the specific to the general: an
    // entry that is neither encrypted nor packed with an unsupported method leaves only its header
    // to blame.
    if (info.flag & 1) return "it is encrypted";
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        return "its compression method " + std::to_string(info.compression_method) + " is not supported";
    return "its local header is damaged";
}

// Why a folder could not be made: a file on its path, or the system's reason.
std::string folderFailureOf(const std::string& folder, int error) {
    // Checks each level from the top, so "/a/b/c" tests "/a", "/a/b" and then the whole path,
    // where npos ends the loop. Starting at 1 skips the root slash. The error code comes in as an
    // argument because the stat calls here may overwrite errno.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string level = folder.substr(0, slash);
        struct stat st;
        if (stat(level.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            return "'" + level + "' is a file, not a folder";
        if (slash == std::string::npos) break;
    }
    return "the folder '" + folder + "' cannot be made: " + std::strerror(error);
}

std::string targetPathOf(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
    path += name;
    // Archives may store '\' as the separator, so "out" and "a\b.txt" give "out/a/b.txt". Later
    // steps look only for '/' when they cut off the folder.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

CUnzipper::~CUnzipper() { Close(); }

bool CUnzipper::Open(const std::string& archivePath) {
    // The object holds one archive at a time, so reopening closes the earlier handle first. After
    // a failed open archive_ is null, which Unzip and Close both test.
    if (archive_) unzClose(zip(archive_));
    archive_ = unzOpen64(archivePath.c_str());
    failure_.clear();
    if (!archive_) {
        failure_ = openFailureOf(archivePath);
        return false;
    }
    unz_global_info64 info;
    unzGetGlobalInfo64(zip(archive_), &info);
    return true;
}

bool CUnzipper::Close() {
    lastError_.clear();
    failure_.clear();
    // Nothing open counts as closed, so the destructor may run after an explicit Close.
    if (!archive_) return true;
    const bool closed = unzClose(zip(archive_)) == UNZ_OK;
    archive_ = nullptr;
    return closed;
}

void CUnzipper::report(std::string text) {
    lastError_ = std::move(text);
    engine::log("Engine::Unzip %s", lastError_.c_str());
}

void CUnzipper::failEntry(const std::string& name, const std::string& why) {
    // The first failure is the one to mend; later entries may fail only because of it.
    if (failure_.empty()) failure_ = "entry '" + name + "': " + why;
}

bool CUnzipper::Unzip(std::string_view targetFolder, bool overwrite) {
    failure_.clear();
    // With no archive open a parameter error stands in for minizip's code, so all three reasons
    // for not starting share the branch below.
    const int first = archive_ ? unzGoToFirstFile(zip(archive_)) : UNZ_PARAMERROR;
    if (first != UNZ_OK) {
        failure_ = first == UNZ_END_OF_LIST_OF_FILE ? "the archive holds no entries"
                   : archive_                       ? "its first entry cannot be read"
                                                    : "no archive is open";
        lastError_ = "Unzip GoToFirstFile:Failed";
        engine::log("%s", lastError_.c_str());
        return false;
    }
    bool answer = true;
    do {
        // Failed spoils the answer but lets the remaining entries be tried; Stop ends the run at
        // once and leaves them unextracted. Skipped entries do not change the answer.
        switch (extractCurrent(targetFolder, overwrite)) {
            case EntryResult::Done:
            case EntryResult::Skipped: break;
            case EntryResult::Failed: answer = false; break;
            case EntryResult::Stop: return false;
        }
    } while (unzGoToNextFile(zip(archive_)) == UNZ_OK);
    return answer;
}

CUnzipper::EntryResult CUnzipper::extractCurrent(std::string_view targetFolder, bool overwrite) {
    unzFile archive = zip(archive_);
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        report("OpenCurrentFile Failed!");
        unz_file_info64 info;
        char name[260] = {};
        // One byte of the buffer is held back, so a name cut at 259 characters still ends in a
        // NUL.
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) == UNZ_OK)
            failEntry(name, entryOpenFailureOf(info));
        else
            failEntry("?", "its directory record cannot be read");
        return EntryResult::Stop;
    }
    // Closes the entry on every way out; the data path checks the close itself.
    struct EntryCloser {
        unzFile archive;
        // A null archive disarms this, which is how the entry is handed to writeCurrentFile
        // without being closed twice.
        ~EntryCloser() {
            if (archive) unzCloseCurrentFile(archive);
        }
    } closer{archive};

    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        report("Error while getting file info!");
        failEntry("?", "its directory record cannot be read");
        return EntryResult::Stop;
    }
    // The first query supplies only the name's length; the second fills a buffer of that size,
    // with one byte more for the NUL.
    std::vector<char> nameBuffer(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(archive, &info, nameBuffer.data(), static_cast<uLong>(nameBuffer.size()), nullptr,
                                0, nullptr, 0) != UNZ_OK) {
        report("Error while getting file info 2!");
        failEntry("?", "its name cannot be read");
        return EntryResult::Stop;
    }
    // Built with the stored length, not up to the first NUL, so that the check below can see a NUL
    // inside the name.
    const std::string name(nameBuffer.data(), info.size_filename);

    std::string unsafe;
    // The test is for two dots anywhere, so a plain file called "a..b" is skipped as well. Such
    // entries set lastError_ but not failure_.
    if (name.find("..") != std::string::npos) unsafe = "zipfile has traversal path: ../: " + name;
    else if (isAbsoluteName(name) || name.find('\0') != std::string::npos) unsafe = "zipfile has absolute path: " + name;
    if (!unsafe.empty()) {
        lastError_ = unsafe;
        engine::logError("WARNING::Unzip %s", lastError_.c_str());
        return EntryResult::Skipped;
    }

    const bool isFolder = !name.empty() && (name.back() == '/' || name.back() == '\\');
    const std::string path = targetPathOf(targetFolder, name);
    if (path.size() > kMaxTargetPath) {
        report("Target path is too long: " + path);
        failEntry(name, "its target path is longer than " + std::to_string(kMaxTargetPath) + " characters");
        return EntryResult::Failed;
    }
    EntryResult result = EntryResult::Done;
    // The part before the last slash is the folder to make for both kinds of entry: "out/a/b.txt"
    // gives "out/a", and the folder entry "out/a/" gives "out/a" too.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || !CreateFolder(path.substr(0, slash))) {
        // Saved before report, whose logging could change errno.
        const int error = errno;
        report("CreateFilePath Error");
        failEntry(name, slash == std::string::npos ? "its target has no folder"
                                                   : folderFailureOf(path.substr(0, slash), error));
        // A file entry still goes on to the write attempt; failure_ keeps the folder's reason even
        // if that attempt fails too.
        result = EntryResult::Failed;
    }
    if (isFolder) return result;
    if (!overwrite) {
        // Opening for reading serves as the existence test. A file that is found stays untouched,
        // and closer closes the entry.
        std::unique_ptr<FILE, FileCloser> existing(std::fopen(path.c_str(), "rb"));
        if (existing) return result;
    }
    // From here writeCurrentFile closes the entry itself, because it needs the close code for the
    // checksum.
    closer.archive = nullptr;
    const EntryResult written = writeCurrentFile(name, path, static_cast<uint32_t>(info.dosDate));
    // A good write does not hide an earlier folder failure: result is returned in that case, and
    // the write's own result otherwise.
    return written == EntryResult::Done ? result : written;
}

// Takes over an entry that is already open and closes it on every path, including the one where
// the target cannot be opened.
CUnzipper::EntryResult CUnzipper::writeCurrentFile(const std::string& name, const std::string& path,
                                                   uint32_t dosDateTime) {
    unzFile archive = zip(archive_);
    engine::platform::ReplacementFile out(path);
    if (!out.stream()) {
        const int error = errno;
        unzCloseCurrentFile(archive);
        report("Error occurs open file:" + path);
        failEntry(name, "'" + path + "' cannot be written: " + std::strerror(error));
        return EntryResult::Stop;
    }
    char block[4096];
    bool copied = true;
    for (;;) {
        // A positive value is the number of bytes placed in block, 0 the end of the entry and a
        // negative value an error code.
        const int read = unzReadCurrentFile(archive, block, sizeof(block));
        if (read < 0) {
            report("Failed to read file to unzip!:" + path);
            failEntry(name, dataFailureOf(read));
            copied = false;
            break;
        }
        if (read == 0) break;
        if (std::fwrite(block, 1, static_cast<size_t>(read), out.stream()) != static_cast<size_t>(read)) {
            report("Failed to write file!:" + path);
            failEntry(name, "writing '" + path + "' failed: " + std::strerror(errno));
            copied = false;
            break;
        }
    }
    // Closing the entry checks its CRC: a mismatch means the data is corrupt.
    const int closed = unzCloseCurrentFile(archive);
    // The close code counts only after a complete copy; otherwise the read or write error already
    // reported is the real cause.
    if (copied && closed != UNZ_OK) {
        report("Failed to read file to unzip!:" + path);
        failEntry(name, dataFailureOf(closed));
        copied = false;
    }
    // finish learns whether the copy was complete. If it was not, the failure is already recorded,
    // so only a failing finish after a good copy adds a message.
    if (!out.finish(copied)) {
        if (copied) {
            report("Failed to write file!:" + path);
            failEntry(name, "'" + path + "' cannot be replaced: " + std::strerror(errno));
        }
        return EntryResult::Stop;
    }
    // Set last, since writing the contents would move the modification time again. The answer is
    // ignored: a file whose time cannot be set still counts as extracted.
    SetFileTimeFromZip(path, dosDateTime);
    return EntryResult::Done;
}

bool CreateFolder(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return true;
    // mkdir makes one level only, so missing parents come first: with just "/a" present, "/a/b/c"
    // makes "/a/b" and then itself. A slash at 0 means the parent is the root, which needs no
    // call.
    if (slash > 0 && !CreateFolder(path.substr(0, slash))) {
        engine::log("CreateFolder-->error!");
        return false;
    }
    // EEXIST is accepted because something else may make the folder between the stat above and
    // this call.
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        engine::log("CreateDirectory-->error!");
        return false;
    }
    return true;
}

bool SetFileTimeFromZip(const std::string& path, uint32_t dosDateTime) {
    // The upper half packs the year since 1980, month and day in 7, 4 and 5 bits; the lower half
    // packs hour, minute and second in 5, 6 and 5. Seconds are stored halved: 0x645C gives 12, 34
    // and 28 * 2 = 56.
    const uint32_t date = dosDateTime >> 16, time = dosDateTime & 0xFFFF;
    const std::time_t stamp = engine::localTimeToStamp(static_cast<int>((date >> 9) + 1980),
                                                       static_cast<int>((date >> 5) & 0x0F), static_cast<int>(date & 0x1F),
                                                       static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 0x3F),
                                                       static_cast<int>((time & 0x1F) * 2));
    if (stamp == static_cast<std::time_t>(-1)) return false;
    // The first element is the access time, which UTIME_OMIT leaves as it is; the second is the
    // modification time.
    const timespec times[2] = {{0, UTIME_OMIT}, {stamp, 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace Engine
