// Cube textures on the real render thread: faces decoded and uploaded in face order with the
// format of their images, and missing or undecodable faces left empty while the others load.
#include "engine/renderer/TextureCube.h"

#include "engine/renderer/GLStateCache.h"
#include "files/FileUtils.h"
#include "tests/engine/renderer/RenderThreadTest.h"
#include "tests/engine/renderer/TextureServicesSupport.h"

namespace engine::testing {
namespace {

// Colours are 0xRRGGBBAA: the tests take red from the top byte and expect alpha 0x80 from the
// lowest. The six differ from one another, so two swapped faces could not pass unnoticed.
constexpr unsigned kFaceColours[6] = {0xFF000080, 0x00FF0080, 0x0000FF80, 0xFFFF0080, 0x00FFFF80, 0xFF00FF80};

struct Face {
    GLint width = 0, internalFormat = 0;
    std::uint8_t rgba[4] = {};
};

// Faces are named as games name them: relative to a search path.
class TextureCubeTest : public RenderThreadTest {
protected:
    // The search path must be in place before a cube is created, because writeFaces hands out bare
    // names such as "face0.png" that carry no folder.
    void SetUp() override {
        RenderThreadTest::SetUp();
        FileUtils::getInstance()->setSearchPaths({folder_.path() + "/"});
    }

    // Index i in the returned paths stands for cube face i and colour i at once. The order checks
    // rest on that pairing, so the three must stay in step.
    CubeFacePaths writeFaces(const std::string& extension) {
        CubeFacePaths paths;
        for (int i = 0; i < 6; ++i) {
            paths[i] = "face" + std::to_string(i) + extension;
            writeSolidPng(folder_, paths[i], 4, 4, kFaceColours[i]);
        }
        return paths;
    }

    // What each face of the loaded cube holds, read back on the render thread.
    std::array<Face, 6> facesOf(TextureCube* cube) {
        std::array<Face, 6> faces;
        // The lambda fills the local array by reference, and the array is returned straight
        // afterwards, so this relies on onRenderThread coming back only once the lambda has run.
        onRenderThread([&] {
            GL::bindTextureN(0, cube->getProxy()->getName(), GL_TEXTURE_CUBE_MAP);
            for (int i = 0; i < 6; ++i) {
                // OpenGL numbers the six face targets consecutively as +X, -X, +Y, -Y, +Z, -Z, so
                // i = 2 addresses +Y.
                const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + i;
                glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &faces[i].width);
                glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &faces[i].internalFormat);
                // A face without an image reports width 0. Its buffer would be empty and copying
                // four bytes from it would run past the end, so rgba stays all zero for such a
                // face.
                if (faces[i].width > 0) {
                    // Cube faces are square, so the width serves for both sides: 4 * 4 * 4 = 64
                    // bytes. The first texel is enough because each face is one solid colour.
                    std::vector<std::uint8_t> pixels(faces[i].width * faces[i].width * 4);
                    glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
                    std::copy(pixels.begin(), pixels.begin() + 4, faces[i].rgba);
                }
            }
            GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
        });
        return faces;
    }

    TempFolder folder_;
};

// Both sides become int before the subtraction; in unsigned arithmetic 0 - 5 would wrap to a huge
// number. Up to 8 steps of difference pass, which leaves room for lossy JPEG colours: 0xF7 matches
// 0xFF, 0xF6 does not.
bool near(std::uint8_t value, unsigned expected) { return std::abs(static_cast<int>(value) - static_cast<int>(expected)) <= 8; }

TEST_F(TextureCubeTest, FacesUploadInOrderWithTheFormatOfTheirImages) {
    struct Case {
        const char* extension;
        GLint internalFormat;
        bool alpha;
    };
    // JPEG has no alpha channel, hence the GL_RGB storage expected for that case. Both cases start
    // from the same colours, including their 0x80 alpha.
    for (const Case& c : {Case{".png", GL_RGBA, true}, Case{".jpg", GL_RGB, false}}) {
        SCOPED_TRACE(c.extension);
        TextureCube* cube = TextureCube::create(writeFaces(c.extension));
        ASSERT_NE(cube, nullptr);
        EXPECT_EQ(cube->getImagePaths().size(), 6u);
        const auto faces = facesOf(cube);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(faces[i].width, 4);
            EXPECT_EQ(faces[i].internalFormat, c.internalFormat);
            // The colour must come back at full strength beside an alpha of 0x80. Were it
            // multiplied by alpha, the red of face 0 would read about 0x80 instead of 0xFF and
            // fail.
            EXPECT_TRUE(near(faces[i].rgba[0], kFaceColours[i] >> 24));
            EXPECT_TRUE(near(faces[i].rgba[1], (kFaceColours[i] >> 16) & 0xFF));
            EXPECT_TRUE(near(faces[i].rgba[2], (kFaceColours[i] >> 8) & 0xFF));
            // Alpha is compared exactly, without the tolerance. OpenGL returns 1.0, read as 0xFF,
            // for a format that stores no alpha.
            EXPECT_EQ(faces[i].rgba[3], c.alpha ? 0x80 : 0xFF);
        }
        GLint filter = 0, wrap = 0;
        // Filter and wrap mode belong to the texture object, so the cube has to be bound to its
        // own target before they can be queried.
        onRenderThread([&] {
            GL::bindTextureN(0, cube->getProxy()->getName(), GL_TEXTURE_CUBE_MAP);
            glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &filter);
            glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, &wrap);
            GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
        });
        EXPECT_EQ(filter, GL_LINEAR);
        EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    }
}

TEST_F(TextureCubeTest, AMissingOrUndecodableFaceStaysEmptyAndTheOthersLoad) {
    struct Case {
        const char* name;
        bool missing;
        int errorLines;
    };
    // The expected message is about finding the file. An undecodable file does exist, so the
    // lookup succeeds and that message must appear zero times; for the missing file it must appear
    // exactly once.
    for (const Case& c : {Case{"missing", true, 1}, Case{"undecodable", false, 0}}) {
        SCOPED_TRACE(c.name);
        CubeFacePaths paths = writeFaces(".png");
        // Slot 1 is the -X face. Putting the bad path in the middle of the list rather than at its
        // end shows that loading carries on past it.
        paths[1] = "absent.png";
        if (!c.missing) folder_.write(paths[1], "not an image at all");
        CapturedErrors errors;
        TextureCube* cube = TextureCube::create(paths);
        ASSERT_NE(cube, nullptr);
        const auto faces = facesOf(cube);
        pumpGameThreadOnce();  // render-thread lines reach the callback through the game thread
        EXPECT_EQ(errors.count("createImage can not find file from path!"), c.errorLines) << errors.joined();
        for (int i = 0; i < 6; ++i) EXPECT_EQ(faces[i].width, i == 1 ? 0 : 4) << i;
        // Face 2 is 0x0000FF80, so its blue is 0xFF. This proves that the face after the failed
        // one kept its own image and that later images did not move up by one.
        EXPECT_TRUE(near(faces[2].rgba[2], 0xFF));
    }
}

TEST_F(TextureCubeTest, TexParametersGoToTheCubeTarget) {
    TextureCube* cube = TextureCube::create(writeFaces(".png"));
    ASSERT_NE(cube, nullptr);
    GLint values[4] = {};
    onRenderThread([&] {
        // The values run min filter, mag filter, wrap S, wrap T. None equals the GL_LINEAR or
        // GL_CLAMP_TO_EDGE that a new cube reports for its min filter and wrap S, and the two wrap
        // modes differ so that swapping S and T would show.
        TexParams params{GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_MIRRORED_REPEAT};
        cube->getProxy()->setTexParameters(params);
        GL::bindTextureN(0, cube->getProxy()->getName(), GL_TEXTURE_CUBE_MAP);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &values[0]);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, &values[1]);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, &values[2]);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, &values[3]);
        GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
    });
    EXPECT_EQ(values[0], GL_NEAREST);
    EXPECT_EQ(values[1], GL_NEAREST);
    EXPECT_EQ(values[2], GL_REPEAT);
    EXPECT_EQ(values[3], GL_MIRRORED_REPEAT);
}

}  // namespace
}  // namespace engine::testing
