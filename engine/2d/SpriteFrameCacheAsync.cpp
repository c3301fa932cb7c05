// Loading sheets in the background: parse and decode on worker 0, upload on the render thread;
// every cache is touched on the game thread only, where the frames are made and the caller's
// completion runs once.
#include "engine/2d/SpriteFrameCache.h"

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/Image.h"
#include "engine/image/LoadRecord.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"

namespace engine {

namespace {

// A load is one shared request handed from stage to stage, each stage filling in fields before it
// queues the next. Worker 0 parses the sheet into an information record, or into a dictionary for
// formats above 3. The game thread then looks for the texture, and worker 0 decodes the image if
// that texture is not cached. The upload's result comes back to processLoadResult, the common end,
// which makes the frames and runs the completion. Other loads may finish in between, so the caches
// are asked again after a wait.
constexpr const char* kSource = "engine\\2d\\CCSpriteFrameCache";

void report(const char* operation, const std::string& resource, int stage, const char* format, int code = 0) {
    const std::string function = std::string("engine::SpriteFrameCache::") + operation;
    logResError(kSource, function.c_str(), "ERROR_RES", resource.c_str(), stage, format, code);
}

void onWorker0(std::function<void()> task) {
    ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker)->enqueue(std::move(task));
}

// Frames, aliases and records carry no lock, so a worker's task must hand over to the game thread
// before they are touched.
void onGameThread(std::function<void()> task) {
    Director::getInstance()->getScheduler()->performFunctionInGameThread(std::move(task));
}

// No value gives 0, true gives 1 and false gives 2, so an explicit false differs from a sheet that
// says nothing.
int premultiplyModeOf(const Value* value) { return !value ? 0 : value->asBool() ? 1 : 2; }

}  // namespace

// Needs no lock because the stages run one after another: a stage writes its fields before it
// queues the next and leaves them alone afterwards. The queued tasks hold shared pointers, so the
// request lives until the last of them lets go.
struct SpriteFrameCache::LoadRequest {
    SheetLoadCallback callback;
    ValueMap dictionary;
    std::shared_ptr<PlistInfo> info;  // shared with the information cache once parsed
    std::string sheet;
    std::string fullPath;
    int* userArg = nullptr;
    // The texture settings in force at the call travel with the request: the decode and the
    // upload read them later, on other threads.
    int pixelFormat = 0;
    int premultiplyMode = 0;
    std::string texturePath;
    // Owned by the request until afterImageAsyncLoaded passes it to the upload and sets this to
    // null.
    Image* image = nullptr;
    bool imageOk = false;
    bool parsedOk = false;
    bool lowRes = false;
    bool premultiply = false;

    ~LoadRequest() {
        // Covers the ends where no upload takes the image: a failed decode, a texture that another
        // load cached meanwhile, or a proxy that could not be made.
        if (image) image->release();
    }
};

void SpriteFrameCache::addSpriteFramesWithFileAsync(const std::string& sheet, SheetLoadCallback callback, int* userArg) {
    if (sheet.empty()) {
        logResError(kSource, "engine::SpriteFrameCache::addSpriteFramesWithFileFastAsync", "ERROR_RES", "", kResLoading,
                    "plist filename should not be empty!!, pystack:\n%s", currentScriptStack().c_str());
        return;
    }
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(sheet);
    if (!isSpriteFramesWithFileLoaded(sheet) && !fullPath.empty()) {
        auto request = std::make_shared<LoadRequest>();
        request->callback = std::move(callback);
        request->sheet = sheet;
        request->fullPath = fullPath;
        request->userArg = userArg;
        request->pixelFormat = Texture2D::getDefaultAlphaPixelFormat();
        request->lowRes = lowRes_;
        request->premultiply = Configuration::getInstance()->isImageNeedPremultipliedAlpha();
        // A recorded sheet skips the parse on worker 0. If its texture is cached as well, the
        // whole load ends inside this call and the callback runs before it returns.
        if (const auto cached = plistInfos_.find(sheet); cached != plistInfos_.end()) {
            request->info = cached->second;
            request->parsedOk = true;
            afterPlistInfoAsyncLoaded(std::move(request));
            return;
        }
        onWorker0([request] {
            auto info = std::make_shared<PlistInfo>();
            // A failed parse can still tell the format: above 3, the sheet is read again as a
            // dictionary. The record is moved into the request only on success, so the next test
            // may still look at it.
            if (parsePlistInfoThreadSafe(request->fullPath, *info)) {
                request->info = std::move(info);
                request->parsedOk = true;
                FileUtils::getInstance()->performFunctionInMainThread([request] { getInstance()->afterPlistInfoAsyncLoaded(request); });
            } else if (info->format > 3) {
                request->dictionary = FileUtils::getInstance()->getValueMapFromFileThreadSafe(request->fullPath);
                request->parsedOk = true;
                FileUtils::getInstance()->performFunctionInMainThread([request] { getInstance()->afterDictAsyncLoaded(request); });
            } else {
                // Goes on to the record stage although there is no record, because that stage sees
                // parsedOk still false, reports it and lets the completion run.
                onGameThread([request] { getInstance()->afterPlistInfoAsyncLoaded(request); });
            }
        });
        return;
    }
    // Sheets already loaded and files not found both land here, and only the second are reported.
    // The callback was not moved from on this way, so it can still be called below.
    if (!isSpriteFramesWithFileLoaded(sheet))
        report("addSpriteFramesWithFileFastAsync", sheet, kResLoading,
               "SpriteFrameCache: addSpriteFramesWithFileFastAsync: file not found!");
    Texture2D::takeDefaultAlphaPixelFormat();
    if (callback) callback(userArg);
}

void SpriteFrameCache::afterPlistInfoAsyncLoaded(std::shared_ptr<LoadRequest> request) {
    if (!request->parsedOk) {
        report("afterPlistInfoAsyncLoaded", request->sheet, kResLoading, "afterPlistInfoAsyncLoaded plist info failed!");
        processLoadResult(std::move(request), nullptr);
        return;
    }
    // The first finished load fills the information cache; a later one uses its record.
    auto& slot = plistInfos_[request->sheet];
    // The lookup above made an empty slot for a new sheet. It is filled at once, since parsedOk
    // comes with a record on the ways into this method.
    if (!slot) slot = request->info;
    request->info = slot;
    const PlistInfo* info = request->info.get();
    const int mode = info->hasPremultiplyAlpha ? (info->premultiplyAlpha ? 1 : 2) : 0;
    // The info pointer stays good although the request is moved, because the moved request and
    // plistInfos_ both hold the record.
    requestSheetTexture(std::move(request), info->textureFile, mode);
}

void SpriteFrameCache::afterDictAsyncLoaded(std::shared_ptr<LoadRequest> request) {
    if (!request) return;
    const Value* metadata = request->dictionary.find("metadata");
    const Value* name = metadata ? metadata->asValueMap().find("textureFileName") : nullptr;
    std::string texturePath;
    if (name && !name->asString().empty()) {
        texturePath = sheetTexturePath(request->fullPath, name->asString());
    } else if (!request->fullPath.empty()) {
        // Without a texture name in the metadata, the sheet's path is all there is to derive the
        // texture path from.
        texturePath = sheetTexturePath(request->fullPath, {});
    } else {
        report("afterDictAsyncLoaded", request->sheet, kResLoading, "SpriteFrameCache Async:Trying to load unexist texture!");
    }
    // Read from the dictionary before the next call moves the request away.
    const int mode = premultiplyModeOf(request->dictionary.find("premultiplyAlpha"));
    requestSheetTexture(std::move(request), texturePath, mode);
}

void SpriteFrameCache::requestSheetTexture(std::shared_ptr<LoadRequest> request, const std::string& texturePath,
                                           int premultiplyMode) {
    // A cached texture saves the decode and the upload, and the frames are made straight away.
    if (Texture2D* texture = TextureCache::getInstance()->getTextureForKey(texturePath)) {
        processLoadResult(std::move(request), texture);
        return;
    }
    request->texturePath = texturePath;
    request->premultiplyMode = premultiplyMode;
    request->image = new Image();
    request->imageOk = false;
    onWorker0([request] {
        // Runs on worker 0 and touches just the request. The settings are those copied at the
        // call, so a change made since then has no effect on this load.
        request->imageOk = request->image->initWithImageFileThreadSafe(request->texturePath, request->lowRes,
                                                                       request->premultiply, request->premultiplyMode);
        onGameThread([request] { getInstance()->afterImageAsyncLoaded(request); });
    });
}

void SpriteFrameCache::afterImageAsyncLoaded(std::shared_ptr<LoadRequest> request) {
    if (!request) return;
    if (!request->imageOk) {
        report("afterImageAsyncLoaded", request->texturePath, kResLoading, "Async Image can not load !");
        processLoadResult(std::move(request), nullptr);
        return;
    }
    TextureCache* textures = TextureCache::getInstance();
    // Asked a second time because another load may have cached the same file during the decode.
    // The decoded image then goes with the request.
    if (Texture2D* texture = textures->getTextureForKey(request->texturePath)) {
        processLoadResult(std::move(request), texture);
        return;
    }
    auto* texture = new Texture2D();
    // The pool holds the first reference, so the early return after a failed initProxy has nothing
    // to release.
    texture->autorelease();
    texture->setPath(request->texturePath);
    if (!texture->initProxy()) {
        processLoadResult(std::move(request), nullptr);
        return;
    }
    Image* image = request->image;
    // The request gives the image up so that its destructor does not release what the upload is
    // working on.
    request->image = nullptr;
    const PixelFormat format = image->getFileType() == Image::Format::ETC ? PixelFormat::RGB888
                                                                          : static_cast<PixelFormat>(request->pixelFormat);
    texture->retain();  // until the upload has settled
    texture->uploadImageAsync(image, format, [texture, request](bool ok) {
        if (ok) {
            // A load that cached the file meanwhile keeps its texture; the frames take that one.
            Texture2D* cached = TextureCache::getInstance()->addUserTexture(texture, request->texturePath);
            getInstance()->processLoadResult(request, cached ? cached : texture);
        } else {
            // No frames on a texture that never loads; the completion still runs.
            report("afterImageAsyncLoaded", request->texturePath, kResOther, "SpriteFrameCache afterImageAsyncLoaded err=%d!",
                   texture->getLastError());
            report("afterImageAsyncLoaded", request->texturePath, kResOther, "Async Image err=%d!", texture->getLastError());
            getInstance()->processLoadResult(request, nullptr);
        }
        // Matches the retain before the upload. It comes last because processLoadResult and the
        // error reports still use the texture, and this may be the final reference.
        texture->release();
    });
}

// Each end of a started load passes through here, with a null texture for failure, so the
// completion is run from this one place.
void SpriteFrameCache::processLoadResult(std::shared_ptr<LoadRequest> request, Texture2D* texture) {
    if (!request) return;
    if (const PlistInfo* info = request->info.get()) {
        // Another load of the same sheet may have finished first; then only the completion is left
        // to run.
        if (!isSpriteFramesWithFileLoaded(request->sheet)) {
            // The sheet is marked as loaded only on success, so after a failure a later call can
            // try it again.
            if (texture && loadSpriteFramesFromParsedResult(*info, texture))
                loadedFileNames_.insert(request->sheet);
            else
                report("processLoadResult", request->sheet, kResParsing,
                       "processLoadResult: loadSpriteFramesFromParsedResult failed in plist!");
        }
    } else if (!request->dictionary.empty() && !isSpriteFramesWithFileLoaded(request->sheet) && texture) {
        LoadRecord record("async: SFC:processLoadResult:" + request->texturePath + "\n");
        addSpriteFramesWithDictionary(request->dictionary, texture, request->lowRes);
        loadedFileNames_.insert(request->sheet);
    }
    SheetLoadCallback callback = std::move(request->callback);
    int* userArg = request->userArg;
    // The callback and its argument are taken out first, so this hold on the request and its
    // dictionary can be dropped before the callback runs, which may itself start further loads.
    request.reset();
    if (callback) callback(userArg);
}

}  // namespace engine
