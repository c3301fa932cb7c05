// CTextureCube from scripts: six faces, the radiance map as a CTexture2D of the asked size,
// parse failures, and a table without the CTexture2D methods.
#include "ResourceGLHost.h"
#include "script/ExtendObjectTypes.h"
#include "script/PyRef.h"
#include "spritex/FboTexture.h"

namespace engine::testing {
namespace {

// Six PNG faces of one flat colour are written to the test folder, and the scripts build cubes
// from them by path. With the same colour on each face, the colour expected in a generated map
// does not depend on direction or filtering. The environment map generator is installed during
// set-up, ahead of the first request for a radiance map. The script globals img and faces are
// shared by the tests below.
class TextureCubeBindingGL : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        FboTexture::installEnvironmentMapGenerator();
        run("img = CImageObject(); assert img.InitWithRawData(bytes([40, 90, 200, 255]) * 16, 4, 4, 32, preMulti=False)\n"
            "faces = [os.path.join(folder, 'f%d.png' % i) for i in range(6)]\n"
            "for f in faces: assert img.SaveToFile(f, isToRGB=False)");
    }
};

TEST_F(TextureCubeBindingGL, RadianceMapsComeBackAsTexturesOfTheAskedSize) {
    upload("cube = CTextureCube(*faces)\n"
           "m = cube.GenAndGetRadianceMap()\n"
           "small = cube.GenAndGetRadianceMap(texSize=16, mipmapNum=1, rougnessEnv=False)");
    // With no arguments the map is 512 wide and 1024 high in format 4. The height is twice the
    // width, so the asked size of 16 below gives 16 x 32.
    EXPECT_EQ(evalText("(type(m).__name__, m.GetContentSizeInPixels(), m.GetPixelFormat())"),
              "('CTexture2D', (512.0, 1024.0), 4)");
    EXPECT_EQ(evalText("small.GetContentSizeInPixels()"), "(16.0, 32.0)");
    // A uniformly coloured sky gives that colour everywhere (RGB565 rounds it).
    EXPECT_EQ(evalLong("all(abs(a - b) <= 8 for a, b in zip(small.GetPixel(8, 8)[:3], (40, 90, 200)))"), 1)
        << evalText("small.GetPixel(8, 8)");
    EXPECT_EQ(evalText("(hasattr(cube, 'GetPixel'), hasattr(cube, 'GenAndGetRadianceMap'))"), "(False, True)");
}

TEST_F(TextureCubeBindingGL, ArgumentsAreCheckedAndTheDefaultFormatComesBack) {
    EXPECT_EQ(raised("CTextureCube('only one')"), "TypeError");
    EXPECT_EQ(raised("CTextureCube(*faces).GenAndGetRadianceMap(texSize=1.5)"), "TypeError");
    // Sizes of the right type but out of range answer None instead of raising. Doubling 2147483647
    // for the height would not fit a signed 32-bit int.
    EXPECT_EQ(evalText("[CTextureCube(*faces).GenAndGetRadianceMap(texSize=s) for s in (0, -1, 2147483647)]"),
              "[None, None, None]");
    // The default is 2 while the cube asks for 3, so a cube that left its own format behind as the
    // default would show as 3 below.
    run("d = CDisplayLinkDirector.GetInstance(); before = d.GetDefaultTexturePixelFormat()\n"
        "d.SetDefaultTexturePixelFormat(2)\n"
        "cube = CTextureCube(*faces, pixelFormat=3)");
    EXPECT_EQ(evalText("(d.GetDefaultTexturePixelFormat(), type(cube.GenAndGetRadianceMap(texSize=8)).__name__)"),
              "(2, 'CTexture2D')");
    run("d.SetDefaultTexturePixelFormat(before)");  // the process's default, for the tests after this one
}

TEST_F(TextureCubeBindingGL, AMaterialHoldsOneEnvironmentMapOfEitherKind) {
    // The import returns a new reference, which the PyRef takes over and drops at the end. The
    // types have to be added before the script below imports CMaterialObj from this module.
    Python::PyRef objectModule = Python::PyRef::steal(PyImport_ImportModule("C_object"));
    ASSERT_TRUE(objectModule);
    Python::addExtendObjectTypes(objectModule.get());
    upload("from C_object import CMaterialObj\n"
           "m = CMaterialObj(); cube = CTextureCube(*faces); flat = cube.GenAndGetRadianceMap(texSize=8, mipmapNum=1)\n"
           "m.SetEnvCubeMap(cube, bgEnergy=0.5)");
    EXPECT_EQ(evalText("(m.GetEnvCubeMapParams()[0] is cube, m.GetEnvCubeMapParams()[1])"), "(True, 0.5)");
    // Setting the flat map empties the cube slot, but the energy is shared: 0.75 is reported
    // beside the None of the cube as well.
    run("m.SetEnvDualParaboloidMap(flat, 0.75)");
    EXPECT_EQ(evalText("(m.GetEnvCubeMapParams(), m.GetEnvDualParaboloidMapParams()[0] is flat)"), "((None, 0.75), True)");
    // Without an energy argument the value goes back to 1.0, which the emptied flat slot reports.
    run("m.SetEnvCubeMap(cube)");
    EXPECT_EQ(evalText("(m.GetEnvCubeMapParams()[0] is cube, m.GetEnvDualParaboloidMapParams())"), "(True, (None, 1.0))");
    // A flat texture is not a cube.
    EXPECT_EQ(raised("m.SetEnvCubeMap(flat)"), "TypeError");
    // None clears the map and still stores the energy given with it.
    run("m.SetEnvCubeMap(None, 0.25)");
    EXPECT_EQ(evalText("m.GetEnvCubeMapParams()"), "(None, 0.25)");
}

}  // namespace
}  // namespace engine::testing
