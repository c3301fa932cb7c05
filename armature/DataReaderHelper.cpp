/*
 * Takes an armature file from its path through reading, decoding and registration, either in one
 * call or split between two threads. Both routes mark the path as loaded, build a context and end
 * in registerLoaded; the asynchronous one hands the decode to the worker and comes back through
 * finish. The loaded paths and the batch counts are plain statics without a lock, so code that
 * touches them has to stay on the game thread. What crosses between the threads is the shared
 * request.
 */
#include "armature/DataReaderHelper.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "armature/ArmatureDataManager.h"
#include "armature/C2BReader.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "files/FileUtils.h"

namespace armature {
namespace {

constexpr const char* kSource = "armature\\DataReaderHelper";

// Game thread only; in load order.
std::vector<std::string>& loadedFiles() {
    static std::vector<std::string> files;
    return files;
}

// Game thread only.
struct Counts {
    uint32_t pending = 0;
    uint32_t total = 0;
};
Counts& counts() {
    static Counts value;
    return value;
}

float progressNow() {
    const Counts& c = counts();
    // An empty batch counts as finished; with 3 of 4 pending the result is 0.25.
    if (c.total == 0 || c.pending == 0) return 1.0f;
    return static_cast<float>(c.total - c.pending) / static_cast<float>(c.total);
}

// The platform kinds this layer does not read, by extension; null for ".c2b" and unknown ones.
const char* unreadKind(const std::string& extension) {
    if (extension == ".xml") return "XML";
    if (extension == ".json" || extension == ".exportjson") return "JSON";
    if (extension == ".csb") return "binary (.csb)";
    return nullptr;
}

// One load from queuing to its finishing step. The worker touches only the context.
struct AsyncLoadRequest {
    std::string imagePath;
    std::string plistPath;
    std::string extension;
    engine::Data content;
    DataReadContext context;
    LoadProgress progress;
    int tag = 0;
};

DataReadContext makeContext(const std::string& path, bool asynchronous) {
    DataReadContext context;
    context.filePath = path;
    context.baseFolder = DataReadContext::baseFolderOf(path);
    context.asynchronous = asynchronous;
    // Read here, on the game thread, so that the worker's decode need not ask the manager.
    context.autoLoadSheets = ArmatureDataManager::getInstance()->isAutoLoadSpriteFile();
    return context;
}

// Whole file, binary-safe; empty when it cannot be read.
engine::Data readWhole(const std::string& path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    return files->getDataFromFile(files->fullPathForFilename(path), true);
}

// Any thread: only the context is written.
void decode(const std::string& extension, const engine::Data& content, DataReadContext& context) {
    // An unknown extension leaves the context empty, which registerLoaded then reports.
    if (extension != ".c2b") return;
    engine::BundleReader reader;
    reader.init(content.getBytes(), content.getSize());
    decodeC2B(reader, context);
}

// Game thread: the error lines of a load that registered nothing, then the registration.
void registerLoaded(const std::string& extension, DataReadContext& context) {
    const char* path = context.filePath.c_str();
    if (const char* kind = unreadKind(extension))
        engine::logResError(kSource, "addDataFromFile", "ERROR_RES", path, engine::kResParsing,
                            "%s armature files are not supported", kind);
    else if (context.armatures.empty() && context.animations.empty() && context.textures.empty())
        engine::logResError(kSource, "addDataFromFile", "ERROR_RES", path, engine::kResParsing,
                            "the armature file holds no armature, animation or texture");
    ArmatureDataManager::getInstance()->registerDecoded(context);
}

void finish(AsyncLoadRequest& request) {
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (!request.imagePath.empty() && !request.plistPath.empty())
        manager->addSpriteFrameFromFile(request.plistPath, request.imagePath, request.context.filePath);
    registerLoaded(request.extension, request.context);
    Counts& c = counts();
    // Counted down first so that this load is part of its own fraction: the first of four reports
    // 0.25, the last 1.
    --c.pending;
    const float progress = static_cast<float>(c.total - c.pending) / static_cast<float>(c.total);
    // Cleared after the division, which needs it, and before the callback, so that a load queued
    // from there starts a new batch.
    if (c.pending == 0) c.total = 0;
    if (request.progress) request.progress(request.tag, progress);
}

}  // namespace

void DataReaderHelper::addDataFromFile(const std::string& path) {
    if (isConfigFileLoaded(path)) return;
    // Marked before the outcome is known: a file that fails to load stays marked until its path is
    // removed or the list is cleared.
    loadedFiles().push_back(path);

    const std::string extension = engine::FileUtils::getInstance()->getFileExtension(path);
    DataReadContext context = makeContext(path, false);
    if (!unreadKind(extension)) decode(extension, readWhole(path), context);
    registerLoaded(extension, context);
}

void DataReaderHelper::addDataFromFileAsync(const std::string& imagePath, const std::string& plistPath,
                                            const std::string& path, LoadProgress progress, int tag) {
    // A path is marked when queued, so a repeat also lands here while the first request is still
    // running. It gets the batch's fraction, which may be below 1, and no later call.
    if (isConfigFileLoaded(path)) {
        if (progress) progress(tag, progressNow());
        return;
    }
    loadedFiles().push_back(path);

    auto request = std::make_shared<AsyncLoadRequest>();
    request->imagePath = imagePath;
    request->plistPath = plistPath;
    request->extension = engine::FileUtils::getInstance()->getFileExtension(path);
    request->context = makeContext(path, true);
    if (!unreadKind(request->extension)) request->content = readWhole(path);
    request->progress = std::move(progress);
    request->tag = tag;
    // Counted before the enqueue, because finish counts down and divides by the total even when
    // the job is refused.
    ++counts().pending;
    ++counts().total;

    engine::ThreadTasks* worker =
        engine::ThreadTaskManager::getInstance()->getThreadTasks(engine::ThreadTaskManager::kLoadWorker);
    // Both lambdas hold the shared request, which keeps its bytes and context alive across the two
    // threads.
    const bool queued = worker->enqueue([request] {
        decode(request->extension, request->content, request->context);
        engine::Director::getInstance()->getScheduler()->performFunctionInGameThread([request] { finish(*request); });
    });
    // A stopping worker drops the job: the request finishes here, having decoded nothing.
    if (!queued) finish(*request);
}

void DataReaderHelper::removeConfigFile(const std::string& path) {
    auto& files = loadedFiles();
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
}

bool DataReaderHelper::isConfigFileLoaded(const std::string& path) {
    const auto& files = loadedFiles();
    // Paths compare as plain strings, so two spellings of one file count as two files.
    return std::find(files.begin(), files.end(), path) != files.end();
}

// Leaves the counts alone: requests still running finish and register as usual.
void DataReaderHelper::clearConfigFiles() { loadedFiles().clear(); }

uint32_t DataReaderHelper::pendingCount() { return counts().pending; }
uint32_t DataReaderHelper::totalCount() { return counts().total; }

}  // namespace armature
