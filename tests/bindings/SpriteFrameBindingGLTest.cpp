// CSpriteFrame and CSpriteFrameCache through scripts with the real render thread: sheets made
// with plistlib over a PNG in quadrants, their frames on screen in a CSprite, the cache's
// methods and asynchronous sheets with their callbacks.
#include "ResourceGLHost.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// Builds one PNG and five sheets over it, one for each format number from 0 to 4, and gives the
// scripts a running scene with a show() helper. Tests check frames through their values and, where
// drawing matters, through pixels.
class SpriteFrameBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        addSceneGraphCommandHandlers();
        Renderer::getInstance();
        installRenderQueues();
        ResourceBindingGLTest::SetUp();
        // Scene coordinates are the window's pixels.
        Director::getInstance()->setWinSize({64, 48});
        // Each of the 16 rows is 64 bytes, 16 pixels of 4. Rows 0 to 7 are blue then white, rows 8
        // to 15 red then green, so the frame at x 0, y 8 is the red quadrant. sheet() lets extra
        // keywords replace metadata, which a later test uses to name another texture. show()
        // anchors a sprite at its corner and puts that corner on pixel (4, 4).
        run("import plistlib\n"
            "B, W, R, G = bytes([0,0,255,255]), bytes([255,255,255,255]), bytes([255,0,0,255]), bytes([0,255,0,255])\n"
            "rows = b''.join((B * 8 + W * 8) if y < 8 else (R * 8 + G * 8) for y in range(16))\n"
            "img = CImageObject(); img.InitWithRawData(rows, 16, 16, 32)\n"
            "assert img.SaveToFile(os.path.join(folder, 'sheet.png'), isToRGB=False)\n"
            "def sheet(name, fmt, frames, **meta):\n"
            "    m = {'format': fmt, 'textureFileName': 'sheet.png', 'size': '{16,16}'}; m.update(meta)\n"
            "    path = os.path.join(folder, name)\n"
            "    with open(path, 'wb') as f: plistlib.dump({'frames': frames, 'metadata': m}, f)\n"
            "    return path\n"
            "f0 = sheet('f0.plist', 0, {'red': dict(x=0.0, y=8.0, width=8.0, height=8.0, offsetX=0.0, offsetY=0.0,\n"
            "                                       originalWidth=8, originalHeight=8)})\n"
            "f1 = sheet('f1.plist', 1, {'white': {'frame': '{{8,0},{8,8}}', 'offset': '{0,0}', 'sourceSize': '{8,8}'}})\n"
            "f2 = sheet('f2.plist', 2, {'strip': {'frame': '{{8,8},{8,4}}', 'offset': '{1,2}', 'rotated': True,\n"
            "                                     'sourceSize': '{6,10}'}})\n"
            "f3 = sheet('f3.plist', 3, {'poly': {'textureRect': '{{0,0},{16,16}}', 'textureRotated': False,\n"
            "    'spriteOffset': '{0,0}', 'spriteSourceSize': '{16,16}', 'spriteSize': '{16,16}',\n"
            "    'vertices': '0 0 0 16 16 16', 'verticesUV': '0 0 0 16 16 16', 'triangles': '0 1 2',\n"
            "    'anchor': '{0.5,0.25}', 'aliases': ['tri']}})\n"
            "f4 = sheet('f4.plist', 4, {'x': {'frame': '{{0,0},{8,8}}'}})\n"
            "c = CSpriteFrameCache.GetInstance()\n"
            "d = CDisplayLinkDirector.GetInstance(); scene = CScene(); d.RunWithScene(scene)\n"
            "def show(frame):\n"
            "    s = CSprite.CreateWithSpriteFrame(frame); s.SetAnchorPoint(0, 0); s.SetPos(4, 4)\n"
            "    scene.AddChild(s); return s\n");
    }
    void TearDown() override {
        // Needs the interpreter, so it comes before the base teardown; the frame cache is
        // destroyed last.
        run("scene.RemoveAllChildrenWithCleanup(True)");
        ResourceBindingGLTest::TearDown();
        SpriteFrameCache::destroyInstance();
    }
};

TEST_F(SpriteFrameBinding, SheetsOfEveryFormatGiveTheirFrames) {
    run("for p in (f0, f1, f2, f3, f4): c.AddSpriteFramesWithFile(p)");
    EXPECT_EQ(evalText("c.GetSpriteFrameByName('red').GetRect(), c.GetSpriteFrameByName('red').GetOriginalSize()"),
              "((0.0, 8.0, 8.0, 8.0), (8.0, 8.0))");
    EXPECT_EQ(evalText("c.GetSpriteFrameByName('white').GetRect()"), "(8.0, 0.0, 8.0, 8.0)");
    run("st = c.GetSpriteFrameByName('strip')");
    // A rotated frame keeps its rectangle as the sheet writes it, 8 by 4, with width and height
    // not exchanged; the rotation is reported only by the flag.
    EXPECT_EQ(evalText("(st.IsRotated(), st.GetRect(), st.GetOffset(), st.GetOriginalSize())"),
              "(1, (8.0, 8.0, 8.0, 4.0), (1.0, 2.0), (6.0, 10.0))");
    run("p = c.GetSpriteFrameByName('poly'); pd = p.GetPolyData()");
    // The sheet's points (0,0), (0,16), (16,16) have y turned over within the height of 16, giving
    // (0,16), (0,0), (16,0). Texture coordinates are divided by the 16-pixel sheet, so 16 becomes
    // 1.0. The triangle 0 1 2 comes out as 2, 1, 0.
    EXPECT_EQ(evalText("(pd['vertex'], pd['coord'], pd['index'], p.GetAnchorPoint())"),
              "([0.0, 16.0, 0.0, 0.0, 16.0, 0.0], [0.0, 0.0, 0.0, 1.0, 1.0, 1.0], [2, 1, 0], (0.5, 0.25))");
    EXPECT_EQ(evalText("c.GetSpriteFrameByName('x')"), "None");  // format 4: no frames
    // A second load keeps the frames (and their wrappers).
    run("c.AddSpriteFramesWithFile(f0)");
    // Two lookups must give the same Python object, so scripts can compare frames with "is".
    EXPECT_EQ(evalLong("c.GetSpriteFrameByName('red') is c.GetSpriteFrameByName('red')"), 1);
    EXPECT_EQ(evalLong("CSpriteFrameCache.GetInstance() is c"), 1);
    // Loading frames does not fill the information cache: f0 is loaded, yet neither its names nor
    // its path are listed.
    EXPECT_EQ(evalText("c.GetFrameNamesOfPlist(f0), c.GetPlistPaths()"), "(None, None)");
    run("c.AddSpriteFramesWithFile('')");
    // The unused frames go at the end of the frame; a frame a script holds stays.
    run("kept = c.GetSpriteFrameByName('white'); CSpriteFrameCache.RemoveUnusedSpriteFrames()");
    // Still there, as the removal waits for the frame to end. The wrapper made by this lookup is
    // dropped with the expression, so it does not keep 'red' alive, while the variable kept does
    // hold 'white'.
    EXPECT_EQ(evalLong("c.GetSpriteFrameByName('red') is not None"), 1);
    frames(1);
    EXPECT_EQ(evalText("(c.GetSpriteFrameByName('red'), c.GetSpriteFrameByName('white') is kept)"), "(None, True)");
}

TEST_F(SpriteFrameBinding, FramesShowTheirPixelsInASprite) {
    // The red sprite covers pixels 4 to 11 each way and the polygon starts at x 20, so the two do
    // not overlap.
    run("c.AddSpriteFramesWithFile(f0); c.AddSpriteFramesWithFile(f3)\n"
        "a = show(c.GetSpriteFrameByName('red')); b = show(c.GetSpriteFrameByName('poly')); b.SetPos(20, 4)");
    frames(2);
    EXPECT_EQ(pixel(5, 5), kRedPixel);
    // The last covered pixel is 4 + 8 - 1 = 11; at 13 the background must show.
    EXPECT_EQ(pixel(11, 11), kRedPixel);
    EXPECT_EQ(pixel(13, 13), kBlackPixel);
    // With y upwards the triangle is the half where x + y stays below 16. Offset (2, 2) lies in it
    // and falls on the red lower rows; (2, 12) adds up to 14, still inside, but on the blue upper
    // rows; (13, 13) adds up to 26 and is left undrawn.
    EXPECT_EQ(pixel(20 + 2, 4 + 2), kRedPixel);
    EXPECT_EQ(pixel(20 + 2, 4 + 12), kBluePixel);
    EXPECT_EQ(pixel(20 + 13, 4 + 13), kBlackPixel);  // outside the triangle
    EXPECT_EQ(evalLong("a.GetSpriteFrame() is c.GetSpriteFrameByName('red')"), 1);
}

TEST_F(SpriteFrameBinding, FramesMadeByScripts) {
    run("t = CTextureCache.GetInstance().AddImage(os.path.join(folder, 'sheet.png'))\n"
        "f = CSpriteFrame(t, 0, 0, 8, 8)");
    EXPECT_EQ(evalText("(f.GetRect(), f.GetOriginalSize(), f.GetPolyData(), f.IsRotated())"),
              "((0.0, 0.0, 8.0, 8.0), (8.0, 8.0), None, 0)");
    // Without a rectangle the frame takes the whole 16 by 16 texture, but its original size
    // becomes zero, unlike the constructor's, which follows the rectangle.
    EXPECT_EQ(evalLong("f.InitWithTextureAndRect(t)"), 1);
    EXPECT_EQ(evalText("(f.GetRect(), f.GetOriginalSize())"), "((0.0, 0.0, 16.0, 16.0), (0.0, 0.0))");
    EXPECT_EQ(evalLong("f.InitWithTextureAndRect(None)"), 0);
    run("f.SetOffset(1, 2); f.SetAnchorPoint(0.5, 0.5)");
    EXPECT_EQ(evalText("(f.GetOffset(), f.GetAnchorPoint())"), "((1.0, 2.0), (0.5, 0.5))");

    // The rectangle is given again before the polygon is set, so the frame no longer has the zero
    // original size from the call above.
    run("f.InitWithTextureAndRect(t, 0, 0, 16, 16); f.SetPolyData([0, 0, 0, 16, 16, 16], [0, 0, 0, 16, 16, 16], [0, 1, 2])");
    EXPECT_EQ(evalText("[len(v) for v in f.GetPolyData().values()]"), "[6, 6, 3]");
    // Lists that do not describe a polygon change nothing.
    for (const char* bad : {"f.SetPolyData([0, 0, 1], [0, 0, 1], [0, 0, 0])", "f.SetPolyData([0, 0, 1, 1], [0, 0], [0, 1, 1])",
                            "f.SetPolyData([0, 0, 1, 1], [0, 0, 1, 1], [0, 1])", "f.SetPolyData([0, 0, 1, 1], [0, 0, 1, 1], [0, 1, 5])",
                            "f.SetPolyData((0, 0), [0, 0], [0])"})
        EXPECT_EQ(raised(bad), "TypeError") << bad;
    // The refused calls were, in order: an odd number of vertex values, fewer texture coordinates
    // than vertices, two indices where a triangle needs three, an index of 5 with only two points,
    // and a tuple for the vertex list. The polygon set before them must still be there.
    EXPECT_EQ(evalText("f.GetPolyData()['index']"), "[0, 1, 2]");

    // No rectangle is passed here; the frame covers the full texture.
    run("g = CSpriteFrame.CreateWithPolyData(t, [0, 0, 0, 16, 16, 16], [0, 0, 0, 16, 16, 16], [0, 1, 2])");
    EXPECT_EQ(evalText("(g.GetRect(), len(g.GetPolyData()['vertex']))"), "((0.0, 0.0, 16.0, 16.0), 6)");
    EXPECT_EQ(evalText("CSpriteFrame.CreateWithPolyData(None, [], [], [])"), "None");
    // A constructor cannot answer None the way CreateWithPolyData does, so a missing texture
    // leaves a wrapper with nothing behind it.
    run("e = CSpriteFrame(None, 0, 0, 1, 1)");
    EXPECT_EQ(evalText("e.GetRect()"), "None");  // no engine object: the dead-object warning

    // Added without a name: the texture's file names it.
    run("named = c.AddSpriteFrameWithName(f)");
    EXPECT_EQ(evalLong("named.endswith('sheet.png') and c.GetSpriteFrameByName(named) is f"), 1);
    // The empty frame offers no texture file to take a name from, so adding it without a name
    // answers None.
    run("c.AddEmptyFrameIfNotExist('empty', 3, 4)");
    EXPECT_EQ(evalText("c.AddSpriteFrameWithName(c.GetSpriteFrameByName('empty'))"), "None");
    // The same frame is now cached under a second name; removing 'mine' takes away that entry, and
    // the lookup after it gives None.
    EXPECT_EQ(evalText("c.AddSpriteFrameWithName(f, 'mine')"), "mine");
    EXPECT_EQ(evalLong("c.GetSpriteFrameByName('mine') is f"), 1);
    run("c.RemoveSpriteFrameWithName('mine')");
    EXPECT_EQ(evalText("c.GetSpriteFrameByName('mine')"), "None");
}

TEST_F(SpriteFrameBinding, TheInformationCacheAndTheResourceMap) {
    // Only the sheet's description is stored here. The path and the frame names can be asked for
    // until RemovePlistInfoCache empties the store.
    run("c.AddPlistInfoToCache(f2)");
    EXPECT_EQ(evalText("(c.GetPlistPaths() == [f2], c.GetFrameNamesOfPlist(f2))"), "(True, ['strip'])");
    run("c.RemovePlistInfoCache()");
    EXPECT_EQ(evalText("c.GetPlistPaths()"), "None");
    // The map leads from 'hero' to the frame name 'red', so the sprite must end up with the very
    // frame the cache holds under 'red'.
    run("c.AddSpriteFramesWithFile(f0); c.AddResMap('hero', 'red')\n"
        "s = CSprite(); ok = s.InitWithResMap('hero'); s.SetAnchorPoint(0, 0); s.SetPos(4, 4); scene.AddChild(s)");
    EXPECT_EQ(evalLong("ok and s.GetSpriteFrame() is c.GetSpriteFrameByName('red')"), 1);
    frames(2);
    EXPECT_EQ(pixel(6, 6), kRedPixel);
    run("c.RemoveResMap('hero')");
    // Without the map entry the name leads nowhere and the call reports 0, although the frame
    // 'red' itself was not removed.
    EXPECT_EQ(evalLong("CSprite().InitWithResMap('hero')"), 0);
}

TEST_F(SpriteFrameBinding, AsynchronousSheetsCallBackOnceWithTheirParam) {
    // The same sheet is asked for twice before it is loaded, and both requests must be answered,
    // each with its own param. The third callback is a method whose instance is deleted at once:
    // the request must not keep it alive.
    run("calls = []\n"
        "def done(n): calls.append(n)\n"
        "class Holder:\n"
        "    def done(self, n): calls.append(('method', n))\n"
        "c.AddSpriteFramesWithFileAsync(f3, done, 7); c.AddSpriteFramesWithFileAsync(f3, done, 8)\n"
        "h = Holder(); c.AddSpriteFramesWithFileAsync(f2, h.done, 9); del h\n"
        "before = list(calls)");
    // The list was copied inside the same script run, so it shows that a sheet not yet loaded
    // never calls back from within the request.
    EXPECT_EQ(evalText("before"), "[]");
    stepUntil([&] { frames(1); }, [&] { return evalLong("len(calls)") >= 2; });
    // Two calls are enough to end the wait; five more frames give a repeated or unwanted call time
    // to appear before the list is checked.
    frames(5);
    EXPECT_EQ(evalText("sorted(calls)"), "[7, 8]");  // the dead method's instance is gone: not called
    EXPECT_EQ(evalText("c.GetSpriteFrameByName('poly').GetRect()"), "(0.0, 0.0, 16.0, 16.0)");
    // Losing its callback does not cancel the load: the frames of f2 still arrive.
    EXPECT_EQ(evalLong("c.GetSpriteFrameByName('strip') is not None"), 1);
    // Loaded or missing: called before the method returns.
    run("calls.clear(); c.AddSpriteFramesWithFileAsync(f3, done, 1); c.AddSpriteFramesWithFileAsync('absent.plist', done, 2)\n"
        "now = list(calls); c.AddSpriteFramesWithFileAsync('', done, 3)");
    EXPECT_EQ(evalText("now"), "[1, 2]");
    EXPECT_EQ(logCount("SpriteFrameCache: addSpriteFramesWithFileFastAsync: file not found!"), 1);
    EXPECT_EQ(logCount("plist filename should not be empty!!"), 1);
    frames(3);
    // Still without 3: an empty file name is logged and its callback is not run, even some frames
    // later, unlike a missing file, which does call back.
    EXPECT_EQ(evalText("calls"), "[1, 2]");
}

TEST_F(SpriteFrameBinding, AFailedDecodeCallsBackWithoutFrames) {
    // The texture file exists but is no image, so the failure happens while decoding and not while
    // looking for the file.
    run("open(os.path.join(folder, 'broken.png'), 'wb').write(b'not a png')\n"
        "bad = sheet('bad.plist', 2, {'b': {'frame': '{{0,0},{8,8}}', 'offset': '{0,0}', 'sourceSize': '{8,8}'}},\n"
        "            textureFileName='broken.png')\n"
        "calls = []; c.AddSpriteFramesWithFileAsync(bad, lambda n: calls.append(n), 5)");
    // The callback comes even though the decode failed, and it carries only the script's param. A
    // script has to look the frame up to learn whether the load worked.
    stepUntil([&] { frames(1); }, [&] { return evalLong("len(calls)") >= 1; });
    EXPECT_EQ(evalText("calls"), "[5]");
    EXPECT_EQ(evalText("c.GetSpriteFrameByName('b')"), "None");
    EXPECT_EQ(logCount("Async Image can not load !"), 1);
}

}  // namespace
}  // namespace engine::testing
