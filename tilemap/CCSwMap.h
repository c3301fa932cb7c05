#pragma once
// The node of one loaded map. It owns the map's two tile layers and its grids, loads them from
// the map description, keeps a point of interest centred in the window without showing space
// beyond the map's edges, drives the first load of tile textures around the window and reports
// its progress, and offers route search over its block grid. Game thread.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/2d/Node.h"
#include "tilemap/MapGeometry.h"

namespace engine {

class CCMoveObjProxy;
class CCSwMapBlock;
class CCSwMapJump;
class CCSwMapMap;
class CCSwMapScene;
struct MapTile;

class CCSwMap : public Node {
public:
    enum LoadingState { kIdle = 0, kPrepared = 1, kLoading = 2, kLoaded = 3 };
    enum Layer { kFrontLayer = 0, kBackgroundLayer = 1 };
    // A first load that has not finished after this long ends anyway.
    static constexpr std::uint32_t kLoadLimitMs = 8000;

    static CCSwMap* create();
    CCSwMap();
    ~CCSwMap() override;
    bool init() override;

    virtual Vec2 getBackgroundPosition() const;
    virtual CCSwMapMap* getFrontLayer() const { return front_; }
    virtual CCSwMapMap* getBackgroundLayer() const { return background_; }
    virtual CCSwMapBlock* getBlockGrid() const { return block_; }
    virtual CCSwMapJump* getJumpNode() const { return jump_; }
    virtual CCSwMapBlock* getShelterGrid() const { return shelter_; }
    virtual CCSwMapBlock* getShadowGrid() const { return shadow_; }
    virtual CCSwMapBlock* getNameShelterGrid() const { return nameShelter_; }
    virtual int getSetting() const { return setting_; }
    virtual void setSetting(int value) { setting_ = value; }
    virtual float getMapScale() const { return mapScale_; }
    virtual void setMapScale(float scale) { mapScale_ = scale; }
    virtual CCSwMapScene* getOwningScene() const { return owningScene_; }
    virtual void setOwningScene(CCSwMapScene* scene) { owningScene_ = scene; }
    virtual int getLoadingState() const { return loadingState_; }
    virtual void setLoadingState(int state) { loadingState_ = state; }
    virtual const std::string& getConfigName() const { return configName_; }
    std::uint16_t getInstanceId() const { return instanceId_; }
    // Tokens 1 to 5 and 7 of the description.
    const std::array<std::string, 6>& getConfigTokens() const { return tokens_; }

    // Reads the description under the resource root and loads the parts; the configuration
    // name starts as the scene's name and becomes the front layer's name.
    bool loadConfig(const std::string& sceneName, const std::string& name);
    // An empty block grid of width x height cells for a map without a description.
    bool initBlockData(int width, int height);

    // Centres the map on a map position and collects the tiles of the first load.
    void prepareView(Vec2 position);
    void goTo(Vec2 position);
    void resetLoading();
    void startTileLoads();
    void onTileReady(const std::string& imageName, MapTile* tile);
    std::uint32_t getTileKey(const std::string& imageName) const;
    // The name a key gives (empty when it names no tile of this map); layer out: kFrontLayer or
    // kBackgroundLayer.
    std::string getTileNameForKey(std::uint32_t key, int* layer) const;
    void onTileLoadedForKey(std::uint32_t key);
    const std::map<std::string, int>& getFrontTileNames() const { return frontNames_; }
    const std::map<std::string, int>& getBackgroundTileNames() const { return backgroundNames_; }

    float getWorldScale() const;
    Vec2 toWorld(Vec2 point) const;
    Vec2 toLocal(Vec2 point) const;
    // The window in map coordinates.
    Rect getVisibleRect() const;
    // The node position that centres a map point, kept within the map's edges.
    Vec2 getCenteredPosition(Vec2 point) const;
    Size getMapSize() const;
    Size getBgMapSize() const;
    // (column, row, value) of every jump point in (column, row) order.
    std::vector<std::tuple<int, int, int>> getAllJumps() const;

    bool findRoute(Vec2 start, Vec2 goal, std::vector<Vec2>& route, const Rect* area = nullptr) const;
    bool searchRoute(Vec2 start, Vec2 goal, std::vector<Vec2>& route, const Rect* area = nullptr) const;
    bool isLineWalkable(Vec2 a, Vec2 b) const;
    bool isSegmentClear(Vec2 a, Vec2 b) const;
    float getCellCost(int x, int y) const;

    // Hero and movers: each script node that walks has a mover standing for it in the map.
    void setHero(Node* node);
    void removeHero();
    CCMoveObjProxy* getHero() const { return hero_; }
    bool addMover(Node* node);
    void removeMover(Node* node);
    CCMoveObjProxy* findMover(const Node* node) const;
    // Every mover, the hero's too, stops and stands where its node is.
    void placeMoversAtTargets();
    bool notifyPosChange(Node* node);
    bool setMoverPosition(float x, float y, Node* node);
    bool setMoveSpeed(Node* node, float speed);
    bool notifyCharSpriteOffset(Node* node, int cells);
    // The cells of the hero's last walk: its start cell, then every route point's.
    std::vector<MapCell>& getHeroRoute() { return heroRoute_; }
    int getMapPixelWidth() const;
    int getMapPixelHeight() const;

    // Walk requests: the goal moved to a free cell near it, the walk handed to the node's
    // mover on the given block grid.
    bool walkTo(Node* node, Vec2 target, float speed, Node* tracked, float stopDistance, bool global, bool force,
                int blockIndex);
    std::vector<MapCell> walkToTrack(Node* node, Vec2 target, float speed, Node* tracked, float stopDistance,
                                     bool global, bool force, int blockIndex);
    // The centre of the nearest free cell in diamonds of growing radius (within the cell
    // rectangle when one is given); the position itself outside the grid or when none is near.
    Vec2 findNearestFreeCell(Vec2 position, int radius, const Rect* cells) const;
    // Where a walk that stops short of its target ends.
    Vec2 getApproachPoint(const Node* walker, Vec2 target, float distance, const Node* tracked) const;
    Vec2 getStaticApproachPoint(Vec2 from, Vec2 target, float distance) const;
    Vec2 getTrackApproachPoint(Vec2 target, float distance, const CCMoveObjProxy* tracked) const;

    using Node::setPosition;
    void setPosition(float x, float y) override;
    void update(float dt) override;

protected:
    // Every add: the child's scale follows a rescaled map, and a script node placed on a
    // shelter cell is made half transparent.
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool useTag) override;

private:
    bool hasParts() const;
    // Inside the block grid and not set in its current grid.
    bool isFreeAt(Vec2 position) const;
    template <class Walk>
    bool requestWalk(Node* node, Vec2 target, bool global, int blockIndex, Walk walk);
    void dropMover(CCMoveObjProxy* mover);
    // The tiles of one layer inside the window around (x, y) in layer pixels from the top.
    void collectFirstLoad(CCSwMapMap* layer, float x, float yFromTop, std::map<std::string, int>& names) const;
    bool firstLoadComplete() const;
    void finishLoading();

    CCSwMapMap* front_ = nullptr;
    CCSwMapMap* background_ = nullptr;
    CCSwMapBlock* block_ = nullptr;
    CCSwMapJump* jump_ = nullptr;
    CCSwMapBlock* shelter_ = nullptr;
    CCSwMapBlock* shadow_ = nullptr;
    CCSwMapBlock* nameShelter_ = nullptr;
    int setting_ = 7;
    float mapScale_;
    CCSwMapScene* owningScene_ = nullptr;
    int loadingState_ = kIdle;
    std::string configName_;
    std::array<std::string, 6> tokens_;
    std::map<std::string, int> frontNames_, backgroundNames_;
    int loadedFront_ = 0, loadedBackground_ = 0;
    std::uint32_t loadStart_ = 0;
    bool hasLoadStart_ = false;
    std::uint16_t instanceId_;
    CCMoveObjProxy* hero_ = nullptr;
    std::map<CCMoveObjProxy*, Node*> moverNodes_;
    std::map<const Node*, CCMoveObjProxy*> nodeMovers_;
    std::vector<MapCell> heroRoute_;
};

// The background layer's position is the map's position times this (0.1 by default).
float getMapBackgroundSpeed();
void setMapBackgroundSpeed(float speed);

}  // namespace engine
