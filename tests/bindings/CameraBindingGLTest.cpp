// CCamera and CViewportCamera from scripts: creation and projections, the flag as a bit index,
// project with the window as default viewport, frustum tests, the projection from a CMatrix,
// sky-box backgrounds (also with a face that cannot be read) and the frame buffer switch.
#include "ResourceGLHost.h"
#include "bindings/MathModule.h"
#include "engine/2d/Camera.h"
#include "engine/2d/CameraBackgroundBrush.h"
#include "engine/base/Director.h"
#include "engine/window/GLView.h"
#include "engine/renderer/FrameBuffer.h"
#include "script/BuiltinModules.h"
#include "script/RefObject.h"
#include "spritex/FboTexture.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// Drives camera wrappers with Python snippets and checks the outcome twice: through the script
// getters and on the C++ Camera that camera() digs out of the wrapper. Names that run() or
// upload() bind stay in the script's namespace for the rest of a test, so later steps build on
// earlier ones and their order matters. SetUp adds what the tests share: CMatrix, a near()
// comparison for nested tuples, and six face images on disk for the sky box.
class CameraBindingGL : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        FboTexture::installEnvironmentMapGenerator();
        ASSERT_NE(Python::installModule("C_math", PyInit_C_math), nullptr);
        // near() recurses through tuples and lists and fails on a length mismatch, so a missing
        // coordinate can't pass. The image is 4 x 4 with 4 bytes a pixel, hence the 4-byte colour
        // repeated 16 times.
        run("from C_math import CMatrix\n"
            "def near(a, b, eps=1e-3):\n"
            "    if isinstance(a, (tuple, list)): return len(a) == len(b) and all(near(x, y, eps) for x, y in zip(a, b))\n"
            "    return abs(a - b) <= eps\n"
            "img = CImageObject(); assert img.InitWithRawData(bytes([40, 90, 200, 255]) * 16, 4, 4, 32, preMulti=False)\n"
            "faces = [os.path.join(folder, 'f%d.png' % i) for i in range(6)]\n"
            "for f in faces: assert img.SaveToFile(f, isToRGB=False)");
    }
    // The wrapper reference is dropped on return, so the pointer is borrowed: the script variable
    // must go on holding the camera while the test uses it. An object of another class gives null.
    Camera* camera(const char* variable) {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<Camera*>(Python::liveRef(wrapper.get()));
    }
};

TEST_F(CameraBindingGL, TheFlagIsSeenAsABitIndex) {
    run("c = CCamera()");
    // Each row is index, stored flag, index read back. Index 3 stores 1 << 3 = 8. Bit 20 leaves
    // nothing in a 16-bit flag, so 0 is stored, and 35 wraps round at 32 to bit 3. The getter
    // answers 9 for 512, for 32768 and for 0 alike.
    const std::pair<int, std::pair<int, int>> cases[] = {
        {3, {8, 3}}, {0, {1, 0}}, {8, {256, 8}}, {9, {512, 9}}, {15, {32768, 9}}, {20, {0, 9}}, {35, {8, 3}}};
    for (const auto& [index, expected] : cases) {
        run("c.SetCameraFlag(" + std::to_string(index) + ")");
        EXPECT_EQ(camera("c")->getCameraFlag(), expected.first) << index;
        EXPECT_EQ(evalLong("c.GetCameraFlag()"), expected.second) << index;
    }
}

// The window is 640 x 480. With x spanning -100 to 100, x = 100 lands on 640; viewportW=0 falls
// back to the window's width while viewportH=240 is used, so y = 50, the top edge, gives 240.
// Depth 0 lies halfway between -10 and 10, hence 0.5.
TEST_F(CameraBindingGL, CreationProjectionsAndTheNearPlaneClamp) {
    // Must exist before the cameras are made, because the clamp is reported during creation.
    CapturedErrors errors;
    run("p = CCamera.CreatePerspective(60, 1.5, 0.5, 1000)\n"
        "o = CCamera.CreateOrthographic(200, 100, -10, 10, left=-100, bottom=-50)\n"
        "v = CViewportCamera()");
    EXPECT_EQ(errors.count("You should not set Camera near plane:0.500000 less then 1.0f, Engine clamp to 1.0f"), 1);
    EXPECT_EQ(camera("p")->getNearPlane(), 1.0f);
    EXPECT_EQ(evalText("(type(p).__name__, p.GetType(), o.GetType(), type(v).__name__, v.GetType())"),
              "('CCamera', 1, 2, 'CViewportCamera', 2)");
    // The orthographic camera spans -100 .. 100 and -50 .. 50: its centre is the window's.
    EXPECT_EQ(evalText("(o.Project(0, 0, 0), o.Project(100, 50, 0, viewportW=0, viewportH=240), o.Project(-100, 0, 0, getZ=1))"),
              "((320.0, 240.0), (640.0, 240.0), (0.0, 240.0, 0.5))");
    // The same object changes type in place, 1 for perspective and 2 for orthographic. It ends
    // orthographic, which the Unproject below needs: window pixels and world units then coincide,
    // and depth 0.5 is z = 0 between -1 and 1.
    EXPECT_EQ(evalText("(o.InitPerspective(90, 1, 0.25, 10), o.GetType(), o.InitOrthographic(640, 480, -1, 1), o.GetType())"),
              "(1, 1, 1, 2)");
    EXPECT_EQ(evalLong("near(o.Unproject(640, 480, 320, 240, 0.5), (320, 240, 0))"), 1);
    EXPECT_EQ(raised("CCamera.CreatePerspective(60, 1.5)"), "TypeError");
    // The matrix becomes the projection: the identity shows the window's centre at the origin.
    run("o.SetProjectionMartix(CMatrix()); o.SetProjectionMartix(None); o.SetProjectionMartix(5)");
    EXPECT_EQ(evalText("o.Project(0, 0, 0)"), "(320.0, 240.0)");
    // Under the identity, 0.5 maps to (0.5 + 1) / 2 = 0.75 of the window: 480 of 640 and 360 of
    // 480. None and 5 were passed after the matrix and left it in place.
    EXPECT_EQ(evalText("o.Project(0.5, 0.5, 0)"), "(480.0, 360.0)");
}

TEST_F(CameraBindingGL, SwitchesViewportsAndFrustum) {
    run("c = CCamera.CreatePerspective(60, 4 / 3, 1, 100)\n"
        "c.SetDepthTest(1); c.SetClearDepthBufferBeforeRender(1); c.SetAddToScene(0); c.SetOrder(-3)\n"
        "c.SetViewport(0, 0, 0.5, 1)\nv = CViewportCamera(); v.SetViewport(10, 20, 100, 50)");
    Camera* c = camera("c");
    EXPECT_TRUE(c->getDepthTest());
    EXPECT_TRUE(c->isClearDepthBeforeRender());
    EXPECT_EQ(c->getDepth(), -3);
    EXPECT_EQ(evalLong("c.IsDepthTest()"), 1);
    const Viewport half = c->getViewport();
    EXPECT_EQ((std::array<float, 4>{half.left, half.bottom, half.width, half.height}), (std::array<float, 4>{0, 0, 0.5f, 1}));
    // A viewport camera scales its rectangle by the view's scale and its two factors.
    const auto* view = dynamic_cast<const GLView*>(Director::getInstance()->getOpenGLView());
    ASSERT_NE(view, nullptr);
    const float common = static_cast<float>(view->getRetinaFactor()) * view->getFrameZoomFactor();
    const float sx = view->getScaleX() * common, sy = view->getScaleY() * common;
    const Viewport pixels = camera("v")->getViewport();
    // The floats are compared exactly, so the expected values keep this grouping of factors;
    // multiplying in another order could differ in the last bit.
    EXPECT_EQ((std::array<float, 4>{pixels.left, pixels.bottom, pixels.width, pixels.height}),
              (std::array<float, 4>{10 * sx, 20 * sy, 100 * sx, 50 * sy}));
    // The camera looks along -z with planes at 1 and 100. The second box starts at 120, past the
    // far plane. The sphere centred on z = 1 reaches z = -2 with radius 3, beyond the near plane,
    // but just z = 0 with radius 1.
    EXPECT_EQ(evalText("(c.IsVisibleInFrustum(-1, -1, -11, 1, 1, -9), c.IsVisibleInFrustum(-1, -1, -130, 1, 1, -120), "
                       "c.IsSphereVisibleInFrustum(0, 0, 1, 3), c.IsSphereVisibleInFrustum(0, 0, 1, 1))"),
              "(1, 0, 1, 0)");
    // Turned round (the frame's visit refreshes the view), the box is behind the camera.
    run("c.LookAt(0, 0, 1, 0, 1, 0)");
    // Called for its effect, with the result dropped: no frame is drawn between LookAt and the
    // next check.
    c->getViewMatrix();
    EXPECT_EQ(evalText("c.IsVisibleInFrustum(-1, -1, -11, 1, 1, -9)"), "0");
    EXPECT_EQ(raised("c.SetViewport(0, 0, 'wide', 1)"), "TypeError");
}

TEST_F(CameraBindingGL, SkyboxBackgroundsAndFrameBuffers) {
    run("c = CCamera()");
    // A new camera already has a depth brush. SetSkyboxBackground replaces it, so this pointer
    // must not be used after that call.
    const CameraBackgroundBrush* depth = camera("c")->getBackgroundBrush();
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->getBrushType(), CameraBackgroundBrush::kDepth);
    upload("made = c.SetSkyboxBackground(*faces)");
    EXPECT_EQ(evalText("made"), "1");
    EXPECT_EQ(camera("c")->getBackgroundBrush()->getBrushType(), CameraBackgroundBrush::kSkybox);
    // A face that cannot be read stays empty; the brush is made all the same.
    upload("d = CDisplayLinkDirector.GetInstance(); before = d.GetDefaultTexturePixelFormat()\n"
           "made = c.SetSkyboxBackground(folder + '/none.png', *faces[1:], pixelFormat=3)");
    // pixelFormat=3 applies to this load alone: the director's default format reads the same
    // afterwards.
    EXPECT_EQ(evalText("(made, d.GetDefaultTexturePixelFormat() == before)"), "(1, True)");
    EXPECT_EQ(raised("c.SetSkyboxBackground(*faces[:5])"), "TypeError");

    upload("fb = CFrameBuffer(32, 32, order=2)\nc.SetFrameBuffer(fb)");
    ASSERT_NE(camera("c")->getFrameBufferObject(), nullptr);
    EXPECT_EQ(camera("c")->getFrameBufferObject()->getFid(), 2);
    run("c.SetFrameBuffer(None)");
    EXPECT_EQ(camera("c")->getFrameBufferObject(), nullptr);
    EXPECT_EQ(evalLong("hasattr(c, 'AddChild') and hasattr(CViewportCamera(), 'SetSkyboxBackground')"), 1);
}

}  // namespace
}  // namespace engine::testing
