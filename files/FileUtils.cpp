/*
 * Resolves resource names to paths, reads whole files or ranges through the file layer, and runs
 * functions queued for the game thread. A relative name goes through the path cache, then the
 * loaded packs, then the disk under each search path and resolution order; a hit is cached.
 * Changes to the paths or orders drop remembered answers that may no longer hold. One mutex guards
 * the lists, the cache and the misses, and a second one the recorded hashed paths; where both are
 * needed, the second is taken inside the first.
 */
#include "files/FileUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Director.h"
#include "files/FileLayer.h"
#include "files/IOInformation.h"
#include "files/PathHash.h"
#include "files/Paths.h"

namespace engine {
namespace {

FileUtils* s_instance = nullptr;
std::mutex s_instanceMutex;
// Kept outside the object, so the setting outlives destroyInstance.
bool s_popupNotify = false;

using Clock = std::chrono::steady_clock;

// The steady clock never jumps back, so differences between two readings are never negative.
int64_t nowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    std::lock_guard lock(s_instanceMutex);
    if (!s_instance) {
        auto* utils = new FileUtilsWin32;
        // The pointer is stored only after init succeeds, so a failed start leaves nothing behind
        // and the next call tries again.
        if (!utils->init()) {
            delete utils;
            return nullptr;
        }
        s_instance = utils;
    }
    return s_instance;
}

// Pointers handed out by getInstance are dead after this; the next getInstance builds a new
// object.
void FileUtils::destroyInstance() {
    std::lock_guard lock(s_instanceMutex);
    delete s_instance;
    s_instance = nullptr;
}

FileUtils::FileUtils() : m_pending(30) {}

FileUtils::~FileUtils() = default;

// The derived class must set m_resourceRoot before this runs, as its value is copied into the
// search paths. The empty resolution order stands for the folder itself.
bool FileUtils::init() {
    std::lock_guard lock(m_mutex);
    m_searchPaths = {m_resourceRoot};
    m_searchResolutionsOrder = {""};
    return true;
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard lock(m_mutex);
    m_fullPathCache.clear();
    forgetHashedFilePaths();
}

// Takes only m_hashedMutex, so it can be called with m_mutex held, as the setters do. Nothing
// holding m_hashedMutex may then take m_mutex, or two threads could block each other.
void FileUtils::forgetHashedFilePaths() {
    std::lock_guard lock(m_hashedMutex);
    m_hashedFiles.clear();
}

bool FileUtils::findCached(const std::string& name, std::string& path) const {
    std::lock_guard lock(m_mutex);
    auto it = m_fullPathCache.find(name);
    if (it == m_fullPathCache.end()) return false;
    path = it->second;
    return true;
}

void FileUtils::cachePath(const std::string& name, const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_fullPathCache[name] = path;
}

// Takes no lock: the caller must already hold m_mutex. Locking here would deadlock, since
// std::mutex is not recursive.
void FileUtils::clearRememberedMisses() { m_missing.clear(); }

// Works on copies of both lists, so the lock is not held while the disk is probed, and the probe
// may itself call methods that lock m_mutex. With paths A/ and B/ and orders hd/ and "", the
// probes run A/ with hd/, A/ with "", B/ with hd/, B/ with "".
std::string FileUtils::firstCandidate(const std::function<std::string(const std::string&, const std::string&)>& probe) {
    std::vector<std::string> paths, orders;
    {
        std::lock_guard lock(m_mutex);
        paths = m_searchPaths;
        orders = m_searchResolutionsOrder;
    }
    for (const std::string& searchPath : paths)
        for (const std::string& order : orders) {
            std::string candidate = probe(searchPath, order);
            if (!candidate.empty()) return candidate;
        }
    return {};
}

std::string FileUtils::searchFile(const std::string& name) {
    return firstCandidate([&](const std::string& searchPath, const std::string& order) {
        return getPathForFilename(name, order, searchPath);
    });
}

// An absolute name comes back unchanged and unchecked, so a non-empty result does not prove the
// file exists. A miss is not cached here: the next call searches the disk again.
std::string FileUtils::fullPathForFilename(const std::string& name) {
    if (name.empty()) return {};
    if (isAbsolutePath(name)) return name;
    std::string path;
    if (findCached(name, path)) return path;
    // A name held by a loaded pack stays relative: the file layer reads it from the pack.
    if (CCf_IsFileInPack(name)) {
        cachePath(name, name);
        return name;
    }
    path = searchFile(name);
    if (!path.empty()) cachePath(name, path);
    return path;
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& name, const std::string& relativeFile) {
    // With "ui/menu.plist" as the relative file, "a.png" becomes "ui/a.png". Without a slash,
    // rfind gives npos, npos + 1 wraps to 0, and the name stays alone.
    return relativeFile.substr(0, relativeFile.rfind('/') + 1) + name;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& orders) {
    std::lock_guard lock(m_mutex);
    m_fullPathCache.clear();
    forgetHashedFilePaths();
    clearRememberedMisses();
    m_searchResolutionsOrder.clear();
    bool hasEmpty = false;
    for (const std::string& order : orders) {
        hasEmpty |= order.empty();
        m_searchResolutionsOrder.push_back(withTrailingSlash(order));
    }
    // Files lying directly in a folder must stay findable, so the empty order is added when the
    // caller gave none. It goes last, and the given orders win over it.
    if (!hasEmpty) m_searchResolutionsOrder.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    std::lock_guard lock(m_mutex);
    // Names missed before may exist under the added order.
    clearRememberedMisses();
    std::string text = withTrailingSlash(order);
    if (front)
        m_searchResolutionsOrder.insert(m_searchResolutionsOrder.begin(), text);
    else
        m_searchResolutionsOrder.push_back(text);
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const {
    std::lock_guard lock(m_mutex);
    return m_searchResolutionsOrder;
}

// Relative entries are placed under the resource root. With root "/g/", the list {"mods"} becomes
// {"/g/mods/", "/g/"}: the root is added last when not listed, so its files are found but the
// given folders win.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard lock(m_mutex);
    m_fullPathCache.clear();
    // Found paths may now point into a folder no longer searched.
    forgetHashedFilePaths();
    // A folder added now may hold names that were missed before.
    clearRememberedMisses();
    m_searchPaths.clear();
    bool hasRoot = false;
    for (const std::string& entry : paths) {
        std::string path = isAbsolutePath(entry) ? entry : m_resourceRoot + entry;
        path = withTrailingSlash(path);
        hasRoot |= path == m_resourceRoot;
        m_searchPaths.push_back(path);
    }
    if (!hasRoot) m_searchPaths.push_back(m_resourceRoot);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard lock(m_mutex);
    return m_searchPaths;
}

void FileUtils::removeSearchPath(const std::string& path) {
    std::lock_guard lock(m_mutex);
    // Compares with the stored text, which setSearchPaths made absolute and ended with a slash;
    // "mods" as first given does not match.
    auto it = std::find(m_searchPaths.begin(), m_searchPaths.end(), path);
    if (it != m_searchPaths.end()) m_searchPaths.erase(it);
    clearRememberedMisses();
}

void FileUtils::setWritablePath(const std::string& path) { m_writablePath = path; }

void FileUtils::setPopupNotify(bool notify) { s_popupNotify = notify; }

bool FileUtils::isPopupNotify() const { return s_popupNotify; }

void FileUtils::setPyHome(const std::string& path) { m_pyHome = toForwardSlashes(path); }

std::string FileUtils::getPyHome() const { return m_pyHome; }

bool FileUtils::isAbsolutePath(const std::string& path) const { return isAbsolutePathText(path); }

std::string FileUtils::getFileExtension(const std::string& path) const {
    size_t slash = path.rfind('/');
    // The search starts behind the last slash, so a dot in a folder name is ignored, and takes the
    // first dot: "v1.2/a.tar.GZ" gives ".tar.gz", "v1.2/readme" gives an empty string. Only ASCII
    // letters are lowered.
    size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot == std::string::npos) return {};
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// The resolution order goes between the name's folder and its file: "ui/menu.png" with order "hd/"
// under "/g/" is looked for at "/g/ui/hd/menu.png".
std::string FileUtils::getPathForFilename(const std::string& name, const std::string& resolutionOrder,
                                          const std::string& searchPath) {
    size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    return getFullPathForDirectoryAndFilename(searchPath + folder + resolutionOrder, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& folder, const std::string& file) {
    std::string path = withTrailingSlash(folder) + file;
    // The empty string tells firstCandidate to go on to the next pair.
    return isFileExistInternal(path) ? path : std::string();
}

bool FileUtils::isFileExist(const std::string& name) {
    if (isAbsolutePath(name)) return isFileExistInternal(name);
    if (!fullPathForFilename(name).empty()) return true;
    return CCf_IsEncryptFilesEnabled() && isHashedFileExist(name);
}

// Asks only the cache and the packs, never the disk; the desktop class adds the disk search.
bool FileUtils::isFileExistCached(const std::string& name) {
    if (name.empty() || isAbsolutePath(name)) return false;
    std::string path;
    if (findCached(name, path)) return true;
    if (CCf_IsFileInPack(name)) {
        cachePath(name, name);
        return true;
    }
    return false;
}

// Tries the hashed name directly under each search path; resolution orders play no part.
bool FileUtils::isHashedFileExist(const std::string& name) {
    const std::string hashed = hashedLooseFileName(HashResPath(name));
    for (const std::string& searchPath : getSearchPaths()) {
        if (std::FILE* f = std::fopen((searchPath + hashed).c_str(), "r")) {
            std::fclose(f);
            return true;
        }
    }
    return false;
}

bool FileUtils::isDirectoryExist(const std::string& path) {
    if (isAbsolutePath(path)) return isDirectoryExistInternal(path);
    std::string cached;
    // A cached folder is checked on disk again, because it may have been removed since it was
    // found.
    if (findCached(path, cached)) return isDirectoryExistInternal(cached);
    const std::string found = firstCandidate([&](const std::string& searchPath, const std::string& order) {
        // Unlike for files, the order comes after the whole path here.
        std::string candidate = searchPath + path + order;
        return isDirectoryExistInternal(candidate) ? candidate : std::string();
    });
    if (found.empty()) return false;
    cachePath(path, found);
    return true;
}

// The shared frame of getData and getDataRange: view fills the result while the file is open, and
// must leave it empty when it has nothing to give. The measured time covers the path lookup as
// well as the read. A file that does not open returns early and is not recorded.
template <class ViewFn>
Data FileUtils::readData(const std::string& name, bool forString, bool isFullPath, ViewFn view) {
    Data result;
    if (name.empty()) return result;
    // A crash report then names the file being read.
    if (Director::hasInstance()) Director::getInstance()->setCrashInfoLocked("lastGetData", name);
    const auto start = Clock::now();
    const std::string path = isFullPath ? name : fullPathForFilename(name);
    {
        FileHolder file(CCf_OpenFile(getSuitableFOpen(path).c_str(), "rb"));
        if (!file) return result;
        view(file.file, result);
    }
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    // Microseconds become whole milliseconds, cut down: 2500 is recorded as 2.
    AddIOInformation(name, static_cast<int>(static_cast<float>(micros) / 1000.0f));
    return result;
}

Data FileUtils::getData(const std::string& name, bool forString, bool isFullPath) {
    return readData(name, forString, isFullPath, [forString](ICCFile* file, Data& out) {
        const int64_t size = file->GetSize();
        uint8_t* buffer = file->GetBuffer(forString);
        file->ResetMembers();
        if (!buffer) return;
        if (size <= 0) {
            // From GetBuffer on, the buffer belongs to this function: it is freed for an empty
            // file and otherwise handed to out.
            std::free(buffer);
            return;
        }
        // The file objects always leave one zero byte behind the content.
        out.fastSet(buffer, static_cast<size_t>(size) + (forString ? 1 : 0));
    });
}

Data FileUtils::getDataRange(const std::string& name, bool forString, int64_t offset, int64_t length,
                             bool isFullPath) {
    return readData(name, forString, isFullPath, [=](ICCFile* file, Data& out) {
        const int64_t size = file->GetSize();
        // This buffer stays with the file, so the range is copied out before the file closes.
        const uint8_t* whole = file->GetBuffer(false);
        if (!whole || offset < 0 || offset >= size || length <= 0) return;
        // The range is cut at the end of the file: offset 90 and length 50 in 100 bytes give 10.
        // Subtracting from size avoids the overflow that offset + length could hit.
        const int64_t count = std::min(length, size - offset);
        auto* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(count) + 1));
        if (!buffer) return;
        std::memcpy(buffer, whole + offset, static_cast<size_t>(count));
        buffer[count] = 0;
        out.fastSet(buffer, static_cast<size_t>(count) + (forString ? 1 : 0));
    });
}

Data FileUtils::getDataFromFile(const std::string& name, bool isFullPath) { return getData(name, false, isFullPath); }

std::string FileUtils::getStringFromFile(const std::string& name, bool isFullPath) {
    Data data = getData(name, true, isFullPath);
    if (data.isNull()) return {};
    // Copies up to the first zero byte, which is why the data is read with forString set. Text
    // holding a zero byte ends there.
    return std::string(reinterpret_cast<const char*>(data.getBytes()));
}

uint8_t* FileUtils::getFileData(const std::string& name, const char* mode, int64_t* size) {
    if (size) *size = 0;
    return nullptr;
}

void FileUtils::recordHashedFilePath(const std::string& name, const std::string& path) {
    std::lock_guard lock(m_hashedMutex);
    // emplace keeps the first path recorded for a name; a later one is ignored until the records
    // are forgotten.
    m_hashedFiles.emplace(name, path);
}

std::string FileUtils::recordedHashedFilePath(const std::string& name) const {
    std::lock_guard lock(m_hashedMutex);
    auto it = m_hashedFiles.find(name);
    return it == m_hashedFiles.end() ? std::string() : it->second;
}

void FileUtils::performFunctionInMainThread(std::function<void()> function) { m_pending.post(std::move(function)); }

// Works on the batch taken at the start, so functions posted while it runs wait for a later call.
void FileUtils::runMainThreadFunctions() {
    FunctionQueue::Batch batch = m_pending.takeAll();
    if (batch.empty()) return;
    if (m_timeBudget < 0.0f) {
        for (auto& function : batch) function();
        return;
    }
    FunctionQueue::Batch deferred;
    m_elapsed = 0.0f;
    int64_t previous = nowMicroseconds();
    for (auto& function : batch) {
        // The budget is tested before each function, so the first one runs even with a budget of
        // 0, and a slow one can overrun. With 0.01 s and functions of 6 ms, two run (0.006, then
        // 0.012) and the rest are deferred in their order.
        if (m_elapsed > m_timeBudget) {
            deferred.push_back(std::move(function));
            continue;
        }
        function();
        const int64_t now = nowMicroseconds();
        m_elapsed += static_cast<float>(now - previous) / 1000000.0f;
        previous = now;
    }
    m_pending.putBackFirst(std::move(deferred));
}

// Ignores the time budget, but still takes just one batch.
void FileUtils::runAllMainThreadFunctions() {
    for (auto& function : m_pending.takeAll()) function();
}

}  // namespace engine
