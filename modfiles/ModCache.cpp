/*
 * Keeps one reader for each mod path in readers_, where the map holds a reference to every reader.
 * A synchronous load stores a reader only after it has been parsed, whereas an asynchronous one
 * stores it first and fills it later, so a reader found in the map may still be unread. The
 * asynchronous load goes from the game thread to a worker, which reads and parses the file, and
 * back to the game thread, which marks the reader loaded and starts its dependencies. The purge
 * step and a forced removal empty this cache and then the pee cache.
 */
#include "modfiles/ModCache.h"

#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/base/ThreadTasks.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"
#include "modfiles/PeeLog.h"
#include "modfiles/PeeManager.h"
#include "modfiles/RefCache.h"
#include "utils/TextTokenReader.h"

namespace engine {
namespace {

constexpr int kPurgeCaches = 15;
constexpr const char* kRecordPrefix = "ModMgr::LoadModWithFullPath ";

}  // namespace

ModManager* ModManager::getInstance() {
    static ModManager instance;
    return &instance;
}

void ModManager::install() {
    Eff3D::ModManager::setInstance(getInstance());
    // install may run again and set the instance anew, but the purge step is added only the first
    // time.
    static bool purgeAdded = false;
    if (purgeAdded) return;
    purgeAdded = true;
    addDirectorPurgeStep(kPurgeCaches, "mod and pee caches", [](bool) {
        getInstance()->clear();
        PeeManager::getInstance()->clear();
    });
}

ModManager::~ModManager() {
    // The effect loaders' pointer is taken back only if it still points here, so another manager
    // set since then stays in place.
    if (Eff3D::ModManager::getInstance() == this) Eff3D::ModManager::setInstance(nullptr);
    clear();
}

CModReader* ModManager::FindMod(const std::string& path) {
    const auto it = readers_.find(path);
    return it == readers_.end() ? nullptr : it->second;
}

CModReader* ModManager::LoadModWithPkg(const std::string& package, const std::string& name) {
    return LoadModWithPkgPath(package + "/" + name);
}

CModReader* ModManager::LoadModWithPkgPath(const std::string& path) {
    if (CModReader* cached = FindMod(path)) return cached;
    // The pee loads below write no record of their own: this one covers them.
    LoadRecord record("");
    const std::string text = FileUtils::getInstance()->getStringFromFile(path);
    // An empty file is treated like a missing one, since both give an empty text.
    if (text.empty()) {
        MODFILE_RES_ERROR(source::kModReader, "engine::ModManager::LoadModWithPkgPath", path, kResLoading,
                          "file not exists");
        record.append(kRecordPrefix + std::string("LoadModFile Failed:") + path + "\n");
        return nullptr;
    }
    auto* mod = new CModReader();
    CTextTokenReader reader(text);
    if (!mod->read(reader)) {
        MODFILE_RES_ERROR(source::kModReader, "engine::ModManager::LoadModWithPkgPath", path, kResParsing,
                          "load file failed");
        // Nothing has been cached yet, so this drops the reader, and a later call for the path
        // reads the file again.
        mod->release();
        return nullptr;
    }
    record.append(kRecordPrefix + std::string("LoadMod:") + path + "\n");
    for (const std::string& pee : mod->peeFiles) {
        PeeManager::getInstance()->LoadPee(mod->rootPath, pee);
        record.append(kRecordPrefix + std::string("LoadPee:") + pee + "\n");
    }
    mod->loaded = true;
    mod->modelState = CModReader::kModelLoaded;
    // The map takes over the reference that new gave, so callers must retain the reader if they
    // need it beyond the cache's hold.
    readers_[path] = mod;
    return mod;
}

void ModManager::LoadModWithPkgPathAsync(const std::string& path, bool reversed, bool withModel) {
    getGameScheduler()->performFunctionInGameThread(
        [path, reversed, withModel] { getInstance()->startAsyncLoad(path, reversed, withModel); });
}

void ModManager::startAsyncLoad(const std::string& path, bool reversed, bool withModel) {
    // Two requests for one path can both be posted before either runs; the second then finds the
    // first one's reader here and starts no second job.
    if (FindMod(path)) return;
    // The worker gets the resolved path, while the map key below stays the path as the caller gave
    // it, so a later FindMod with that same path matches.
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty() || !FileUtils::getInstance()->isFileExist(full)) {
        MODFILE_RES_ERROR(source::kModReader, "engine::ModManager::LoadModWithPkgPathAsync", path, kResLoading,
                          "ModManager::LoadModWithPkgPathAsync file not found");
        return;
    }
    auto* mod = new CModReader();
    if (!withModel) mod->modelDone = true;
    // From here FindMod returns a reader that is not filled yet, so game-thread code must check
    // IsLoaded before it uses the contents.
    readers_[path] = mod;
    mod->retain();  // the job's reference
    ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker)->enqueue([mod, full, reversed] {
        const std::string text = FileUtils::getInstance()->getStringFromFile(full);
        if (text.empty()) {
            MODFILE_RES_ERROR(source::kModReader, "engine::ModManager::LoadModWithPkgPathAsync", full, kResLoading,
                              "mod file not exists");
        } else {
            CTextTokenReader reader(text);
            if (!mod->read(reader))
                MODFILE_RES_ERROR(source::kModReader, "engine::ModManager::LoadModWithPkgPathAsync", full,
                                  kResParsing, "load mod file failed");
        }
        getGameScheduler()->performFunctionInGameThread([mod, reversed] {
            // The flag is set here and not on the worker, so game-thread code that sees it true
            // also sees a finished parse.
            mod->loaded = true;  // also after a failure: the reader keeps what was read
            mod->loadDependenciesAsync(reversed);
            // If the cache was cleared while the worker was reading, this may be the last
            // reference, and the reader then dies on the game thread.
            mod->release();
        });
    });
}

void ModManager::RemoveCacheData(bool force) {
    if (force) {
        clear();
        PeeManager::getInstance()->clear();
    } else {
        releaseUnused();
        PeeManager::getInstance()->releaseUnused();
    }
}

void ModManager::releaseUnused() { ReleaseUnusedReaders(readers_); }

void ModManager::clear() { ReleaseAllReaders(readers_); }

}  // namespace engine
