// Colour tables, custom shaders and code, light maps and texture swaps on a sprite's meshes,
// read back from frames: a body cube on the left, an arm cube on the right.
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Log.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/TColorManager.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/3d/MeshProxy.h"
#include "sprite3d/Sprite3DMeshTextureRecord.h"
#include "tests/sprite3d/Sprite3DFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/FreshProcess.h"

namespace engine::testing {
namespace {

// Loads one model whose two nodes draw the same cube part, changes it through the sprite by mesh
// name, and compares the pixels at the centres of the two cubes. body() runs a frame and then
// reads it, while arm() only reads the frame already drawn, so a test calls body() first after a
// change. The arm mostly serves as the control that shows a change stayed on the named mesh. State
// that lives on the render side is read inside onRenderThread, and the queue test also walks the
// raw command buffer to see which records were written.
constexpr float kBodyX = -0.5f, kArmX = 0.6f;
constexpr const char* kColourName = "folder/sub/body";

// The red record's first nine numbers are the first columns of the three colour matrices:
// with no mask they alone decide what each texture channel adds to the colour, which the
// default code keeps (t = v + outColor): the identity doubles it, and a swap adds the
// difference of the swapped channels.
std::array<float, 36> colourValues(std::array<float, 9> columns) {
    // The 36 numbers are three records of twelve, red first and green from index 12. Only the
    // first nine are filled here, and the braces zero the rest, so a record nobody sets adds
    // nothing to the colour.
    std::array<float, 36> values{};
    std::copy(columns.begin(), columns.end(), values.begin());
    return values;
}
// Three numbers per input channel: red's share of the output, then green's, then blue's. With the
// swap, output red is r + (-r + g) = g, green is g + (r - g) = r, and blue stays b, as its column
// is zero.
constexpr std::array<float, 9> kSame{1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr std::array<float, 9> kRedGreenSwapped{-1, 1, 0, 1, -1, 0, 0, 0, 0};

std::string translated(float x) {
    // The text starts with a comma because nodeJson appends it inside the node's object, after the
    // parts. The matrix is column by column, so x is its thirteenth number.
    return R"(, "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, )" + std::to_string(x) + ", 0, 0, 1]";
}

// The model carries second texture coordinates for the sake of the light map test; the other tests
// ignore them.
class Sprite3DColorEffectsTest : public Sprite3DTest {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests use sprite_ without
    // checking it for null.
    void SetUp() override {
        Sprite3DTest::SetUp();
        const std::string png = writeSolidPng("skin.png", 4, 4, 200, 100, 50);
        const std::string nodes = nodeJsonList({nodeJson("body", {"a"}, translated(kBodyX)),
                                                nodeJson("arm", {"a"}, translated(kArmX))});
        sprite_ = show(load(writeModel("dressed.c3t", {nodes, materialJson(textureJson(png, "DIFFUSE")), {"a"}, false, "", true})));
        ASSERT_NE(sprite_, nullptr);
        // Half scale puts the body from -0.5 to 0 and the arm from 0.05 to 0.55 across, so the
        // cubes do not touch. The pixel helpers multiply the node positions by the same 0.5, so
        // the two must change together.
        sprite_->setScale(0.5f);
        setDebugCheckEnabled(true);
    }
    void TearDown() override {
        // Switched off before the base class cleans up, so the setting does not outlast the test.
        setDebugCheckEnabled(false);
        Sprite3DTest::TearDown();
    }
    Pixel body() { return frameAt(kBodyX * 0.5f, 0); }
    Pixel arm() { return pixelAt(kArmX * 0.5f, 0); }
    // Records a failure unless exactly one mesh has the name. With none it returns null, which the
    // callers dereference, so ask only for names in the model.
    Mesh* mesh(const std::string& name) {
        std::vector<Mesh*> found;
        Sprite3D::getMeshArrayByName(sprite_, name, found, false);
        EXPECT_EQ(found.size(), 1u) << name;
        return found.empty() ? nullptr : found[0];
    }
    // The ASSERT leaves only this helper, not the calling test, which goes on after a failure.
    void addColour(const std::string& key, std::array<float, 9> columns) {
        const std::array<float, 36> values = colourValues(columns);
        ASSERT_TRUE(TColorManager::getInstance()->addColor(kColourName, key, values));
    }

    Sprite3D* sprite_ = nullptr;
};

constexpr float kSkin[3] = {200 / 255.0f, 100 / 255.0f, 50 / 255.0f};

TEST_F(Sprite3DColorEffectsTest, TheDefaultCodeRecoloursOnlyTheNamedMeshesInEachModeAndZeroBodiesRemoveIt) {
    ASSERT_TRUE(near(body(), kSkin[0], kSkin[1], kSkin[2]));
    ASSERT_TRUE(near(arm(), kSkin[0], kSkin[1], kSkin[2])) << "the arm is drawn apart from the body";
    // The key is the three body numbers joined by commas, so body1 = 1 with two zeros finds this
    // record and body1 = 2 finds the next one.
    addColour("1,0,0", kRedGreenSwapped);
    addColour("2,0,0", kSame);
    // By the default code: the identity record gives t = 2 x skin, the swap gives (g, r, b).
    const float grey = 2 * (0.2126f * kSkin[0] + 0.7152f * kSkin[1] + 0.0722f * kSkin[2]);
    struct Case {
        int body1, mode;
        float bloom;
        float r, g, b;
    };
    // Mode 0 shows t itself and mode 1 its grey value, about 0.92 here. Mode 2 multiplies t by 1 +
    // bloom: with bloom 0.5 the identity gives 2 x 1.5 = 3 times the skin, (2.35, 1.18, 0.59), and
    // the first two channels clip to 1. The cases follow each other without a reset, so they also
    // show that a new effect replaces the last.
    for (const Case& c : {Case{1, 0, 1.0f, kSkin[1], kSkin[0], kSkin[2]}, Case{2, 1, 1.0f, grey, grey, grey},
                          Case{2, 2, 0.5f, 1.0f, 1.0f, kSkin[2] * 3},
                          Case{1, 2, 1.0f, kSkin[1] * 2, 1.0f, kSkin[2] * 2}}) {
        EXPECT_TRUE(sprite_->setColorEffectEx(kColourName, "", "", c.body1, 0, 0, c.mode, c.bloom));
        EXPECT_TRUE(near(body(), c.r, c.g, c.b)) << "mode " << c.mode << " body1 " << c.body1;
        EXPECT_TRUE(near(arm(), kSkin[0], kSkin[1], kSkin[2])) << "the arm is not named";
    }
    // Zero bodies answer true here although no record has the key 0,0,0, because they mean
    // removal. setColorEffect, which takes script shaders, answers false for them.
    EXPECT_TRUE(sprite_->setColorEffectEx(kColourName, "", "", 0, 0, 0, 0, 1.0f));
    EXPECT_TRUE(near(body(), kSkin[0], kSkin[1], kSkin[2])) << "zero bodies drop the colour parameters";
    // The last part of the path names the mesh and the whole path names the colour table. Each of
    // these two calls has something missing: the first has no such mesh, the second finds the arm
    // but has no table.
    EXPECT_FALSE(sprite_->setColorEffectEx("folder/none", "", "", 1, 0, 0, 0, 1.0f)) << "no mesh named none";
    EXPECT_FALSE(sprite_->setColorEffectEx("other/arm", "", "", 1, 0, 0, 0, 1.0f)) << "no colour table";
}

// A mask texel picks the records of its channels: a green texel takes the green record.
TEST_F(Sprite3DColorEffectsTest, TheEntrysMaskIsSampledAndItsGreenTexelsTakeTheGreenRecord) {
    std::array<float, 36> values = colourValues(kSame);
    // Only the green record swaps, so the picture tells which record was used: the red one gives
    // (1.57, 0.78, 0.39) with red clipped to 1, the green one (0.39, 0.78, 0.20).
    std::copy(kRedGreenSwapped.begin(), kRedGreenSwapped.end(), values.begin() + 12);
    ASSERT_TRUE(TColorManager::getInstance()->addColor(kColourName, "1,0,0", values));
    EXPECT_TRUE(sprite_->setColorEffectEx(kColourName, "", "", 1, 0, 0, 0, 1.0f));
    EXPECT_TRUE(near(body(), 1.0f, kSkin[1] * 2, kSkin[2] * 2)) << "no mask: the red record, here the identity (2 x skin)";
    // writeSolidPng returns the bare file name, which is enough for a model beside the file, but
    // here the folder has to be put in front. The mask is set on the table's entry, and the same
    // effect is then applied again.
    TColorManager::getInstance()->getTColor(kColourName)->setMaskName(test3d::tempFolder() + "/" +
                                                                      writeSolidPng("mask.png", 4, 4, 0, 255, 0));
    EXPECT_TRUE(sprite_->setColorEffectEx(kColourName, "", "", 1, 0, 0, 0, 1.0f));
    EXPECT_TRUE(near(body(), kSkin[1], kSkin[0], kSkin[2])) << "the green record swaps red and green";
}

TEST_F(Sprite3DColorEffectsTest, ScriptShadersGetTheEntrysMatricesModeAndBloomUnderTheClampedKey) {
    const std::string vertex = test3d::writeTempText(
        "tcolor.vsh", "attribute vec4 a_position;\nvoid main() { gl_Position = CC_MVPMatrix * a_position; }\n");
    const std::string fragment = test3d::writeTempText(
        "tcolor.fsh",
        "uniform mat4 m_tcolorGreen;\nuniform int i_mode;\nuniform float f_bloom;\nuniform int i_useTColor;\n"
        "void main() { gl_FragColor = vec4(m_tcolorGreen[0].r, float(i_mode) / 4.0, f_bloom / 4.0 + "
        "float(i_useTColor) * 0.5, 1.0); }\n");
    // (the meshes' own colour effect, posted after the uniforms, sets i_useTColor: no template here)
    std::array<float, 9> marked = kSame;
    marked[3] = 0.5f;  // the green matrix's first number
    addColour("0,0,0", marked);
    // The zero test sees the bodies as passed, before they are clamped: 0, 0, 0 is refused even
    // though its record exists, while -3, 0, 0 below passes and is then clamped to the same key.
    EXPECT_FALSE(sprite_->setColorEffect(kColourName, vertex, fragment, "", "", 0, 0, 0, 2, 1.0f));
    EXPECT_TRUE(near(body(), kSkin[0], kSkin[1], kSkin[2])) << "zero bodies change nothing";
    EXPECT_TRUE(sprite_->setColorEffect(kColourName, vertex, fragment, "", "", -3, 0, 0, 2, 1.0f));
    EXPECT_TRUE(near(body(), 0.5f, 0.5f, 0.25f)) << "key 0,0,0 (any other key gives all ones)";
    EXPECT_TRUE(near(arm(), kSkin[0], kSkin[1], kSkin[2]));
    // A mesh or table that cannot be found and a vertex shader file that does not exist both
    // answer false.
    EXPECT_FALSE(sprite_->setColorEffect("folder/sub/none", vertex, fragment, "", "", 1, 0, 0, 0, 1.0f));
    EXPECT_FALSE(sprite_->setColorEffect(kColourName, "missing.vsh", fragment, "", "", 1, 0, 0, 0, 1.0f));
}

TEST_F(Sprite3DColorEffectsTest, CustomEffectsAndCachedCodeReachTheNamedMeshesOnly) {
    // The answer tells whether there was a state to set, not whether a mesh received it.
    EXPECT_FALSE(sprite_->setCustomEffect("body", nullptr));
    ShaderState* blue = keep(ShaderState::createWithByteArrays(
        "attribute vec4 a_position;\nvoid main() { gl_Position = CC_MVPMatrix * a_position; }",
        "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }", "", "sprite.custom", false, false));
    runFrameAndWait();
    EXPECT_TRUE(sprite_->setCustomEffect("nothing", blue)) << "a state and no mesh still answers true";
    EXPECT_TRUE(sprite_->setCustomEffect("arm", blue));
    EXPECT_TRUE(near(body(), kSkin[0], kSkin[1], kSkin[2]));
    EXPECT_TRUE(near(arm(), 0, 0, 1));

    CapturedErrors errors;
    EXPECT_FALSE(sprite_->setCustomShaderCode("sprite.unknown", "body"));
    EXPECT_TRUE(errors.contains("do not exist shaderCode cache key:sprite.unknown"));
    // This code runs after the default colour is worked out and overwrites outColor, so green
    // shows whatever the texture holds.
    ShaderCodeContainer::addShaderCodesToCache("sprite.green", "", "", "", "outColor.rgb = vec3(0.0, 1.0, 0.0);\n",
                                               nullptr);
    EXPECT_TRUE(sprite_->setCustomShaderCode("sprite.green", "body"));
    EXPECT_TRUE(near(body(), 0, 1, 0));
    ShaderState* uniforms = keep(ShaderState::createWithByteArrays("", "", "", "sprite.uniforms", false, false));
    sprite_->transferShaderStateUniforms(uniforms, "body");
    // Checked on the material and not in the picture, because the state brings no shader code of
    // its own that would change the colour.
    EXPECT_EQ(mesh("body")->getMaterialObj()->getUniformSource(), uniforms);
    sprite_->removeCustomShaderCode("body");
    EXPECT_TRUE(near(body(), kSkin[0], kSkin[1], kSkin[2]));
    // The cache is static and would otherwise carry sprite.green into later tests of the same
    // process.
    ShaderCodeContainer::clearCache();
}

TEST_F(Sprite3DColorEffectsTest, ALightMapThatIsNoPowerOfTwoIsReportedAndStillRepeatsAndItsCodeIsCachedByHash) {
    CapturedErrors errors;
    EXPECT_FALSE(sprite_->setSecondUVTexture("body", nullptr, 1.0f, ""));
    EXPECT_TRUE(errors.contains("setSecondUVTexture\xEF\xBC\x9AlightmapTex is nullptr"));

    // One side is enough to fail the power-of-two test: 64 is a power of two and 100 is not.
    Texture2D* map = keep(TextureCache::getInstance()->addImage(test3d::tempFolder() + "/" +
                                                                writeSolidPng("light.png", 100, 64, 255, 128, 0)));
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(sprite_->setSecondUVTexture("body", map, 1.0f, ""));
    EXPECT_TRUE(errors.contains("Second UV texture:" + map->getPath() + " should POT size!")) << errors.joined();
    EXPECT_TRUE(map->isWrapParamsFixed());
    EXPECT_EQ(mesh("body")->getMaterialObj()->getSecUVTexture(), map);
    // The map multiplies the texture: 200 x 255 / 255 stays 200, 100 x 128 / 255 is about 50, and
    // 50 x 0 is 0.
    EXPECT_TRUE(near(body(), kSkin[0], kSkin[1] * 128 / 255.0f, 0)) << errors.joined();
    EXPECT_TRUE(near(arm(), kSkin[0], kSkin[1], kSkin[2]));
    TexParams params;
    // The lambda fills a local by reference, so this relies on onRenderThread returning only once
    // the lambda has run.
    onRenderThread([&] { params = map->getProxy()->getTexParameters(); });
    EXPECT_EQ(params.wrapS, GLenum(GL_REPEAT));
    EXPECT_EQ(params.wrapT, GLenum(GL_REPEAT));
    EXPECT_EQ(params.minFilter, GLenum(GL_LINEAR));

    const std::string code = "outColor.rgb = vec3(0.0, 0.0, 1.0);\n";
    EXPECT_TRUE(sprite_->setSecondUVTexture("arm", map, 1.0f, code));
    // The minus belongs to the number and is no separator: the name is "key" followed by
    // -1959057692. Any edit to the code text above, even to its line end, gives another hash and
    // needs another number here.
    ShaderCodeContainer* cached = ShaderCodeContainer::getShaderCodeFromCache("key-1959057692");
    ASSERT_NE(cached, nullptr) << "the key is the 32-bit FNV-1a hash of the code as a signed number";
    EXPECT_EQ(mesh("arm")->getMaterialObj()->getSecUVShaderCode(), cached);
    // Both meshes share one map, but the code given for the arm stays with the arm.
    EXPECT_TRUE(near(body(), kSkin[0], kSkin[1] * 128 / 255.0f, 0));
    EXPECT_TRUE(near(arm(), 0, 0, 1));
}

TEST_F(Sprite3DColorEffectsTest, ANullMeshTextureKeepsTheDiffuseTextureButSetsTheTransparency) {
    Texture2D* before = mesh("body")->getDiffuseTexture();
    CapturedErrors errors;
    // The transparency is passed on even when the texture is refused, so a null texture is not a
    // call without effect.
    sprite_->setMeshTexture("body", nullptr, true);
    EXPECT_TRUE(errors.contains("ERROR:mesh:body setTexture nullptr"));
    EXPECT_EQ(mesh("body")->getDiffuseTexture(), before);
    EXPECT_TRUE(mesh("body")->isTransparent());
    sprite_->setMeshTexture("body", solidTexture(0, 255, 0), false);
    EXPECT_FALSE(mesh("body")->isTransparent());
    EXPECT_TRUE(near(body(), 0, 1, 0));
    EXPECT_TRUE(near(arm(), kSkin[0], kSkin[1], kSkin[2]));
}

// The ids of the records written since offset.
std::vector<std::uint16_t> idsSince(const ZQCommandBuffer& buffer, std::uint32_t offset) {
    std::vector<std::uint16_t> ids;
    while (offset < buffer.getUsedSize()) {
        const std::uint16_t id = readCommandHeader(buffer.writtenAt(offset)).id;
        ids.push_back(id);
        // Steps by the size of the record just read. Only registrations and mesh textures are told
        // apart, so offset must lie on a record's start and no other kind of command may have been
        // written after it.
        offset += id == core_command::kRegisterHandler ? RegistrationRecord::kSize : MeshTextureRecord::kSize;
    }
    return ids;
}

TEST_F(Sprite3DColorEffectsTest, QueuedMeshTexturesLandAfterTheFramesTasksAndRegisterTheirRecordOnce) {
    // The record's registration is written once in a process, by whichever test queues first.
    inFreshProcess([this] {
        {
            Texture2D* green = solidTexture(0, 255, 0);
            Texture2D* red = solidTexture(255, 0, 0);
            Texture2D* before = mesh("arm")->getDiffuseTexture();
            // Runs out the commands of the setup, so that what follows starts in a new frame.
            frameAt();
            // The game side writes into one of two buffers, swapped at each frame.
            const ZQCommandBuffer* buffer = director()->getCommandBuffer();
            std::uint32_t start = buffer->getUsedSize();
            sprite_->setMeshTextureInRenderQueue("", nullptr, true);
            EXPECT_EQ(buffer->getUsedSize(), start) << "a null texture writes nothing";
            sprite_->setMeshTextureInRenderQueue("", green, false);
            // An empty name means all meshes: one registration with id 0, then one record for the
            // body and one for the arm.
            EXPECT_EQ(idsSince(*buffer, start), (std::vector<std::uint16_t>{0, 129, 129}));
            // Set after the queued green and still hidden by it, because the queue is carried out
            // after the frame's tasks.
            mesh("body")->setDiffuseTexture(red);  // a task of the same frame
            EXPECT_TRUE(near(body(), 0, 1, 0));
            EXPECT_TRUE(near(arm(), 0, 1, 0));
            EXPECT_EQ(mesh("arm")->getDiffuseTexture(), before) << "only the twin changes";

            // The frame run by body() swapped the buffers, so both the pointer and the start
            // offset must be taken anew.
            buffer = director()->getCommandBuffer();
            start = buffer->getUsedSize();
            sprite_->setMeshTextureInRenderQueue("arm", red, true);
            EXPECT_EQ(idsSince(*buffer, start), (std::vector<std::uint16_t>{129}));
            runFrameAndWait();
            bool transparent = false;
            // The flag is read from the render-side twin, since a queued change leaves the
            // game-side mesh as it was.
            onRenderThread([&] { transparent = mesh("arm")->getProxy()->getMainHolder().material->params.transparent != 0; });
            EXPECT_TRUE(transparent);
        }
        TearDown();
    });
}

// A mesh with a material shows the model's texture through the material's albedo: a queued
// texture replaces that albedo too, so the material sent in the same frame does not bring the
// plain texture back.
TEST_F(Sprite3DColorEffectsTest, AQueuedMeshTextureAlsoReplacesTheAlbedoTheMaterialTookFromTheModel) {
    Texture2D* green = solidTexture(0, 255, 0);
    Texture2D* red = solidTexture(255, 0, 0);
    // Green must win in both orders, which shows that the order of the calls within a frame does
    // not decide the result.
    for (const bool queuedFirst : {false, true}) {
        SCOPED_TRACE(queuedFirst ? "queued first" : "plain first");
        if (queuedFirst) sprite_->setMeshTextureInRenderQueue("body", green, false);
        sprite_->setMeshTexture("body", red, false);  // makes the material, sent with the draw
        if (!queuedFirst) sprite_->setMeshTextureInRenderQueue("body", green, false);
        EXPECT_TRUE(near(body(), 0, 1, 0));
        // Nothing is queued for this second frame, so green must have stayed in the material and
        // not just covered red for one draw.
        EXPECT_TRUE(near(body(), 0, 1, 0)) << "the next frame keeps it";
        EXPECT_TRUE(near(arm(), kSkin[0], kSkin[1], kSkin[2]));
    }
}

}  // namespace
}  // namespace engine::testing
