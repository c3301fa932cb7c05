// The scene half of the map's manager: entering and leaving maps, the script module's touch
// and loading notifications, the map-scale change and the vertex-buffer test.
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLHeaders.h"
#include "script/PythonError.h"
#include "tilemap/CCMoveObjProxy.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapJump.h"
#include "tilemap/CCSwMapMap.h"
#include "tilemap/CCSwMapScene.h"
#include "tilemap/CCSwMapSceneManager.h"

namespace engine {
namespace {
// Callers test the touch and wrapMap hooks before use, so both may stay unset: touches are then
// refused and the loading notification is dropped.
MapScriptHooks g_hooks;
}

void setMapScriptHooks(MapScriptHooks hooks) { g_hooks = std::move(hooks); }

// Null both before a first scene exists and after leaveScene, which keeps the scene object but
// takes its map away.
CCSwMap* CCSwMapSceneManager::getCurrentMap() const { return currentScene_ ? currentScene_->getMap() : nullptr; }

// Shared body of the four enter calls, which differ in the load callback they pass. The callback
// must leave a map in the scene when it returns true, because the hero is set on getMap() without
// a test. A failed load returns before the scene is added to the parent.
template <class Load>
bool CCSwMapSceneManager::enterWith(Node* parent, Node* hero, Load load) {
    // Has to come before the lock is set, since leaveScene clears scaleLock_. Its result is
    // ignored: false just means there was no map to leave.
    leaveScene();
    scaleLock_ = true;
    if (!currentScene_) {
        currentScene_ = CCSwMapScene::create();
        if (!currentScene_) return false;
        // The manager's own reference. It lets the scene outlive its removal from the parent in
        // leaveScene, so one scene object serves map after map.
        currentScene_->retain();
    }
    CCSwMapScene* scene = currentScene_;
    // Taken from another parent before the load: the cleanup would stop the new map's update.
    if (scene->getParent() && scene->getParent() != parent) scene->removeFromParentAndCleanup(true);
    if (!load(scene)) return false;
    if (hero) scene->getMap()->setHero(hero);
    if (!scene->getParent()) parent->addChild(scene, 1);
    scene->setPosition(0, 0);
    return true;
}

// Entering the map that is already loaded skips the load: walkers are put at their targets and the
// view is centred again. A null hero leaves the map's present hero in place.
bool CCSwMapSceneManager::reenter(Node* hero, Vec2 centre) {
    CCSwMap* map = getCurrentMap();
    if (!map) return true;
    if (hero) map->setHero(hero);
    // The map stays loaded, but the script may have placed its walkers anew since they last walked.
    map->placeMoversAtTargets();
    map->setPosition(map->getCenteredPosition(centre));
    return true;
}

// The hero is required because its position decides where the map is loaded and centred. The
// parent is needed for a real load but not for entering the current map again, so it is tested
// after that case.
bool CCSwMapSceneManager::enterScene(Node* parent, const std::string& name, Node* hero) {
    log("enterScene=%s", name.c_str());
    if (!hero || name.empty()) return false;
    if (currentScene_ && currentScene_->getName() == name) return reenter(hero, hero->getPosition());
    if (!parent) return false;
    return enterWith(parent, hero, [&](CCSwMapScene* scene) {
        if (!scene->load(name, hero->getPosition(), this)) return false;
        // Named after the load has succeeded, so a failed attempt does not make the next call with
        // this name take the reenter path.
        scene->setName(name);
        return true;
    });
}

bool CCSwMapSceneManager::enterSceneByPos(Node* parent, const std::string& name, float x, float y) {
    log("enterScene=%s,%f,%f", name.c_str(), x, y);
    if (name.empty()) return false;
    if (currentScene_ && currentScene_->getName() == name) return reenter(nullptr, {x, y});
    if (!parent) return false;
    return enterWith(parent, nullptr, [&](CCSwMapScene* scene) {
        if (!scene->load(name, {x, y}, this)) return false;
        scene->setName(name);
        return true;
    });
}

// Sets no name, so the scene keeps the empty one from leaveScene. Named entries refuse an empty
// name, hence an empty map is built anew on each call and does not go through reenter.
bool CCSwMapSceneManager::enterEmptyScene(Node* parent, int width, int height, Node* hero) {
    if (!hero || !parent) return false;
    return enterWith(parent, hero,
                     [&](CCSwMapScene* scene) { return scene->loadEmpty(width, height, hero->getPosition(), this); });
}

bool CCSwMapSceneManager::enterEmptySceneByPos(Node* parent, int width, int height, float x, float y) {
    if (!parent) return false;
    return enterWith(parent, nullptr, [&](CCSwMapScene* scene) { return scene->loadEmpty(width, height, {x, y}, this); });
}

// Drops the map but keeps the scene for the next enterWith. Returns false, changing nothing, when
// no map is loaded.
bool CCSwMapSceneManager::leaveScene() {
    log("leaveScene");
    if (!currentScene_ || !currentScene_->getMap()) return false;
    CCSwMapScene* scene = currentScene_;
    scene->setMap(nullptr);
    scene->removeFromParentAndCleanup(false);
    // Without this, entering the same map after leaving it would match the old name and go to
    // reenter, which finds no map and loads nothing.
    scene->setName("");
    scaleLock_ = false;
    return true;
}

// Needs the script module, a current map and the touch hook; if one is missing the touch is
// reported as not handled. The function name selects the script handler.
bool CCSwMapSceneManager::forwardTouch(const char* function, Touch* touch, Event* event) {
    PyObject* module = importScriptModule();
    if (!module || !getCurrentMap() || !g_hooks.touch) return false;
    return g_hooks.touch(module, function, touch, event);
}

bool CCSwMapSceneManager::onMapTouchBegan(Touch* touch, Event* event) { return forwardTouch("MapTouchBegan", touch, event); }
bool CCSwMapSceneManager::onMapTouchMoved(Touch* touch, Event* event) { return forwardTouch("MapTouchMoved", touch, event); }
bool CCSwMapSceneManager::onMapTouchEnded(Touch* touch, Event* event) { return forwardTouch("MapTouchEnded", touch, event); }
bool CCSwMapSceneManager::onMapTouchCancelled(Touch* touch, Event* event) {
    return forwardTouch("MapTouchCancelled", touch, event);
}

void CCSwMapSceneManager::notifyMapLoading(float progress) {
    PyObject* module = importScriptModule();
    CCSwMap* map = getCurrentMap();
    if (!module || !map) return;
    // A new reference, released at the end. A missing attribute is printed and ends the call,
    // while an attribute that is not callable is skipped without a message.
    PyObject* function = PyObject_GetAttrString(module, "OnMapLoading");
    if (!function) {
        Debug::printPythonError();
        return;
    }
    PyObject* wrapper = g_hooks.wrapMap ? g_hooks.wrapMap(map) : nullptr;
    if (wrapper && PyCallable_Check(function)) {
        // The "O" format takes its own reference to the wrapper, so the one returned by the hook
        // still has to be released below. "f" reads a double from the variable arguments, hence
        // the cast.
        PyObject* result = PyObject_CallFunction(function, "Oif", wrapper, 0, static_cast<double>(progress));
        if (!result) Debug::printPythonError();
        Py_XDECREF(result);
    }
    Py_XDECREF(wrapper);
    Py_DECREF(function);
}

// Returns 1 when the scale was applied and 0 when it was refused. All tests come before the first
// change, so a refusal leaves the map as it was.
int CCSwMapSceneManager::doMapScale(float scale) {
    CCSwMap* map = getCurrentMap();
    if (!map) return 0;
    CCSwMapMap* front = map->getFrontLayer();
    Node* parts[] = {front, map->getBlockGrid(), map->getShelterGrid(), map->getJumpNode()};
    for (Node* part : parts)
        if (!part) return 0;
    const Size window = refreshWindowSize();
    // The scaled front layer must cover the window with 2 units to spare in both directions. For a
    // window 1280 wide and a layer 2000 wide, 0.65 gives 1300 against 1282 and passes, while 0.64
    // gives 1280 and is refused.
    if (window.width + 2.0f > static_cast<float>(front->getMapWidth()) * scale ||
        window.height + 2.0f > static_cast<float>(front->getMapHeight()) * scale)
        return 0;
    for (Node* part : parts) part->setScale(scale);
    // Must be taken before mapScale_ is overwritten. The layers receive the absolute scale, but
    // the other children carry scales of their own and are multiplied: going from 1.5 to 0.75
    // halves them.
    const float ratio = scale / mapScale_;
    mapScale_ = scale;
    // A copy, so that changes to the map's child list during the loop cannot disturb the
    // iteration.
    const std::vector<Node*> children = map->getChildren();
    for (Node* child : children) {
        // The layers already have the new scale; multiplying them here as well would apply the
        // change twice.
        if (std::find(std::begin(parts), std::end(parts), child) != std::end(parts)) continue;
        if (!dynamic_cast<CCMoveObjProxy*>(child)) {
            const Vec2 p = child->getPosition() * ratio;
            map->setMoverPosition(p.x, p.y, child);
        }
        child->setScaleX(child->getScaleX() * ratio);
        child->setScaleY(child->getScaleY() * ratio);
    }
    // The map's extent has changed, so the view is centred on the hero again and listeners are
    // told. Without a hero the map keeps its position.
    if (CCMoveObjProxy* hero = map->getHero()) {
        map->setPosition(map->getCenteredPosition(hero->getPosition()));
        map->notifyPosChange(hero->getTarget());
    }
    return 1;
}

void CCSwMapSceneManager::testVBO() {
    // The GL calls belong on the render thread; the flush keeps the call synchronous.
    ThreadTaskManager* tasks = ThreadTaskManager::getInstance();
    tasks->postRenderTask([] {
        // Static, so the two zero-filled blocks are allocated on the first run and reused by later
        // ones.
        static const std::vector<unsigned char> vertices(96000), indices(12000);
        if (!glGenBuffers) return;  // no GL loaded
        GLuint buffers[2];
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), vertices.data(), GL_DYNAMIC_DRAW);
        // Each target is unbound before the buffers are deleted, so the test leaves neither a
        // binding nor a buffer behind.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size()), indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(2, buffers);
    });
    tasks->flushRenderThread();
}

}  // namespace engine
