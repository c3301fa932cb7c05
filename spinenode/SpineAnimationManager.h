#pragma once
// The process-wide loader and cache of Spine skeleton data: a skeleton file and its atlas
// become a SpineData handed to a Spine node, at once or through the load worker, shared by
// skeleton file name when the caller asks for the cache. Also makes the nodes for the scripts
// and answers a skeleton file's version and hash. Game thread, except the worker's part of an
// asynchronous load.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "script/PythonApi.h"
#include "spinenode/SpineExtEvents.h"

namespace spine {

class SpineAnimation;
class SpineData;

class SpineAnimationManager : public engine::Ref {
public:
    static SpineAnimationManager* getInstance();
    static bool hasInstance();
    static void destroyInstance();

    // Kind 0 an extended node, 1 a plain one, else null. Autoreleased, empty.
    SpineAnimation* createAnimation(int kind, bool useCache);
    // The node even when loading failed (it then shows nothing).
    SpineAnimation* createWithFile(const std::string& skeleton, const std::string& atlas, float scale, bool useCache);
    SpineAnimation* createFromSpriteFrame(const std::string& skeleton, const std::string& atlas, float scale, bool useCache);
    SpineAnimation* createWithFileAsync(const std::string& skeleton, const std::string& atlas, float scale, bool useCache,
                                        PyObject* callback, PyObject* param);
    SpineAnimation* createFromSpriteFrameAsync(const std::string& skeleton, const std::string& atlas, float scale,
                                               bool useCache, PyObject* callback, PyObject* param);

    bool initWithFile(SpineAnimation* node, const std::string& skeleton, const std::string& atlas, float scale,
                      bool useCache);
    // Always true: the completion runs on a later frame (a cache hit at the next scheduler run).
    bool initWithFileAsync(SpineAnimation* node, const std::string& skeleton, const std::string& atlas, float scale,
                           bool useCache, PyObject* callback, PyObject* param);

    SpineData* getCachedData(const std::string& key) const;
    void addCachedData(const std::string& key, SpineData* data);
    std::size_t cacheSize() const { return cache_.size(); }

    // Outputs that were not found stay unchanged.
    void getSpineVersionHash(const std::string& skeleton, std::string* version, std::string* hash);
    // Drops the cached data nobody else holds.
    void removeUnused();
    void printCache() const;

    // --- extra events ---
    // Files the event under the animation name; with insertNow inserts the filed events into
    // the node's skeleton data at once.
    void addEvent(SpineAnimation* node, const std::string& animation, std::unique_ptr<SpineExtEvent> record,
                  bool insertNow);
    // False when nothing was inserted.
    bool spInsertEventData(SpineAnimation* node);
    const SpineExtEvents& extraEvents() const { return extEvents_; }

private:
    SpineAnimationManager();
    ~SpineAnimationManager() override;
    SpineAnimation* loadNew(int kind, const std::string& skeleton, const std::string& atlas, float scale, bool useCache);
    SpineAnimation* loadNewAsync(int kind, const std::string& skeleton, const std::string& atlas, float scale,
                                 bool useCache, PyObject* callback, PyObject* param);

    std::unordered_map<std::string, SpineData*> cache_;
    SpineExtEvents extEvents_;
};

// The last step of every successful load: resource state 2, then "OnAsyncDone" when the node's
// or the manager's asynchronous flag is set, else the callback: a bound method gets (param or
// None); another callable a tuple param's items, nothing without a param, any other param as
// its one argument. A failed load calls neither: its state becomes 3 and its error line says why.
void onDataLoaded(SpineAnimation* node, PyObject* callback, PyObject* param);

}  // namespace spine
