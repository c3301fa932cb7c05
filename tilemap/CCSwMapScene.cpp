/*
 * Loads maps into a reusable scene node and passes its touches on to the scene manager. Both
 * loaders start with beginLoad, which swaps the old map for a fresh node, then fill that node and
 * prepare its view. A failure ends in failLoad, which leaves no map, name or manager behind. The
 * scene holds one reference to its map and the map holds a link back; setMap changes the two
 * together.
 */
#include "tilemap/CCSwMapScene.h"

#include "engine/base/Log.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/CCSwMapLayerManager.h"
#include "tilemap/CCSwMapSceneManager.h"
#include "tilemap/MapClock.h"

namespace engine {

CCSwMapScene* CCSwMapScene::create() { return createNode<CCSwMapScene>(); }

bool CCSwMapScene::init() {
    setPosition(0, 0);
    setTouchMode(kTouchModeOneByOne);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    return true;
}

CCSwMapScene::~CCSwMapScene() {
    if (!map_) return;
    // The map can outlive the scene if something else holds a reference, so its link back must not
    // be left pointing here.
    map_->setOwningScene(nullptr);
    map_->release();
}

void CCSwMapScene::setMap(CCSwMap* map) {
    // Without this check, setting the same map again would remove and release it, perhaps freeing
    // it, before adding it back.
    if (map == map_) return;
    if (CCSwMap* old = map_) {
        map_ = nullptr;
        old->setOwningScene(nullptr);
        removeChild(old, true);
        old->release();
    }
    if (!map) return;
    addChild(map, 1);
    map->retain();
    map_ = map;
    map->setOwningScene(this);
}

CCSwMap* CCSwMapScene::beginLoad(CCSwMapSceneManager* manager, bool releaseTextures) {
    manager->refreshWindowSize();
    manager_ = manager;
    if (map_) {
        setMap(nullptr);
        // Textures go only when a map was present, and only after that map has left the scene.
        if (releaseTextures) CCSwMapLayerManager::getInstance()->releaseAllTextures();
    }
    CCSwMap* map = CCSwMap::create();
    if (!map) return nullptr;
    map->setScale(manager->getSceneScale());
    setMap(map);
    return map;
}

// The constant false lets a loader return this call directly. The load time is stamped on failure
// as well as on success.
bool CCSwMapScene::failLoad() {
    name_.clear();
    manager_ = nullptr;
    setMap(nullptr);
    loadTime_ = mapMilliseconds();
    return false;
}

bool CCSwMapScene::load(const std::string& name, Vec2 position, CCSwMapSceneManager* manager) {
    name_ = name;
    CCSwMap* map = beginLoad(manager, true);
    if (!map || !map->loadConfig(name, name + ".map")) return failLoad();
    map->prepareView(position);
    loadTime_ = mapMilliseconds();
    return true;
}

bool CCSwMapScene::loadEmpty(int width, int height, Vec2 position, CCSwMapSceneManager* manager) {
    CCSwMap* map = beginLoad(manager, true);
    log("CCSwMap::loadConfig");
    // No description is read here, so the front layer must already exist in the new map node, and
    // the block grid is built from the given size.
    if (!map || !map->getFrontLayer() || !map->initBlockData(width, height)) return failLoad();
    map->prepareView(position);
    loadTime_ = mapMilliseconds();
    return true;
}

bool CCSwMapScene::onTouchBegan(Touch* touch, Event* event) {
    return CCSwMapSceneManager::getInstance()->onMapTouchBegan(touch, event);
}
void CCSwMapScene::onTouchMoved(Touch* touch, Event* event) {
    CCSwMapSceneManager::getInstance()->onMapTouchMoved(touch, event);
}
void CCSwMapScene::onTouchEnded(Touch* touch, Event* event) {
    CCSwMapSceneManager::getInstance()->onMapTouchEnded(touch, event);
}
void CCSwMapScene::onTouchCancelled(Touch* touch, Event* event) {
    CCSwMapSceneManager::getInstance()->onMapTouchCancelled(touch, event);
}

}  // namespace engine
