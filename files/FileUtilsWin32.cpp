/*
 * Implements the disk side of the file utilities with POSIX calls: existence tests, folder and
 * file operations, the resource root and the writable folder. The base class does the lookup and
 * calls back into the overrides here, which turn backslashes into forward slashes and test
 * candidates with stat. The root text is kept at file level and copied into each new object by
 * init. Names not found on disk are remembered until the search setup changes.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "files/FileLayer.h"
#include "files/FileUtils.h"
#include "files/Paths.h"

namespace engine {
namespace {

// The resource path text; survives instances so a restart keeps the root.
std::string s_resourcePath;

// Empty when the folder cannot be read; the root then stays empty and the next init tries again.
std::string currentFolder() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return {};
    return withTrailingSlash(toForwardSlashes(buffer));
}

bool statPath(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

}  // namespace

bool FileUtilsWin32::init() {
    if (s_resourcePath.empty()) s_resourcePath = currentFolder();
    // Must come before the base init, which builds the search path list from it.
    m_resourceRoot = s_resourcePath;
    return FileUtils::init();
}

void FileUtilsWin32::setResourceRootPath(const std::string& path) {
    std::lock_guard lock(m_mutex);
    s_resourcePath = path;
    // empty() is tested first because back() on an empty string is undefined.
    if (s_resourcePath.empty() || s_resourcePath.back() != '/') s_resourcePath += '/';
    m_resourceRoot = s_resourcePath;
    m_fullPathCache.clear();
    forgetHashedFilePaths();
    clearRememberedMisses();
    // The search list shrinks to the new root, so other search paths must be set again afterwards.
    // Resolution orders are kept.
    m_searchPaths = {m_resourceRoot};
}

std::string FileUtilsWin32::getResourceRootPath() const { return s_resourcePath; }

std::string FileUtilsWin32::getWritablePath() const {
    if (!m_writablePath.empty()) return m_writablePath;
    char buffer[PATH_MAX];
    // readlink writes no closing zero byte, so the string is built from the returned length.
    // "/opt/game/run" gives "/opt/game/", slash included.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string exe(buffer, static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1);
}

bool FileUtilsWin32::isFileExistCached(const std::string& name) {
    if (name.empty() || isAbsolutePath(name)) return false;
    // Packs are asked before the remembered misses, so a name missed earlier is found once a pack
    // holding it is loaded.
    if (FileUtils::isFileExistCached(name)) return true;
    {
        std::lock_guard lock(m_mutex);
        // A file created on disk after its miss stays unseen until the misses are cleared.
        if (m_missing.count(name)) return false;
    }
    // The lock is released before this call, because searchFile and cachePath lock m_mutex
    // themselves.
    std::string path = searchFile(name);
    if (!path.empty()) {
        cachePath(name, path);
        return true;
    }
    std::lock_guard lock(m_mutex);
    m_missing.insert(name);
    return false;
}

bool FileUtilsWin32::isFileExistInternal(const std::string& path) const {
    // Relative paths are refused, so the answer never depends on the working folder.
    if (path.empty() || !isAbsolutePath(path)) return false;
    struct stat st;
    return statPath(path, st) && !S_ISDIR(st.st_mode);
}

bool FileUtilsWin32::isDirectoryExistInternal(const std::string& path) const {
    struct stat st;
    return !path.empty() && statPath(path, st) && S_ISDIR(st.st_mode);
}

std::string FileUtilsWin32::getPathForFilename(const std::string& name, const std::string& resolutionOrder,
                                               const std::string& searchPath) {
    // The base splits names at '/' only, so backslashes have to be turned before it runs.
    return FileUtils::getPathForFilename(toForwardSlashes(name), toForwardSlashes(resolutionOrder),
                                         toForwardSlashes(searchPath));
}

std::string FileUtilsWin32::getFullPathForDirectoryAndFilename(const std::string& folder, const std::string& file) {
    return FileUtils::getFullPathForDirectoryAndFilename(toForwardSlashes(folder), toForwardSlashes(file));
}

uint8_t* FileUtilsWin32::getFileData(const std::string& name, const char* mode, int64_t* size) {
    if (size) *size = 0;
    const std::string path = fullPathForFilename(name);
    FileHolder file(CCf_OpenFile(path.c_str(), "rb"));
    if (!file) return nullptr;
    // The mode only decides whether a zero byte is wanted behind the content; the file is opened
    // as binary either way.
    const bool text = !mode || !std::strchr(mode, 'b');
    const int64_t fileSize = file->GetSize();
    uint8_t* buffer = file->GetBuffer(text);
    file->ResetMembers();
    // The size leaves out that zero byte, and stays 0 when no buffer came back.
    if (buffer && size) *size = fileSize;
    return buffer;
}

bool FileUtilsWin32::createDirectory(const std::string& path) {
    if (isDirectoryExist(path)) return true;
    std::vector<std::string> components;
    std::string current;
    for (char c : path) {
        current += c;
        if (c == '/' || c == '\\') {
            // "/a/b" splits into "/", "a/" and "b", so the prefixes tried are "/", "/a/" and
            // "/a/b". A lone slash counts only at the start: "a//b" gives "a/" and "b".
            if (current.size() > 1 || components.empty()) components.push_back(current);
            current.clear();
        }
    }
    if (!current.empty()) components.push_back(current);
    struct stat st;
    if (statPath(path, st)) return true;
    std::string prefix;
    for (const std::string& component : components) {
        prefix += component;
        if (isDirectoryExist(prefix)) continue;
        // EEXIST is no failure: someone else may have made the folder since the test above.
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool FileUtilsWin32::removeDirectory(const std::string& path) {
    // The closing slash is required because entry names are appended directly to the path.
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) return false;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!ok) continue;  // after a failure the scan runs to its end without removing more
        const std::string child = path + name;
        struct stat st;
        // lstat: a link to a folder is removed as a link, never followed.
        if (::lstat(child.c_str(), &st) != 0)
            ok = false;
        else if (S_ISDIR(st.st_mode))
            ok = removeDirectory(child + "/");
        else
            ok = ::unlink(child.c_str()) == 0;
    }
    ::closedir(dir);
    // rmdir succeeds only on an empty folder, so whatever could not be removed keeps its parents
    // too.
    return ::rmdir(path.c_str()) == 0 && ok;
}

bool FileUtilsWin32::removeFile(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return true;
    logErrorDebug("Fail remove file %s !Error code is 0x%x", path.c_str(), static_cast<unsigned>(errno));
    return false;
}

bool FileUtilsWin32::renameFile(const std::string& oldPath, const std::string& newPath) {
    // A failed delete is only logged; the rename is still tried and decides the result.
    if (isFileExist(newPath) && ::unlink(newPath.c_str()) != 0)
        logErrorDebug("Fail to delete file %s !Error code is 0x%x", newPath.c_str(), static_cast<unsigned>(errno));
    if (::rename(oldPath.c_str(), newPath.c_str()) == 0) return true;
    logErrorDebug("Fail to rename file %s to %s !Error code is 0x%x", oldPath.c_str(), newPath.c_str(),
             static_cast<unsigned>(errno));
    return false;
}

bool FileUtilsWin32::renameFile(const std::string& folder, const std::string& oldName, const std::string& newName) {
    // The parts are joined as they are, so folder must end with a slash.
    return renameFile(folder + oldName, folder + newName);
}

int64_t FileUtilsWin32::getFileSize(const std::string& path) {
    struct stat st;
    // A missing file gives 0, the same as an empty one. The path goes straight to stat, without
    // the search paths.
    return statPath(path, st) ? static_cast<int64_t>(st.st_size) : 0;
}

}  // namespace engine
