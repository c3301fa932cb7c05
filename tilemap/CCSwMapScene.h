#pragma once
// The node that shows the current map: it holds the map node at Z order 1, remembers the
// map's name, and hands its touches (one at a time, not swallowed) to the scene manager,
// which passes them to the script module map. One scene is reused for every map. Game thread.
#include <cstdint>
#include <string>

#include "engine/2d/Node.h"

namespace engine {

class CCSwMap;
class CCSwMapSceneManager;

class CCSwMapScene : public Node {
public:
    static CCSwMapScene* create();
    ~CCSwMapScene() override;
    bool init() override;

    virtual CCSwMap* getMap() const { return map_; }
    virtual std::string getName() const { return name_; }
    virtual void setName(const std::string& name) { name_ = name; }
    virtual void setValue(int value) { value_ = value; }
    virtual int getValue() const { return value_; }

    // A new map node loaded from name + ".map" and centred on the position; false (no map,
    // empty name) when the description does not load.
    bool load(const std::string& name, Vec2 position, CCSwMapSceneManager* manager);
    // A new map node with an empty block grid of width x height cells.
    bool loadEmpty(int width, int height, Vec2 position, CCSwMapSceneManager* manager);
    // Replaces the map child (null: none).
    void setMap(CCSwMap* map);
    std::uint32_t getLoadTime() const { return loadTime_; }
    CCSwMapSceneManager* getManager() const { return manager_; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onTouchesBegan(const std::vector<Touch*>&, Event*) override {}
    void onTouchesMoved(const std::vector<Touch*>&, Event*) override {}
    void onTouchesEnded(const std::vector<Touch*>&, Event*) override {}
    void onTouchesCancelled(const std::vector<Touch*>&, Event*) override {}

private:
    // Begins a load: the window size copied, the old map detached (releaseTextures: the
    // layer manager's tile textures go too), a new map node at the scene scale.
    CCSwMap* beginLoad(CCSwMapSceneManager* manager, bool releaseTextures);
    bool failLoad();

    CCSwMap* map_ = nullptr;
    std::string name_;
    std::uint32_t loadTime_ = 0;
    CCSwMapSceneManager* manager_ = nullptr;
    int value_ = 0;
};

}  // namespace engine
