// CBillBoard through scripts, as start-up places it in C_object: the empty billboard, the
// billboard's own CreateWithFile and CreateWithTexture ahead of the sprite's, the pixel format
// put back, the mode, axis and sphere settings, and refused arguments.
#include "ResourceGLHost.h"
#include "engine/renderer/Texture2D.h"
#include "script/PyRef.h"
#include "script/RefObject.h"
#include "widgets/BillBoard.h"

namespace engine::testing {
namespace {

// Works on a saved picture of 100 by 50 pixels, whose size gives the content size and the sphere
// radius expected below.
class BillBoardBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        // This must come before the import, as it puts CBillBoard into C_object.
        addExtendTypes();
        run("from C_object import CBillBoard\n"
            "img = CImageObject(); assert img.InitWithRawData(bytes([200, 10, 10, 255]) * 5000, 100, 50, 32, preMulti=False)\n"
            "png = os.path.join(folder, 'wide.png'); assert img.SaveToFile(png, isToRGB=False)");
    }
    // Gives null when the variable holds no live billboard, as after a creation that returned
    // None.
    BillBoard* billboard(const char* variable) {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<BillBoard*>(Python::liveRef(wrapper.get()));
    }
};

TEST_F(BillBoardBinding, MadeEmptyFromAFileOrFromATexture) {
    upload("e = CBillBoard(mode=1)\nf = CBillBoard.CreateWithFile(png, mode=2)\n"
           "t = CBillBoard.CreateWithTexture(f.GetTexture(), 3)");
    EXPECT_EQ(evalText("(type(e).__name__, e.GetMode(), type(f).__name__, f.GetMode(), type(t).__name__, t.GetMode())"),
              "('CBillBoard', 1, 'CBillBoard', 2, 'CBillBoard', 3)");
    EXPECT_EQ(evalText("(f.GetContentSize(), e.GetTexture())"), "((100.0, 50.0), None)");
    EXPECT_EQ(evalLong("hasattr(e, 'SetFlippedX') and hasattr(e, 'AddChild')"), 1);
    // A wrong texture argument raises, be it None or a billboard, whereas a missing file just
    // gives None.
    EXPECT_EQ(raised("CBillBoard.CreateWithTexture(None)"), "TypeError");
    EXPECT_EQ(raised("CBillBoard.CreateWithTexture(e)"), "TypeError");
}

TEST_F(BillBoardBinding, AMissingFileGivesNoneAndThePixelFormatIsPutBack) {
    // The default format is shared by all textures loaded later, so it must be put back on the
    // failing path as well as after a successful load.
    const int before = Texture2D::getDefaultAlphaPixelFormat();
    EXPECT_EQ(evalText("CBillBoard.CreateWithFile(os.path.join(folder, 'missing.png'), pixelFormat=2)"), "None");
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), before);
    EXPECT_EQ(evalText("CBillBoard.CreateWithFile(png, 0, 2) is not None"), "True");
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), before);
}

TEST_F(BillBoardBinding, ModeAxisAndSphereSettings) {
    // The axis (0, 0, 2) is stored at unit length as (0, 0, 1). Mode 9 is ignored without an
    // exception, so the mode stays 2.
    upload("f = CBillBoard.CreateWithFile(png)\nf.SetFixAxis(0, 0, 2)\nf.SetMode(2)\nf.SetMode(9)\n"
           "f.EnableCheckBoundingSphereVisible(True)\nf.SetIsUpdateIntensive(False)");
    BillBoard* b = billboard("f");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getFixAxis(), (Vec3{0, 0, 1}));
    EXPECT_EQ(evalLong("f.GetMode()"), 2);
    // With no radius given, it comes from the picture: the diagonal of 100 by 50 is 111.8034, and
    // a quarter of it is 27.95085.
    EXPECT_NEAR(b->getBoundingSphereRadius(), 27.95085f, 1e-3f);
    EXPECT_FALSE(b->isUpdateIntensive());
    // A radius passed in replaces the computed one, and switching the check off sets it to 0.
    run("f.EnableCheckBoundingSphereVisible(1, radius=4.5, effectChild=1)");
    EXPECT_EQ(b->getBoundingSphereRadius(), 4.5f);
    run("f.EnableCheckBoundingSphereVisible(0)");
    EXPECT_EQ(b->getBoundingSphereRadius(), 0.0f);
    EXPECT_EQ(raised("f.SetMode(1.5)"), "TypeError");
}

}  // namespace
}  // namespace engine::testing
