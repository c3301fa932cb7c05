/*
 * Keeps the pee readers in a map under root and path, and fills them either at once or on a worker
 * thread. Both loads ask the map first, so a file requested again gets the same reader. The map
 * owns one reference to each reader, and a running job holds a second. The loaded flag and the
 * texture preload are left to the game thread, after the worker has parsed.
 */
#include "modfiles/PeeManager.h"

#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/base/ThreadTasks.h"
#include "files/FileUtils.h"
#include "modfiles/PeeLog.h"
#include "modfiles/PeeReader.h"
#include "modfiles/RefCache.h"
#include "utils/TextTokenReader.h"

namespace engine {
namespace {

// Reads and parses the text of a full path into the reader; false (reported) on failure.
bool readPeeFile(CPeeReader& pee, const std::string& full, const char* function) {
    const std::string text = FileUtils::getInstance()->getStringFromFile(full);
    // An empty file cannot be told from a missing one here, and both are reported as missing.
    if (text.empty()) {
        MODFILE_RES_ERROR(source::kPeeReader, function, full, kResLoading, "file not exists.");
        return false;
    }
    CTextTokenReader reader(text);
    if (!pee.parse(reader, -1)) {
        MODFILE_RES_ERROR(source::kPeeReader, function, full, kResParsing, "load file failed");
        return false;
    }
    return true;
}

}  // namespace

PeeManager* PeeManager::getInstance() {
    static PeeManager instance;
    return &instance;
}

PeeManager::~PeeManager() { clear(); }

// The root is part of the key: the same file name under two roots is two materials.
std::string PeeManager::key(const std::string& root, const std::string& path) { return root + "/" + path; }

// Gives the reader even while a worker is still filling it, so callers that need its contents have
// to ask isReady first.
CPeeReader* PeeManager::FindPee(const std::string& root, const std::string& path) const {
    const auto it = readers_.find(key(root, path));
    return it == readers_.end() ? nullptr : it->second;
}

CPeeReader* PeeManager::LoadPee(const std::string& root, const std::string& path) {
    if (CPeeReader* cached = FindPee(root, path)) return cached;
    const std::string full = key(root, path);
    auto* pee = new CPeeReader(false);
    if (!readPeeFile(*pee, full, "engine::PeeManager::LoadPee")) {
        // Drops the only reference. Nothing was put in the map, so the next request reads the file
        // again.
        pee->release();
        return nullptr;
    }
    pee->loaded = true;
    // The reference from creation passes to the map, which is why there is no retain here.
    readers_[full] = pee;
    return pee;
}

CPeeReader* PeeManager::LoadPeeAsync(const std::string& root, const std::string& path) {
    if (CPeeReader* cached = FindPee(root, path)) return cached;
    const std::string full = key(root, path);
    const std::string resolved = FileUtils::getInstance()->fullPathForFilename(full);
    // Checked before a reader is made, so a missing file leaves no entry in the map.
    if (resolved.empty() || !FileUtils::getInstance()->isFileExist(resolved)) {
        MODFILE_RES_ERROR(source::kPeeReader, "engine::PeeManager::LoadPeeAsync", full, kResLoading,
                          "PeeManager::LoadPeeAsync file not found");
        return nullptr;
    }
    auto* pee = new CPeeReader(false);
    // Stored before the parse, so a second request made meanwhile finds this reader and starts no
    // second job.
    readers_[full] = pee;
    // Without it, clearing the cache during the load could destroy the reader under the worker. It
    // is given back in the game thread function, after the last use.
    pee->retain();  // the job's reference
    ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker)->enqueue([pee, resolved] {
        readPeeFile(*pee, resolved, "engine::PeeManager::LoadPeeAsync");
        getGameScheduler()->performFunctionInGameThread([pee] {
            pee->loaded = true;
            pee->preloadTexturesAsync();
            pee->release();
        });
    });
    return pee;
}

void PeeManager::releaseUnused() { ReleaseUnusedReaders(readers_); }

void PeeManager::clear() { ReleaseAllReaders(readers_); }

}  // namespace engine
