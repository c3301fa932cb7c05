#pragma once
// The process-wide owner of the tile map: the settings every map part reads (resource roots,
// map scale and unit, route, texture and loading options, window size and map offset) and the
// conversions between map points (client positions) and map cells (server positions).
// Game thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/kit/Math.h"
#include "script/PythonApi.h"

namespace engine {

class CCSwMap;
class CCSwMapScene;
class Event;
class Node;
class Touch;

// What the map needs of the script bindings, installed by the module C_map.
struct MapScriptHooks {
    // Calls module.function(touch, event) and answers its result as a bool.
    std::function<bool(PyObject* module, const char* function, Touch* touch, Event* event)> touch;
    // A new reference to the map's wrapper (made, linked and retaining the map when it has
    // none), or null.
    std::function<PyObject*(CCSwMap* map)> wrapMap;
};
void setMapScriptHooks(MapScriptHooks hooks);

class CCSwMapSceneManager : public Ref {
public:
    // Created (and initialised) on first use; the same object for the life of the process.
    static CCSwMapSceneManager* getInstance();
    // Empties the manager (wrapper link, scene, module, layer textures); it stays in place.
    static void destroyInstance();
    ~CCSwMapSceneManager() override;

    // Entering and leaving maps. Entering leaves the shown map first, except that entering
    // the shown map by name answers true at once.
    bool enterScene(Node* parent, const std::string& name, Node* hero);
    bool enterSceneByPos(Node* parent, const std::string& name, float x, float y);
    bool enterEmptyScene(Node* parent, int width, int height, Node* hero);
    bool enterEmptySceneByPos(Node* parent, int width, int height, float x, float y);
    bool leaveScene();
    // The current scene's map, or null.
    CCSwMap* getCurrentMap() const;

    // The scene's touches, handed to "MapTouchBegan" ... of the script module.
    bool onMapTouchBegan(Touch* touch, Event* event);
    bool onMapTouchMoved(Touch* touch, Event* event);
    bool onMapTouchEnded(Touch* touch, Event* event);
    bool onMapTouchCancelled(Touch* touch, Event* event);
    // "OnMapLoading" (map object, 0, progress) of the script module.
    void notifyMapLoading(float progress);
    // Rescales the current map; 0 when there is none or it would be smaller than the window.
    int doMapScale(float scale);
    void testVBO();
    int checkMapChildPos() const { return 0; }

    virtual float getSceneScale() const { return sceneScale_; }
    // Refused while the scale lock is set.
    void setSceneScale(float scale);
    bool isScaleLocked() const { return scaleLock_; }
    void setScaleLock(bool locked) { scaleLock_ = locked; }
    virtual std::vector<std::string> getFirstList() const { return firstList_; }
    virtual void setFirstList(const std::vector<std::string>& list) { firstList_ = list; }
    virtual std::vector<std::string> getSecondList() const { return secondList_; }
    virtual void setSecondList(const std::vector<std::string>& list) { secondList_ = list; }
    virtual bool init() { return true; }
    virtual CCSwMapScene* getCurrentScene() const { return currentScene_; }
    virtual int getMapUnit() const { return mapUnit_; }
    virtual void setMapUnit(int unit) { mapUnit_ = unit; }
    virtual bool getOptimizeRoute() const { return optimizeRoute_; }
    virtual void setOptimizeRoute(bool on) { optimizeRoute_ = on; }

    // Writes both copies; the map-scale change of a running scene writes only the first, so
    // their ratio tells how far the map has been rescaled since.
    void setMapScale(float scale) { mapScale_ = mapScaleAtSet_ = scale; }
    void setCurrentMapScale(float scale) { mapScale_ = scale; }
    float getMapScale() const { return mapScale_; }
    float getMapScaleAtSet() const { return mapScaleAtSet_; }
    // Map scale x map unit: the size of a map cell in points.
    float getCellSize() const { return mapScale_ * static_cast<float>(mapUnit_); }
    int getScaleZHandling() const { return scaleZHandling_; }
    void setScaleZHandling(int value) { scaleZHandling_ = value; }
    bool getBlockDisplay() const { return blockDisplay_; }
    void setBlockDisplay(bool on) { blockDisplay_ = on; }
    const std::string& getMapResPath() const { return resPath_; }
    void setMapResPath(const std::string& path) { resPath_ = path; }
    const std::string& getMapImgPath() const { return imgPath_; }
    void setMapImgPath(const std::string& path) { imgPath_ = path; }
    int getMapPixelFormat() const { return mapPixelFormat_; }
    void setMapPixelFormat(int format) { mapPixelFormat_ = format; }
    int getDisplayScope() const { return displayScope_; }
    void setDisplayScope(int scope) { displayScope_ = scope; }
    int getLoadAllLayers() const { return loadAllLayers_; }
    void setLoadAllLayers(int value) { loadAllLayers_ = value; }
    int getLayerLoadCategory() const { return layerLoadCategory_; }
    void setLayerLoadCategory(int value) { layerLoadCategory_ = value; }
    Size getWindowSize() const { return windowSize_; }
    void setWindowSize(Size size) { windowSize_ = size; }
    // Copies the director's window size (points) and answers it.
    Size refreshWindowSize();
    Vec2 getMapOffset() const { return mapOffset_; }
    void setMapOffset(Vec2 offset) { mapOffset_ = offset; }
    bool getImagePositionAdjust() const { return imagePositionAdjust_; }
    void setImagePositionAdjust(bool on) { imagePositionAdjust_ = on; }

    // Client position to server cell: trunc(x / map scale / map unit), likewise y.
    void clientToServer(float x, float y, int& cellX, int& cellY) const;
    // Server cell to client position: the cell's centre (half a cell less for a negative
    // coordinate), computed in double precision, narrowed to float, then truncated.
    void serverToClient(int cellX, int cellY, int& x, int& y) const;

    // Loading progress of the current map (0..1). The map-scene half of the manager installs
    // the receiver; without one the reports go nowhere.
    using LoadingProgressHandler = std::function<void(float)>;
    void setLoadingProgressHandler(LoadingProgressHandler handler) { progressHandler_ = std::move(handler); }
    void reportLoadingProgress(float progress);

    // The game's script module map: touches, loading progress and the hero's cell go to it.
    // Imported when there is none (an import error is cleared, null answered): after a script
    // restart dropped it, the new interpreter's module is the one reached.
    PyObject* importScriptModule();
    void dropScriptModule() { Py_CLEAR(scriptModule_); }

private:
    CCSwMapSceneManager();
    // Leave, then a (reused) scene loads the map: load(scene) answers whether it did.
    template <class Load>
    bool enterWith(Node* parent, Node* hero, Load load);
    // Entering the map already shown: its walkers stand where their nodes now are and the view
    // centres on the point.
    bool reenter(Node* hero, Vec2 centre);
    bool forwardTouch(const char* function, Touch* touch, Event* event);

    float sceneScale_ = 1.0f;
    bool scaleLock_ = false;
    std::vector<std::string> firstList_, secondList_;
    float mapScale_ = 1.5f, mapScaleAtSet_ = 1.5f;
    int scaleZHandling_ = 0;
    CCSwMapScene* currentScene_ = nullptr;
    int mapUnit_ = 14;
    bool optimizeRoute_ = true;
    bool blockDisplay_ = true;
    std::string resPath_ = "map/";
    std::string imgPath_ = "map/imgs/";
    int mapPixelFormat_ = 2;
    int displayScope_ = 100;
    int loadAllLayers_ = 0;
    int layerLoadCategory_ = 0;
    Size windowSize_;
    Vec2 mapOffset_;
    bool imagePositionAdjust_ = false;
    LoadingProgressHandler progressHandler_;
    PyObject* scriptModule_ = nullptr;
};

// Process-wide values kept beside the manager.
struct MapGlobals {
    std::uint32_t routeTimeout = 5000;
    float layerGlobalZOrder = 0.0f;
    std::uint32_t layerCameraMask = 1;
    int logRank = 4;
};
MapGlobals& mapGlobals();

}  // namespace engine
