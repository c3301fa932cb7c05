#include "utils/ZipExtract.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
    return (!name.empty() && name[0] == '/') || (name.size() >= 2 && name[1] == ':');
}

std::string targetPathOf(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
    path += name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

CUnzipper::~CUnzipper() { Close(); }

bool CUnzipper::Open(const std::string& archivePath) {
    if (archive_) unzClose(zip(archive_));
    archive_ = unzOpen64(archivePath.c_str());
    if (!archive_) return false;
    unz_global_info64 info;
    unzGetGlobalInfo64(zip(archive_), &info);
    return true;
}

bool CUnzipper::Close() {
    lastError_.clear();
    if (!archive_) return true;
    const bool closed = unzClose(zip(archive_)) == UNZ_OK;
    archive_ = nullptr;
    return closed;
}

void CUnzipper::report(std::string text) {
    lastError_ = std::move(text);
    engine::log("Engine::Unzip %s", lastError_.c_str());
}

bool CUnzipper::Unzip(std::string_view targetFolder, bool overwrite) {
    if (!archive_ || unzGoToFirstFile(zip(archive_)) != UNZ_OK) {
        lastError_ = "Unzip GoToFirstFile:Failed";
        engine::log("%s", lastError_.c_str());
        return false;
    }
    bool answer = true;
    do {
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
        return EntryResult::Stop;
    }
    // Closes the entry on every way out; the data path checks the close itself.
    struct EntryCloser {
        unzFile archive;
        ~EntryCloser() {
            if (archive) unzCloseCurrentFile(archive);
        }
    } closer{archive};

    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        report("Error while getting file info!");
        return EntryResult::Stop;
    }
    std::vector<char> nameBuffer(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(archive, &info, nameBuffer.data(), static_cast<uLong>(nameBuffer.size()), nullptr,
                                0, nullptr, 0) != UNZ_OK) {
        report("Error while getting file info 2!");
        return EntryResult::Stop;
    }
    const std::string name(nameBuffer.data(), info.size_filename);

    std::string unsafe;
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
        return EntryResult::Failed;
    }
    EntryResult result = EntryResult::Done;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || !CreateFolder(path.substr(0, slash))) {
        report("CreateFilePath Error");
        result = EntryResult::Failed;
    }
    if (isFolder) return result;
    if (!overwrite) {
        std::unique_ptr<FILE, FileCloser> existing(std::fopen(path.c_str(), "rb"));
        if (existing) return result;
    }
    closer.archive = nullptr;
    const EntryResult written = writeCurrentFile(path, static_cast<uint32_t>(info.dosDate));
    return written == EntryResult::Done ? result : written;
}

CUnzipper::EntryResult CUnzipper::writeCurrentFile(const std::string& path, uint32_t dosDateTime) {
    unzFile archive = zip(archive_);
    engine::platform::ReplacementFile out(path);
    if (!out.stream()) {
        unzCloseCurrentFile(archive);
        report("Error occurs open file:" + path);
        return EntryResult::Stop;
    }
    char block[4096];
    bool copied = true;
    for (;;) {
        const int read = unzReadCurrentFile(archive, block, sizeof(block));
        if (read < 0) {
            report("Failed to read file to unzip!:" + path);
            copied = false;
            break;
        }
        if (read == 0) break;
        if (std::fwrite(block, 1, static_cast<size_t>(read), out.stream()) != static_cast<size_t>(read)) {
            report("Failed to write file!:" + path);
            copied = false;
            break;
        }
    }
    // Closing the entry checks its CRC: a mismatch means the data is corrupt.
    const int closed = unzCloseCurrentFile(archive);
    if (copied && closed != UNZ_OK) {
        report("Failed to read file to unzip!:" + path);
        copied = false;
    }
    if (!out.finish(copied)) {
        if (copied) report("Failed to write file!:" + path);
        return EntryResult::Stop;
    }
    SetFileTimeFromZip(path, dosDateTime);
    return EntryResult::Done;
}

bool CreateFolder(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return true;
    if (slash > 0 && !CreateFolder(path.substr(0, slash))) {
        engine::log("CreateFolder-->error!");
        return false;
    }
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        engine::log("CreateDirectory-->error!");
        return false;
    }
    return true;
}

bool SetFileTimeFromZip(const std::string& path, uint32_t dosDateTime) {
    const uint32_t date = dosDateTime >> 16, time = dosDateTime & 0xFFFF;
    const std::time_t stamp = engine::localTimeToStamp(static_cast<int>((date >> 9) + 1980),
                                                       static_cast<int>((date >> 5) & 0x0F), static_cast<int>(date & 0x1F),
                                                       static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 0x3F),
                                                       static_cast<int>((time & 0x1F) * 2));
    if (stamp == static_cast<std::time_t>(-1)) return false;
    const timespec times[2] = {{0, UTIME_OMIT}, {stamp, 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace Engine
