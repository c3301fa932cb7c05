/*
 * Runs one tile map node from description to finished first load. loadConfig splits a description
 * into words and hands each file to a layer or grid; prepareView then places the map over a point
 * and collects the image names the window needs. The next update requests those textures under
 * numeric keys, and each arriving key is turned back into a name and counted until the load
 * completes or times out. The loading state (idle, prepared, loading, loaded) ties these steps
 * together and decides whether an arrival is dropped, counted or merely shown. Every move goes
 * through setPosition, which also shifts the background at its own speed.
 */
#include "tilemap/CCSwMap.h"

#include <cmath>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "script/Call.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapJump.h"
#include "tilemap/CCSwMapLayerManager.h"
#include "tilemap/CCSwMapMap.h"
#include "tilemap/CCSwMapSceneManager.h"
#include "tilemap/MapClock.h"
#include "tilemap/MapFileReport.h"
#include "tilemap/MapRoute.h"
#include "tilemap/MapTokens.h"

namespace engine {
namespace {
constexpr float kTilePixels = 256.0f;
constexpr std::uint8_t kShelterOpacity = 128;
// One value shared by all maps; a change shows on a map at its next setPosition.
float backgroundSpeed = 0.1f;
std::uint32_t instanceCounter = 0;
// Shared by all maps: each map's update advances it, so with several maps running a given map does
// not see every value.
std::uint32_t frameCounter = 0;

CCSwMapSceneManager& settings() { return *CCSwMapSceneManager::getInstance(); }

// A description whose words go missing or unread: fewer than 5, more than 7, or an empty first.
void reportDescription(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::vector<std::string_view> words = splitMapTokens(bytes.data(), bytes.size(), true);
    // This only reports, and at most one problem per description; loadConfig goes on to try the
    // parts either way.
    if (!words.empty() && words[0].empty()) {
        reportMapFile(path, "word 1", "a separator at the start", "the picture layer's file name");
    } else if (words.size() < 5 || words.size() > 7) {
        reportMapFile(path, "words", mapText("%zu", words.size()),
                      "5 to 7 (picture layer, block grid, jump points, a skipped word, shelter grid, then "
                      "optionally a skipped word and a background layer)");
    }
}

template <class T>
T* makePart(CCSwMap* map, int z, float scale) {
    // setScale comes after addChild because adding runs addChildHelper, which multiplies the
    // child's scale by the rescale ratio; the value set here replaces that result. The retain is
    // the map's own reference, given back in the destructor.
    T* part = T::create();
    if (!part) return nullptr;
    map->addChild(part, z);
    part->setScale(scale);
    part->retain();
    return part;
}
}  // namespace

float getMapBackgroundSpeed() { return backgroundSpeed; }
void setMapBackgroundSpeed(float speed) { backgroundSpeed = speed; }

CCSwMap* CCSwMap::create() { return createNode<CCSwMap>(); }

// The id keeps the low 16 bits of the counter, so it repeats after 65536 maps. It forms the upper
// half of the keys built by getTileKey.
CCSwMap::CCSwMap() : mapScale_(settings().getMapScale()), instanceId_(static_cast<std::uint16_t>(instanceCounter++)) {}

bool CCSwMap::init() {
    front_ = makePart<CCSwMapMap>(this, -1000, mapScale_);
    background_ = makePart<CCSwMapMap>(this, -1010, mapScale_);
    block_ = makePart<CCSwMapBlock>(this, -900, mapScale_);
    jump_ = makePart<CCSwMapJump>(this, -800, mapScale_);
    shelter_ = makePart<CCSwMapBlock>(this, -900, mapScale_);
    shadow_ = makePart<CCSwMapBlock>(this, -900, mapScale_);
    nameShelter_ = makePart<CCSwMapBlock>(this, -900, mapScale_);
    // The shadow and name shelter grids are tested separately because hasParts covers just the
    // parts that loadConfig works with.
    if (!hasParts() || !shadow_ || !nameShelter_) return false;
    front_->setOwner(this);
    background_->setOwner(this);
    // The grids' owner field is an integer: it holds the map's instance id.
    for (CCSwMapBlock* grid : {block_, shelter_, shadow_, nameShelter_}) grid->setOwner(instanceId_);
    scheduleUpdate();
    return true;
}

CCSwMap::~CCSwMap() {
    // Movers kept alive elsewhere (by a running event) must not reach a map that is gone.
    if (hero_) dropMover(hero_);
    for (auto& [mover, node] : moverNodes_) dropMover(mover);
    // resetLoading uses both layers without testing them, and either can be null here when init
    // failed.
    if (front_ && background_) resetLoading();
    for (Node* part : std::initializer_list<Node*>{front_, background_, block_, jump_, shelter_, shadow_, nameShelter_})
        if (part) part->release();
    CCSwMapLayerManager* layers = CCSwMapLayerManager::getInstance();
    // The manager may already point at a newer map, so its pointer is cleared only when it is
    // still this one.
    if (layers->getCurrentMap() == this) layers->setCurrentMap(nullptr);
}

bool CCSwMap::hasParts() const { return front_ && block_ && jump_ && shelter_ && background_; }

// The same product setPosition passes to the background's updateTiles, so the periodic refresh in
// update looks at the same place.
Vec2 CCSwMap::getBackgroundPosition() const { return getPosition() * backgroundSpeed; }

// Stops at the first required part that fails and returns false; parts loaded before it keep their
// new contents. Error lines carry the scene's name until the picture layer is read, and that
// layer's own name afterwards.
bool CCSwMap::loadConfig(const std::string& sceneName, const std::string& name) {
    log("CCSwMap::loadConfig");
    if (!hasParts()) return false;
    const std::string& root = settings().getMapResPath();
    const std::vector<std::uint8_t> bytes = readMapFile(root + name);
    if (bytes.empty()) return false;
    configName_ = sceneName;
    splitConfigTokens(bytes.data(), bytes.size(), tokens_);
    const MapLoadReports once;
    reportDescription(root + name, bytes);
    // A part's loader reports what it reads wrongly; a file it cannot read is named here.
    const auto loaded = [&](bool ok, int word, const char* expected) {
        // Word 7 sits in slot 5 because word 6 is not stored; words 1 to 5 sit one slot below
        // their number, so word 5 is slot 4.
        const std::string& file = tokens_[word == 7 ? 5 : word - 1];  // words 1 to 5 and 7
        // readMapFile gives no bytes for an unreadable or empty file. A file that has bytes but
        // was rejected by its loader is therefore not reported a second time here.
        if (!ok && !file.empty() && readMapFile(root + file).empty())
            reportMapFile(root + name, mapText("word %d", word), whyUnread(root + file), expected);
        return ok;
    };
    if (!loaded(front_->loadLayerFile(root + tokens_[0]), 1, "the picture layer's file")) {
        logError("loadConfig %s layer", configName_.c_str());
        return false;
    }
    configName_ = front_->getLayerName();
    const int unit = settings().getMapUnit();
    if (!loaded(block_->loadFile(root + tokens_[1], unit, unit), 2, "the block grid's file")) {
        logError("loadConfig %s block", configName_.c_str());
        return false;
    }
    // The jump points take the picture layer's width and height, so that layer has to be loaded
    // before them.
    if (!loaded(jump_->loadFile(root + tokens_[2], front_->getMapWidth(), front_->getMapHeight(), unit, unit), 3,
                "the jump points' file")) {
        logError("loadConfig %s jump", configName_.c_str());
        return false;
    }
    if (!loaded(shelter_->loadFile(root + tokens_[4], unit, unit), 5, "the shelter grid's file")) {
        logError("loadConfig %s shelter", configName_.c_str());
        return false;
    }
    // The background is optional: its result is ignored, and a failure is reported without failing
    // the whole map.
    if (!tokens_[5].empty()) loaded(background_->loadLayerFile(root + tokens_[5]), 7, "the background layer's file");
    return true;
}

bool CCSwMap::initBlockData(int width, int height) {
    if (!block_ || !jump_ || !shelter_ || !background_) return false;
    const int unit = settings().getMapUnit();
    // initEmpty refuses a width or height of zero or less, and then the front layer's size stays
    // as it was.
    if (!block_->initEmpty(width, height, unit, unit)) {
        logError("loadConfig %s block", configName_.c_str());
        return false;
    }
    // The front layer's size is in points, so an empty map is placed, clamped and walked as a
    // loaded map of the same cells.
    front_->setMapWidth(width * unit);
    front_->setMapHeight(height * unit);
    return true;
}

// Multiplies the horizontal scales of this node and all its ancestors: a map at 1.5 under a parent
// at 0.5 gives 0.75. A layer's own scale is not part of it, which is why callers multiply that in
// separately.
float CCSwMap::getWorldScale() const {
    float scale = 1.0f;
    for (const Node* node = this; node; node = node->getParent()) scale *= node->getScaleX();
    return scale;
}

Vec2 CCSwMap::toWorld(Vec2 point) const { return point * getWorldScale() + getPosition(); }

// Inverse of toWorld: with world scale 2 and position x -100, window x 300 becomes (300 + 100) / 2
// = 200, and toWorld(200) gives 300 again. Only the map's own position counts, not that of its
// ancestors.
Vec2 CCSwMap::toLocal(Vec2 point) const {
    const float f = getWorldScale();
    const Vec2 d = point - getPosition();
    return {d.x / f, d.y / f};
}

Rect CCSwMap::getVisibleRect() const {
    const Size window = settings().getWindowSize();
    const Vec2 origin = toLocal({0, 0});
    const Vec2 end = toLocal({window.width, window.height});
    return {origin.x, origin.y, end.x - origin.x, end.y - origin.y};
}

// Size with the layer's scale applied but not the world scale, so it is in the map's own
// coordinates.
Size CCSwMap::getMapSize() const {
    const float s = front_->getScaleX();
    return {static_cast<float>(front_->getMapWidth()) * s, static_cast<float>(front_->getMapHeight()) * s};
}

Size CCSwMap::getBgMapSize() const {
    const float s = background_->getScaleX();
    return {static_cast<float>(background_->getMapWidth()) * s, static_cast<float>(background_->getMapHeight()) * s};
}

std::vector<std::tuple<int, int, int>> CCSwMap::getAllJumps() const {
    std::vector<std::tuple<int, int, int>> jumps;
    for (const auto& [cell, point] : jump_->getPoints()) jumps.emplace_back(cell.first, cell.second, point->value);
    return jumps;
}

// Adds to the name set without clearing it, so the caller empties it first when old names must go.
// The window size must be current as well, which prepareView ensures by refreshing it beforehand.
void CCSwMap::collectFirstLoad(CCSwMapMap* layer, float x, float yFromTop, std::map<std::string, int>& names) const {
    const Size window = settings().getWindowSize();
    const float W = window.width, H = window.height;
    const float f = getWorldScale();
    const Vec2 offset = settings().getMapOffset();
    const float sL = layer->getScaleX();
    const MapTileData& data = layer->getTileData();
    // The first and last tile of the window along one axis, shifted back inside the layer.
    const auto range = [&](float centre, float shift, float extent, int count, int& first, int& last) {
        // With centre 1000, a window of 800 and scales of 1, first is 600 / 256 = 2 and last is
        // 1399 / 256 = 5. The - 1 aims at the window's last pixel, so a window ending exactly on a
        // tile border does not take in the next tile.
        first = static_cast<int>(((centre - shift - extent / 2 / f) / kTilePixels) / sL);
        last = static_cast<int>(((centre - shift + extent / 2 / f - 1) / kTilePixels) / sL);
        // At the far edge the range is counted back from the last tile. With 20 tiles, centre 5000
        // and a window of 800, the raw range 17 to 21 becomes 14 to 19, since 1055 / 256 is about
        // 4.1 and 19 - 4.1 truncates to 14.
        if (first > 0 && last >= count - 1) {
            last = count - 1;
            first = static_cast<int>((count - 1) - ((extent / f + 255) / kTilePixels) / sL);
        }
        // Not an else branch: in a layer smaller than the window the step above can push first
        // below zero, and this brings it back. A last beyond the layer does no harm, as it is only
        // compared with existing tiles.
        if (first <= 0) {
            first = 0;
            last = static_cast<int>(((extent / f + 255) / kTilePixels) / sL);
        }
    };
    int c0, c1, r0, r1;
    range(x, offset.x, W, data.columns, c0, c1);
    range(yFromTop, offset.y, H, data.rows, r0, r1);
    const bool all = settings().getLoadAllLayers() != 0;
    // The value 0 means not yet arrived. Tiles sharing an image collapse into one entry, so the
    // size of the set is the number of distinct textures to wait for.
    for (const MapTile& tile : data.tiles)
        if (all || (tile.row >= r0 && tile.row <= r1 && tile.column >= c0 && tile.column <= c1)) names[tile.imageName] = 0;
}

void CCSwMap::prepareView(Vec2 q) {
    loadStart_ = mapMilliseconds();
    hasLoadStart_ = true;
    // Refreshed before the tiles are collected, because collectFirstLoad reads the stored window
    // size.
    const Size window = settings().refreshWindowSize();
    const float W = window.width, H = window.height;
    const float f = getWorldScale();
    const Vec2 offset = settings().getMapOffset();
    const float s = front_->getScaleX();
    // Map positions count y from the bottom while tile rows count from the top: in a map 2000 high
    // at scale 1, y 300 lies 1700 from the top.
    const float fromTop = s * static_cast<float>(front_->getMapHeight()) - q.y;
    collectFirstLoad(front_, q.x, fromTop, frontNames_);
    if (background_) collectFirstLoad(background_, q.x * backgroundSpeed, fromTop * backgroundSpeed, backgroundNames_);
    CCSwMapLayerManager::getInstance()->setCurrentMap(this);
    // This state is what makes the next update request the textures; startTileLoads ignores all
    // others.
    loadingState_ = kPrepared;
    loadedFront_ = loadedBackground_ = 0;

    // The qualified call bypasses the override, so no tiles are updated for this temporary
    // position.
    Node::setPosition(0, 0);
    const Vec2 w = q * f;
    // Keeps the map's edges from entering the window. With a window of 800, a map of 2000 and
    // scales of 1, point 100 gives 300, cut to 0, and point 1900 gives -1500, raised to 800 - 2000
    // = -1200. The offset is added after the clamp.
    const auto clampAxis = [f, s](float v, float extent, int mapExtent) {
        return v > 0 ? 0.0f : std::max(v, extent - f * s * static_cast<float>(mapExtent));
    };
    const float x = clampAxis(W / 2 - w.x, W, front_->getMapWidth()) + offset.x;
    const float y = clampAxis(H / 2 - w.y, H, front_->getMapHeight()) + offset.y;
    if (Node* parent = getParent()) parent->setAnchorPoint({0, 0});
    setPosition(x, y);
}

// Only computes a position and moves nothing. Here the offset is part of the value before
// clamping, so both limits are shifted by it too.
Vec2 CCSwMap::getCenteredPosition(Vec2 q) const {
    const Director* director = Director::getInstance();
    const dmath::Size win = director->getWinSize();
    const float csf = director->getContentScaleFactor();
    const float W = win.width * csf / csf, H = win.height * csf / csf;
    const float f = getWorldScale();
    const float s = front_->getScaleX();
    const Vec2 offset = settings().getMapOffset();
    const auto centreAxis = [f, s](float v, float extent, int mapExtent, float shift) {
        const float lower = extent - f * s * static_cast<float>(mapExtent) + shift;
        if (v < lower) v = lower;
        else if (v > shift) v = shift;
        return std::trunc(v + 0.5f);
    };
    return {centreAxis(W / 2 - q.x * f + offset.x, W, front_->getMapWidth(), offset.x),
            centreAxis(H / 2 - q.y * f + offset.y, H, front_->getMapHeight(), offset.y)};
}

// The old names are cleared first because prepareView only adds to the sets. Unloading comes last
// so that it can spare the tiles the new view shares with the old one.
void CCSwMap::goTo(Vec2 position) {
    loadingState_ = kIdle;
    loadedFront_ = loadedBackground_ = 0;
    frontNames_.clear();
    backgroundNames_.clear();
    prepareView(position);
    front_->unloadTilesNotIn(frontNames_);
    background_->unloadTilesNotIn(backgroundNames_);
}

// Unlike goTo this drops all tiles and prepares no new view. The idle state makes onTileReady
// ignore textures still on their way.
void CCSwMap::resetLoading() {
    loadingState_ = kIdle;
    loadedFront_ = loadedBackground_ = 0;
    frontNames_.clear();
    backgroundNames_.clear();
    front_->unloadAllTiles();
    background_->unloadAllTiles();
}

void CCSwMap::startTileLoads() {
    if (loadingState_ != kPrepared) return;
    // With nothing to request no arrival would ever end the load, so it ends here.
    if (frontNames_.empty() && backgroundNames_.empty()) {
        loadingState_ = kLoaded;
        settings().reportLoadingProgress(1.0f);
        return;
    }
    // Set before the requests: one that completes inside the loop can already move the state to
    // loaded, and setting it afterwards would undo that.
    loadingState_ = kLoading;
    // Copies: a texture already cached completes at once, and its handling may end the load.
    const std::map<std::string, int> background = backgroundNames_, front = frontNames_;
    CCSwMapLayerManager* layers = CCSwMapLayerManager::getInstance();
    for (const auto* names : {&background, &front})
        for (const auto& [name, loaded] : *names) layers->loadTextureForMap(name, getTileKey(name));
}

std::uint32_t CCSwMap::getTileKey(const std::string& imageName) const {
    // The upper 16 bits hold the map's id, the lower 16 the tile index, with background indices
    // starting at 0x8000. For map 3, front tile 5 is 3 * 65536 + 5 = 196613 and background tile 5
    // is 229381. The front layer is searched first.
    const std::uint32_t base = std::uint32_t{instanceId_} * 65536u;
    const int front = front_->findTileIndex(imageName);
    if (front >= 0) return base + static_cast<std::uint32_t>(front);
    return base + 0x8000u + static_cast<std::uint32_t>(background_->findTileIndex(imageName));
}

std::string CCSwMap::getTileNameForKey(std::uint32_t key, int* layer) const {
    if ((key >> 16) != instanceId_) return {};
    // Undoes getTileKey: 229381 has 3 in its upper half and 32773 in its lower, which is
    // background tile 5. The bounds tests turn an index past either layer into an empty name.
    const std::uint32_t index = key & 0xFFFFu;
    if (index < front_->getTileCount()) {
        if (layer) *layer = kFrontLayer;
        return front_->getTileData().tiles[index].imageName;
    }
    if (index >= 0x8000u && index - 0x8000u < background_->getTileCount()) {
        if (layer) *layer = kBackgroundLayer;
        return background_->getTileData().tiles[index - 0x8000u].imageName;
    }
    return {};
}

void CCSwMap::onTileLoadedForKey(std::uint32_t key) {
    const std::string name = getTileNameForKey(key, nullptr);
    // A key from another map yields an empty name and is ignored.
    if (!name.empty()) onTileReady(name, nullptr);
}

bool CCSwMap::firstLoadComplete() const {
    // A layer with no names to wait for counts as complete.
    return loadedFront_ >= static_cast<int>(frontNames_.size()) &&
           loadedBackground_ >= static_cast<int>(backgroundNames_.size());
}

void CCSwMap::finishLoading() {
    settings().reportLoadingProgress(1.0f);
    loadingState_ = kLoaded;
    // Setting the same position again makes both layers update their tiles for the current view.
    setPosition(getPosition());
}

namespace {
// Flags a first-load name once; true when it was newly flagged.
bool flagLoaded(std::map<std::string, int>& names, const std::string& name) {
    auto found = names.find(name);
    // A repeated arrival, or a name outside the first load, is not counted, so the counters cannot
    // run past the size of their sets.
    if (found == names.end() || found->second) return false;
    found->second = 1;
    return true;
}
}  // namespace

void CCSwMap::onTileReady(const std::string& imageName, MapTile* tile) {
    if (loadingState_ == kIdle) return;
    // Tiles that arrive after the first load only show; the load is finished once.
    const bool loading = loadingState_ != kLoaded;
    if (background_->findTile(imageName)) {
        background_->requestTile(imageName, nullptr);
        if (flagLoaded(backgroundNames_, imageName)) ++loadedBackground_;
        if (loading && firstLoadComplete()) finishLoading();
        return;
    }
    front_->requestTile(imageName, nullptr);
    if (flagLoaded(frontNames_, imageName)) ++loadedFront_;
    if (!loading) return;
    if (firstLoadComplete()) {
        finishLoading();
    } else if (loadedFront_ < static_cast<int>(frontNames_.size())) {
        // Progress follows the front layer alone: 3 of 12 front tiles report 0.25. Once all front
        // tiles are in, nothing more is reported until finishLoading sends 1.
        settings().reportLoadingProgress(static_cast<float>(loadedFront_) / static_cast<float>(frontNames_.size()));
    }
}

void CCSwMap::setPosition(float x, float y) {
    Node::setPosition(x, y);
    const Vec2 p(x, y);
    front_->updateTiles(p);
    if (background_ && background_->getMapWidth() != 0) {
        const Vec2 b = p * backgroundSpeed;
        // The background is a child and already moves with the map, so its own position holds just
        // the difference. With the map unscaled at -1000 and speed 0.1, b is -100 and the child
        // sits at 900, which puts it at -100 overall.
        background_->setPosition(b - p);
        background_->updateTiles(b);
    }
}

void CCSwMap::update(float dt) {
    startTileLoads();
    if (loadingState_ == kLoading && hasLoadStart_) {
        const std::uint32_t now = mapMilliseconds();
        // Unsigned subtraction stays right when the millisecond count wraps: from 4294967000 to
        // 8000 it gives 8296, which is past the limit.
        if (now - loadStart_ >= kLoadLimitMs) {
            // The rest of the first-load tiles arrive later.
            settings().reportLoadingProgress(1.0f);
            loadingState_ = kLoaded;
            loadStart_ = now;
        }
    }
    frameCounter = (frameCounter + 1) % 10;
    // Tiles are refreshed on the call that brings the counter to 0; on the other calls a first
    // load whose counts are already full is finished instead.
    if (frameCounter == 0 && front_) {
        front_->updateTiles(getPosition());
        if (background_) background_->updateTiles(getBackgroundPosition());
    } else if (loadingState_ == kLoading && firstLoadComplete()) {
        finishLoading();
    }
}

void CCSwMap::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool useTag) {
    if (!child) return;
    Node::addChildHelper(child, localZOrder, tag, name, useTag);
    // The base call may leave the child without this parent, and then its scale and opacity must
    // not be touched.
    if (child->getParent() != this) return;
    // A child added at scale 0.8 after the map scale went from 1 to 1.5 ends at 1.2.
    const float ratio = settings().getMapScale() / settings().getMapScaleAtSet();
    child->setScaleX(child->getScaleX() * ratio);
    child->setScaleY(child->getScaleY() * ratio);
    // The shelter grid does not exist yet while init is adding the first parts.
    if (!shelter_) return;
    auto* script = static_cast<PyObject*>(child->getPyObject());
    if (!script) return;
    const Vec2 p = child->getPosition();
    const float scale = shelter_->getScaleX();
    const int column = static_cast<int>(p.x / static_cast<float>(shelter_->getCellWidth()) / scale);
    const int row = static_cast<int>(p.y / static_cast<float>(shelter_->getCellHeight()) / scale);
    // isSet is false outside the grid, so a child placed there keeps its opacity. The check is
    // made when the child is added, not as it moves.
    if (shelter_->isSet(column, row, shelter_->getCurrentGrid()))
        Python::callMethod(script, "SetOpacity", "", nullptr, "(i)", int{kShelterOpacity});
}

bool CCSwMap::findRoute(Vec2 start, Vec2 goal, std::vector<Vec2>& route, const Rect* area) const {
    // Each query builds a short-lived MapRoute over the block grid with the current map scale, so
    // these methods keep no search state in the map.
    return MapRoute(*block_, mapScale_).findRoute(start, goal, route, area);
}
bool CCSwMap::searchRoute(Vec2 start, Vec2 goal, std::vector<Vec2>& route, const Rect* area) const {
    return MapRoute(*block_, mapScale_).searchRoute(start, goal, route, area);
}
bool CCSwMap::isLineWalkable(Vec2 a, Vec2 b) const { return MapRoute(*block_, mapScale_).isLineWalkable(a, b); }
bool CCSwMap::isSegmentClear(Vec2 a, Vec2 b) const { return MapRoute(*block_, mapScale_).isSegmentClear(a, b); }
float CCSwMap::getCellCost(int x, int y) const { return MapRoute(*block_, mapScale_).getCellCost(x, y); }

}  // namespace engine
