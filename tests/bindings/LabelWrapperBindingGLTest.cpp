// CLabelTTF and CLabelBMFont through scripts: the completion notice of asynchronous text (once,
// re-armed by SetPos, not by SetFontName), alignment words, strokes, and child lists that
// leave the inner label out.
#include "ResourceGLHost.h"
#include "script/RefObject.h"
#include "tests/support/StepUntil.h"
#include "tests/text/FixedFont.h"
#include "text/FontAtlasCache.h"
#include "text/LabelTTF.h"
#include "text/TextServices.h"

namespace engine::testing {
namespace {

// Tests the wrapper labels, whose text is drawn by an inner Label that scripts cannot see. Scripts
// build and change the wrappers, and getInnerLabel then shows from C++ what was passed on.
// Asynchronous text needs frames to finish, so tests step through framesUntil instead of counting
// on a fixed number. TearDown collects wrappers and runs a frame before purging the font atlases.
class LabelWrapperBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        installTextServices();
        ResourceBindingGLTest::SetUp();
        writeFixedFontFiles(folder_.string());
    }
    void TearDown() override {
        run("import gc; gc.collect()");
        frames(1);
        FontAtlasCache::purgeCachedData();
        ResourceBindingGLTest::TearDown();
    }
    // The condition is a script expression, evaluated as a number between single frames. The
    // answer is false if stepUntil gives up, which is why callers assert on it.
    bool framesUntil(const std::string& condition) {
        return stepUntil([&] { frames(1); }, [&] { return evalLong(condition) != 0; });
    }
};

TEST_F(LabelWrapperBinding, AsynchronousTextAnnouncesItselfOncePerChange) {
    run("scene = CScene(); CDisplayLinkDirector.GetInstance().RunWithScene(scene)\n"
        "class T(CLabelTTF):\n"
        "    done = 0\n"
        "    def OnAsyncDone(self, *args): T.done += 1\n"
        "t = T('Hi', 'DejaVu Sans', 18, 0, 0, 0x21)\n"
        "t.EnableAsync(1)\n"
        "scene.AddChild(t)\n");
    // No frame has run since the text became asynchronous, so the state is still 0; it is 2 once
    // OnAsyncDone has been called.
    EXPECT_EQ(evalLong("t.GetResState()"), 0);
    ASSERT_TRUE(framesUntil("T.done == 1"));
    // Extra frames after the first notice would reveal a repeated one.
    frames(3);
    EXPECT_EQ(evalText("(T.done, t.GetResState())"), "(1, 2)");
    run("t.SetFontName('DejaVu Serif')");
    frames(3);
    EXPECT_EQ(evalLong("T.done"), 1);
    run("t.SetPos(5, 5)");
    ASSERT_TRUE(framesUntil("T.done == 2"));
    frames(3);
    EXPECT_EQ(evalLong("T.done"), 2);
    auto* ttf = dynamic_cast<LabelTTF*>(Python::liveRef(eval("t").get()));
    ASSERT_NE(ttf, nullptr);
    EXPECT_EQ(ttf->getInnerLabel()->getHorizontalAlignment(), 1);
    EXPECT_EQ(ttf->getInnerLabel()->getVerticalAlignment(), 2);
}

TEST_F(LabelWrapperBinding, WrappersHideTheirInnerLabel) {
    run("t = CLabelTTF('Hi', 'DejaVu Sans', 18)\n"
        "b = CLabelBMFont('AB', 'fixed.fnt')\n"
        "s = CLabel(); s.InitWithTextAndFont('sys', 'DejaVu Sans', 14)\n"
        "n = CNode(); s.AddChild(n)\n");
    // Both wrappers own an inner label, yet report no children. The plain CLabel below counts just
    // the node a script added.
    EXPECT_EQ(evalText("(t.GetChildrenCount(), t.GetChildren(), b.GetChildrenCount(), b.GetChildren())"),
              "(0, (), 0, ())");
    EXPECT_EQ(evalText("(s.GetChildrenCount(), len(s.GetChildren()))"), "(1, 1)");
    run("t.SetColor(10, 20, 30); t.SetStroke(2, 255, 0, 0); t.EnableShadow(3, -3, 200)");
    EXPECT_EQ(evalText("(t.GetColor(), t.GetFontSize(), t.GetFontName(), t.GetString())"),
              "((10, 20, 30), 18.0, 'DejaVu Sans', 'Hi')");
    auto* ttf = dynamic_cast<LabelTTF*>(Python::liveRef(eval("t").get()));
    ASSERT_NE(ttf, nullptr);
    EXPECT_EQ(ttf->getInnerLabel()->getCurrentEffect(), Label::kOutline);
    // SetStroke takes bytes and gives no alpha: 255, 0, 0 becomes 1, 0, 0 with an opaque 1.
    EXPECT_EQ(ttf->getInnerLabel()->getEffectColor(), (Color4F{1, 0, 0, 1}));
    EXPECT_TRUE(ttf->getInnerLabel()->isShadowEnabled());
    run("b.SetAlignment(17); b.SetWidth(12); b.SetLineBreakWithoutSpace(1)");
    EXPECT_EQ(evalText("(b.GetString(), b.GetContentSize())"), "('AB', (8.0, 20.0))");
    EXPECT_EQ(evalText("CLabelBMFont('AB', 'missing.fnt').GetString()"), "None");
    frames(2);
}

}  // namespace
}  // namespace engine::testing
