// Map scenes: entering by name and as empty grids, the same-name shortcut, failed loads,
// leaving, the scene-scale lock and the map-scale change.
#include <gtest/gtest.h>

#include "tests/tilemap/MapTestSupport.h"
#include "tilemap/CCMoveObjProxy.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapLayerManager.h"
#include "tilemap/CCSwMapMap.h"
#include "tilemap/CCSwMapScene.h"
#include "tilemap/CCSwMapSceneManager.h"

namespace engine {
namespace {

// Both names lead to the same files, so a switch between town and village changes the scene's name
// and its CCSwMap object but not the content. The two nodes are retained because the pool would
// otherwise hold their last reference, and TearDown gives those references back.
class MapSceneTest : public testing::MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        manager()->setLoadingProgressHandler([](float) {});
        // A 1024 x 1024 map (4 x 4 tiles) under the name "town".
        write("front.lyr", testing::tileLayer(4, 4));
        // The 2500 cells fill the 50 x 50 size written in the file's header, and zero is the value
        // cellsFromRows uses for a free cell.
        write("block.blk", testing::gridFile(50, 50, std::vector<unsigned char>(2500, 0)));
        write("jump.jmp", "1 9 2 3");
        write("shelter.blk", testing::gridFile(50, 50, std::vector<unsigned char>(2500, 0)));
        write("town.map", "front.lyr block.blk jump.jmp u shelter.blk");
        write("village.map", "front.lyr block.blk jump.jmp u shelter.blk");
        parent = Node::create();
        parent->retain();
        hero = Node::create();
        hero->retain();
        hero->setPosition(300, 200);
    }
    void TearDown() override {
        // The manager and its scale lock stay for the process; only leaving a scene lifts the
        // lock, which every enter (a failed one too) and every scale change set.
        if (manager()->enterEmptyScene(parent, 4, 4, hero)) manager()->leaveScene();
        // manager() calls getInstance() afresh each time, so the line below does not use a pointer
        // kept from before this call.
        CCSwMapSceneManager::destroyInstance();
        manager()->setLoadingProgressHandler(nullptr);
        // Both nodes are released before the base TearDown, whose pool clear and purge then run
        // after the last references held here are gone.
        parent->release();
        hero->release();
        MapTest::TearDown();
    }
    static CCSwMapSceneManager* manager() { return CCSwMapSceneManager::getInstance(); }
    static CCSwMapScene* scene() { return manager()->getCurrentScene(); }
    Node* parent = nullptr;
    Node* hero = nullptr;
};

TEST_F(MapSceneTest, EnteringByNameLoadsTheMapWithItsHeroUnderTheParent) {
    ASSERT_TRUE(manager()->enterScene(parent, "town", hero));
    CCSwMap* map = manager()->getCurrentMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(scene()->getName(), "town");
    EXPECT_EQ(scene()->getParent(), parent);
    EXPECT_EQ(scene()->getLocalZOrder(), 1);
    EXPECT_EQ(map->getOwningScene(), scene());
    ASSERT_NE(map->getHero(), nullptr);
    EXPECT_EQ(map->getHero()->getTarget(), hero);
    // Four tiles of 256 pixels make 1024 a side, and the default map scale of 1.5 turns that into
    // 1536 points.
    EXPECT_EQ(map->getMapSize(), Size(1024 * 1.5f, 1024 * 1.5f));
    EXPECT_TRUE(manager()->isScaleLocked());

    // The same name again: true at once, even with another parent.
    Node* other = Node::create();
    EXPECT_TRUE(manager()->enterScene(other, "town", hero));
    // The unchanged pointer shows that nothing was loaded again, and the next check that the scene
    // did not move to the new parent.
    EXPECT_EQ(manager()->getCurrentMap(), map);
    EXPECT_EQ(scene()->getParent(), parent);

    EXPECT_TRUE(manager()->enterScene(other, "village", hero));
    EXPECT_NE(manager()->getCurrentMap(), map);
    // The old map is read after its replacement, which relies on it not being deleted yet: the
    // test body itself neither clears the pool nor purges the delete queue.
    EXPECT_EQ(map->getOwningScene(), nullptr);
    EXPECT_EQ(scene()->getParent(), other);

    EXPECT_TRUE(manager()->leaveScene());
    EXPECT_EQ(scene()->getParent(), nullptr);
    EXPECT_EQ(scene()->getName(), "");
    EXPECT_FALSE(manager()->isScaleLocked());
    EXPECT_FALSE(manager()->leaveScene());
    // "village" was also the last scene entered, so this call would meet the same-name shortcut if
    // leaving had not emptied the name.
    EXPECT_TRUE(manager()->enterScene(parent, "village", hero));  // loads again after leaving
}

TEST_F(MapSceneTest, MissingDescriptionsAndArguments) {
    ASSERT_TRUE(manager()->enterScene(parent, "town", hero));
    // A valid scene is entered first so that the failure has something to lose: a failed enter
    // does not fall back to the old map.
    EXPECT_FALSE(manager()->enterScene(parent, "nowhere", hero));
    EXPECT_EQ(manager()->getCurrentMap(), nullptr);  // the previous map is gone too
    EXPECT_EQ(scene()->getName(), "");
    // From here each call has a single bad argument and is otherwise usable, so the false result
    // can be put down to that argument.
    EXPECT_FALSE(manager()->enterScene(parent, "", hero));
    EXPECT_FALSE(manager()->enterScene(parent, "town", nullptr));
    EXPECT_FALSE(manager()->enterScene(nullptr, "town", hero));
    EXPECT_FALSE(manager()->enterSceneByPos(parent, "", 1, 1));
    EXPECT_FALSE(manager()->enterEmptySceneByPos(nullptr, 4, 4, 1, 1));
    EXPECT_FALSE(manager()->enterEmptyScene(parent, 4, 4, nullptr));
}

TEST_F(MapSceneTest, EmptyScenesAndTheirCentre) {
    ASSERT_TRUE(manager()->enterEmptySceneByPos(parent, 40, 30, 100, 200));
    CCSwMap* map = manager()->getCurrentMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getBlockGrid()->getWidth(), 40);
    EXPECT_EQ(map->getBlockGrid()->getHeight(), 30);
    // The ByPos variant is given a position in place of a hero node, so the map has no hero.
    EXPECT_EQ(map->getHero(), nullptr);
    EXPECT_EQ(scene()->getName(), "");
    ASSERT_TRUE(manager()->enterEmptyScene(parent, 40, 30, hero));
    // The scene already had an empty name and the same grid size, so the hero's presence shows
    // that the second enter was not skipped as a repeat.
    EXPECT_EQ(manager()->getCurrentMap()->getHero()->getTarget(), hero);
}

TEST_F(MapSceneTest, TheSceneScaleIsLockedUntilTheSceneIsLeft) {
    manager()->setSceneScale(2.0f);
    // The first change took effect and set the lock, so this one is ignored without any scene
    // having been entered.
    manager()->setSceneScale(3.0f);
    EXPECT_EQ(manager()->getSceneScale(), 2.0f);
    ASSERT_TRUE(manager()->enterScene(parent, "town", hero));
    EXPECT_EQ(manager()->getCurrentMap()->getScaleX(), 2.0f);
    manager()->leaveScene();
    // The accepted change proves that leaving lifted the lock, and it keeps the 2.0 from reaching
    // later tests through the shared manager.
    manager()->setSceneScale(1.0f);
    EXPECT_EQ(manager()->getSceneScale(), 1.0f);
}

TEST_F(MapSceneTest, MapScaleRefusesMapsSmallerThanTheWindowAndRescalesChildren) {
    ASSERT_TRUE(manager()->enterScene(parent, "town", hero));
    CCSwMap* map = manager()->getCurrentMap();
    EXPECT_EQ(manager()->doMapScale(0.5f), 0);  // 512 points < 640 + 2
    // A refused change must leave the layers as they were, here still at the default 1.5.
    EXPECT_EQ(map->getFrontLayer()->getScaleX(), 1.5f);
    Node* sprite = Node::create();
    sprite->setPosition(100, 50);
    map->addChild(sprite);
    // 1024 x 0.75 is 768 points, enough for the 640 + 2 limit. Children change by the ratio of new
    // to old scale, 0.75 / 1.5 = 0.5, so (100, 50) becomes (50, 25) and a node scale of 1 becomes
    // 0.5.
    EXPECT_EQ(manager()->doMapScale(0.75f), 1);
    EXPECT_EQ(map->getFrontLayer()->getScaleX(), 0.75f);
    EXPECT_EQ(manager()->getMapScale(), 0.75f);
    EXPECT_EQ(sprite->getPosition(), Vec2(50, 25));
    EXPECT_EQ(sprite->getScaleX(), 0.5f);
    EXPECT_EQ(map->getHero()->getScaleX(), 0.5f);
    manager()->setMapScale(1.5f);
    manager()->leaveScene();
    // A scale of 1.0 would give 1024 points and pass the size limit, so the 0 comes from the
    // absent map.
    EXPECT_EQ(manager()->doMapScale(1.0f), 0);  // no map
}

}  // namespace
}  // namespace engine
