// The model renderer: where a particle's model stands, its sprites made as particles live and
// kept until reset, the pixels of models under the scene's camera (also from a particle script
// naming a ".mesh"), the renderer's and the system's settings on every sprite and its meshes
// (culling, depth, bloom), and a model that does not load leaving the renderer invisible.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/3d/MaterialObj.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshRenderEffects.h"
#include "particles3d/PUMaterialCache.h"
#include "particles3d/PUParticle3DModelRender.h"
#include "particles3d/PUParticleSystem3D.h"
#include "particles3d/PUScriptCompiler.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DCache.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/engine/3d/MeshDrawSupport.h"
#include "tests/particles3d/HandParticleSystem.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

constexpr float kQuarterTurn = 1.5707963f;

// Builds a unit quaternion in x, y, z, w order from half the angle. A quarter turn thus has z and
// w both near 0.7071.
Quaternion turnAboutZ(float radians) { return {0, 0, std::sin(radians / 2), std::cos(radians / 2)}; }

// The first three columns are the axes turned by the system's and the particle's rotation, then
// scaled by the particle's size over the model's box: 6 / 2 = 3, 2 / 4 = 0.5 and 5 / 1 = 5. A box
// with no depth must give a zero column and not a division by zero. Two quarter turns add up to a
// half turn, so the x axis of size 2 becomes (-2, 0, 0).
TEST(PUModelParticleMatrixTest, RotationScaleAndPositionFollowTheParticle) {
    struct Case {
        const char* name;
        Quaternion system, particle;
        Vec3 box;
        Vec3 size;
        Vec3 xAxis, yAxis, zAxis;  // the matrix's first three columns
    };
    const Case cases[] = {
        {"box to particle size", {}, {}, {2, 4, 1}, {6, 2, 5}, {3, 0, 0}, {0, 0.5f, 0}, {0, 0, 5}},
        {"flat z box", {}, {}, {1, 1, 0}, {3, 3, 3}, {3, 0, 0}, {0, 3, 0}, {0, 0, 0}},
        {"system turn, then the particle's", turnAboutZ(kQuarterTurn), turnAboutZ(kQuarterTurn), {1, 1, 1},
         {2, 1, 1}, {-2, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {"system turn alone", turnAboutZ(kQuarterTurn), {}, {1, 1, 1}, {2, 1, 1}, {0, 2, 0}, {-1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        PUParticle3D particle;
        particle.orientation = c.particle;
        particle.width = c.size.x, particle.height = c.size.y, particle.depth = c.size.z;
        particle.position = {7, 8, 9};
        const Mat4 m = PUModelParticleMatrix(c.system, particle, c.box);
        const Vec3 columns[] = {c.xAxis, c.yAxis, c.zAxis, {7, 8, 9}};
        // The matrix is stored column by column, so column k starts at m[4 * k]. The last column
        // is the particle's position, which the system's rotation must leave alone.
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(m.m[4 * k], columns[k].x, 1e-5f) << c.name << " column " << k;
            EXPECT_NEAR(m.m[4 * k + 1], columns[k].y, 1e-5f) << c.name << " column " << k;
            EXPECT_NEAR(m.m[4 * k + 2], columns[k].z, 1e-5f) << c.name << " column " << k;
        }
    }
}

// The unit cube as a binary model: its mesh "cube", one material without textures and one node.
std::string writeCubeModel(const std::string& name) {
    using test3d::Writer;
    // These sizes describe 3 + 3 + 2 = 8 floats for a vertex and have to match the layout of the
    // vertex data passed in below.
    const std::vector<std::pair<std::string, int>> attributes = {
        {"VERTEX_ATTRIB_POSITION", 3}, {"VERTEX_ATTRIB_NORMAL", 3}, {"VERTEX_ATTRIB_TEX_COORD", 2}};
    test3d::PlainPart part{"cube", cubeArrays().indices, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}};
    const test3d::Bytes mesh = test3d::plainMeshSection(17, attributes, cubeVertices(true), {part});
    const test3d::Bytes box = Writer().u8(1).floats({-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}).bytes;
    Writer material;
    material.u32(1).str("m");
    // With all of these at 1 the material does not tint the model, so a pixel can be expected to
    // show the particle's colour.
    for (int i = 0; i < 15; ++i) material.f32(1);  // colours, shininess, specular factor
    material.u32(0);
    Writer nodes;
    // The node names the mesh part "cube" and the material "m". Both must match the names written
    // above, or the node would refer to nothing.
    nodes.u32(1).str("box").u8(0).mat(Mat4()).u32(1).str("cube").str("m").u32(0).u32(0).u32(0);
    return test3d::writeTemp(name, test3d::c3bFile(0, 17,
                                                   {{Bundle3D::kModelAABB, "box", box},
                                                    {Bundle3D::kMeshes, "m", mesh},
                                                    {Bundle3D::kMaterials, "mat", material.bytes},
                                                    {Bundle3D::kNodes, "n", nodes.bytes}}));
}

// Remembers the nodes a test puts into the scene, so that teardown can take them out again
// whichever way the test ended.
class PUModelRenderTest : public RenderGroupPixels {
protected:
    void TearDown() override {
        // The nodes leave the scene and a frame is drawn without them before the caches are
        // emptied. The base class comes last, because that frame still needs what it set up.
        for (Node* node : shown_) node->removeFromParent();
        drawFrames(1);
        PUScriptCompiler::getInstance()->purge();
        PUMaterialCache::getInstance()->purge();
        Sprite3DCache::getInstance()->removeAllSpriteData();
        RenderGroupPixels::TearDown();
    }
    static std::string whitePng() {
        const std::string path = test3d::tempFolder() + "/white.png";
        // Sixteen opaque white pixels of four bytes: multiplied with white, a particle's colour
        // comes out unchanged.
        savePng(path, std::vector<std::uint8_t>(4 * 4 * 4, 255), 4, 4);
        return path;
    }
    HandSystem* show(PURender* render, std::uint32_t quota = 8) {
        HandSystem* system = HandSystem::create(quota);
        system->setRender(render);
        showNode(system);
        return system;
    }
    void showNode(Node* node) {
        scene_->addChild(node);
        shown_.push_back(node);
    }

    // Plain pointers that are used at teardown, so a test must not remove a shown node by itself.
    std::vector<Node*> shown_;
};

TEST_F(PUModelRenderTest, ModelsShowEachParticleInItsColourAndSpritesOutliveTheirParticles) {
    PUParticle3DModelRender* render = PUParticle3DModelRender::create(writeCubeModel("shown.c3b"), whitePng());
    ASSERT_NE(render, nullptr);
    EXPECT_TRUE(render->isAutoRotate());
    HandSystem* system = show(render);
    system->add({20, 24, 0}, 12, {1, 0, 0, 1});
    PUParticle3D* blue = system->add({46, 24, 0}, 8, {0, 0, 1, 1});
    drawFrames(3);
    EXPECT_EQ(readPixel(20, 24), kRed);
    // The red cube is 12 wide around (20, 24) and reaches 6 to each side, so a point 5 off in both
    // directions is still covered.
    EXPECT_EQ(readPixel(25, 29), kRed);
    EXPECT_EQ(readPixel(46, 24), kBlue);
    EXPECT_EQ(readPixel(46, 30), kBlack) << "8 wide: nothing 6 above the centre";
    EXPECT_EQ(readPixel(32, 24), kBlack);
    ASSERT_EQ(render->getSprites().size(), 2u);
    // The size comes from the model's own box, the unit cube, and not from the particles, whose
    // widths differ.
    EXPECT_EQ(render->getSpriteSize(), (Vec3{1, 1, 1}));

    // The lifetime is set to zero first because the pool is then asked to put away the particles
    // that have expired.
    blue->timeToLive = 0;
    system->getParticlePool().lockExpired();
    drawFrames(2);
    EXPECT_EQ(readPixel(46, 24), kBlack) << "a sprite without a particle is not drawn";
    EXPECT_EQ(readPixel(20, 24), kRed);
    EXPECT_EQ(render->getSprites().size(), 2u) << "kept for later particles";

    // Two particles join the one still alive, and one unused sprite is left over. One newcomer
    // takes it and the other gets a new sprite, so there are 3 and not 4.
    system->add({46, 24, 0}, 8, {0, 1, 0, 1});
    system->add({36, 10, 0}, 6, {0, 0, 1, 1});
    drawFrames(2);
    EXPECT_EQ(readPixel(46, 24), kGreen);
    EXPECT_EQ(readPixel(36, 10), kBlue);
    EXPECT_EQ(render->getSprites().size(), 3u);

    // Reset drops the sprites but not the particles, so the next render has to make one again for
    // each of the three.
    render->reset();
    EXPECT_TRUE(render->getSprites().empty());
    drawFrames(2);
    EXPECT_EQ(render->getSprites().size(), 3u) << "made again by the next render";
    EXPECT_EQ(readPixel(20, 24), kRed);
}

TEST_F(PUModelRenderTest, AModelThatDoesNotLoadMakesTheRendererInvisibleUntilTheSystemStarts) {
    // Creation succeeds with a missing file. The failure shows once a frame with a particle has
    // been drawn, which is why the visibility is checked after that.
    PUParticle3DModelRender* render = PUParticle3DModelRender::create(test3d::tempFolder() + "/none.c3b");
    ASSERT_NE(render, nullptr);
    HandSystem* system = show(render, 3);
    system->add({20, 24, 0}, 12, {1, 0, 0, 1});
    drawFrames(2);
    EXPECT_FALSE(render->isVisible());
    EXPECT_TRUE(render->getSprites().empty());
    EXPECT_EQ(readPixel(20, 24), kBlack);
    // A start makes the renderer visible again, so one failed load does not hide it for good.
    render->notifyStart();
    EXPECT_TRUE(render->isVisible());
}

TEST_F(PUModelRenderTest, TheRenderersAndTheSystemsSettingsReachEverySprite) {
    PUParticle3DModelRender* render = PUParticle3DModelRender::create(writeCubeModel("settings.c3b"), whitePng());
    HandSystem* system = show(render);
    // The settings are made before there are any sprites, so they have to be kept and passed on
    // when the first frame creates them.
    system->setBlendFunc({GL_ONE, GL_ONE});
    system->setCameraMask(3, true);
    render->setGlobalZOrder(3);
    render->setCheckAABBVisible(false);
    render->setDepthTest(false);
    render->setDepthWrite(true);
    // Channels are truncated to bytes and wrap: 1.2 is 306, byte 50.
    system->add({20, 24, 0}, 12, {1.2f, 0.5f, 0, 0.25f});
    system->add({46, 24, 0}, 8, {0, 0, 1, 1});
    drawFrames(1);
    ASSERT_EQ(render->getSprites().size(), 2u);
    const Sprite3D* first = render->getSprites()[0];
    EXPECT_EQ(first->getColor(), (Color3B{50, 127, 0}));
    // Opacity is cut off in the same way and not rounded: 0.25 * 255 = 63.75 gives 63, as 0.5 *
    // 255 = 127.5 gives 127 for green.
    EXPECT_EQ(first->getOpacity(), 63);
    for (const Sprite3D* sprite : render->getSprites()) {
        EXPECT_EQ(sprite->getGlobalZOrder(), 3);
        EXPECT_EQ(sprite->getCameraMask(), 3);
        EXPECT_FALSE(sprite->isAABBCulling());
        EXPECT_EQ(sprite->getBlendFunc().src, GLenum(GL_ONE));
        EXPECT_EQ(sprite->getBlendFunc().dst, GLenum(GL_ONE));
        for (const Mesh* mesh : sprite->getMeshes()) {
            const MaterialParamData params = mesh->getMaterialObj()->getParams();
            // Nothing in this test asked for culling to be off, so the renderer must do that by
            // itself.
            EXPECT_FALSE(params.cullFaceEnabled);
            EXPECT_FALSE(params.depthTest);
            EXPECT_TRUE(params.forceDepthWrite);
        }
    }
    // Bloom alone switches the meshes' bloom; any other bits leave it.
    struct FlagStep {
        void (PURender::*change)(std::uint16_t);
        std::uint16_t bits;
        bool bloomAfter;
    };
    // The steps build on each other and their order matters: bloom is still on from the second
    // step when the third clears another bit, and the last step needs it on in order to switch it
    // off.
    const FlagStep flagSteps[] = {
        {&PURender::enableRenderFlag, particle_render_flag::kBloom | particle_render_flag::kRefraction, false},
        {&PURender::enableRenderFlag, particle_render_flag::kBloom, true},
        {&PURender::disableRenderFlag, particle_render_flag::kRefraction, true},
        {&PURender::disableRenderFlag, particle_render_flag::kBloom, false},
    };
    int step = 0;
    for (const FlagStep& flagStep : flagSteps) {
        (render->*flagStep.change)(flagStep.bits);
        std::vector<bool> blooms;
        // The effect settings are read through the mesh's proxy on the render thread. The lambda
        // fills a local vector by reference, so the call must have finished before the comparison
        // below.
        onRenderThread([&] {
            for (const Sprite3D* sprite : render->getSprites())
                for (const Mesh* mesh : sprite->getMeshes()) {
                    const MeshRenderEffects* effects = mesh->getProxy()->getEffectSettings();
                    // The effects, or their bloom part, may be null, and that counts as bloom
                    // being off. Two entries are expected: two sprites with one mesh each.
                    blooms.push_back(effects && effects->bloom && (effects->bloom->flags & MeshBloomSettings::kOn));
                }
        });
        EXPECT_EQ(blooms, std::vector<bool>(2, flagStep.bloomAfter)) << "step " << step++;
    }

    // The sprites exist by now, so these two setters must reach them at once. No frame is drawn
    // before the check.
    render->setGlobalZOrder(5);
    render->setDrawOrderKey(0x01000007);
    for (const Sprite3D* sprite : render->getSprites()) {
        EXPECT_EQ(sprite->getGlobalZOrder(), 5);
        EXPECT_EQ(sprite->getDrawOrderKey(), 0x01000007u);
    }
    system->setCameraMask(5, true);  // taken at the next render
    drawFrames(1);
    for (const Sprite3D* sprite : render->getSprites()) EXPECT_EQ(sprite->getCameraMask(), 5);

    // A clone takes over the file names but none of the sprites, so the two renderers never share
    // a node.
    PURender* copy = render->clone();
    ASSERT_NE(copy, nullptr);
    auto* model = dynamic_cast<PUParticle3DModelRender*>(copy);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getModelFile(), render->getModelFile());
    EXPECT_EQ(model->getTextureFile(), render->getTextureFile());
    EXPECT_TRUE(model->getSprites().empty());
}

TEST_F(PUModelRenderTest, AnEntityRendererOfAParticleScriptDrawsItsMeshAsABinaryModel) {
    // Script, material, texture and model share one folder because the script and the material
    // name their files without a path.
    const std::filesystem::path folder = std::filesystem::path(test3d::tempFolder()) / "entity";
    std::filesystem::create_directories(folder);
    // The script will ask for "rock.mesh" while the file on disk is "rock.c3b", so the model is
    // found only if the extension is exchanged. Overwriting lets the test run again in a folder
    // that is still there.
    std::filesystem::copy_file(writeCubeModel("rock.c3b"), folder / "rock.c3b",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(whitePng(), folder / "white.png", std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folder / "fx.material") << "material Rock\n{\n technique\n {\n  pass\n  {\n"
                                             "   texture_unit\n   {\n    texture white.png\n   }\n  }\n }\n}\n";
    // Zero velocity keeps the particles on the system's position and a lifetime of 100 keeps them
    // alive for the whole test, so the pixels do not depend on when they were emitted.
    std::ofstream(folder / "fx.pu") << "system fx\n{\n technique rocks\n {\n  visual_particle_quota 4\n"
                                       "  material Rock\n  default_particle_width 10\n  default_particle_height 10\n"
                                       "  default_particle_depth 10\n  renderer Entity\n  {\n   mesh_name rock.mesh\n  }\n"
                                       "  emitter Point one\n  {\n   emission_rate 100\n   time_to_live 100\n"
                                       "   velocity 0\n   colour 0 1 0 1\n  }\n }\n}\n";
    PUParticleSystem3D* system = PUParticleSystem3D::create();
    ASSERT_TRUE(system->initWithFilePathAndMaterialPath((folder / "fx.pu").string(), (folder / "fx.material").string()));
    // The technique becomes a child system, and the renderer belongs to that child and not to the
    // outer system.
    ASSERT_EQ(system->getChildrenCount(), 1u);
    auto* technique = static_cast<PUParticleSystem3D*>(system->getChildren()[0]);
    auto* render = dynamic_cast<PUParticle3DModelRender*>(technique->getRender());
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->getModelFile(), (folder / "rock.c3b").string());
    system->setPosition(30, 24);
    showNode(system);
    system->startParticleSystem();
    // Frames run on the clock: wait until the emitter's first particle has been drawn.
    ASSERT_TRUE(stepUntil([&] { drawFrames(1); }, [&] { return !render->getSprites().empty(); }));
    drawFrames(2);
    EXPECT_EQ(readPixel(30, 24), kGreen);
    // The cube is 10 wide around (30, 24): a point 4 off in both directions is inside it, and one
    // 8 above the centre is outside.
    EXPECT_EQ(readPixel(34, 28), kGreen);
    EXPECT_EQ(readPixel(30, 32), kBlack);
}

}  // namespace
}  // namespace engine::testing
