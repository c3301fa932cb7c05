// Textures and their twins: uploads of every uncompressed format, power-of-two padding,
// mipmap levels, the white texture, and the game-side bookkeeping of loads.
#include "engine/renderer/Texture2D.h"

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/renderer/GLConfigurationProbe.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2DProxy.h"
#include "engine/renderer/TextureSubImage.h"
#include "tests/engine/renderer/RenderThreadTest.h"
#include "tests/support/StepUntil.h"

namespace engine {
namespace {

// The caller owns the one reference this returns and must release it. Every byte is 200, alpha
// included, so the picture is uniform and slightly transparent.
Image* rgbaImage(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 200);
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(pixels.data(), pixels.size(), width, height, 32, false));
    return image;
}

// The alignment is the largest of 8, 4, 2 and 1 that divides the bytes of a row. A width of 3 at
// 32 bits gives 12 bytes and so 4, at 16 bits 6 bytes and so 2, at 8 bits 3 bytes and so 1. A
// width of 4 at 32 bits gives 16 bytes and so 8.
TEST(TextureRulesTest, UnpackAlignmentFollowsTheRowBytes) {
    struct Case {
        int width, bits, alignment;
    };
    for (const Case& c : {Case{3, 32, 4}, Case{3, 16, 2}, Case{3, 8, 1}, Case{4, 32, 8}, Case{6, 16, 4}})
        EXPECT_EQ(unpackAlignmentFor(c.width, c.bits), c.alignment) << c.width << "x" << c.bits;
    EXPECT_EQ(nextPowerOfTwo(100), 128);
    // A size that is already a power of two stays as it is, so such a texture gets no padding.
    EXPECT_EQ(nextPowerOfTwo(64), 64);
    EXPECT_EQ(nextPowerOfTwo(1), 1);
}

TEST(TextureRulesTest, OneShotDefaultFormatsResetWhenTaken) {
    Texture2D::setDefaultAlphaPixelFormat(4);
    // Taking the value 4 hands it out once and puts the default back to 0, so it applies to one
    // texture. The value 2 below survives being taken.
    EXPECT_EQ(Texture2D::takeDefaultAlphaPixelFormat(), 4);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), 0);
    Texture2D::setDefaultAlphaPixelFormat(2);
    EXPECT_EQ(Texture2D::takeDefaultAlphaPixelFormat(), 2);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), 2);
    // The default is static and outlives this test, so it goes back to 0 before other tests create
    // textures.
    Texture2D::setDefaultAlphaPixelFormat(0);
}

TEST(TextureRulesTest, UsageTypesHaveTheirDumpNames) {
    EXPECT_STREQ(textureUsageTypeName(1), "CSprite");
    EXPECT_STREQ(textureUsageTypeName(12), "CLabelFreeType");
    EXPECT_STREQ(textureUsageTypeName(16), "Custom2");
    // 11 lies inside the range of named types yet has no name of its own. The other three lie just
    // outside the range or below zero.
    for (int type : {0, 11, 17, -1}) EXPECT_STREQ(textureUsageTypeName(type), "Unknown");
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PixelFormat::RGBA8888), 32);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PixelFormat::AUTO), 0);
}

// The tests' bodies run on the game thread. onRenderThread has finished its block when it returns:
// the blocks capture locals by reference, and the tests read those locals on the next line.
class Texture2DTest : public testing::RenderThreadTest {};

// The driver's answers without any compressed texture format.
class NoCompressionProbe : public GLConfigurationProbe {
public:
    std::string extensions() override { return ""; }
    int compressedFormatCount() override { return 0; }
};

TEST_F(Texture2DTest, EveryUncompressedFormatUploads) {
    // Failures are gathered as texts on the render thread and judged once at the end, so one bad
    // format does not stop the loop.
    std::vector<std::string> failures;
    onRenderThread([&] {
        // 4096 bytes are 16 for each of the 16 x 16 pixels, enough for a format of up to 128 bits
        // per pixel.
        const std::vector<std::uint8_t> data(16 * 16 * 16, 0x7F);
        for (const auto& [format, info] : getPixelFormatInfoMap()) {
            if (info.compressed || format == PixelFormat::DEPTH) continue;
            auto* twin = new Texture2DProxy();
            // The length is exact for each format: 32 bits per pixel give 16 * 16 * 32 / 8 = 1024
            // bytes, 16 bits give 512.
            const bool ok = twin->initWithData(data.data(), 16 * 16 * info.bpp / 8, format, 16, 16, {16, 16});
            // glGetError also clears the error it returns, so a failure is charged to the format
            // that caused it and not to the next one.
            const GLenum error = glGetError();
            if (!ok || error || twin->getName() == 0 || twin->getPixelFormat() != format)
                failures.push_back(std::to_string(static_cast<int>(format)) + " error " + std::to_string(error));
            twin->release();
        }
        // Images are converted to the requested format before upload.
        for (PixelFormat format : {PixelFormat::RGB888, PixelFormat::RGB565, PixelFormat::A8, PixelFormat::I8,
                                   PixelFormat::AI88, PixelFormat::RGBA4444, PixelFormat::RGB5A1}) {
            // A width of 5 gives rows of 15 bytes in RGB888 and 5 bytes in A8. GL's default unpack
            // alignment of 4 would misread such rows, so the conversion and the alignment are
            // tested together.
            Image* image = rgbaImage(5, 3);
            auto* twin = new Texture2DProxy();
            if (!twin->initWithImage(image, format, false) || twin->getPixelFormat() != format || glGetError())
                failures.push_back("image as " + std::to_string(static_cast<int>(format)));
            twin->release();
            image->release();
        }
    });
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_F(Texture2DTest, PowerOfTwoPaddingAppliesToEightBitRGBAndRGBAOnly) {
    struct Result {
        int wide = 0, high = 0;
        float maxS = 0, maxT = 0, contentWidth = 0;
    } padded, unpadded;
    onRenderThread([&] {
        Image* image = rgbaImage(100, 60);
        auto* twin = new Texture2DProxy();
        // A failed ASSERT here leaves only the lambda. The results then keep their zeros, and the
        // expectations after the block fail as well.
        ASSERT_TRUE(twin->initWithImage(image, PixelFormat::RGBA8888, true));
        padded = {twin->getPixelsWide(), twin->getPixelsHigh(), twin->getMaxS(), twin->getMaxT(),
                  twin->getContentSize().width};
        // The same twin is filled again, with padding still requested. RGB565 ignores the request,
        // so the texture keeps the image's width of 100 and the coordinates reach 1.
        ASSERT_TRUE(twin->initWithImage(image, PixelFormat::RGB565, true));
        unpadded = {twin->getPixelsWide(), twin->getPixelsHigh(), twin->getMaxS(), twin->getMaxT(),
                    twin->getContentSize().width};
        twin->release();
        image->release();
    });
    EXPECT_EQ(padded.wide, 128);
    EXPECT_EQ(padded.high, 64);
    // The image covers 100 of 128 texels across and 60 of 64 down, so the largest coordinates are
    // 100 / 128 = 0.78125 and 60 / 64 = 0.9375. The content size stays that of the image.
    EXPECT_FLOAT_EQ(padded.maxS, 0.78125f);
    EXPECT_FLOAT_EQ(padded.maxT, 0.9375f);
    EXPECT_FLOAT_EQ(padded.contentWidth, 100);
    EXPECT_EQ(unpadded.wide, 100);
    EXPECT_FLOAT_EQ(unpadded.maxS, 1.0f);
}

TEST_F(Texture2DTest, TheGameSideMirrorsASynchronousUpload) {
    Image* image = rgbaImage(100, 60);
    auto* texture = new Texture2D();
    // Padding is a setting of the game-side texture and has to be set before the image is given,
    // because the padded size is worked out during that call.
    texture->setPowerOfTwo(true);
    ASSERT_TRUE(texture->initWithImage(image, PixelFormat::RGBA8888, false));
    // The upload has not been waited for yet, so it must not depend on the test's reference to the
    // image.
    image->release();
    EXPECT_EQ(texture->getResState(), Texture2D::kResLoaded);
    // The padded size and the coordinates are known on the game side before any frame has run. The
    // twin must arrive at the same 128 later.
    EXPECT_EQ(texture->getPixelsWide(), 128);
    EXPECT_FLOAT_EQ(texture->getMaxT(), 0.9375f);
    GLuint name = 0;
    int twinWide = 0;
    // The twin gets its GL name on the render thread, so a frame has to pass before the name can
    // be read.
    runFrameAndWait();
    onRenderThread([&] {
        name = texture->getProxy()->getName();
        twinWide = texture->getProxy()->getPixelsWide();
    });
    EXPECT_NE(name, 0u);
    EXPECT_EQ(twinWide, 128);
    texture->release();
}

TEST_F(Texture2DTest, MipmapLevelsUploadWithMipmapFiltering) {
    GLint minFilter = 0, maxLevel = -1;
    bool mipmaps = false;
    onRenderThread([&] {
        // The levels halve from 8 x 8 to 2 x 2 and take 256, 64 and 16 bytes. The chain stops
        // before 1 x 1.
        std::vector<std::uint8_t> level0(8 * 8 * 4, 255), level1(4 * 4 * 4, 128), level2(2 * 2 * 4, 64);
        const MipmapInfo levels[3] = {{level0.data(), level0.size()}, {level1.data(), level1.size()},
                                      {level2.data(), level2.size()}};
        auto* twin = new Texture2DProxy();
        ASSERT_TRUE(twin->initWithMipmaps(levels, 3, PixelFormat::RGBA8888, 8, 8));
        mipmaps = twin->hasMipmaps();
        minFilter = static_cast<GLint>(twin->getTexParameters().minFilter);
        // This reads whichever 2D texture is bound on the active unit, so it must follow the
        // twin's calls before anything else is bound.
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        twin->release();
    });
    EXPECT_TRUE(mipmaps);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
    // Three levels make 2 the last index. With GL's default maximum level, a chain that ends at 2
    // x 2 would be incomplete and could not be sampled with a mipmap filter.
    EXPECT_EQ(maxLevel, 2);
}

TEST_F(Texture2DTest, RefusedUploadsSayWhyAndKeepTheOldTexture) {
    int noLevels = 0, unknown = 0, compressed = 0, noImage = 0, shortError = 0;
    // This starts as true, and the two names below start unequal, so the expectations fail if the
    // block never reaches its assignments.
    bool shortData = true;
    GLuint before = 0, after = 1;
    onRenderThread([&] {
        auto* twin = new Texture2DProxy();
        const std::uint8_t pixel[4] = {1, 2, 3, 4};
        // A valid upload comes first, so that there is a texture which the refused calls could
        // lose.
        twin->initWithData(pixel, 4, PixelFormat::RGBA8888, 1, 1, {1, 1});
        before = twin->getName();
        twin->initWithMipmaps(nullptr, 0, PixelFormat::RGBA8888, 1, 1);
        // Each error is read straight after its own call, because the twin keeps only the last
        // one.
        noLevels = twin->getLastError();
        twin->initWithData(pixel, 4, static_cast<PixelFormat>(99), 1, 1, {1, 1});
        unknown = twin->getLastError();
        // A device without any compressed format refuses compressed data.
        NoCompressionProbe probe;
        Configuration::getInstance()->gatherGPUInfo(probe);
        // Eight bytes are exactly one 4 x 4 DXT1 block, so the refusal comes from the format and
        // not from the length.
        const std::uint8_t block[8] = {};
        twin->initWithData(block, sizeof block, PixelFormat::S3TC_DXT1, 4, 4, {4, 4});
        compressed = twin->getLastError();
        twin->initWithImage(nullptr, PixelFormat::AUTO, false);
        noImage = twin->getLastError();
        // Four bytes cannot hold a 2 x 2 RGBA image: GL is never asked to read past them.
        shortData = twin->initWithData(pixel, 4, PixelFormat::RGBA8888, 2, 2, {2, 2});
        // A 2 x 2 RGBA image needs 16 bytes. Data that is too short is reported with the same code
        // as a missing level.
        shortError = twin->getLastError();
        after = twin->getName();
        twin->release();
    });
    EXPECT_EQ(noLevels, kTextureNoLevels);
    EXPECT_EQ(unknown, kTextureFormatUnknown);
    EXPECT_EQ(compressed, kTextureCompressedUnsupported);
    EXPECT_EQ(noImage, kTextureNoImage);
    EXPECT_FALSE(shortData);
    EXPECT_EQ(shortError, kTextureNoLevels);
    // An unchanged name shows that none of the five refusals deleted or replaced the GL texture.
    EXPECT_EQ(before, after);
}

TEST_F(Texture2DTest, TheWhiteTextureIsOneOpaqueWhitePixel) {
    GLuint name = 0;
    int wide = 0;
    std::uint8_t pixel[4] = {};
    onRenderThread([&] {
        // The twin makes its GL texture here, so this has to run on the render thread. The caller
        // owns the reference and releases it below.
        Texture2DProxy* white = createWhiteTextureProxy();
        ASSERT_NE(white, nullptr);
        name = white->getName();
        wide = white->getPixelsWide();
        glBindTexture(GL_TEXTURE_2D, name);
        // The read fills all four bytes of the buffer and no more, because the level is 1 x 1. The
        // buffer starts as zeros, so the 255s can only come from GL.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        white->release();
    });
    EXPECT_NE(name, 0u);
    EXPECT_EQ(wide, 1);
    EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{255, 255, 255, 255}));
}

// The remover below captures nothing, so it passes its arguments to the test through these
// globals.
std::string g_removedKey;
const Texture2D* g_removedTexture = nullptr;

TEST_F(Texture2DTest, AnEmptyPathIsAWhiteTextureAndAMissingFileFails) {
    auto* white = new Texture2D();
    ASSERT_TRUE(white->initWithFile("", PixelFormat::AUTO, false, false));
    EXPECT_EQ(white->getResState(), Texture2D::kResLoaded);
    // An empty path gives a 2 x 2 texture, unlike the single pixel of createWhiteTextureProxy.
    EXPECT_EQ(white->getPixelsWide(), 2);
    EXPECT_EQ(white->getPixelFormat(), PixelFormat::RGBA8888);

    Texture2D::setCacheRemover([](const std::string& key, const Texture2D* texture) {
        g_removedKey = key;
        g_removedTexture = texture;
    });
    auto* missing = new Texture2D();
    // A synchronous load reports the failure before it returns: the result is false, the state is
    // failed, and the remover has been called with the path and the texture.
    EXPECT_FALSE(missing->initWithFile("/no/such/texture.png", PixelFormat::AUTO, false, false));
    EXPECT_EQ(missing->getResState(), Texture2D::kResFailed);
    EXPECT_EQ(g_removedKey, "/no/such/texture.png");
    EXPECT_EQ(g_removedTexture, missing);
    // The remover is shared by all textures, so it is taken out before other tests load anything.
    Texture2D::setCacheRemover(nullptr);
    white->release();
    missing->release();
}

TEST_F(Texture2DTest, AnAsynchronousLoadEndsOnTheGameThreadWithItsTwinFilled) {
    auto* texture = new Texture2D();
    // The last argument makes the load asynchronous. True then means only that the load was
    // started; the outcome shows later in the resource state.
    ASSERT_TRUE(texture->initWithFile("", PixelFormat::AUTO, false, true));
    EXPECT_EQ(texture->getReferenceCount(), 2) << "the pending load holds the texture";
    testing::stepUntil([&] { runFrameAndWait(); }, [&] { return texture->getResState() == Texture2D::kResLoaded; });
    EXPECT_EQ(texture->getResState(), Texture2D::kResLoaded);
    EXPECT_EQ(texture->getPixelsWide(), 2);
    // One of the two references was the load's own, and it is gone once the state is loaded. Were
    // it kept, the release below would not free the texture.
    EXPECT_EQ(texture->getReferenceCount(), 1);
    texture->release();
}

TEST_F(Texture2DTest, FilterChangesArePostedOnlyWhenTheyChangeSomething) {
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithFile("", PixelFormat::AUTO, false, false));
    // This runs the tasks of the initial upload, so that they do not blur the count taken below.
    runFrameAndWait();
    texture->setAliasTexParameters();
    // The count is taken after the first change and before any frame, so it includes that change.
    // Repeating the same filters must leave it as it is.
    const std::size_t pending = ThreadTaskManager::getInstance()->renderTaskQueue().pendingCount();
    texture->setAliasTexParameters();
    EXPECT_EQ(ThreadTaskManager::getInstance()->renderTaskQueue().pendingCount(), pending);
    runFrameAndWait();
    GLenum magFilter = 0;
    onRenderThread([&] { magFilter = texture->getProxy()->getTexParameters().magFilter; });
    EXPECT_EQ(magFilter, static_cast<GLenum>(GL_NEAREST));
    texture->release();
}

// A texture's state read straight from GL (the state cache is forgotten afterwards).
struct TextureState {
    GLint minFilter = 0, wrapS = 0, compareMode = 0;
    // A byte cannot be -1, so a state that was never read differs from every real one.
    int firstRed = -1;
    bool operator==(const TextureState&) const = default;
};

// GoogleTest prints a failed comparison with this; without it the struct would appear as raw
// bytes. std::hex stays in force on the stream, so std::dec is needed before the red value.
std::ostream& operator<<(std::ostream& out, const TextureState& s) {
    return out << "min 0x" << std::hex << s.minFilter << " wrap 0x" << s.wrapS << " compare 0x" << s.compareMode
               << std::dec << " red " << s.firstRed;
}

// Must run on the render thread. It reads through unit 0 and leaves that unit active with this
// texture bound, so a wanted binding has to be set up after it.
TextureState readTexture(GLuint name) {
    TextureState state;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &state.minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &state.wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &state.compareMode);
    // The buffer holds 2 x 2 RGBA texels, the size of a texture made from an empty path. A larger
    // texture would overrun it.
    std::uint8_t pixels[2 * 2 * 4] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    state.firstRed = pixels[0];
    // The raw calls above changed the active unit and its binding without telling the state cache.
    // With its old entries it could skip a bind that is now needed.
    GL::invalidateStateCache();
    return state;
}

GLuint boundOnUnit(GLenum unit) {
    GLint name = 0;
    // Selecting the unit changes only which one is active and not what is bound there, so the
    // answer is what the earlier work left.
    glActiveTexture(unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    GL::invalidateStateCache();
    return static_cast<GLuint>(name);
}

// As a draw that sampled two textures leaves it: the texture on unit 0, another on unit 1, and
// unit 1 active.
void bindAsADrawLeftThem(GLuint onUnit0, GLuint onUnit1) {
    // With the cache emptied, both binds below really reach GL. Unit 1 is bound last and so stays
    // active.
    GL::invalidateStateCache();
    GL::bindTexture2DN(0, onUnit0);
    GL::bindTexture2DN(1, onUnit1);
}

TEST_F(Texture2DTest, ChangesReachTheirTextureWhateverUnitADrawLeftActive) {
    // The state of a fresh texture made from an empty path. It is the starting point of both
    // textures and must still be the state of the second one at the end.
    const TextureState white{GL_LINEAR, GL_CLAMP_TO_EDGE, GL_NONE, 255};
    struct Case {
        const char* name;
        std::function<void(Texture2D&)> change;  // on the game thread (it posts to the twin)
        TextureState after;
    };
    // The array is static because the posted upload runs after the lambda that posted it has
    // returned. A static also needs no capture.
    static const std::uint8_t kBlack[4] = {0, 0, 0, 255};
    const Case cases[] = {
        {"parameters", [](Texture2D& t) { t.setTexParameters({GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT}); },
         {GL_NEAREST, GL_REPEAT, GL_NONE, 255}},
        {"alias filters", [](Texture2D& t) { t.setAliasTexParameters(); }, {GL_NEAREST, GL_CLAMP_TO_EDGE, GL_NONE, 255}},
        {"mipmaps", [](Texture2D& t) { t.generateMipmap(); }, {GL_LINEAR_MIPMAP_NEAREST, GL_CLAMP_TO_EDGE, GL_NONE, 255}},
        {"depth compare", [](Texture2D& t) { t.setTexCompareFunc(); },
         {GL_LINEAR, GL_CLAMP_TO_EDGE, GL_COMPARE_REF_TO_TEXTURE, 255}},
        {"sub-image upload",
         [](Texture2D& t) {
             // The task keeps a bare pointer to the twin. That holds because the texture is
             // released only after the later render-thread block has read the result.
             Texture2DProxy* twin = t.getProxy();
             ThreadTaskManager::getInstance()->postRenderTask([twin] { uploadTextureSubImage(*twin, kBlack, 0, 0, 1, 1); });
         },
         {GL_LINEAR, GL_CLAMP_TO_EDGE, GL_NONE, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* changed = new Texture2D();
        auto* other = new Texture2D();
        ASSERT_TRUE(changed->initWithFile("", PixelFormat::AUTO, false, false));
        ASSERT_TRUE(other->initWithFile("", PixelFormat::AUTO, false, false));
        // Both uploads must be done before the names are read on the next line.
        runFrameAndWait();
        const GLuint changedName = changed->getProxy()->getName(), otherName = other->getProxy()->getName();
        onRenderThread([&] {
            EXPECT_EQ(readTexture(changedName), white);
            EXPECT_EQ(readTexture(otherName), white);
            // This comes last in the block, because readTexture leaves unit 0 active and would
            // undo the arrangement.
            bindAsADrawLeftThem(changedName, otherName);
        });
        // Unit 1 is active now and holds the other texture. A change that went to the active unit
        // without binding its own texture first would alter the other one.
        c.change(*changed);
        TextureState changedAfter, otherAfter;
        GLuint onUnit1 = 0;
        onRenderThread([&] {
            // The binding is read before readTexture rebinds anything. No frame is run by hand, so
            // the posted change has to be done by the time this block starts.
            onUnit1 = boundOnUnit(GL_TEXTURE1);
            changedAfter = readTexture(changedName);
            otherAfter = readTexture(otherName);
        });
        EXPECT_EQ(changedAfter, c.after);
        EXPECT_EQ(otherAfter, white);
        EXPECT_EQ(onUnit1, otherName) << "unit 1 keeps the texture the cache holds there";
        changed->release();
        other->release();
    }
}

TEST_F(Texture2DTest, ParametersReadAreTheTexturesOwnWhateverUnitADrawLeftActive) {
    auto* read = new Texture2D();
    auto* other = new Texture2D();
    ASSERT_TRUE(read->initWithFile("", PixelFormat::AUTO, false, false));
    ASSERT_TRUE(other->initWithFile("", PixelFormat::AUTO, false, false));
    // All four values differ from those of a fresh texture, and the two wrap modes differ from
    // each other, so reading the wrong texture or swapping S and T shows.
    read->setTexParameters({GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_MIRRORED_REPEAT});
    runFrameAndWait();
    TexParams params;
    onRenderThread([&] {
        bindAsADrawLeftThem(read->getProxy()->getName(), other->getProxy()->getName());
        // The other texture is on the active unit here, so the twin has to bind itself before it
        // asks GL.
        params = read->getProxy()->getTexParameters();
        GL::invalidateStateCache();
    });
    EXPECT_EQ(std::vector<GLenum>({params.minFilter, params.magFilter, params.wrapS, params.wrapT}),
              std::vector<GLenum>({GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_MIRRORED_REPEAT}));
    read->release();
    other->release();
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(Texture2DTest, TheDummyTextureIsWhiteWithOrWithoutTheRenderersTwin) {
    Texture2DProxy* white = nullptr;
    // The twin is made on the render thread, and the test keeps its reference until the last
    // block.
    onRenderThread([&] { white = createWhiteTextureProxy(); });
    ASSERT_NE(white, nullptr);
    auto* sharing = new Texture2D();
    auto* own = new Texture2D();
    ASSERT_TRUE(sharing->initAsDummy(white));
    // Without a twin to share, the dummy makes one of its own, whose pixel is read back from GL
    // below.
    ASSERT_TRUE(own->initAsDummy(nullptr));
    EXPECT_EQ(sharing->getProxy(), white);
    EXPECT_EQ(own->getResState(), Texture2D::kResLoaded);
    EXPECT_EQ(own->getPixelsWide(), 1);
    runFrameAndWait();
    int references = 0;
    Texture2D* owner = nullptr;
    std::uint8_t pixel[4] = {};
    onRenderThread([&] {
        references = white->getReferenceCount();
        owner = white->getOwner();
        glBindTexture(GL_TEXTURE_2D, own->getProxy()->getName());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    });
    // The two references are the test's own and that of the sharing dummy. The other dummy adds
    // none.
    EXPECT_EQ(references, 2) << "the dummy holds one reference on the renderer's twin";
    EXPECT_EQ(owner, sharing);
    EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{255, 255, 255, 255}));
    sharing->release();
    own->release();
    // The test's own reference, behind the dummies' releases.
    onRenderThread([&] { white->release(); });
}

}  // namespace
}  // namespace engine
