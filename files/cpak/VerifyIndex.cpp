/*
 * Holds the records of loaded verify files in one store and compares them with the pack manager's
 * entries on a detached thread. Files are loaded first, then StartVerifyIndexInfo claims g_running
 * and launches verifyPass, which gathers messages and posts the callback to the game thread.
 * g_storeMutex guards the store, while g_running spans the whole time from the start to the end of
 * the callback and turns away loads and further starts.
 */
#include "files/cpak/VerifyIndex.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "files/FileLayer.h"
#include "files/cpak/Cpak.h"
#include "files/pack/PackManager.h"

namespace engine {
namespace {

struct VerifyFile {
    CpakHeader header;
    std::vector<CpakRecord> records;
};

struct VerifyIndexStore {
    std::vector<VerifyFile> files;
    // False both when the file id is already held and when kMaxVerifyFiles files are in the store.
    // The file is taken by value, so a refused one is dropped here.
    bool Add(VerifyFile file) {
        if (files.size() >= kMaxVerifyFiles) return false;
        for (const VerifyFile& f : files)
            if (f.header.fileId == file.header.fileId) return false;
        files.push_back(std::move(file));
        return true;
    }
};

std::mutex g_storeMutex;
std::unique_ptr<VerifyIndexStore> g_store;
std::atomic<bool> g_running{false};

void verifyPass(VerifyRequest request) {
    std::vector<std::string> messages;
    {
        // Held for the whole comparison, pauses included, so the list cannot change under the
        // loops. The store is known to exist: the start checked it, and it is reset only by a
        // pass, of which one runs at a time.
        std::lock_guard lock(g_storeMutex);
        int counter = 0;
        char line[256];
        for (const VerifyFile& file : g_store->files) {
            for (const CpakRecord& record : file.records) {
                PackEntryInfo info;
                if (!CPackManager::instance().FindEntryById(record.id, info)) {
                    // A name too long for the line is cut, and the end of the message goes with
                    // it.
                    std::snprintf(line, sizeof line, "%s not exist!", record.name.c_str());
                    messages.emplace_back(line);
                } else if (info.originalSize != record.size) {
                    std::snprintf(line, sizeof line, "%s size incorrect!", record.name.c_str());
                    messages.emplace_back(line);
                }
                // The counter runs on across files. With a threshold of 10 the thread pauses after
                // the 10th, 20th and 30th record, whichever file they come from.
                if (++counter >= request.checkThreshold) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    counter = 0;
                }
            }
        }
        // After this a new start is refused until something is loaded again. Without clearing, the
        // same files can be checked by another pass.
        if (request.shouldClear) g_store.reset();
    }
    auto callback = std::move(request.callback);
    getGameScheduler()->performFunctionInGameThread([callback = std::move(callback), messages = std::move(messages)] {
        callback(messages);
        // Cleared only after the callback returns, so a load or a start made from inside the
        // callback is still refused.
        g_running.store(false);
    });
}

}  // namespace

bool isVerifyIndexRunning() { return g_running.load(); }

bool CCf_LoadIndexVerifyFile(const std::string& path) {
    if (g_running.load()) {
        log("Info: should not load verify file while verifing");
        return false;
    }
    std::lock_guard lock(g_storeMutex);
    if (!g_store) g_store = std::make_unique<VerifyIndexStore>();
    FileHolder file(CCf_OpenFile(path.c_str(), "rb"));
    if (!file) {
        logError("ERROR: CCf_LoadIndexVerifyFile can not find file %s ", path.c_str());
        return false;
    }
    VerifyFile loaded;
    const CpakReadResult result = readCpakRecords(file.file, loaded.header, loaded.records);
    if (result == CpakReadResult::BadHeader) logError("CCf_LoadIndexVerifyFile error, file format error");
    if (result != CpakReadResult::Ok) return false;
    if (!g_store->Add(std::move(loaded))) {
        log("INFO: Add verify index info error, already exist!");
        return false;
    }
    return true;
}

// Stops at the first file that fails to load; those loaded before it stay in the store.
bool CCf_LoadIndexVerifyFileList(const std::string& listPath) {
    std::ifstream list(listPath);
    if (!list) return false;
    for (std::string line; std::getline(list, line);) {
        // getline leaves the carriage return of a CRLF line, which would otherwise become part of
        // the path.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (!CCf_LoadIndexVerifyFile(CCf_ResolvePath(line))) return false;
    }
    return true;
}

bool StartVerifyIndexInfo(VerifyRequest request) {
    bool expected = false;
    // A second start during a pass is refused; its callback is never called.
    if (!g_running.compare_exchange_strong(expected, true)) return false;
    {
        std::lock_guard lock(g_storeMutex);
        if (!g_store) {
            logError("Error: Engine Verify Pack info is empty, please load first!");
            g_running.store(false);
            return false;
        }
    }
    if (!request.callback) {
        logError("ERROR: StartVerifyIndexInfo error, callback func should callable");
        g_running.store(false);
        return false;
    }
    if (request.checkThreshold <= 0) request.checkThreshold = 10;
    // Nobody joins the thread, so the request is moved into it and the pass itself sees to it that
    // g_running is cleared.
    std::thread(verifyPass, std::move(request)).detach();
    return true;
}

}  // namespace engine
