/*
 * Decides which kind of file object serves a path and hands it out with one reference for the
 * caller to release. Absolute paths go to plain files; for relative ones a process-wide switch
 * selects hashed loose files or packs. Existence checks take their own route and do not consult
 * that switch.
 */
#include "files/FileLayer.h"

#include <atomic>
#include <cstdio>

#include "engine/base/Log.h"
#include "files/AloneFile.h"
#include "files/EncryptFile.h"
#include "files/FileMistake.h"
#include "files/FileUtils.h"
#include "files/PackFile.h"
#include "files/PathHash.h"
#include "files/Paths.h"
#include "files/pack/PackManager.h"

namespace engine {
namespace {

std::atomic<bool> g_encryptedLooseFilesEnabled{false};

// The path is hashed once and the hashed name tried under each search path in order; the first
// file that decodes wins. One that is present but unusable is passed over like a missing one.
ICCFile* openHashedLooseFile(const std::string& path) {
    const std::string hashed = hashedLooseFileName(HashResPath(path));
    FileUtils* utils = FileUtils::getInstance();
    if (!utils) return nullptr;
    for (const std::string& searchPath : utils->getSearchPaths()) {
        const std::string full = searchPath + hashed;
        auto* file = new CCEncryptFile;
        if (file->Open(full) == 1) {
            utils->recordHashedFilePath(path, full);
            return file;
        }
        file->Release();
    }
    return nullptr;
}

}  // namespace

ICCFile* CCf_OpenFile(const char* path, const char* mode) {
    if (!path || !*path) return nullptr;
    const std::string name(path);
    if (isAbsolutePathText(name)) {
        auto* file = new CCAloneFile;
        // The mode matters only here; the relative routes ignore it.
        if (file->Open(name, mode ? mode : "rb")) return file;
        file->Release();
        return nullptr;
    }
    // With the switch on, a miss returns null without trying the packs. It is read at each open,
    // so files already open are unaffected by a change.
    if (g_encryptedLooseFilesEnabled.load()) return openHashedLooseFile(name);
    auto* file = new CCPackFile;
    if (file->Open(name)) return file;
    file->Release();
    return nullptr;
}

ICCFile* CCf_Open(const char* path, const char* mode) { return CCf_OpenFile(path, mode); }

void CCf_CloseFile(ICCFile* file) {
    // Drops one reference rather than calling Close, so another holder can go on using the file.
    if (file) file->Release();
}

bool CCf_IsFileInPack(std::string_view name) {
    PackEntryInfo info;
    return !name.empty() && CPackManager::instance().FindEntry(name, info);
}

bool CCf_IsFileExist(const char* name, bool skipPacks) {
    if (!name || !*name) return false;
    if (!skipPacks && CCf_IsFileInPack(name)) return true;
    const std::string path(name);
    if (path.size() >= kMaxPath) {
        logError("CCf_IsFileExist FileName:%s exceed MAX_PATH", shownName(path).c_str());
        return false;
    }
    // The name is opened as given, so a relative one is resolved against the working directory and
    // not the search paths.
    std::FILE* f = std::fopen(name, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void CCf_SetEncryptFilesEnabled(bool enabled) { g_encryptedLooseFilesEnabled.store(enabled); }

bool CCf_IsEncryptFilesEnabled() { return g_encryptedLooseFilesEnabled.load(); }

std::string CCf_ResolvePath(const std::string& line) {
    // A colon anywhere in the line, not just after a drive letter, skips the lookup.
    if (line.find(':') != std::string::npos) return line;
    FileUtils* utils = FileUtils::getInstance();
    return utils ? utils->fullPathForFilename(line) : line;
}

}  // namespace engine
