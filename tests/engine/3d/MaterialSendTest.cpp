// Material sends to a mesh twin's holder chain (a recording stand-in for the twin), run without
// a render thread: the posted tasks run when the test flushes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/3d/MaterialObj.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/MaterialHolderChain.h"
#include "engine/renderer/MaterialHolderRT.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCube.h"
#include "tests/support/CapturedErrors.h"

namespace engine {
namespace {

// Sends material chains to a recording mesh and checks which holders arrive, with what values, and
// when nothing is sent at all. A send posts tasks for the render side, and they take effect only
// when this function flushes them, so each test flushes between sending and looking. The first
// pass fills the mesh's own holder and later passes are appended behind it, while a send record
// passed along with the head lets unchanged sends be skipped. Clean-up follows the same rule:
// pending tasks run before the holders they may touch are emptied.
void runRenderTasks() { ThreadTaskManager::getInstance()->flushRenderThread(); }

// The caller owns the returned reference and has to release it. The proxy is made here because the
// tests compare what a holder received with getProxy().
Texture2D* makeTexture() {
    auto* texture = new Texture2D();
    texture->initProxy();
    return texture;
}

// The mesh and its twin in one: textures by usage, the holder chain as a send leaves it.
struct RecordingMesh : MaterialReceiver, MaterialHolderChain {
    Texture2D* diffuse = nullptr;
    Texture2D* normalMap = nullptr;
    // Receives the first pass of a chain; the passes after it go to the vector below, in chain
    // order.
    MaterialHolderRT own;
    std::vector<std::unique_ptr<MaterialHolderRT>> appended;
    // Goes up once for each send that gets through, however many passes it has, so an unchanged
    // number means the send was skipped.
    int restarts = 0;
    std::uint8_t pbr = 0;
    bool rebuild = false;

    // Usages other than diffuse and normal give null, as do these two until a test sets them.
    Texture2D* getTexture(int usage) const override {
        return usage == kUsageDiffuse ? diffuse : usage == kUsageNormal ? normalMap : nullptr;
    }
    // The mesh is its own chain. The interface asks for it through a const method but hands out a
    // mutable pointer, hence the cast.
    MaterialHolderChain* getHolderChain() const override { return const_cast<RecordingMesh*>(this); }
    MaterialHolderRT* restartHolders(std::uint8_t pbrUsed, bool rebuildPrograms) override {
        ++restarts;
        // Emptied before the first pass is written, so the passes that follow replace the earlier
        // ones instead of piling up behind them.
        appended.clear();
        pbr = pbrUsed;
        rebuild = rebuildPrograms;
        return &own;
    }
    // Takes ownership: the holder is deleted when the vector is cleared by the next restart or at
    // tear-down.
    void appendHolder(MaterialHolderRT* holder) override { appended.emplace_back(holder); }
    GLProgramState* getGLProgramState() override { return nullptr; }
};

class MaterialSend : public ::testing::Test {
protected:
    void TearDown() override {
        // Tasks still pending may refer to the holders, so they run before those are emptied.
        runRenderTasks();
        mesh.own.reset();
        mesh.appended.clear();
        // What the test released ends before the cached shader codes it holds: the tests after
        // this one in the same process find nothing of it left.
        getDeleteQueue().purge();
        getGameScheduler()->update(0);
        ShaderCodeContainer::clearCache();
        // Runs whatever the steps above have posted, leaving no task queued for the next test.
        runRenderTasks();
    }
    // Flushes straight away, so the mesh can be inspected on the next line. With resend set, the
    // chain goes out even if nothing changed.
    void send(MaterialObj& head, bool resend = false) {
        head.sendChain(mesh, record, resend);
        runRenderTasks();
    }

    RecordingMesh mesh;
    // Remembers what was last sent, so it belongs to one head and one mesh; another pair needs a
    // record of its own.
    MaterialSendRecord record;
};

TEST_F(MaterialSend, TheFirstPassRestartsTheChainAndEveryLaterPassAppendsOne) {
    MaterialObj material;
    material.enableFog(true);
    material.setOutlineEffect(true, 0.5f, {10, 20, 30, 255}, true, true, 0);
    const float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f}, direction[3] = {0, -1, 0};
    material.setGroundShadow(true, colour, direction, 2.5f, 3, -4);
    auto* next = new MaterialObj();
    next->enableAlphaTest(true);
    material.setNextMaterialObj(next);
    // The chain holds its own reference by now, which keeps the pointer valid for the change made
    // further down.
    next->release();

    send(material);
    EXPECT_EQ(mesh.restarts, 1);
    EXPECT_TRUE(mesh.rebuild);
    EXPECT_EQ(mesh.own.params.fog, 1);
    // Outline, ground shadow and the attached material, in that order; the head's own values went
    // to mesh.own.
    ASSERT_EQ(mesh.appended.size(), 3u);
    auto* outline = dynamic_cast<MaterialHolderOutline*>(mesh.appended[0].get());
    ASSERT_NE(outline, nullptr);
    EXPECT_FLOAT_EQ(outline->width, 0.5f);
    EXPECT_EQ(outline->color, (Rgba8{10, 20, 30, 255}));
    EXPECT_EQ(outline->keepDisplayWidth, 1);
    EXPECT_EQ(outline->typeFlags, MaterialObj::kTypeOutline);
    auto* ground = dynamic_cast<MaterialHolderGroundShadow*>(mesh.appended[1].get());
    ASSERT_NE(ground, nullptr);
    EXPECT_FLOAT_EQ(ground->shadowColor[3], 0.4f);
    EXPECT_FLOAT_EQ(ground->lightDir[1], -1);
    EXPECT_FLOAT_EQ(ground->groundHeight, 2.5f);
    EXPECT_EQ(ground->offsetX, 3);
    EXPECT_EQ(ground->offsetZ, -4);
    EXPECT_EQ(mesh.appended[2]->params.alphaTest, 1);

    // A change of the last pass alone sends the whole chain again, mirrored, not added.
    next->enableAlphaTest(false);
    send(material);
    EXPECT_EQ(mesh.restarts, 2);
    ASSERT_EQ(mesh.appended.size(), 3u);
    EXPECT_EQ(mesh.appended[2]->params.alphaTest, 0);
}

TEST_F(MaterialSend, UnchangedValuesSendNothingAndUniformsAloneKeepThePrograms) {
    MaterialObj material;
    send(material);
    ASSERT_EQ(mesh.restarts, 1);
    // Both values are the defaults already, so the counter stays put and the send below is
    // skipped.
    material.enableFog(false);
    material.setCullFaceMode(0);
    send(material);
    EXPECT_EQ(mesh.restarts, 1);

    auto* state = new ShaderState();
    state->initWithEmptyProgram();
    // The program set-up may have posted render tasks; they are run before the state's uniforms
    // are used.
    runRenderTasks();
    material.transferShaderStateUniforms(state);
    // A null state is accepted and does not cancel the transfer before it: the send still goes
    // out, with the rebuild flag off because only uniforms changed.
    material.transferShaderStateUniforms(nullptr);
    send(material);
    EXPECT_EQ(mesh.restarts, 2);
    EXPECT_FALSE(mesh.rebuild);
    // A re-send asked for by the mesh goes even without a change.
    send(material, true);
    EXPECT_EQ(mesh.restarts, 3);
    state->release();
}

// Unchanged frames skip the chain walk; a later change of a pass two chains share, or of the
// uniforms of a pass, still reaches each head on its next send, and only then.
TEST_F(MaterialSend, AChangeAfterUnchangedFramesReachesEveryChainOfThePass) {
    MaterialObj first, second;
    auto* shared = new MaterialObj();
    first.setNextMaterialObj(shared);
    second.setNextMaterialObj(shared);
    shared->release();
    RecordingMesh other;
    // Each chain compares against its own record. With a shared one, the first send would use up
    // the change and the second mesh would miss it.
    MaterialSendRecord otherRecord;
    auto sendBoth = [&] {
        first.sendChain(mesh, record, false);
        second.sendChain(other, otherRecord, false);
        runRenderTasks();
    };
    // Both heads restarted their holders this many times.
    auto expectRestarts = [&](int n) {
        EXPECT_EQ(mesh.restarts, n);
        EXPECT_EQ(other.restarts, n);
    };
    sendBoth();
    expectRestarts(1);
    for (int frame = 0; frame < 3; ++frame) sendBoth();
    expectRestarts(1);

    // Made on the shared pass and not on either head, so both chains have to notice it for
    // themselves.
    shared->enableAlphaTest(true);
    sendBoth();
    expectRestarts(2);
    ASSERT_EQ(mesh.appended.size(), 1u);
    ASSERT_EQ(other.appended.size(), 1u);
    EXPECT_EQ(mesh.appended[0]->params.alphaTest, 1);
    EXPECT_EQ(other.appended[0]->params.alphaTest, 1);
    // The change was taken in by the previous round, so a further round sends nothing.
    sendBoth();
    expectRestarts(2);

    shared->bumpUniformsVersion(true);
    sendBoth();
    expectRestarts(3);
    EXPECT_FALSE(mesh.rebuild);
    EXPECT_FALSE(other.rebuild);
    // A re-send asked for goes on an unchanged chain.
    first.sendChain(mesh, record, true);
    runRenderTasks();
    EXPECT_EQ(mesh.restarts, 4);
}

TEST_F(MaterialSend, PassesUseTheModelTexturesUnlessTheyHaveTheirOwn) {
    mesh.diffuse = makeTexture();
    mesh.normalMap = makeTexture();
    Texture2D* own = makeTexture();
    Texture2D* paraboloid = makeTexture();
    MaterialObj modelTextured;
    // No texture is set on the material, so by default it takes both maps from the mesh.
    send(modelTextured);
    EXPECT_EQ(mesh.own.albedo, mesh.diffuse->getProxy());
    EXPECT_EQ(mesh.own.normal, mesh.normalMap->getProxy());
    EXPECT_EQ(mesh.own.params.hasEnvMap, 0);

    MaterialObj textured;
    // The model texture is allowed here too, but a texture of the material's own wins over it.
    textured.setAlbedoParams(true, own, {255, 255, 255, 255});
    // With the model texture refused and none given, the holder ends up without a normal map,
    // although the mesh has one.
    textured.setNormalTexture(nullptr, 1.0f, false);
    textured.setEnvDualParaboloidMap(paraboloid, 0.5f);
    // A different head now writes to the same mesh; the fixture's record describes the previous
    // one.
    MaterialSendRecord fresh;
    textured.sendChain(mesh, fresh, false);
    runRenderTasks();
    EXPECT_EQ(mesh.own.albedo, own->getProxy());
    EXPECT_EQ(mesh.own.normal, nullptr);
    EXPECT_EQ(mesh.own.paraboloid, paraboloid->getProxy());
    EXPECT_EQ(mesh.own.params.hasEnvMap, 1);
    EXPECT_EQ(mesh.own.typeFlags, MaterialObj::kTypeOrdinary | MaterialHolderRT::kTypeEnvMap);

    // A cube map takes the paraboloid's place; either marks the environment.
    auto* cube = new TextureCube();
    cube->initProxy();
    textured.setEnvCubeMap(cube, 0.25f);
    textured.sendChain(mesh, fresh, false);
    runRenderTasks();
    EXPECT_EQ(mesh.own.paraboloid, nullptr);
    EXPECT_EQ(mesh.own.envCube, cube->getProxy());
    EXPECT_EQ(mesh.own.params.hasEnvMap, 1);
    EXPECT_EQ(mesh.own.params.envMix, 0.25f);
    EXPECT_EQ(mesh.own.typeFlags, MaterialObj::kTypeOrdinary | MaterialHolderRT::kTypeEnvMap);
    // The holder lets go of the proxies before the textures behind them are released.
    mesh.own.reset();
    // The cast gives all list elements the same pointer type, without which the braced list does
    // not compile in a range-for.
    for (Texture2D* t : {mesh.diffuse, mesh.normalMap, own, paraboloid, static_cast<Texture2D*>(cube)}) t->release();
}

TEST_F(MaterialSend, HoldersKeepTheirOwnCopyOfCustomCodeAndItsUniforms) {
    ShaderCodeContainer::addShaderCodesToCache("glow", "", "", "", "outColor.rgb *= 2.0;\n", nullptr);
    ShaderCodeContainer* glow = ShaderCodeContainer::getShaderCodeFromCache("glow");
    auto* source = new ShaderState();
    source->initWithEmptyProgram();
    runRenderTasks();
    // Set on the source only; the check further down looks for it by name in the holder's copy.
    source->getProgramState()->setUniformFloat("u_glow", 0.75f);

    MaterialObj material;
    material.setCustomShaderCode("glow");
    EXPECT_EQ(material.getCustomShaderCode(), glow);
    material.transferShaderStateUniforms(source);
    send(material);
    ASSERT_NE(mesh.own.customCode, nullptr);
    // The holder gets a container of its own whose parent is the cached one. Uniforms can
    // therefore differ between holders that use the same code.
    EXPECT_NE(mesh.own.customCode, glow->getProxy());
    EXPECT_EQ(mesh.own.customCode->getParent(), glow->getProxy());
    EXPECT_EQ(mesh.own.customCode->fragCode, "outColor.rgb *= 2.0;\n");
    ASSERT_NE(mesh.own.customCode->getProgramState(), nullptr);
    const UniformValue* copied = mesh.own.customCode->getProgramState()->getUniformValue("u_glow");
    ASSERT_NE(copied, nullptr);

    // Capturing starts only here, so the counts cover just the two failing lookups.
    testing::CapturedErrors errors;
    // An unknown key does more than log: it clears the code set earlier, so "glow" is no longer
    // attached afterwards.
    material.setCustomShaderCode("missing");
    material.setSecUVTexture(nullptr, 1.0f, "absent");
    EXPECT_EQ(material.getCustomShaderCode(), nullptr);
    EXPECT_EQ(material.getSecUVShaderCode(), nullptr);
    EXPECT_EQ(errors.count("do not exist shaderCode cache key:missing"), 1);
    EXPECT_EQ(errors.count("ERROR: MaterialObj::setSecUVTexture do not exist shaderCode cache key:absent"), 1);
    mesh.own.reset();
    source->release();
}

TEST_F(MaterialSend, OutlineAndGroundShadowPassesRefuseToGoFirst) {
    MaterialObjOutline outline;
    MaterialObjGroundShadow ground;
    testing::CapturedErrors errors;
    // Called directly instead of through a head, which is how these passes come to be first.
    outline.transferMaterialObjParamToRT(false, mesh, true);
    ground.transferMaterialObjParamToRT(false, mesh, true);
    runRenderTasks();
    // The escapes spell one non-ASCII character of the message as UTF-8 bytes and must match it
    // exactly. A hex escape runs on for as long as hex digits follow; here the "s" ends it.
    EXPECT_EQ(errors.count("ERROR: MaterialObjOutline transferMaterialObjParamToRT\xEF\xBC\x9Ashould not be the first Pass!"), 1);
    EXPECT_EQ(errors.count("ERROR: MaterialObjGroundShadow transferMaterialObjParamToRT\xEF\xBC\x9Ashould not be the first Pass!"), 1);
    // Refusing means that the mesh stays untouched: its holders are not restarted and nothing is
    // appended.
    EXPECT_EQ(mesh.restarts, 0);
    EXPECT_TRUE(mesh.appended.empty());
}

}  // namespace
}  // namespace engine
