/*
 * Puts pictures on sprites, from a cached frame, from sheets loaded for it, or from an image file.
 * Without async, setSpritePicture finishes at once. With async, a node waits in
 * asyncPictureMaps(): plistCache lists the waiters of each sheet and spriteTry those of each image
 * file, while spr2Plist and spr2Path lead back from the node. A loaded sheet is applied on the
 * game thread, and a frame missing from all of a node's sheets falls back to the image file,
 * fetched by a hidden loader sprite that is polled. Each waiting entry holds one reference on its
 * node, released when the entry leaves its list.
 */
#include "animsetnode/AnimPicture.h"

#include <algorithm>
#include <utility>

#include "animsetnode/AnimSprites.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileMistake.h"
#include "files/FileUtils.h"
#include "files/XmlFile.h"

namespace engine::extension {

namespace {

// Twenty looks a second at a pending image.
constexpr float kPollInterval = 0.05f;
constexpr int kPurgeCaches = 15;

// The sprite that shows a node's picture: the node, or a stretchy node's inner sprite, which
// is rescaled after a new picture.
struct PictureTarget {
    // The lambdas keep a bare pointer to the node, so a target is for use within one function
    // while the node lives. For a node that is neither stretchy nor a sprite, sprite stays null
    // and callers must test it.
    explicit PictureTarget(Node* node) {
        if (auto* s = dynamic_cast<StretchySpriteOverSprite*>(node)) {
            sprite = s->getInner(), rescale = [s] { s->updateInnerScale(); };
        } else if (auto* h = dynamic_cast<StretchySpriteOverShader*>(node)) {
            sprite = h->getInner(), rescale = [h] { h->updateInnerScale(); };
        } else {
            sprite = dynamic_cast<Sprite*>(node);
        }
    }
    // Does nothing for a plain sprite, which has no rescale step.
    void done() const {
        if (rescale) rescale();
    }
    Sprite* sprite = nullptr;
    std::function<void()> rescale;
};

bool showsPlaceholder(const Sprite* sprite) {
    return sprite->getTexture() == TextureCache::getInstance()->getWhite2x2Texture();
}

Rect wholeTexture(const Texture2D* texture) {
    const TextureSize size = texture->getContentSize();
    return Rect(0, 0, size.width, size.height);
}

// The texture over the placeholder with the texture's blend and the block's.
void showArrived(const PictureTarget& target, Texture2D* texture, const BlendData& blend, bool fromPlaceholder) {
    Sprite* sprite = target.sprite;
    sprite->setTexture(texture);
    // A sprite that already showed a picture of its own gets the new texture but keeps its
    // rectangle and blend. Callers therefore have to test for the placeholder before the texture
    // is replaced.
    if (!fromPlaceholder) return;
    sprite->setTextureRect(wholeTexture(texture));
    // The order matters: the texture's default blend first, then the block's, which overrides it
    // where given.
    updateBlendFuncForTexture(sprite);
    applyBlendData(sprite, blend);
    sprite->updateColor();
    target.done();
}

// The hidden sprite fetching one image file. Torn down with its scene before the file came,
// it lets its waiting sprites go.
class PictureLoader : public Sprite {
public:
    static PictureLoader* create(const std::string& path) {
        auto* loader = createNode<PictureLoader>();
        if (loader) loader->path_ = path;
        return loader;
    }
    // After a normal finish the poll has already erased the record, so nothing is left to do here.
    // The loader comparison keeps it from ending a later load of the same path.
    ~PictureLoader() override {
        AsyncPictureMaps& maps = asyncPictureMaps();
        const auto it = maps.spriteTry.find(path_);
        if (it == maps.spriteTry.end() || it->second.loader != this) return;
        // The entries are taken out and the record erased before the first release, because a
        // release may destroy a node and lead back into the maps.
        std::vector<AsynSpriteEntry> entries = std::move(it->second.entries);
        maps.spriteTry.erase(it);
        for (const AsynSpriteEntry& entry : entries) {
            maps.spr2Path.erase(entry.node);
            entry.node->release();
        }
    }

private:
    std::string path_;
};

// Clears only the way back from node to sheet; the entry in plistCache is the caller's to remove.
// An emptied record must go, since applyAsynPlistEntry reads its absence as no sheet left to wait
// for.
void dropNodeFromPlist(AsyncPictureMaps& maps, Node* node, const std::string& plist) {
    const auto it = maps.spr2Plist.find(node);
    if (it == maps.spr2Plist.end()) return;
    std::erase(it->second, plist);
    if (it->second.empty()) maps.spr2Plist.erase(it);
}

// The sprites still waiting go with the director: a load its end dropped never completes, and
// the next run's requests for that sheet would wait behind it for ever. Emptied first, as a
// released sprite may reach the maps from its destructor.
void letWaitingSpritesGo(AsyncPictureMaps& maps) {
    // With the live maps emptied, a loader destroyed later finds no record and does not release
    // the same nodes again.
    const AsyncPictureMaps ended = std::exchange(maps, {});
    for (const auto& [plist, entries] : ended.plistCache)
        for (const AsynSpriteEntry& entry : entries) entry.node->release();
    for (const auto& [path, loading] : ended.spriteTry)
        for (const AsynSpriteEntry& entry : loading.entries) entry.node->release();
}

}  // namespace

AsyncPictureMaps& asyncPictureMaps() {
    static AsyncPictureMaps maps;
    // The static initialiser registers the purge step once, on the first call. Only a full purge
    // empties the maps.
    static const bool purged = (addDirectorPurgeStep(kPurgeCaches, "sprites waiting for pictures",
                                                     [](bool full) {
                                                         if (full) letWaitingSpritesGo(maps);
                                                     }),
                                true);
    static_cast<void>(purged);
    return maps;
}

// "ui/icons/a.png" gives "a.png", or stays as it is when whole is set. A name without a slash is
// returned unchanged, and a trailing slash gives an empty name.
std::string frameNameOf(const std::string& resource, bool whole) {
    if (whole) return resource;
    const std::size_t slash = resource.rfind('/');
    return slash == std::string::npos ? resource : resource.substr(slash + 1);
}

void updateBlendFuncForTexture(Sprite* sprite) {
    Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
    if (!texture) return;
    const bool premultiplied = texture->hasPremultipliedAlpha();
    sprite->setBlendFunc(premultiplied ? SpriteBlendFunc{1, 771} : SpriteBlendFunc{770, 771});
    // Has to agree with the blend chosen above: with premultiplied alpha a sprite fades properly
    // only if its opacity scales the colour as well.
    sprite->setOpacityModifyRGB(premultiplied);
}

// Loads the sheets as a side effect, which is why setSpritePicture looks the frame up again
// afterwards. True means a frame or an image file was found; a miss is reported against the set's
// line with the sheets joined, as in "a.plist, b.plist".
bool sheetPictureExists(const std::string& frameName, const std::string& fullFn, const std::vector<std::string>& sheets,
                        const SetFileLine& line) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (const std::string& sheet : sheets) frames->addSpriteFramesWithFile(sheet);
    if (frames->getSpriteFrameByName(frameName)) return true;
    if (!fullFn.empty() && FileUtils::getInstance()->isFileExist(fullFn)) return true;
    std::string named;
    for (const std::string& sheet : sheets) named += (named.empty() ? "" : ", ") + sheet;
    line.line("frame " + quotedWord(frameName), "a frame of " + (named.empty() ? "no sheet" : named) + " or an image file");
    return false;
}

// True means the picture is on the sprite now. False means it was not found, the node has no
// sprite, or the picture has been left to an async load. The lookup goes from cached frame to
// sheets to image file.
bool setSpritePicture(Node* node, const std::string& frameName, const std::string& fullFn,
                      const std::vector<std::string>& sheets, bool async, const BlendData& blend,
                      const SetFileLine& line) {
    const PictureTarget target(node);
    Sprite* sprite = target.sprite;
    if (!sprite) return false;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    if (SpriteFrame* frame = frames->getSpriteFrameByName(frameName)) {
        sprite->setSpriteFrame(frame);
        target.done();
        // An earlier request of this node may still wait for these sheets and would later replace
        // this frame with an older one.
        if (async) cancelAsynPlists(sheets, node);
        return true;
    }
    if (async) {
        if (sheets.empty()) {
            loadSpriteTextureAsync(node, fullFn, blend);
        } else {
            // Only for a sprite without a texture; one that shows a picture keeps it until the new
            // one arrives.
            if (!sprite->getTexture()) sprite->setTexture(static_cast<Texture2D*>(nullptr));
            requestAsynPlists(sheets, node, frameName, fullFn, blend, {});
        }
        return false;
    }
    // With sheets the name is a frame's first: the set's line says what it missed, not the
    // texture cache, whose line would take the frame name for a file.
    const bool exists = sheets.empty() || sheetPictureExists(frameName, fullFn, sheets, line);
    if (SpriteFrame* frame = exists ? frames->getSpriteFrameByName(frameName) : nullptr) {
        sprite->setSpriteFrame(frame);
        target.done();
        return true;
    }
    // The image cache is not asked for a file already known to be missing. The null is still set,
    // so a miss also takes away the picture the sprite had before.
    Texture2D* texture = fullFn.empty() || !exists ? nullptr : TextureCache::getInstance()->addImage(fullFn);
    sprite->setTexture(texture);
    if (!texture) return false;
    sprite->setTextureRect(wholeTexture(texture));
    target.done();
    return true;
}

// Queues the node once for each ".plist" sheet; other sheets are skipped. If A and then B ask for
// the same sheet, A starts the load and B only joins the list, so one load serves both. The
// completion given by the request that started the load handles all entries of that list.
void requestAsynPlists(const std::vector<std::string>& sheets, Node* node, const std::string& frameName,
                       const std::string& fullFn, const BlendData& blend, const AsynEntryCompletion& completion) {
    AsyncPictureMaps& maps = asyncPictureMaps();
    for (const std::string& plist : sheets) {
        if (plist.find(".plist") == std::string::npos) continue;
        std::vector<AsynSpriteEntry>& waiting = maps.plistCache[plist];
        const auto mine = std::find_if(waiting.begin(), waiting.end(), [&](const AsynSpriteEntry& e) { return e.node == node; });
        if (mine != waiting.end()) {
            // A repeated request overwrites what the node waits for and takes no second reference,
            // so one release still balances it.
            mine->frameName = frameName, mine->fullFn = fullFn, mine->blendData = blend;
            continue;
        }
        // Must be read before the push below, which would make the list look as if a load were
        // already running.
        const bool fresh = waiting.empty();
        // Keeps the node alive until its entry is applied, cancelled or purged. The entry is
        // recorded before the load starts, so a callback that comes at once already finds it.
        node->retain();
        waiting.push_back({node, frameName, fullFn, blend});
        std::vector<std::string>& sheetsOfNode = maps.spr2Plist[node];
        if (std::find(sheetsOfNode.begin(), sheetsOfNode.end(), plist) == sheetsOfNode.end()) sheetsOfNode.push_back(plist);
        if (fresh)
            SpriteFrameCache::getInstance()->addSpriteFramesWithFileAsync(
                plist, [plist, completion](int*) { onAsynPlistLoaded(plist, completion); }, nullptr);
    }
}

void cancelAsynPlists(const std::vector<std::string>& sheets, Node* node) {
    AsyncPictureMaps& maps = asyncPictureMaps();
    for (const std::string& plist : sheets) dropNodeFromPlist(maps, node, plist);
    for (const std::string& plist : sheets) {
        const auto it = maps.plistCache.find(plist);
        if (it == maps.plistCache.end()) continue;
        std::erase_if(it->second, [node](const AsynSpriteEntry& e) {
            if (e.node != node) return false;
            node->release();
            return true;
        });
        // A load already under way is not stopped; when it ends without a list for its sheet,
        // applyAsynPlistEntries simply returns.
        if (it->second.empty()) maps.plistCache.erase(it);
    }
}

void onAsynPlistLoaded(const std::string& plist, const AsynEntryCompletion& completion) {
    // Hands the work to the game thread. The name and completion are copied into the lambda
    // because it may run after the caller's references are gone.
    sceneScheduler()->performFunctionInGameThread([plist, completion] { applyAsynPlistEntries(plist, completion); });
}

void applyAsynPlistEntries(const std::string& plist, const AsynEntryCompletion& completion) {
    AsyncPictureMaps& maps = asyncPictureMaps();
    const auto it = maps.plistCache.find(plist);
    if (it == maps.plistCache.end()) return;
    // Taken out of the map first, so that a completion may ask for the same sheet again without
    // disturbing this loop.
    std::vector<AsynSpriteEntry> entries = std::move(it->second);
    maps.plistCache.erase(it);
    // A separate pass before anything is applied, since applyAsynPlistEntry checks whether the
    // node still waits for other sheets and must not count this one.
    for (const AsynSpriteEntry& entry : entries) dropNodeFromPlist(maps, entry.node, plist);
    for (const AsynSpriteEntry& entry : entries) {
        // A completion replaces the default handling; it must not release the node, as that
        // happens right after it.
        if (completion) completion(entry);
        else applyAsynPlistEntry(entry);
        entry.node->release();
    }
}

void applyAsynPlistEntry(const AsynSpriteEntry& entry) {
    const PictureTarget target(entry.node);
    if (!target.sprite) return;
    SpriteFrame* frame =
        entry.frameName.empty() ? nullptr : SpriteFrameCache::getInstance()->getSpriteFrameByName(entry.frameName);
    if (frame) {
        target.sprite->setSpriteFrame(frame);
        updateBlendFuncForTexture(target.sprite);
        applyBlendData(target.sprite, entry.blendData);
        target.done();
        return;
    }
    // Say a node waits for a.plist and b.plist and neither has the frame. When the first arrives,
    // the node is still listed for the second and nothing happens; when the second arrives, no
    // sheet is left and the image file is tried.
    if (!asyncPictureMaps().spr2Plist.count(entry.node) && !entry.fullFn.empty())
        loadSpriteTextureAsync(entry.node, entry.fullFn, entry.blendData);
}

// Keeps one wait per node: asking for the same path again only updates the blend, and asking for
// another path withdraws the node from the old one. After that the image comes from the texture
// cache, from a loader already running for the path, or from a new one.
void loadSpriteTextureAsync(Node* node, const std::string& path, const BlendData& blend) {
    const PictureTarget target(node);
    Sprite* sprite = target.sprite;
    if (!sprite) return;
    Scene* scene = Scene::getRunningScene();
    // The loader has to be the child of a running scene; without one the sprite loads the file
    // itself.
    if (!scene) {
        sprite->setAsyncCallback(true, nullptr);
        sprite->initWithFile(path);
        return;
    }
    AsyncPictureMaps& maps = asyncPictureMaps();
    if (const auto waiting = maps.spr2Path.find(node); waiting != maps.spr2Path.end()) {
        // A copy, because erasing the record below would destroy the string, which is still needed
        // to find the old load.
        const std::string previous = waiting->second;
        if (previous != path) maps.spr2Path.erase(waiting);
        bool updated = false;
        if (const auto loading = maps.spriteTry.find(previous); loading != maps.spriteTry.end()) {
            std::vector<AsynSpriteEntry>& entries = loading->second.entries;
            for (auto it = entries.begin(); it != entries.end();) {
                if (it->node != node) {
                    ++it;
                } else if (previous == path && !updated) {
                    it->blendData = blend;  // the first entry takes the new blend and stays
                    updated = true;
                    ++it;
                } else {
                    // Gives back the reference of the withdrawn entry. A loader that loses its
                    // last waiter keeps running and ends through the poll with an empty list.
                    node->release();
                    it = entries.erase(it);
                }
            }
        }
        if (updated) return;
    }
    const auto pending = maps.spriteTry.find(path);
    Texture2D* cached = TextureCache::getInstance()->getTextureForKey(path);
    // While a load is pending the node joins it, even if the texture is already cached, so all
    // waiters are served together by the poll.
    if (pending == maps.spriteTry.end() && cached) {
        if (!sprite->getTexture()) {
            sprite->setTexture(cached);
            sprite->setTextureRect(wholeTexture(cached));
            sprite->updateColor();
            target.done();
        } else {
            // The placeholder test is made here, before showArrived replaces the texture it looks
            // at.
            showArrived(target, cached, blend, showsPlaceholder(sprite));
        }
        return;
    }
    if (!sprite->getTexture()) sprite->setTexture(static_cast<Texture2D*>(nullptr));
    if (pending == maps.spriteTry.end()) {
        PictureLoader* loader = PictureLoader::create(path);
        if (!loader) return;
        node->retain();
        // Both directions are recorded before the file is requested, because the loader's
        // destructor and the poll find the waiters only through them.
        maps.spriteTry[path] = {loader, {{node, {}, path, blend}}};
        maps.spr2Path[node] = path;
        loader->setAsyncCallback(true, nullptr);
        loader->initWithFile(path);
        loader->setVisible(false);
        // The scene owns the loader from here on. If it is torn down first, the loader's
        // destructor releases the nodes that wait.
        scene->addChild(loader);
        // The path doubles as the timer's key, which pollAsyncSpriteTry uses to stop it.
        loader->schedule([loader, path](float) { pollAsyncSpriteTry(loader, path); }, kPollInterval, path);
        return;
    }
    std::vector<AsynSpriteEntry>& entries = pending->second.entries;
    // One entry per node, so that a single release matches a single retain.
    if (std::any_of(entries.begin(), entries.end(), [node](const AsynSpriteEntry& e) { return e.node == node; })) return;
    node->retain();
    entries.push_back({node, {}, path, blend});
    maps.spr2Path[node] = path;
}

void pollAsyncSpriteTry(Sprite* loader, const std::string& path) {
    loader->checkTextureReady();
    const int state = loader->getResState();
    // Only states 2 and 3 end the wait: 2 shows the texture, 3 lets the sprites go with the
    // picture they have. In other states the next tick looks again.
    if (state != 2 && state != 3) return;
    AsyncPictureMaps& maps = asyncPictureMaps();
    // The record may be gone or belong to a newer loader of the same path; this loader then just
    // removes itself.
    if (const auto it = maps.spriteTry.find(path); it != maps.spriteTry.end() && it->second.loader == loader) {
        std::vector<AsynSpriteEntry> entries = std::move(it->second.entries);
        maps.spriteTry.erase(it);
        for (const AsynSpriteEntry& entry : entries) {
            const PictureTarget target(entry.node);
            if (state == 2 && target.sprite)
                showArrived(target, loader->getTexture(), entry.blendData, showsPlaceholder(target.sprite));
            maps.spr2Path.erase(entry.node);
            entry.node->release();
        }
    }
    // Removing the loader from its parent may drop its last reference while its own timer callback
    // is still running, so it is held until the function returns.
    ScopedRetain keep(loader);
    loader->unschedule(path);
    loader->removeFromParentAndCleanup(true);
}

namespace {

// The value after the first key of the plist's dictionary that starts with "textureFileName".
std::string particleTextureName(const std::string& particlePath) {
    FileUtils* files = FileUtils::getInstance();
    XmlFile file(files ? files->fullPathForFilename(particlePath) : particlePath);
    XmlDocument document;
    if (file.empty() || !file.parse(document)) return {};
    const XmlNode* plist = document.first_node("plist");
    const XmlNode* dict = plist ? plist->first_node("dict") : nullptr;
    // Keys and values alternate as siblings, so each turn consumes two nodes: the body moves key
    // on to its value and the loop step on to the next key. A last key without a value ends the
    // search.
    for (const XmlNode* key = dict ? dict->first_node() : nullptr; key; key = key->next_sibling()) {
        const XmlNode* value = key->next_sibling();
        if (!value) break;
        if (xmlValue(key).compare(0, 15, "textureFileName") == 0) return xmlValue(value);
        key = value;
    }
    return {};
}

}  // namespace

// True means the particle's texture is to be taken from a sheet frame rather than from its own
// file. The cache is asked first, so the sheets are loaded only when the frame is not there yet. A
// plist that cannot be read or names no texture gives false.
bool checkParticleTextureFrame(const std::string& particlePath, const std::vector<std::string>& sheets) {
    const std::string name = particleTextureName(particlePath);
    if (name.empty()) return false;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    if (frames->getSpriteFrameByName(name)) return true;
    for (const std::string& sheet : sheets) frames->addSpriteFramesWithFile(sheet);
    return frames->getSpriteFrameByName(name) != nullptr;
}

}  // namespace engine::extension
