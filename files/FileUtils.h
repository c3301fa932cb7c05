#pragma once
// The one file-utilities object: resource root, search paths x resolution orders with a cache of
// answers over the loaded packs, whole-file reads through the file layer, disk folder and file
// operations, and the queue of functions that worker threads hand back to the game thread.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/FunctionQueue.h"
#include "files/Data.h"
#include "files/PlistValue.h"

namespace engine {

class FileUtils {
public:
    // Creates the instance (and runs init) on first use; null when init fails.
    static FileUtils* getInstance();
    static void destroyInstance();

    virtual ~FileUtils();

    virtual void purgeCachedEntries();
    virtual std::string getStringFromFile(const std::string& name, bool isFullPath = false);
    virtual Data getDataFromFile(const std::string& name, bool isFullPath = false);
    // A plist's root dictionary (PlistReader.cpp); empty when the file is missing or malformed.
    ValueMap getValueMapFromFile(const std::string& name);
    // The same from a full path, without touching the search paths' state; any thread.
    ValueMap getValueMapFromFileThreadSafe(const std::string& fullPath);
    // A malloc'd buffer owned by the caller; with no 'b' in mode one NUL follows (not counted).
    virtual uint8_t* getFileData(const std::string& name, const char* mode, int64_t* size);
    virtual std::string fullPathForFilename(const std::string& name);
    virtual std::string fullPathFromRelativeFile(const std::string& name, const std::string& relativeFile);
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& orders);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual std::vector<std::string> getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& paths);
    virtual std::vector<std::string> getSearchPaths() const;
    virtual std::string getWritablePath() const = 0;
    virtual void setWritablePath(const std::string& path);
    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;
    virtual std::string getSuitableFOpen(const std::string& path) const { return path; }
    virtual bool isFileExist(const std::string& name);
    virtual bool isFileExistCached(const std::string& name);
    virtual std::string getFileExtension(const std::string& path) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& path);
    virtual bool createDirectory(const std::string& path) { return false; }
    virtual bool removeDirectory(const std::string& path) { return false; }
    virtual bool removeFile(const std::string& path) { return false; }
    virtual bool renameFile(const std::string& oldPath, const std::string& newPath) { return false; }
    virtual bool renameFile(const std::string& folder, const std::string& oldName, const std::string& newName) {
        return false;
    }
    virtual int64_t getFileSize(const std::string& path) { return 0; }
    virtual bool isHashedFileExist(const std::string& name);
    virtual Data getData(const std::string& name, bool forString, bool isFullPath);
    virtual Data getDataRange(const std::string& name, bool forString, int64_t offset, int64_t length,
                              bool isFullPath);
    virtual void recordHashedFilePath(const std::string& name, const std::string& path);
    virtual bool init();
    virtual bool isFileExistInternal(const std::string& path) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& path) const { return false; }
    virtual std::string getPathForFilename(const std::string& name, const std::string& resolutionOrder,
                                           const std::string& searchPath);
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& folder, const std::string& file);
    virtual void setResourceRootPath(const std::string& path) = 0;
    virtual std::string getResourceRootPath() const = 0;
    virtual void removeSearchPath(const std::string& path);
    virtual void setPyHome(const std::string& path);
    virtual std::string getPyHome() const;

    // From any thread: queues a function for the game thread.
    void performFunctionInMainThread(std::function<void()> function);
    // Once per frame on the game thread, within the time budget (seconds; negative: none).
    void runMainThreadFunctions();
    void runAllMainThreadFunctions();
    void setMaxPerformTime(float seconds) { m_timeBudget = seconds; }
    float getMaxPerformTime() const { return m_timeBudget; }

    // The hashed loose-file path under which a name was opened, or empty.
    std::string recordedHashedFilePath(const std::string& name) const;

protected:
    FileUtils();

    // The lookup over search paths x resolution orders, without the cache; empty when nowhere.
    std::string searchFile(const std::string& name);
    // The first non-empty answer of probe(search path, resolution order), search paths outermost.
    std::string firstCandidate(const std::function<std::string(const std::string&, const std::string&)>& probe);
    std::string cachedPath(const std::string& name) const;
    bool findCached(const std::string& name, std::string& path) const;
    void cachePath(const std::string& name, const std::string& path);
    void clearRememberedMisses();
    void forgetHashedFilePaths();

    std::vector<std::string> m_searchResolutionsOrder;
    std::vector<std::string> m_searchPaths;
    std::string m_resourceRoot;
    std::unordered_map<std::string, std::string> m_fullPathCache;
    std::string m_writablePath;
    std::string m_pyHome;
    // Remembered misses of isFileExistCached.
    std::set<std::string> m_missing;
    // Guards the cache, the misses and the two lists (workers look up while scripts change paths).
    mutable std::mutex m_mutex;

private:
    template <class ViewFn>
    Data readData(const std::string& name, bool forString, bool isFullPath, ViewFn view);

    std::map<std::string, std::string> m_hashedFiles;
    mutable std::mutex m_hashedMutex;

    FunctionQueue m_pending;
    float m_elapsed = 0.0f;
    float m_timeBudget = -1.0f;
};

// The desktop implementation (the name the game's tools and scripts know).
class FileUtilsWin32 : public FileUtils {
public:
    bool init() override;
    std::string getWritablePath() const override;
    bool isFileExistCached(const std::string& name) override;
    bool createDirectory(const std::string& path) override;
    bool removeDirectory(const std::string& path) override;
    bool removeFile(const std::string& path) override;
    bool renameFile(const std::string& oldPath, const std::string& newPath) override;
    bool renameFile(const std::string& folder, const std::string& oldName, const std::string& newName) override;
    int64_t getFileSize(const std::string& path) override;
    uint8_t* getFileData(const std::string& name, const char* mode, int64_t* size) override;
    bool isFileExistInternal(const std::string& path) const override;
    bool isDirectoryExistInternal(const std::string& path) const override;
    std::string getPathForFilename(const std::string& name, const std::string& resolutionOrder,
                                   const std::string& searchPath) override;
    std::string getFullPathForDirectoryAndFilename(const std::string& folder, const std::string& file) override;
    void setResourceRootPath(const std::string& path) override;
    std::string getResourceRootPath() const override;
};

}  // namespace engine
