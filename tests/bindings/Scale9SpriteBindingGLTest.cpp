// CScale9Sprite through scripts with the real render thread: an image of nine colour cells
// stretched on screen, effects stored for later, the pixel format put back, the child count.
#include <array>

#include "ResourceGLHost.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "script/RefObject.h"
#include "tests/support/StepUntil.h"
#include "widgets/Scale3Sprite.h"
#include "widgets/Scale9Sprite.h"

namespace engine::testing {
namespace {

// Fixture behind all the tests. SetUp leaves path, folder, d and scene behind as script globals,
// which the later scripts use by name. Each test builds sprites from script, then checks them
// through script getters, through the engine object behind a wrapper, or through pixels read back.
class Scale9SpriteBinding : public ResourceBindingGLTest {
protected:
    // Image bytes are built row by row from the top: x=25, y=12 picks cell 12 // 10 * 3 + 25 // 10
    // = 5, cyan. Every cell is 10 by 10 and opaque, so the expected colours need no blending.
    void SetUp() override {
        addSceneGraphCommandHandlers();
        Renderer::getInstance();
        installRenderQueues();
        ResourceBindingGLTest::SetUp();
        Director::getInstance()->setWinSize({64, 48});
        // Cells (top row first): red, green, blue / yellow, magenta, cyan / white, dark red, dark green.
        run("cells = [(255,0,0), (0,255,0), (0,0,255), (255,255,0), (255,0,255), (0,255,255),\n"
            "         (255,255,255), (128,0,0), (0,128,0)]\n"
            "rows = b''.join(bytes(cells[y // 10 * 3 + x // 10]) + b'\\xff' for y in range(30) for x in range(30))\n"
            "img = CImageObject(); img.InitWithRawData(rows, 30, 30, 32)\n"
            "path = os.path.join(folder, 'cells.png')\n"
            "assert img.SaveToFile(path, isToRGB=False)\n"
            "d = CDisplayLinkDirector.GetInstance(); scene = CScene(); d.RunWithScene(scene)\n");
    }
    void TearDown() override {
        // The scene is emptied while scripts can still run, so this has to come before the base
        // class's TearDown.
        run("scene.RemoveAllChildrenWithCleanup(True)");
        ResourceBindingGLTest::TearDown();
    }
    // Gives the engine object behind a script expression, or null when it is not a Scale9Sprite.
    // The result is a raw pointer that owns nothing, so the script variable must stay bound while
    // it is used.
    Scale9Sprite* node(const std::string& variable) {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<Scale9Sprite*>(Python::liveRef(wrapper.get()));
    }
};

TEST_F(Scale9SpriteBinding, ImageStretchesOnScreenWithItsCorners) {
    run("s = CScale9Sprite.CreateWithImageName(path)\n"
        "s.SetAnchorPoint(0, 0); s.SetContentSize(90, 60); s.SetPos(2, 2); s.SetScale(0.5); scene.AddChild(s)");
    ASSERT_NE(node("s"), nullptr);
    // Without aliased sampling, neighbouring cells would blend near the borders and the exact
    // colour comparisons beside them would fail.
    node("s")->getImageSprite()->getTexture()->setAliasTexParameters();
    frames(3);
    // Node points 9 (pixel 6) lie in the 10-point corners, 11 (pixel 7) in the centre.
    EXPECT_EQ(pixel(6, 6), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixel(7, 7), (Pixel{255, 0, 255, 255}));
    // Pixel centres map back through position and scale: (42.5 - 2) / 0.5 = 81 and (27.5 - 2) /
    // 0.5 = 51. That is past 90 - 10 = 80 and 60 - 10 = 50, so it is the top right corner; y
    // counts from the bottom.
    EXPECT_EQ(pixel(42, 27), (Pixel{0, 0, 255, 255}));
    // Node point (45, 55): middle column, top row, so the green cell stretched sideways.
    EXPECT_EQ(pixel(24, 29), (Pixel{0, 255, 0, 255}));
    run("s.SetIsFillCenter(False)");
    frames(2);
    // Node point (45, 31) lies in the centre, which is no longer drawn, so the background shows.
    EXPECT_EQ(pixel(24, 17), kBlackPixel);
    EXPECT_EQ(evalText("(s.GetIsFillCenter(), s.GetContentSize())"), "(0, (90.0, 60.0))");
    // Below the borders the size grows back to them at once.
    run("s.SetContentSize(12, 5)");
    // With no insets set the 30-point image splits into thirds, so the borders need 10 + 10 = 20
    // on each axis, more than 12 and 5.
    EXPECT_EQ(evalText("s.GetContentSize()"), "(20.0, 20.0)");
    run("s.SetCapInsets(5, 5, 20, 20); s.SetContentSize(8, 5)");
    // Insets starting at 5 and 20 long leave 30 - 5 - 20 = 5 on the far side, so the minimum falls
    // to 5 + 5 = 10.
    EXPECT_EQ(evalText("s.GetContentSize()"), "(10.0, 10.0)");
}

TEST_F(Scale9SpriteBinding, EffectsPixelFormatAndBadForms) {
    run("s = CScale9Sprite('ignored', empty=True); s.SetLight(20)");
    // The light level is clamped to 0..16 and kept even though the sprite has no image yet.
    EXPECT_EQ(node("s")->getLightLevel(), 16);
    run("s.SetLight(-3)");
    EXPECT_EQ(node("s")->getLightLevel(), 0);
    run("s.SetGrey(True)");
    EXPECT_EQ(evalText("(s.IsGrey(), s.GetChildrenCount())"), "(1, 0)");  // the pieces are no children
    // Children answer in the order they came, not sorted by Z as a plain node's are.
    run("a = CNode(); b = CNode(); s.AddChild(a, 2); s.AddChild(b, -1)");
    // Sorting by Z would put b (-1) before a (2) and give [False, True].
    EXPECT_EQ(evalText("[c is a for c in s.GetChildren()]"), "[True, False]");
    // An image whose load fails still puts the default pixel format back.
    const int before = Texture2D::getDefaultAlphaPixelFormat();
    // Must differ from the current default, or a format that was never put back would go
    // unnoticed.
    const int other = before == 2 ? 3 : 2;
    EXPECT_EQ(evalText("CScale9Sprite.CreateWithImageName('absent.png', pixelFormat=" + std::to_string(other) + ")"),
              "None");
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), before);
    run("t = CScale9Sprite('ignored', empty=True)");
    EXPECT_EQ(evalText("t.InitWithImageName(path, pixelFormat=" + std::to_string(other) + ", repeat=True)"), "1");
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), before);
    EXPECT_EQ(evalText("(t.GetContentSize(), t.IsOpacityModifyRGB())"), "((30.0, 30.0), 1)");  // premultiplied PNG
    // The grey state waits for the image and then applies.
    run("s.InitWithImageName(path)");
    // SetGrey ran on s while it was still empty; the image sprite made just now has to pick it up.
    EXPECT_TRUE(node("s")->getImageSprite()->isGrey());
    // Skipping __init__ leaves a wrapper with no engine object. Both calls then answer None, but
    // only IsGrey logs a warning.
    run("dead = CScale9Sprite.__new__(CScale9Sprite)");
    EXPECT_EQ(evalText("(dead.SetCapInsets(1, 1, 1, 1), dead.IsGrey())"), "(None, None)");
    EXPECT_EQ(logCount("Warning: Scale9Sprite isGrey failed!("), 1);
    EXPECT_EQ(logCount("Warning: Scale9Sprite SetCapInsets failed!("), 0);
    EXPECT_EQ(raised("CScale9Sprite.CreateWithImageName(5)"), "TypeError");
}

TEST_F(Scale9SpriteBinding, AsynchronousImagesAnnounceOnceAndTakeTheStoredGrey) {
    // The file exists but cannot be decoded, so InitWithImageName still succeeds and the failure
    // shows only when the load finishes.
    writeFile("bad.png", "not an image at all");
    run("class S(CScale9Sprite):\n"
        "    done = []\n"
        "    def OnAsyncDone(self, *args): S.done.append(self.GetResState())\n"
        "good = S('', empty=True); good.EnableAsync(1); good.SetGrey(True)\n"
        "assert good.InitWithImageName(path); scene.AddChild(good)\n"
        "bad = S('', empty=True); bad.EnableAsync(1)\n"
        "assert bad.InitWithImageName(os.path.join(folder, 'bad.png')); scene.AddChild(bad)");
    // No frame has run yet: both loads are pending (state 0), while the stored grey is already
    // reported.
    EXPECT_EQ(evalText("(good.IsGrey(), good.GetResState(), bad.GetResState())"), "(1, 0, 0)");
    stepUntil([&] { frames(1); }, [&] { return evalLong("len(S.done)") >= 2; });
    // Extra frames give a repeated announcement time to appear; it would lengthen the list
    // compared below.
    frames(3);
    // Sorted because either load may finish first: 2 is loaded, 3 is failed.
    EXPECT_EQ(evalText("(sorted(S.done), good.GetContentSize())"), "([2, 3], (30.0, 30.0))");
    EXPECT_TRUE(node("good")->getImageSprite()->isGrey());
}

// Piece mode: a sheet of the nine cells named cellsTL.png ... cellsBR.png.
TEST_F(Scale9SpriteBinding, ConstructorFormsMakePiecesFromSheetsGroupsAndRepeatFiles) {
    // name[:-6] cuts off ".plist", so cells.plist yields cellsTL.png and so on; R, at index 5,
    // gets the rectangle at 20,10. The sprite s must come first, because g and r use only frames
    // that its sheet has already registered.
    run("names = ['TL', 'T', 'TR', 'L', 'C', 'R', 'BL', 'B', 'BR']\n"
        "def sheet(name, texture):\n"
        "    frames = ''.join('<key>%s%s.png</key><dict><key>frame</key><string>{{%d,%d},{10,10}}</string>'\n"
        "                     '<key>offset</key><string>{0,0}</string><key>rotated</key><false/>'\n"
        "                     '<key>sourceSize</key><string>{10,10}</string></dict>'\n"
        "                     % (name[:-6], n, i % 3 * 10, i // 3 * 10) for i, n in enumerate(names))\n"
        "    p = os.path.join(folder, name)\n"
        "    open(p, 'w').write('<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>' + frames +\n"
        "        '</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>'\n"
        "        '<string>' + texture + '</string></dict></dict></plist>')\n"
        "    return p\n"
        "plist = sheet('cells.plist', 'cells.png')\n"
        "s = CScale9Sprite(plist); s.SetAnchorPoint(0, 0); s.SetContentSize(90, 60); s.SetPos(2, 2); s.SetScale(0.5)\n"
        "scene.AddChild(s)\n"
        "g = CScale9Sprite('cells', useExistFrames=True)\n"
        "r = CScale9Sprite('cellsC.png', repeat=True, useExistFrames=True)\n"
        "missing = CScale9Sprite(path, repeat=True)");
    EXPECT_EQ(evalText("(s.GetResState(), g.GetContentSize(), r.GetContentSize())"), "(2, (30.0, 30.0), (30.0, 30.0))");
    ASSERT_NE(node("s"), nullptr);
    EXPECT_EQ(node("s")->getPieces().size(), 9u);
    ASSERT_NE(node("r"), nullptr);
    EXPECT_EQ(node("r")->getPieces().size(), 9u);
    // The repeat files of the image's name do not exist: a message box, the wrapper unlinked.
    EXPECT_EQ(logCount("ERROR!: CCScale9Sprite topLeftFrame create failed!"), 1);
    EXPECT_EQ(evalText("missing.IsGrey()"), "None");
    frames(3);
    EXPECT_EQ(pixel(6, 6), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixel(7, 7), (Pixel{255, 0, 255, 255}));
    EXPECT_EQ(pixel(42, 27), (Pixel{0, 0, 255, 255}));

    // Every form puts the default pixel format back, also when it fails.
    const int before = Texture2D::getDefaultAlphaPixelFormat();
    // Again a value different from the default, so that a missed restore shows.
    const int other = before == 2 ? 3 : 2;
    run("t = CScale9Sprite('', empty=True); pf = " + std::to_string(other) + "\n"
        "results = [t.InitWithPlist('absent.plist', pixelFormat=pf), t.InitWithGroupName('absent', pixelFormat=pf),\n"
        "           t.InitWithRepeatFile('absent.png', pixelFormat=pf), t.InitWithResMap('absent', pixelFormat=pf),\n"
        "           CScale9Sprite.CreateWithRepeatFile('absent.png', pixelFormat=pf)]");
    // The Init forms report failure as 0, the factory as None.
    EXPECT_EQ(evalText("results"), "[0, 0, 0, 0, None]");
    // One check after the last form is enough: a form that left the format changed would pass the
    // changed value on as the one the next puts back.
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), before);

    // Asynchronous sheets: "OnAsyncDone" once each, loaded or failed; the light waits for the pieces.
    run("class S(CScale9Sprite):\n"
        "    done = []\n"
        "    def OnAsyncDone(self, *args): S.done.append((self.tag, self.GetResState()))\n"
        "good = S('', empty=True); good.tag = 'good'; good.EnableAsync(1); good.SetLight(20)\n"
        "import shutil; shutil.copy(path, os.path.join(folder, 'later.png'))\n"
        "assert good.InitWithPlist(sheet('later.plist', 'later.png')); scene.AddChild(good)\n"
        "lost = S('', empty=True); lost.tag = 'lost'; lost.EnableAsync(1)\n"
        "assert lost.InitWithPlist(sheet('lost.plist', 'lost.png')); scene.AddChild(lost)");
    // This S is a new class with its own empty list, so the count starts at zero. The sheet
    // lost.plist is readable but its texture was never written, so its init succeeds and the load
    // fails later.
    stepUntil([&] { frames(1); }, [&] { return evalLong("len(S.done)") >= 2; });
    frames(3);
    EXPECT_EQ(evalText("sorted(S.done)"), "[('good', 2), ('lost', 3)]");
    ASSERT_NE(node("good"), nullptr);
    // The 20 set before loading was clamped to 16 and survives until the pieces exist.
    EXPECT_EQ(node("good")->getLightLevel(), 16);
    EXPECT_EQ(evalText("good.GetContentSize()"), "(30.0, 30.0)");
}

TEST_F(Scale9SpriteBinding, ThreeSliceFormsTakeTheirOrientation) {
    run("col = CScale3Sprite.CreateWithImageName(path, False); col.SetContentSize(30, 90)\n"
        "e = CScale3Sprite('ignored', True, empty=True)\n"
        "bad = CScale3Sprite('nodot', True)\n"
        "rep = CScale3Sprite.CreateWithRepeatFile(path, True)");
    EXPECT_EQ(evalText("(col.GetResState(), e.GetChildrenCount(), bad.IsGrey(), rep)"), "(2, 0, None, None)");
    EXPECT_EQ(logCount("Warning: Scale3Sprite isGrey failed!("), 1);
    EXPECT_EQ(logCount("Error!: ERROR:Scale3Sprite leftFrame failed"), 1);
    EXPECT_EQ(raised("CScale3Sprite.CreateWithImageName(path)"), "TypeError");  // the orientation is required
    EXPECT_EQ(evalText("col.GetContentSize()"), "(30.0, 90.0)");
    // The node() helper casts to Scale9Sprite and would give null here, so the lookup is repeated
    // with the other type.
    auto* column = dynamic_cast<Scale3Sprite*>(Python::liveRef(eval("col").get()));
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(column->isHorizontal());
    // The first rebuild spans the width: caps 10 high at the top and the bottom.
    const auto& v = column->getSliceVertices();
    // Three slices share four edges of two vertices each. The check must stop the test on a
    // mismatch, since indices up to 6 are read next.
    ASSERT_EQ(v.size(), 8u);
    // Edges lie at 0, 10, 90 - 10 = 80 and 90, and the width is 30. Three quads of two triangles
    // take 3 * 6 = 18 indices.
    EXPECT_EQ((std::array<float, 5>{v[1].x, v[2].y, v[4].y, v[6].y, float(column->getSliceIndices().size())}),
              (std::array<float, 5>{30, 10, 80, 90, 18}));
}

}  // namespace
}  // namespace engine::testing
