// C_map through the interpreter, beside a test module map that records what the engine tells
// it: entering and leaving maps, loading progress, walking with its events, grids, layers,
// settings and conversions, dead wrappers and handlers that pull the map away mid-event.
#include "BindingTestHost.h"
#include "bindings/MapModule.h"
#include "script/BuiltinModules.h"
#include "script/RefObject.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/CCSwMapLayerManager.h"
#include "engine/window/Touch.h"
#include "tilemap/CCSwMapSceneManager.h"

namespace engine::testing {
namespace {

// Plays out map scenes from scripts, with small map files and a recording module written to the
// working directory. The manager loads "town", and frames then move the walkers. Hero cells,
// loading progress and touches go to the functions of map.py, while walking events go to methods
// of the Walker objects; tests compare both records in order. Path and scale settings outlast the
// manager, so TearDown must put them back for the next test.
class MapModule : public InputBindingTest {
protected:
    void SetUp() override {
        InputBindingTest::SetUp();
        ASSERT_NE(Python::installModule("C_map", PyInit_C_map), nullptr);
        // The working directory goes to the front of sys.path so that "map" resolves to the module
        // written here. Grid files hold width and height as little-endian 16-bit numbers, then one
        // byte per cell, row by row: cell (3, 2) in a 60-wide grid is byte 2 * 60 + 3 = 123 after
        // the header. Tile rows count from the top, so row 0 is centred at y = 896 and row 3 at y
        // = 128.
        run("import sys, os, struct\nsys.path.insert(0, os.getcwd())\n"
            "open('map.py', 'w').write('''\n"
            "calls = []\n"
            "def OnMapLoading(m, zero, progress): calls.append(('loading', type(m).__name__, zero, round(progress, 3)))\n"
            "def HeroUpdatePos(x, y): calls.append(('cell', x, y))\n"
            "def MapTouchBegan(touch, event): calls.append(('touch',)); return True\n"
            "''')\n"
            "from C_map import *\nimport map as mapmodule\n"
            "sm = CMapSceneManager.GetInstance()\n"
            "sm.SetMapResPath(os.getcwd() + '/map/')\n"
            // A 1024 x 1024 map of 4 x 4 tiles with a 60 x 60 grid, a jump at (5, 2) and shelter cells.
            "os.makedirs('map', exist_ok=True)\n"
            "def grid(cells, w=60, h=60):\n"
            "    data = bytearray(w * h)\n"
            "    for x, y in cells: data[y * w + x] = 1\n"
            "    return struct.pack('<HH', w, h) + bytes(data)\n"
            "layer = '1024 1024\\n' + ''.join('%d %d 0 ab00%02d%02d.png\\n' % (c * 256 + 128, (4 - r) * 256 - 128, r, c)"
            " for r in range(4) for c in range(4))\n"
            "open('map/front.lyr', 'w').write(layer)\n"
            "open('map/block.blk', 'wb').write(grid([(8, 0), (8, 1), (8, 2)]))\n"
            "open('map/jump.jmp', 'w').write('1 7 5 2')\n"
            "open('map/shelter.blk', 'wb').write(grid([(3, 2)]))\n"
            "open('map/town.map', 'w').write('front.lyr block.blk jump.jmp u shelter.blk')\n"
            "class Walker(CNode):\n"
            "    def __init__(self):\n"
            "        CNode.__init__(self); self.events = []\n"
            "    def MoveEnd(self, d): self.events.append(('end', d))\n"
            "    def ChangeDirection(self, d): self.events.append(('dir', d))\n"
            "    def EnterShelter(self): self.events.append(('in',))\n"
            "    def LeaveShelter(self): self.events.append(('out',))\n"
            "    def WalkOnJump(self, x, y, v): self.events.append(('jump', x, y, v))\n"
            "    def HeroMoveTo(self, x, y, codes): self.events.append(('trail', x, y, codes))\n"
            "parent = CNode()\n");
        enter("parent");
    }
    void TearDown() override {
        // A fresh manager is fetched after the old one is destroyed, just to restore the path and
        // the scale. A test that leaves the scale at 1.0 would otherwise upset enterTown, whose
        // positions assume 1.5.
        CCSwMapSceneManager::destroyInstance();
        CCSwMapSceneManager* manager = CCSwMapSceneManager::getInstance();
        manager->setMapResPath("map/");
        manager->setMapScale(1.5f);
        BindingTest::TearDown();
    }
    // The hero on the map "town" at a cell's centre, with the map's loading done.
    void enterTown(int column = 2, int row = 2) {
        // A cell is 21 wide on screen, the unit of 14 times the scale of 1.5. Column 2 therefore
        // has its centre at 2.5 * 21 = 52.5.
        run("hero = Walker(); hero.SetPos(" + std::to_string((column + 0.5) * 21) + ", " +
            std::to_string((row + 0.5) * 21) + ")");
        // A failed assertion returns from this helper only; the calling test carries on.
        ASSERT_EQ(evalLong("sm.EnterScene(parent, 'town', hero)"), 1);
        run("m = sm.GetCurrentMap()");
        // Frames of zero length let loading finish without moving a walker.
        for (int i = 0; i < 3; ++i) frame(0);
    }
    void walkFrames(int count) {
        for (int i = 0; i < count; ++i) frame(0.05f);
    }
};

TEST_F(MapModule, TheModuleHoldsBothTypesWithEveryMethod) {
    EXPECT_EQ(evalText("CMapObject.__name__, CMapSceneManager.__name__"), "('CCCSwMap', 'CCCSwMapSceneManager')");
    const char* mapMethods =
        "GetMapHero SetMapHero RemoveMapHero AddMoveObj RemoveMoveObj RemoveAllMoveObjs StopWalk SetMoveObjPosition "
        "NotifyPosChange SetMoveSpeed NotifyCharSpriteOffset GoTo GetHeroRoute WalkTo WalkToGlobal WalkToTrack "
        "WalkToGlobalTrack WalkToEx WalkToGlobalEx WalkToTrackEx WalkToGlobalTrackEx InitBlockData LoadMultiBlock "
        "InitShadowWithFile InitNameShelterWithFile AddBlock AddShelter AddShadow AddNameShelter AddBlockByIdx "
        "SetBlocks SetShelters RemoveBlock RemoveShelter RemoveShadow RemoveNameShelter RemoveBlockByIdx "
        "RemoveAllBlocks RemoveAllShelters RemoveAllShadows RemoveAllNameShelters RemoveAllBlocksByIdx GetBlock "
        "GetShelter GetShadow GetNameShelter GetBlockByIdx GetLayerStatusByPos GetLayerStatusByName "
        "GetLayerNameByPos GetTextureByLayerName GetJump GetAllJumps GetVisibleLayerCount GetRenderLayerCount "
        "SetCanVisit GetMapSize GetBgMapSize GetBackGroundMap GetFrontGroundMap ConvertToMapPos SetMapGlobalZOrder "
        "GetMapGlobalZOrder SetMapCameraMask GetMapCameraMask SetMapBGSpeed GetMapBGSpeed SetPos AddChild";
    const char* managerMethods =
        "GetInstance Destroy LeaveScene GetCurrentMap SetSceneScale GetIsBlkDisplay SetIsBlkDisplay GetMapResPath "
        "SetMapResPath GetMapImgPath SetMapImgPath TestVBO SetLogRank EnterScene EnterSceneByPos "
        "ClientPos2ServerPos ServerPos2ClientPos GetOptimizeRoute SetOptimizeRoute GetRouteTimeout SetRouteTimeout "
        "GetMapPixelFormat SetMapPixelFormat GetDisplayScope SetDisplayScope GetMapScale GetMapScaleEx SetMapScale "
        "DoMapScale GetMapUnit SetMapUnit SetMapGlobalZOrder GetMapGlobalZOrder SetMapCameraMask GetMapCameraMask "
        "GetLoadAllLayers SetLoadAllLayers CMC HandleScaleZ SetMapSize SetMapPos GetLayerLoadCategory "
        "SetLayerLoadCategory GetImagePosAdjust SetImagePosAdjust Entrust GetID EnableAsync GetResState";
    // The expression collects the missing names, so a failure prints exactly which methods are
    // absent.
    EXPECT_EQ(evalText("[n for n in '" + std::string(mapMethods) + "'.split() if not hasattr(CMapObject, n)]"), "[]");
    EXPECT_EQ(evalText("[n for n in '" + std::string(managerMethods) + "'.split() if not hasattr(CMapSceneManager, n)]"),
              "[]");
    EXPECT_EQ(evalLong("sys.modules['C_map'] is not None and sm is CMapSceneManager.GetInstance()"), 1);
}

TEST_F(MapModule, EnteringByNameReportsLoadingWithTheMapObject) {
    enterTown();
    EXPECT_EQ(evalText("type(m).__name__, m is sm.GetCurrentMap()"), "('CCCSwMap', True)");
    // The layer file's 1024 is multiplied by the scale of 1.5. No background layer is loaded,
    // hence the zero size.
    EXPECT_EQ(evalText("m.GetMapSize(), m.GetBgMapSize()"), "((1536, 1536), (0, 0))");
    EXPECT_EQ(evalLong("m.GetMapHero() is hero"), 1);
    // The jump file '1 7 5 2' holds one jump with value 7 at cell (5, 2). A cell without a jump
    // answers -1.
    EXPECT_EQ(evalText("m.GetAllJumps(), m.GetJump(5, 2), m.GetJump(0, 0)"), "([(5, 2, 7)], 7, -1)");
    // Position (0, 0) is the lower left corner, which belongs to tile row 3, column 0, and so to
    // 'ab000300.png'.
    EXPECT_EQ(evalText("m.GetLayerNameByPos(0, 0), m.GetLayerStatusByName('nothing')"), "('ab000300.png', 'can not find layer')");
    EXPECT_EQ(evalLong("m.GetTextureByLayerName('nothing')"), 0);
    EXPECT_EQ(evalText("type(m.GetFrontGroundMap()).__name__"), "CNode");
    EXPECT_EQ(evalLong("sm.DoMapScale(0.3)"), 0);  // smaller than the window
    EXPECT_EQ(evalLong("sm.DoMapScale(1.0)"), 1);
    // The successful DoMapScale takes effect at once: 1024 * 1.0.
    EXPECT_EQ(evalText("m.GetMapSize()"), "(1024, 1024)");
    EXPECT_EQ(evalLong("sm.EnterScene(CNode(), 'town', hero)"), 1);  // the same name: at once
    // A map that cannot be found does more than answer 0: the map entered before is gone too, as
    // the next line shows.
    EXPECT_EQ(evalLong("sm.EnterScene(parent, 'nowhere', hero)"), 0);
    EXPECT_EQ(evalText("sm.GetCurrentMap()"), "None");
    drainLog();
    EXPECT_EQ(evalText("CMapObject.__new__(CMapObject).GetMapSize()"), "None");  // an empty wrapper
    drainLog();
    EXPECT_EQ(logCount("Warning: CCSwMap getMapSize failed!("), 1);
    run("mapmodule.calls.clear()");
    // This way of entering needs no map file. The tuple is the grid size, so cell (39, 29) is the
    // last valid one and column 40 answers -1.
    EXPECT_EQ(evalLong("sm.EnterSceneByPos(parent, (40, 30), 100.0, 200.0)"), 1);
    // A touch on the scene reaches the module, whose answer claims it.
    auto* touch = new Touch();
    touch->setTouchInfo(1, 10, 20);
    EXPECT_TRUE(CCSwMapSceneManager::getInstance()->onMapTouchBegan(touch, nullptr));
    // The test module defines MapTouchBegan but no function for the end of a touch, so nothing
    // claims it.
    EXPECT_FALSE(CCSwMapSceneManager::getInstance()->onMapTouchEnded(touch, nullptr));  // no such function
    touch->release();
    EXPECT_EQ(evalText("mapmodule.calls"), "[('touch',)]");
    run("mapmodule.calls.clear()");
    frame(0);  // nothing to load: done at the first update, reported with the map's wrapper
    EXPECT_EQ(evalText("mapmodule.calls, mapmodule.calls[0][1] is not None"), "([('loading', 'CCCSwMap', 0, 1.0)], True)");
    EXPECT_EQ(evalText("sm.GetCurrentMap().GetBlock(39, 29), sm.GetCurrentMap().GetBlock(40, 0)"), "(0, -1)");
    EXPECT_EQ(raised("sm.EnterScene(parent, 5, hero)"), "TypeError");
    EXPECT_EQ(evalLong("sm.LeaveScene()"), 1);
    // With no map left to leave, the second call answers 0.
    EXPECT_EQ(evalLong("sm.LeaveScene()"), 0);
}

TEST_F(MapModule, AHeroWalksWithItsEventsAndTheRepeatFilter) {
    enterTown(1, 2);
    run("mapmodule.calls.clear(); hero.events.clear()");
    // The hero starts at the centre of cell (1, 2). 136 / 21 = 6.47 and 52 / 21 = 2.47, so the
    // goal is cell (6, 2), whose centre is (136.5, 52.5).
    EXPECT_EQ(evalLong("m.WalkTo(hero, 136.0, 52.0, 1.0, None, 0.0)"), 1);  // cell (6, 2)
    EXPECT_EQ(evalLong("m.WalkTo(hero, 136.0, 52.0, 1.0, None, 0.0)"), 0);  // the same request again
    EXPECT_EQ(evalLong("m.WalkToEx(hero, 136.0, 52.0, 1.0, None, 0.0)"), 1);  // forced
    // A straight walk is kept as its two end cells; the cells between are not listed.
    EXPECT_EQ(evalText("m.GetHeroRoute()"), "[(1, 2), (6, 2)]");
    walkFrames(40);
    EXPECT_EQ(evalText("hero.GetPos()"), "(137.0, 53.0)");  // the snapped goal (136.5, 52.5), rounded
    // The order matters: the hero turns, passes through the shelter at (3, 2), meets the jump at
    // (5, 2) and ends at (6, 2). Trail events are filtered out because they are checked separately
    // below.
    EXPECT_EQ(evalText("[e for e in hero.events if e[0] in ('dir', 'end', 'in', 'out', 'jump')]"),
              "[('dir', 29), ('in',), ('out',), ('jump', 5, 2, 7), ('end', 29)]");
    // The starting cell (1, 2) is not reported, only cells entered afterwards.
    EXPECT_EQ(evalText("[c for c in mapmodule.calls if c[0] == 'cell']"),
              "[('cell', 2, 2), ('cell', 3, 2), ('cell', 4, 2), ('cell', 5, 2), ('cell', 6, 2)]");
    // The trail reports add up to the cells crossed, one step east each.
    EXPECT_EQ(evalText("sum([e[3] for e in hero.events if e[0] == 'trail'], []), [e for e in hero.events if e[0] == 'trail'][-1][1:3]"),
              "([7, 7, 7, 7, 7], (6, 2))");
    // StopWalk ends with MoveEnd; GoTo teleports.
    run("hero.events.clear()");
    EXPECT_EQ(evalLong("m.WalkToEx(hero, 20.0, 52.0, 1.0, None, 0.0)"), 1);
    walkFrames(2);
    run("m.StopWalk(hero)");
    // The walk was heading west, so MoveEnd gets 12 instead of the 29 of the eastward walk.
    EXPECT_EQ(evalText("[e for e in hero.events if e[0] == 'end']"), "[('end', 12)]");
    EXPECT_EQ(evalLong("m.GoTo(300.0, 300.0)"), 1);
    // GoTo keeps the exact point instead of snapping to the cell's centre, which would be (304.5,
    // 304.5), and it clears the route.
    EXPECT_EQ(evalText("hero.GetPos(), m.GetHeroRoute()"), "((300.0, 300.0), [])");
    EXPECT_EQ(evalLong("m.SetMoveSpeed(CNode(), 2.0)"), 0);
    // An unsuitable speed is answered with -1, which differs from the 0 for a node that the map
    // does not move.
    EXPECT_EQ(evalLong("m.SetMoveSpeed(hero, 'fast')"), -1);
}

// Frames long enough to cross three cells at a step meet every cell on the way as short ones do:
// the hero's cells, the shelter it passes and the jump, and another walker's shelter.
TEST_F(MapModule, LongFramesMeetEveryCellAWalkCrosses) {
    for (float dt : {0.05f, 0.3f}) {
        SCOPED_TRACE(dt);
        enterTown(1, 2);
        run("mapmodule.calls.clear(); hero.events.clear()\n"
            "w = Walker(); w.SetPos(31.5, 52.5)\n");
        EXPECT_EQ(evalLong("m.WalkTo(hero, 136.0, 52.0, 1.0, None, 0.0)"), 1);  // cell (6, 2)
        EXPECT_EQ(evalLong("m.WalkTo(w, 115.0, 52.0, 1.0, None, 0.0)"), 1);     // cell (1, 2) to (5, 2)
        for (int i = 0; i < 40; ++i) frame(dt);
        EXPECT_EQ(evalText("[e for e in hero.events if e[0] in ('in', 'out', 'jump', 'end')]"),
                  "[('in',), ('out',), ('jump', 5, 2, 7), ('end', 29)]");
        EXPECT_EQ(evalText("[c for c in mapmodule.calls if c[0] == 'cell']"),
                  "[('cell', 2, 2), ('cell', 3, 2), ('cell', 4, 2), ('cell', 5, 2), ('cell', 6, 2)]");
        // The second walker stops on the jump cell itself but gets no jump event, so the
        // unfiltered list of its kinds would show it only for the hero. Its cells are missing from
        // the module's calls above for the same reason: those reports are for the hero.
        EXPECT_EQ(evalText("[e for e in w.events if e[0] in ('in', 'out', 'end')]"), "[('in',), ('out',), ('end', 29)]");
        // Leaving makes the next round load the map anew; entering the same name while it is
        // current returns at once.
        run("sm.LeaveScene()");
    }
}

TEST_F(MapModule, HeroCellsReachTheModuleImportedAgainAfterTheManagersEnd) {
    // A script restart ends the manager's hold on the module: the next walk imports it again.
    CCSwMapSceneManager::destroyInstance();
    // The script's sm wrapper still works after the manager was destroyed, and the resource path
    // from SetUp is still in force.
    enterTown(1, 2);
    run("mapmodule.calls.clear()");
    EXPECT_EQ(evalLong("m.WalkTo(hero, 73.0, 52.0, 1.0, None, 0.0)"), 1);  // cell (3, 2)
    walkFrames(20);
    EXPECT_EQ(evalText("[c for c in mapmodule.calls if c[0] == 'cell']"), "[('cell', 2, 2), ('cell', 3, 2)]");
}

TEST_F(MapModule, WalkArgumentsKeywordsAndOtherMovers) {
    enterTown(1, 2);
    run("w = Walker(); w.SetPos(52.0, 200.0)");
    // The keyword with a trailing space is a real accepted spelling. It cannot be written as a
    // normal Python keyword, so it is passed through a dictionary.
    EXPECT_EQ(evalLong("m.WalkTo(w, 200.0, 200.0, 1.0, None, 0.0, force=1, **{'blockIdx ': 0})"), 1);
    EXPECT_EQ(evalLong("m.WalkToGlobal(w, 300.0, 200.0, 1.0, None, 0.0, blockIdx=0)"), 1);
    // The track starts with the walker's own cell: 52 / 21 gives column 2 and 200 / 21 gives row
    // 9.
    EXPECT_EQ(evalText("m.WalkToTrack(w, 100.0, 200.0, 1.0, None, 0.0, blockIdx=0)[0]"), "(2, 9)");
    EXPECT_EQ(evalText("m.WalkToGlobalTrackEx(w, 300.0, 300.0, 1.0, hero, 0.0)[-1][0] > 10"), "True");
    EXPECT_EQ(evalLong("m.WalkTo(w, 200.0, 200.0, 1.0, None, 0.0, blockIdx=0)"), 1);  // the others' spelling too
    EXPECT_EQ(evalLong("m.WalkTo(w, 100.0, 100.0, 1.0, None, 0.0, blockIdy=0)"), 0);  // no such keyword: printed
    EXPECT_EQ(takeError(), "");
    // A wrapper made by __new__ alone has no node behind it, and the walk is refused without an
    // exception.
    EXPECT_EQ(evalLong("m.WalkTo(CNode.__new__(CNode), 1.0, 1.0, 1.0, None, 0.0)"), 0);
    // Bad arguments are handled differently by each variant: WalkToEx raises, WalkToTrack answers
    // None, and WalkTo prints the error and answers 0. Scripts may depend on these differences.
    EXPECT_EQ(raised("m.WalkToEx(w, 'x', 1.0, 1.0, None, 0.0)"), "TypeError");
    EXPECT_EQ(evalText("m.WalkToTrack(w, 'x', 1.0, 1.0, None, 0.0)"), "None");
}

TEST_F(MapModule, GridsAndTheirBadEntries) {
    enterTown();
    // -1 stands both for a cell outside the grid, here column 60 of 0 to 59, and for a grid the
    // map does not have, here the shadows.
    EXPECT_EQ(evalText("m.GetBlock(8, 1), m.GetBlock(60, 0), m.GetShadow(0, 0)"), "(1, -1, -1)");
    drainLog();
    run("m.SetBlocks([(1, 2), 'x', (3, 4)]); m.AddShelter(9, 9); m.AddBlockByIdx(1, 1, 0)");
    // The bad entry 'x' is logged and skipped; (3, 4) after it is still set.
    EXPECT_EQ(evalText("m.GetBlock(1, 2), m.GetBlock(3, 4), m.GetShelter(9, 9), m.GetBlockByIdx(1, 1, 0)"),
              "(1, 1, 1, 1)");
    EXPECT_EQ(logCount("SetBlocks param errors!"), 1);
    run("m.RemoveBlock(1, 2); m.RemoveAllShelters()");
    // The shelter at (3, 2) came from the file. It answers 0, not -1, because removal clears the
    // cells but keeps the grid.
    EXPECT_EQ(evalText("m.GetBlock(1, 2), m.GetShelter(3, 2)"), "(0, 0)");
    EXPECT_EQ(raised("m.GetBlock('a', 1)"), "TypeError");
    run("m.AddBlock('a', 1)");  // printed
    EXPECT_EQ(takeError(), "");
    // Data shorter than width x height is refused; exactly enough is taken.
    EXPECT_EQ(evalText("m.InitBlockData(b'\\x01' * 5, 3, 2, 14, 14), m.InitBlockData(bytearray(b'\\x01' * 6), 3, 2, 14, 14)"),
              "(0, 1)");
    EXPECT_EQ(evalText("m.GetBlock(2, 1), m.GetBlock(3, 0)"), "(1, -1)");
    EXPECT_EQ(evalText("CMapObject().GetBlock(0, 0)"), "-1");  // a new map: a grid without cells
}

TEST_F(MapModule, SettingsConversionsAndProcessWideValues) {
    // With cells of 21, 100 / 21 gives 4 and 50 / 21 gives 2. Going back, the centre (94.5, 52.5)
    // is cut to (94, 52). For a negative cell the half is added away from zero: -21 - 10.5 =
    // -31.5, cut to -31.
    EXPECT_EQ(evalText("sm.ClientPos2ServerPos(100, 50), sm.ServerPos2ClientPos(4, 2), sm.ServerPos2ClientPos(-1, 0)"),
              "((4, 2), (94, 52), (-31, 10))");
    EXPECT_EQ(evalText("sm.ClientPos2ServerPos(100.0, 50.0), sm.ServerPos2ClientPos('4', 2)"), "(None, None)");
    EXPECT_EQ(takeError(), "");
    run("sm.SetMapCameraMask(3)");
    EXPECT_EQ(evalLong("sm.GetMapCameraMask()"), 3);
    run("sm.SetMapCameraMask(12)");
    // The setter does not simply store its argument: 12 set after 3 is read back as 9.
    EXPECT_EQ(evalLong("sm.GetMapCameraMask()"), 9);
    run("m = CMapObject(); m.SetMapCameraMask(5)");
    // A map made by a script keeps its own mask, and setting it does not touch the manager's.
    EXPECT_EQ(evalText("m.GetMapCameraMask(), sm.GetMapCameraMask()"), "(5, 9)");
    run("sm.SetMapCameraMask(0)");
    EXPECT_EQ(evalText("sm.HandleScaleZ(1), sm.HandleScaleZ(0), sm.HandleScaleZ('x')"), "(0, 1, 0)");
    run("sm.SetRouteTimeout('x'); sm.SetMapUnit(None)");
    // The two rejected values above changed nothing, so the timeout and the unit still have their
    // former values.
    EXPECT_EQ(evalText("sm.GetRouteTimeout(), sm.GetMapUnit(), sm.GetMapScale(), sm.GetOptimizeRoute()"),
              "(5000, 14, 1.5, 1)");
    run("sm.SetLogRank('x'); sm.TestVBO()");
    EXPECT_EQ(evalText("sm.CMC(), sm.DoMapScale(), sm.GetMapResPath()[-4:]"), "(0, 0, 'map/')");
    EXPECT_EQ(takeError(), "");
    // A manager wrapper made directly holds nothing: warnings with names, GetInstance still works.
    drainLog();
    // The count is taken after draining the log, so that the comparison below sees just the one
    // new warning.
    const int before = logCount("Warning: CCSwMapSceneManager leaveScene failed!(");
    EXPECT_EQ(evalText("CMapSceneManager().LeaveScene()"), "None");
    EXPECT_EQ(evalText("CMapSceneManager().GetMapScale()"), "None");
    drainLog();
    EXPECT_EQ(logCount("Warning: CCSwMapSceneManager leaveScene failed!("), before + 1);
    run("CMapSceneManager.Destroy()");
    // The script wrapper outlives Destroy, and GetInstance hands out the same Python object again.
    EXPECT_EQ(evalLong("CMapSceneManager.GetInstance() is sm"), 1);
}

TEST_F(MapModule, EntrustedMapWrappersNeverDestroyTheirMapScriptMadeOnesDo) {
    // The scene's map handed out entrusted: dropping every wrapper leaves it alive and current.
    enterTown();
    CCSwMap* current = CCSwMapSceneManager::getInstance()->getCurrentMap();
    ASSERT_NE(current, nullptr);
    // This extra reference keeps the pointer readable for the checks below, even if dropping the
    // wrapper did destroy the map.
    current->retain();
    run("mapmodule.calls.clear()\ndel m\nimport gc\ngc.collect()");
    EXPECT_EQ(current->getPyObject(), nullptr);  // the wrapper is gone
    EXPECT_FALSE(current->isDestroyed());
    EXPECT_EQ(CCSwMapSceneManager::getInstance()->getCurrentMap(), current);
    EXPECT_NE(current->getParent(), nullptr);
    current->release();
    // A map the script made leaves its parent and is destroyed with its wrapper.
    run("made = CMapObject()\nholder = CNode()\nholder.AddChild(made)");
    Python::PyRef made = eval("made");
    auto* map = dynamic_cast<CCSwMap*>(Python::liveRef(made.get()));
    ASSERT_NE(map, nullptr);
    map->retain();
    // The C++ reference must go before the script's del; otherwise the wrapper would stay alive
    // and the map would not be destroyed.
    made = Python::PyRef();
    run("del made\ngc.collect()");
    EXPECT_EQ(map->getPyObject(), nullptr);
    // The retained object can still be read here, and release gives up that last hold after the
    // checks.
    EXPECT_TRUE(map->isDestroyed());
    EXPECT_EQ(map->getParent(), nullptr);
    map->release();
    EXPECT_EQ(takeError(), "");
}

TEST_F(MapModule, HandlersThatPullTheMapAwayMidEventDoNotCrash) {
    enterTown(1, 2);
    // The function is set on the instance, so it hides the class method and receives the direction
    // without self.
    run("def leave(d):\n    sm.LeaveScene()\nhero.ChangeDirection = leave\n");
    EXPECT_EQ(evalLong("m.WalkTo(hero, 136.0, 52.0, 1.0, None, 0.0)"), 1);
    walkFrames(3);
    EXPECT_EQ(evalText("sm.GetCurrentMap()"), "None");
    enterTown(1, 2);
    // Here the hero's first trail report destroys the manager while a second walker is also under
    // way. That walker's own handler removes it from the map during its MoveEnd, should the walk
    // get that far.
    run("def destroy(x, y, codes):\n    CMapSceneManager.Destroy()\nhero.HeroMoveTo = destroy\n"
        "def remove(d):\n    m.RemoveMoveObj(w)\nw = Walker(); w.SetPos(52.0, 200.0); w.MoveEnd = remove\n");
    EXPECT_EQ(evalLong("m.WalkTo(w, 100.0, 200.0, 1.0, None, 0.0)"), 1);
    EXPECT_EQ(evalLong("m.WalkTo(hero, 136.0, 52.0, 1.0, None, 0.0)"), 1);
    // Frames keep running long after the map has gone, so a walker still being updated would show
    // up here.
    walkFrames(40);
    EXPECT_EQ(evalText("sm.GetCurrentMap()"), "None");
    EXPECT_EQ(takeError(), "");
}

}  // namespace
}  // namespace engine::testing
