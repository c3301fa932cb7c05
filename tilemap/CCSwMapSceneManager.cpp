/*
 * Keeps the single scene manager, its reference to the script module and the conversions between
 * map points and cells. The manager is made on first use, and emptying it leaves the object in
 * place, so pointers to it stay good and the module can be imported again on demand.
 */
#include "tilemap/CCSwMapSceneManager.h"

#include <cmath>

#include "engine/base/Director.h"
#include "tilemap/CCSwMapLayerManager.h"
#include "tilemap/CCSwMapScene.h"

namespace engine {

namespace {
CCSwMapSceneManager* g_instance = nullptr;
}

CCSwMapSceneManager* CCSwMapSceneManager::getInstance() {
    if (!g_instance) {
        g_instance = new CCSwMapSceneManager();
        g_instance->init();
    }
    return g_instance;
}

CCSwMapSceneManager::CCSwMapSceneManager() { importScriptModule(); }

CCSwMapSceneManager::~CCSwMapSceneManager() {
    leaveScene();
    if (currentScene_) currentScene_->release();
    dropScriptModule();
    CCSwMapLayerManager::getInstance()->reset();
    // Only the registered object clears the global, so the next getInstance makes a new manager
    // instead of returning a dead pointer.
    if (g_instance == this) g_instance = nullptr;
}

void CCSwMapSceneManager::destroyInstance() {
    // The wrapper link stays, so the scripts' wrapper keeps answering for the manager that
    // stays in place.
    CCSwMapSceneManager* manager = g_instance;
    if (!manager) return;
    manager->leaveScene();
    if (manager->currentScene_) manager->currentScene_->release();
    // The object lives on, so a pointer left here would be released a second time later.
    manager->currentScene_ = nullptr;
    manager->dropScriptModule();
    CCSwMapLayerManager::getInstance()->reset();
}

PyObject* CCSwMapSceneManager::importScriptModule() {
    if (!scriptModule_ && Py_IsInitialized()) {
        scriptModule_ = PyImport_ImportModule("map");
        // A failed import leaves a Python exception pending, which would otherwise surface in some
        // unrelated call. The module stays null, so the next call tries again.
        if (!scriptModule_) PyErr_Clear();
    }
    return scriptModule_;
}

void CCSwMapSceneManager::setSceneScale(float scale) {
    if (scaleLock_) return;
    sceneScale_ = scale;
    // The first scale set wins: later calls are ignored until the lock is taken off.
    scaleLock_ = true;
}

Size CCSwMapSceneManager::refreshWindowSize() {
    const dmath::Size size = Director::getInstance()->getWinSize();
    windowSize_ = {size.width, size.height};
    return windowSize_;
}

void CCSwMapSceneManager::clientToServer(float x, float y, int& cellX, int& cellY) const {
    const float unit = static_cast<float>(mapUnit_);
    // The cast truncates towards zero. With scale 1.5 and unit 14 a cell is 21 points, so x 50
    // gives cell 2, and x -10 gives cell 0, not -1.
    cellX = static_cast<int>(x / mapScale_ / unit);
    cellY = static_cast<int>(y / mapScale_ / unit);
}

void CCSwMapSceneManager::serverToClient(int cellX, int cellY, int& x, int& y) const {
    const auto toClient = [this](int cell) {
        // The half cell points away from zero to match that truncation: at 21 points a cell, cell
        // 2 gives 52 and cell -1 gives -31, which converts back to -1.
        const double half = cell >= 0 ? 0.5 : -0.5;
        const double value = (cell + half) * static_cast<double>(mapScale_) * mapUnit_;
        return static_cast<int>(static_cast<float>(value));
    };
    x = toClient(cellX);
    y = toClient(cellY);
}

void CCSwMapSceneManager::reportLoadingProgress(float progress) {
    // An installed handler replaces the script call; the two are not both told.
    if (progressHandler_) progressHandler_(progress);
    else notifyMapLoading(progress);
}

MapGlobals& mapGlobals() {
    static MapGlobals globals;
    return globals;
}

}  // namespace engine
