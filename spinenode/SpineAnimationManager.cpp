/*
 * Creates Spine nodes and gives them their data, read at once or on the load worker, through one
 * manager made on first use. The create functions make an autoreleased node and hand it to
 * initWithFile or initWithFileAsync, which try the cache of reference-counted SpineData first and
 * otherwise run a SpineLoad. The outcome is kept on the node as its resource state: 2 once data is
 * set, 3 after a failed load. Cached and asynchronous loads finish in onDataLoaded, which tells
 * the node or calls the script. The worker step is the read alone; the cache is changed in the
 * completion.
 */
#include "spinenode/SpineAnimationManager.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "engine/base/Director.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"
#include "script/PythonError.h"
#include "spine/SkeletonBinary.h"
#include "spinenode/SpineAnimation.h"
#include "spinenode/SpineAnimationExtend.h"
#include "spinenode/SpineData.h"
#include "spinenode/SpineLoad.h"
#include "spinenode/SpineParsers.h"
#include "spinenode/SpineTrackEntry.h"

namespace spine {

namespace {

constexpr const char* kSourceFile = "spinenode/SpineAnimationManager.cpp";
constexpr int kPurgeManagers = 19;
constexpr std::uint8_t kRemoveUnusedSpine = 3;  // sprite frames or textures

// Holds the reference that new gave in getInstance; destroyInstance releases it.
SpineAnimationManager* s_manager = nullptr;

void removeUnusedData(std::uint8_t flags) {
    // Any shared bit is enough: flags 2 & 3 gives 2 and cleans up, flags 4 & 3 gives 0 and does
    // nothing. Without a manager there is no cache to clean, and none is made for it.
    if ((flags & kRemoveUnusedSpine) && s_manager) s_manager->removeUnused();
}

void installDirectorHooks() {
    static bool purgeAdded = false;
    if (!purgeAdded) {
        purgeAdded = true;
        engine::addDirectorPurgeStep(kPurgeManagers, "Spine animation manager",
                                     [](bool) { SpineAnimationManager::destroyInstance(); });
    }
    // Each director gets the step once, also one made where an ended one was.
    if (engine::Director::hasInstance()) engine::Director::getInstance()->addRemoveUnusedStep(&removeUnusedData);
}

// A name that cannot be resolved is passed on unchanged, so the later read still has a path to try
// and to report.
std::string fullPathOf(const std::string& name) {
    std::string full = engine::FileUtils::getInstance()->fullPathForFilename(name);
    return full.empty() ? name : full;
}

// A request of one asynchronous load, kept alive with the node, the callback and the param
// until its completion has run.
struct AsyncRequest {
    SpineAnimation* node;
    PyObject* callback;
    PyObject* param;
    SpineLoad load;

    // node must not be null. callback and param may be, which is why the X forms of the reference
    // macros are used.
    AsyncRequest(SpineAnimation* n, PyObject* c, PyObject* p) : node(n), callback(c), param(p) {
        node->retain();
        Py_XINCREF(callback);
        Py_XINCREF(param);
    }
    ~AsyncRequest() {
        dropScriptReference(callback);
        dropScriptReference(param);
        node->release();
    }
};

void setDataOn(SpineAnimation* node, SpineData* data) { node->setSpineData(data); }

}  // namespace

SpineAnimationManager* SpineAnimationManager::getInstance() {
    if (!s_manager) s_manager = new SpineAnimationManager();
    // Runs on every call, not just the first, so that a director created after the manager still
    // gets its step.
    installDirectorHooks();
    return s_manager;
}

bool SpineAnimationManager::hasInstance() { return s_manager != nullptr; }

void SpineAnimationManager::destroyInstance() {
    SpineAnimationManager* manager = s_manager;
    // The pointer is cleared before the release, so code running during destruction sees no
    // manager instead of a dying one.
    s_manager = nullptr;
    if (manager) manager->release();
}

SpineAnimationManager::SpineAnimationManager() = default;

SpineAnimationManager::~SpineAnimationManager() {
    for (auto& [key, data] : cache_) data->release();
    cache_.clear();
    // Covers a manager released by some other way than destroyInstance, and leaves the pointer
    // alone when it already names another manager.
    if (s_manager == this) s_manager = nullptr;
}

// --- nodes ---

SpineAnimation* SpineAnimationManager::createAnimation(int kind, bool useCache) {
    SpineAnimation* node = nullptr;
    if (kind == SpineAnimation::kExtended) node = new SpineAnimationExtend(useCache);
    else if (kind == SpineAnimation::kPlain) node = new SpineAnimation(useCache, SpineAnimation::kPlain);
    // An unknown kind leaves node null. The init functions reject null, so the caller of loadNew
    // or loadNewAsync then gets null back.
    if (node) node->autorelease();
    return node;
}

SpineAnimation* SpineAnimationManager::loadNew(int kind, const std::string& skeleton, const std::string& atlas, float scale,
                                               bool useCache) {
    SpineAnimation* node = createAnimation(kind, useCache);
    // The result of the load is not passed on: the node is returned even when loading failed, and
    // its resource state tells the difference.
    initWithFile(node, skeleton, atlas, scale, useCache);
    return node;
}

SpineAnimation* SpineAnimationManager::loadNewAsync(int kind, const std::string& skeleton, const std::string& atlas,
                                                    float scale, bool useCache, PyObject* callback, PyObject* param) {
    SpineAnimation* node = createAnimation(kind, useCache);
    initWithFileAsync(node, skeleton, atlas, scale, useCache, callback, param);
    return node;
}

SpineAnimation* SpineAnimationManager::createWithFile(const std::string& skeleton, const std::string& atlas, float scale,
                                                      bool useCache) {
    return loadNew(SpineAnimation::kPlain, skeleton, atlas, scale, useCache);
}

SpineAnimation* SpineAnimationManager::createFromSpriteFrame(const std::string& skeleton, const std::string& atlas,
                                                             float scale, bool useCache) {
    return loadNew(SpineAnimation::kExtended, skeleton, atlas, scale, useCache);
}

SpineAnimation* SpineAnimationManager::createWithFileAsync(const std::string& skeleton, const std::string& atlas,
                                                           float scale, bool useCache, PyObject* callback,
                                                           PyObject* param) {
    return loadNewAsync(SpineAnimation::kPlain, skeleton, atlas, scale, useCache, callback, param);
}

SpineAnimation* SpineAnimationManager::createFromSpriteFrameAsync(const std::string& skeleton, const std::string& atlas,
                                                                  float scale, bool useCache, PyObject* callback,
                                                                  PyObject* param) {
    return loadNewAsync(SpineAnimation::kExtended, skeleton, atlas, scale, useCache, callback, param);
}

// --- loading ---

bool SpineAnimationManager::initWithFile(SpineAnimation* node, const std::string& skeleton, const std::string& atlas,
                                         float scale, bool useCache) {
    if (!node) return false;
    if (useCache) {
        // The key is the skeleton name as given; atlas and scale take no part, so a hit returns
        // the data of whichever load filled the entry.
        if (SpineData* cached = getCachedData(skeleton)) {
            setDataOn(node, cached);
            onDataLoaded(node, nullptr, nullptr);
            return true;
        }
    }
    // With asynchronous loading on for the manager or the node, true means only that the load was
    // queued.
    if (isAsyncEnabled() || node->isAsyncEnabled())
        return initWithFileAsync(node, skeleton, atlas, scale, useCache, nullptr, nullptr);
    SpineLoad load;
    load.key = skeleton;
    load.skeletonPath = fullPathOf(skeleton);
    load.atlasPath = fullPathOf(atlas);
    load.scale = scale;
    load.read(*node, true, "spine::SpineAnimationManager::initWithFile");
    // takeData hands over a reference that this function must release. It is dropped at the end,
    // after the cache has taken its own and the node has its data.
    SpineData* data = load.takeData();
    if (!data) {
        // A failed load is reported as failed, not left looking like one still under way.
        node->setResState(3);
        return false;
    }
    if (useCache) addCachedData(skeleton, data);
    setDataOn(node, data);
    node->setResState(2);
    data->release();
    return true;
}

bool SpineAnimationManager::initWithFileAsync(SpineAnimation* node, const std::string& skeleton, const std::string& atlas,
                                              float scale, bool useCache, PyObject* callback, PyObject* param) {
    if (!node) return false;
    // None from the script becomes null, so onDataLoaded has a single "absent" value to test.
    if (callback == Py_None) callback = nullptr;
    if (param == Py_None) param = nullptr;
    // Shared by the worker step and the completion; the node and script objects are released when
    // the last copy goes.
    auto request = std::make_shared<AsyncRequest>(node, callback, param);
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    if (useCache) {
        if (SpineData* cached = getCachedData(skeleton)) {
            setDataOn(node, cached);
            // The node has its data at once, but state 2 and the callback wait for the scheduled
            // function. The extra reference keeps the data alive until then, even if removeUnused
            // drops the cache entry.
            cached->retain();
            scheduler->performFunctionInGameThread([request, cached] {
                onDataLoaded(request->node, request->callback, request->param);
                cached->release();
            });
            return true;
        }
    }
    request->load.key = skeleton;
    request->load.skeletonPath = fullPathOf(skeleton);
    request->load.atlasPath = fullPathOf(atlas);
    request->load.scale = scale;
    // The completion asks the node, not this parameter, whether to cache, so the choice is stored
    // there before the task is queued.
    node->setUseCache(useCache);
    engine::ThreadTaskManager::getInstance()
        ->getThreadTasks(engine::ThreadTaskManager::kLoadWorker)
        ->enqueue([request] { request->load.read(*request->node, false, "spine::SpineAnimationManager::initWithFileAsync"); },
                  [request](void*) {
                      // Fetched again instead of capturing this, because the manager may have been
                      // destroyed while the worker was reading.
                      SpineAnimationManager* manager = SpineAnimationManager::getInstance();
                      SpineData* data = request->load.takeData();
                      SpineAnimation* node = request->node;
                      if (!data) {
                          // A failed load ends here: the state becomes 3 and the script callback
                          // is not run.
                          node->setResState(3);
                          return;
                      }
                      if (node->usesCache()) {
                          // Another load of the same file may have finished first: its data wins.
                          if (SpineData* cached = manager->getCachedData(request->load.key)) {
                              // The freshly read copy is dropped, and the retain gives the cached
                              // one the same spare reference, so the release below fits both
                              // cases.
                              data->release();
                              data = cached;
                              data->retain();
                          } else {
                              manager->addCachedData(request->load.key, data);
                          }
                      }
                      setDataOn(node, data);
                      data->release();
                      onDataLoaded(node, request->callback, request->param);
                  });
    return true;
}

void onDataLoaded(SpineAnimation* node, PyObject* callback, PyObject* param) {
    node->setResState(2);
    // hasInstance is asked first so that the question does not create a manager.
    const bool managerAsync = SpineAnimationManager::hasInstance() && SpineAnimationManager::getInstance()->isAsyncEnabled();
    if (node->isAsyncEnabled() || managerAsync) {
        // In asynchronous mode the node is notified and callback is not called, even when one was
        // given.
        node->notifyAsyncDone();
        return;
    }
    if (!callback || !PyCallable_Check(callback)) return;
    PyObject* result = nullptr;
    // A bound method gets exactly one argument, None when there is no param. Other callables get
    // no argument without a param, and a tuple is spread: (1, 2) calls f(1, 2), whereas a bound
    // method receives the tuple whole.
    if (PyMethod_Check(callback)) {
        result = PyObject_CallOneArg(callback, param ? param : Py_None);
    } else if (!param) {
        result = PyObject_CallNoArgs(callback);
    } else if (PyTuple_Check(param)) {
        result = PyObject_Call(callback, param, nullptr);
    } else {
        result = PyObject_CallOneArg(callback, param);
    }
    // A null result means the script raised; the error is printed here so that it does not stay
    // pending for the next Python call.
    if (!result) engine::Debug::printPythonError();
    Py_XDECREF(result);
}

// --- cache ---

SpineData* SpineAnimationManager::getCachedData(const std::string& key) const {
    // The pointer returned is borrowed; a caller that keeps it past a possible removeUnused must
    // retain it.
    const auto found = cache_.find(key);
    return found == cache_.end() ? nullptr : found->second;
}

void SpineAnimationManager::addCachedData(const std::string& key, SpineData* data) {
    // The first data filed under a key stays. Overwriting it would lose the cache's reference to
    // the old data.
    if (!data || cache_.count(key)) return;
    data->retain();
    cache_[key] = data;
}

void SpineAnimationManager::removeUnused() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        // A count of 1 is the cache's own reference, so nobody else uses the data and the release
        // frees it. erase returns the next entry, which is why the iterator is advanced only in
        // the other branch.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpineAnimationManager::printCache() const {
    engine::log("\nSpine Cache status:");
    if (!cache_.empty()) {
        std::string text;
        for (const auto& [key, data] : cache_)
            text += "\nreference count:" + std::to_string(data->getReferenceCount()) + "\nskeleton data file:" + key + "\n";
        engine::log("%s", text.c_str());
    }
    engine::log("total :%d", int(cache_.size()));
}

// --- extra events ---

void SpineAnimationManager::addEvent(SpineAnimation* node, const std::string& animation,
                                     std::unique_ptr<SpineExtEvent> record, bool insertNow) {
    // The record is kept by animation name whether or not it is inserted now; with insertNow false
    // it waits for a later insertion.
    extEvents_.add(animation, std::move(record));
    if (insertNow) spInsertEventData(node);
}

bool SpineAnimationManager::spInsertEventData(SpineAnimation* node) {
    SpineData* data = node ? node->getSpineData() : nullptr;
    // Needs a node whose data has arrived. While an asynchronous load is under way this logs the
    // error and returns false.
    if (!node || !node->getSkeleton() || !data || !data->getSkeletonData()) {
        engine::logResError(kSourceFile, "spine::SpineAnimationManager::spInsertEventData", "ERROR_RES", "",
                            engine::kResOther, "Spine: addevent error, not find skeleton data!!");
        return false;
    }
    // Events go into the skeleton data, not the node, so other nodes sharing that data through the
    // cache get them too.
    return extEvents_.insertInto(*data->getSkeletonData(), data->getKey());
}

// --- version and hash ---

namespace {

// The text between the two double quotes that follow the key, when there are both.
bool quotedAfter(std::string_view text, std::string_view key, std::string* out) {
    // For the text "spine":"3.8" and the key "spine": the key is found at 0 and is 8 long, so open
    // is 8, close is 12, and the 3 characters from 9 give 3.8. Blanks between colon and value do
    // no harm, but a blank before the colon makes the key miss.
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return false;
    const std::size_t open = text.find('"', at + key.size());
    if (open == std::string_view::npos) return false;
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    *out = std::string(text.substr(open + 1, close - open - 1));
    return true;
}

}  // namespace

void SpineAnimationManager::getSpineVersionHash(const std::string& skeleton, std::string* version, std::string* hash) {
    // Cached data answers without touching the disk. On the other paths version and hash are
    // written only when found, so the caller should set them beforehand.
    if (const SpineData* cached = getCachedData(skeleton); cached && cached->getSkeletonData()) {
        *version = cached->getSkeletonData()->version;
        *hash = cached->getSkeletonData()->hash;
        return;
    }
    const std::string path = fullPathOf(skeleton);
    engine::logError("WARNING: Should not use GetSpineVersion/Hash() method! performance penalty!");
    engine::LoadRecord record("SpineMgr_getSpineVersionHash:" + path + "\n");
    const int type = parseType(path);
    if (type == 0) return;
    engine::Data bytes = engine::FileUtils::getInstance()->getDataFromFile(path, true);
    if (bytes.isNull()) {
        engine::logResError(kSourceFile, "spine::SpineAnimationManager::getSpineVersionHash", "ERROR_RES", path.c_str(),
                            engine::kResLoading, "Spine: getSpineVersionHash skeleton file not found!");
        return;
    }
    if (type == 1) {
        std::string v, h;
        // The header is read into locals first, so a failed read leaves both outputs as they were.
        if (readSkeletonBinaryHeader(bytes.getBytes(), std::size_t(bytes.getSize()), &v, &h)) {
            *version = v;
            *hash = h;
        }
        return;
    }
    // The view borrows from bytes, which must outlive it. The JSON is searched as plain text, not
    // parsed, so the first match of a key counts wherever it stands.
    const std::string_view text(reinterpret_cast<const char*>(bytes.getBytes()), std::size_t(bytes.getSize()));
    // A missing version is only a warning; the hash is still looked for.
    if (text.find("\"spine\":") == std::string_view::npos) {
        engine::logError("WARNING: GetSpineVersion/Hash not support this json: %s!", path.c_str());
    }
    quotedAfter(text, "\"spine\":", version);
    quotedAfter(text, "\"hash\":", hash);
}

}  // namespace spine
