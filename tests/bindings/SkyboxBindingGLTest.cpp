// CSkybox and CProceduralSkybox from scripts: built from faces or completed later, their radiance
// maps, modes and the procedural sky's setters.
#include "ResourceGLHost.h"
#include "script/ExtendObjectTypes.h"
#include "script/PyRef.h"
#include "spritex/FboTexture.h"

namespace engine::testing {
namespace {

class SkyboxBindingGL : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        // The generator is put in place before a test script can ask a sky for its radiance map.
        FboTexture::installEnvironmentMapGenerator();
        // PyImport_ImportModule hands back a new reference, so PyRef takes it over and drops it
        // when SetUp ends.
        Python::PyRef objectModule = Python::PyRef::steal(PyImport_ImportModule("C_object"));
        ASSERT_TRUE(objectModule);
        Python::addExtendObjectTypes(objectModule.get());
        // The import works only after the types were added to C_object above. The image is 4 x 4
        // pixels at 4 bytes each, hence 16 repeats, and it is saved six times, once for each cube
        // face.
        run("from C_object import CSkybox, CProceduralSkybox\n"
            "img = CImageObject(); assert img.InitWithRawData(bytes([40, 90, 200, 255]) * 16, 4, 4, 32, preMulti=False)\n"
            "faces = [os.path.join(folder, 'f%d.png' % i) for i in range(6)]\n"
            "for f in faces: assert img.SaveToFile(f, isToRGB=False)");
    }
};

TEST_F(SkyboxBindingGL, SkiesFromFacesOrCompletedLater) {
    upload("sky = CSkybox(*faces)\nmade = sky.GenRadianceMap(texSize=16, mipmapNum=1)\nsky.SetRenderMode(1)");
    // A texSize of 16 gives a map 16 wide and 32 high. The identity check shows that both calls
    // hand out one wrapper.
    EXPECT_EQ(evalText("(made, sky.GetRadianceMap().GetContentSizeInPixels(), sky.GetRadianceMap() is sky.GetRadianceMap())"),
              "(True, (16.0, 32.0), True)");
    upload("bare = CSkybox()");
    // Without a cube there is nothing to generate from, and a cube of None is refused with False,
    // not with an exception.
    EXPECT_EQ(evalText("(bare.GenRadianceMap(), bare.GetRadianceMap(), bare.InitWithTextureCube(None))"),
              "(False, None, False)");
    upload("ok = bare.InitWithTextureCube(CTextureCube(*faces), depthTest=True)");
    EXPECT_EQ(evalText("(ok, bare.GenRadianceMap(texSize=8, mipmapNum=1))"), "(True, True)");
    EXPECT_EQ(raised("CSkybox(*faces).SetRenderMode(1.5)"), "TypeError");
    // Node methods follow the sky's own.
    EXPECT_EQ(evalLong("hasattr(sky, 'SetVisible') and hasattr(sky, 'AddChild')"), 1);
}

TEST_F(SkyboxBindingGL, TheProceduralSkyTakesItsColoursAtInitSky) {
    // The colours and sun values are set before InitSky, the call that has to pick them up.
    upload("p = CProceduralSkybox()\n"
           "p.SetSkyTopColor(10, 20, 30, 255); p.SetSkyHorizonColor(1, 2, 3, 255)\n"
           "p.SetGroundBottomColor(4, 5, 6, 255); p.SetGroundHorizonColor(7, 8, 9, 255)\n"
           "p.SetSunColor(255, 255, 255, 255); p.SetSunParams(90.0, 0.0, 1.0, 100.0)\n"
           "ok = p.InitSky(texSize=16, mipmapNum=1, rougnessEnv=False, mode=0)");
    EXPECT_EQ(evalText("(ok, p.GetRadianceMap(mode=1).GetContentSizeInPixels(), p.GetRadianceMap().GetPixelFormat())"),
              "(True, (16.0, 32.0), 2)");
    // A refused size answers False, while missing arguments raise.
    EXPECT_EQ(evalText("p.InitSky(texSize=3)"), "False");
    EXPECT_EQ(raised("p.SetSunParams(1.0, 2.0)"), "TypeError");
}

}  // namespace
}  // namespace engine::testing
