// Cubes from model files drawn by a node as a 3D sprite draws its meshes, seen in frames as a
// user sees them: unlit and textured, and lit by each kind of light against CPU Lambert values.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/2d/SceneServices.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshSkin.h"
#include "engine/3d/Pass.h"
#include "engine/image/Image.h"
#include "engine/renderer/GLStateCache.h"
#include "tests/engine/3d/MeshDrawSupport.h"
#include "tests/engine/3d/MeshFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// A cube writer and its label. The writer takes a file name and whether to write normals, and
// returns what loadCube needs to load the file.
struct CubeFile {
    const char* what;
    std::string (*write)(const std::string&, bool);
};
// Both formats go through the same checks, so a difference between the two loaders shows up under
// the file's label.
const CubeFile kCubeFiles[] = {{"c3t", &writeCubeC3t}, {"c3b", &writeCubeC3b}};

TEST_F(MeshDrawTest, ATexturedCubeFromEitherFileDrawsItsTexture) {
    for (const CubeFile& file : kCubeFiles) {
        SCOPED_TRACE(file.what);
        Mesh* cube = loadCube(file.write(std::string("textured.") + file.what, true));
        ASSERT_NE(cube, nullptr);
        cube->setDiffuseTexture(solidTexture(200, 100, 50));
        // Unlit, so the texture's colour has to reach the screen unchanged.
        node_->lit = false;
        EXPECT_TRUE(near(frameAt(), 200 / 255.0f, 100 / 255.0f, 50 / 255.0f));
        EXPECT_TRUE(near(frameAt(0.75f, 0.75f), 0, 0, 0)) << "outside the cube";
        // Hidden rather than removed, so that the cube of the next format is seen alone.
        cube->setVisible(false);
    }
}

// The light direction (0, -0.6, -0.8) has length 1, and a face looking along +z receives 0.8 of
// it. The ambient part is 51 * 0.5 / 255 = 0.1. Together that is 0.9 for red, about 0.50 for green
// (128 / 255) and about 0.30 for blue (64 / 255).
TEST_F(MeshDrawTest, ADirectionalLightGivesLambertOverTheAmbientLight) {
    for (const CubeFile& file : kCubeFiles) {
        SCOPED_TRACE(file.what);
        Mesh* cube = loadCube(file.write(std::string("lit.") + file.what, true));
        ASSERT_NE(cube, nullptr);
        // A white texture leaves the light's own colour as the result.
        cube->setDiffuseTexture(solidTexture(255, 255, 255));
        BaseLight* sun = addLight(LightType::Directional, 255, 128, 64);
        sun->setDirection({0, -0.6f, -0.8f});
        BaseLight* fill = addLight(LightType::Ambient, 51, 51, 51, 0.5f);
        const float ambient = 51 * 0.5f / 255.0f;
        EXPECT_TRUE(near(frameAt(), ambient + 0.8f, ambient + 0.8f * 128 / 255.0f, ambient + 0.8f * 64 / 255.0f));
        cube->setVisible(false);
        // Both lights go before the next format is drawn, otherwise they would add up.
        scene_->removeLight(sun);
        scene_->removeLight(fill);
    }
}

// The draw depends on the lights and the palette, so their records have to come first. Both are
// sent on demand: the second call finds no change and no new palette request and writes the draw
// alone.
TEST_F(MeshDrawTest, OneMeshsRecordsComeAsLightsPaletteDrawAndNoneWhileHidden) {
    Mesh* cube = loadCube(writeCubeC3b("order.c3b", true));
    Bone3D* bone = Bone3D::create("root");
    bone->setWorldMat(Mat4::translation(1, 2, 3));
    cube->setSkin(MeshSkin::create({bone}, {}), false);
    addLight(LightType::Directional, 255, 255, 255);
    // A palette is sent on request, and one drawing uses the request up.
    cube->setPaletteRequest(true);
    std::vector<SeenMeshRecord> records = drawRecords(cube);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].id, mesh_command::kMeshSetLights);
    EXPECT_EQ(records[1].id, mesh_command::kMeshSetMatrixPalette);
    // One bone takes three rows of four floats, with the translation in the fourth column. For a
    // translation by (1, 2, 3) the first row is therefore 1, 0, 0, 1.
    EXPECT_EQ(records[1].rows, 3u);
    float row0[4] = {};
    // Copied out, since the bytes of a record need not be aligned for floats.
    std::memcpy(row0, records[1].bytes + MeshSetMatrixPaletteRecord::kPalette, sizeof row0);
    EXPECT_EQ((std::vector<float>(row0, row0 + 4)), (std::vector<float>{1, 0, 0, 1})) << "first row of the world matrix";
    EXPECT_EQ(records[2].id, mesh_command::kMeshDraw);
    EXPECT_EQ(records[2].bytes[MeshDrawRecord::kLit], 1);
    EXPECT_EQ(records[2].bytes[MeshDrawRecord::kLightsChanged], 1);

    records = drawRecords(cube);
    ASSERT_EQ(records.size(), 1u) << "nothing changed: the draw alone";
    EXPECT_EQ(records[0].bytes[MeshDrawRecord::kLightsChanged], 0);
    cube->setVisible(false);
    // Requested again so that the empty result comes from the hidden state and not from a lack of
    // anything to send.
    cube->setPaletteRequest(true);
    EXPECT_TRUE(drawRecords(cube).empty()) << "a hidden mesh writes nothing";
}

// A skin without bones still sends its (empty) palette and draws; the copy of no rows reads no
// source (the sanitized suite stops at a copy from null).
TEST_F(MeshDrawTest, ASkinWithoutBonesSendsAnEmptyPaletteAndTheFrameStillDraws) {
    Mesh* cube = loadCube(writeCubeC3b("boneless.c3b", true));
    cube->setDiffuseTexture(solidTexture(200, 100, 50));
    cube->setSkin(MeshSkin::create({}, {}), false);
    node_->lit = false;
    cube->setPaletteRequest(true);
    const std::vector<SeenMeshRecord> records = drawRecords(cube);
    // Two records and not three: with lighting off, no lights record is written.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id, mesh_command::kMeshSetMatrixPalette);
    EXPECT_EQ(records[0].rows, 0u);
    EXPECT_EQ(records[1].id, mesh_command::kMeshDraw);
    // drawRecords used up the first request, so the frame needs another one to take the empty
    // palette through the render thread as well.
    cube->setPaletteRequest(true);
    EXPECT_TRUE(near(frameAt(), 200 / 255.0f, 100 / 255.0f, 50 / 255.0f)) << "an unskinned cube keeps its place";
}

// The program state's address serves as the witness for a rebuild: a frame without changes keeps
// it, and a changed setting replaces it.
TEST_F(MeshDrawTest, TheMaterialIsPostedAgainOnlyWhenItsCountersMove) {
    Mesh* cube = loadCube(writeCubeC3b("material.c3b", true));
    cube->setCullFaceEnabled(true);
    runFrameAndWait();
    GLProgramState* first = mainProgram(cube);
    ASSERT_NE(first, nullptr);
    runFrameAndWait();
    EXPECT_EQ(mainProgram(cube), first) << "an unchanged material rebuilds nothing";
    cube->setDepthTestEnabled(false);
    runFrameAndWait();
    EXPECT_NE(mainProgram(cube), first) << "a changed material is posted and rebuilt";
    bool depthTest = true;
    // Reads the value on the render side, to show that the new setting arrived there and not
    // merely that something was rebuilt.
    onRenderThread([&] { depthTest = cube->getProxy()->getStateBlock()->depthTest; });
    EXPECT_FALSE(depthTest);
}

// An opaque mesh keeps the node's key. A transparent one keeps the low 24 bits, here 0x000123, and
// gets a new top byte: 3 | 2 << 2 = 0x0B with prior draw 2, and 3 | 0 << 2 = 0x03 with prior draw
// 0. Blending can also be on for an opaque mesh, in the 2D queue or with separate type 1, without
// making it transparent.
TEST_F(MeshDrawTest, AlphaBelowOneTakesTheTransparentKeyAndDepthWrites) {
    struct Case {
        const char* what;
        float alpha;
        bool forceDepthWrite;
        std::uint8_t priorDraw;
        bool force2DQueue;
        std::uint8_t keepAlphaType;
        bool transparent;
        std::uint32_t key;
        bool depthWrite;
        bool blend;
        bool stableSort;
    };
    // The top byte is set so that a transparent key which failed to replace it would stand out.
    const std::uint32_t drawOrder = 0xFF000123;
    const Case cases[] = {
        {"opaque", 1.0f, false, 2, false, 0, false, drawOrder, true, false, false},
        {"opaque, 2D queue", 1.0f, false, 0, true, 0, false, drawOrder, true, true, false},
        {"opaque, destination alpha kept", 1.0f, false, 0, false, 1, false, drawOrder, true, true, false},
        {"opaque, separate type 2 keeps nothing", 1.0f, false, 0, false, 2, false, drawOrder, true, false, false},
        {"alpha 0.999", 0.999f, false, 2, false, 0, true, 0x0B000123, false, true, false},
        {"alpha 0.999, forced depth writes", 0.999f, true, 0, false, 0, true, 0x03000123, true, true, true},
    };
    Mesh* cube = loadCube(writeCubeC3b("alpha.c3b", true));
    node_->drawOrderKey = drawOrder;
    node_->lit = false;
    // The material object has to exist before the loop changes it through getMaterialObj().
    cube->ensureMaterialObj();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        node_->colour.w = c.alpha;
        cube->setForceDepthWrite(c.forceDepthWrite);
        // Every setting is written in each row, because the same cube serves all of them.
        cube->enablePriorDraw(c.priorDraw);
        cube->getMaterialObj()->setForce2DQueue(c.force2DQueue);
        // This is global render-side state, so it is set before the frame that should see it and
        // put back to 0 after the results are read.
        onRenderThread([&] { GL::setGlobalBlendFuncSeparateType(c.keepAlphaType); });
        // Runs the frame and reports the sort flag as it was during it. By the time the lambda
        // below runs, the flag has been lowered again.
        const bool stableSort = stableTransparentSortOfAFrame();
        bool transparent = false, depthWrite = false, blend = false, lowered = false;
        std::uint32_t key = 0;
        onRenderThread([&] {
            lowered = !RenderQueues::isStableSortTransparent();
            MeshHolder& main = cube->getProxy()->getMainHolder();
            transparent = main.command.isTransparent();
            key = main.command.getDepth();
            depthWrite = main.pass->getStateBlock()->depthWrite;
            blend = main.pass->getStateBlock()->blend;
            GL::setGlobalBlendFuncSeparateType(0);
        });
        EXPECT_EQ(transparent, c.transparent);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(depthWrite, c.depthWrite);
        EXPECT_EQ(blend, c.blend);
        EXPECT_EQ(stableSort, c.stableSort);
        EXPECT_TRUE(lowered) << "the frame's clean-up lowers it";
    }
}

// Outline tests: a mesh starts with its main holder, and a kept outline adds a second one, so the
// holder count tells whether the outline survived.
class MeshOutlineTest : public MeshDrawTest {
protected:
    struct Result {
        std::size_t holders = 0;
        int logged = 0;
    };
    // The holders of the cube with an outline after its first rebuild, and how often the line
    // that drops the outline was logged.
    Result outlineOn(Mesh* cube) {
        const char* const line = "ERROR:mesh:cube not exported with normal data for SetOutlineEffect!";
        // Capturing starts before the material changes, so a line logged by the first rebuild is
        // not missed.
        CapturedErrors errors;
        cube->ensureMaterialObj();
        cube->getMaterialObj()->setOutlineEffect(true, 0.3f, {255, 0, 0, 255}, true, false, 0);
        runFrameAndWait();
        Result result;
        onRenderThread([&] { result.holders = cube->getProxy()->getHolders().size(); });
        // Render-thread lines reach the log's callback on the game thread.
        stepUntil([this] { runFrameAndWait(); }, [&] { return errors.contains(line); },
                  std::chrono::seconds(result.holders == 1 ? 10 : 0));
        // The wait above depends on the outcome: with one holder the line is due and frames run
        // for up to ten seconds until it arrives, while with two holders none is expected and
        // there is nothing to wait for.
        result.logged = errors.count(line);
        return result;
    }
};

TEST_F(MeshOutlineTest, AnOutlineOnAMeshWithoutNormalsIsDroppedWithALine) {
    const Result result = outlineOn(loadCube(writeCubeC3b("bare.c3b", false)));
    EXPECT_EQ(result.holders, 1u);
    // Exactly one, although several frames may have run while waiting: the dropped outline is not
    // tried and logged again each frame.
    EXPECT_EQ(result.logged, 1);
}

TEST_F(MeshOutlineTest, AnOutlineOnAMeshWithNormalsIsKept) {
    const Result result = outlineOn(loadCube(writeCubeC3b("outline.c3b", true)));
    EXPECT_EQ(result.holders, 2u);
    EXPECT_EQ(result.logged, 0);
}

// At alpha 1 both passes write depth and the sort stays ordinary. At 0.5 the main pass stops
// writing while the outline goes on, and that is what asks for the stable sort.
TEST_F(MeshOutlineTest, ATransparentOutlineWritesDepthAndSortsTheTransparentListStably) {
    Mesh* cube = loadCube(writeCubeC3b("outline-alpha.c3b", true));
    // Checked first, because the loop reads the second holder.
    ASSERT_EQ(outlineOn(cube).holders, 2u);
    node_->lit = false;
    for (const float alpha : {1.0f, 0.5f}) {
        SCOPED_TRACE(alpha);
        node_->colour.w = alpha;
        const bool stableSort = stableTransparentSortOfAFrame();
        bool mainWrites = true, outlineWrites = false;
        onRenderThread([&] {
            mainWrites = cube->getProxy()->getMainHolder().pass->getStateBlock()->depthWrite;
            outlineWrites = cube->getProxy()->getHolders().at(1)->pass->getStateBlock()->depthWrite;
        });
        EXPECT_EQ(mainWrites, alpha == 1.0f);
        EXPECT_TRUE(outlineWrites);
        EXPECT_EQ(stableSort, alpha < 1.0f);
    }
}

// While a render target is active the picture must still be right, but the draw goes through a new
// command, so the holder's own one never receives a pass. Once the target is off, the holder's
// command is used again.
TEST_F(MeshDrawTest, WhileARenderTextureRecordsEachDrawQueuesAFreshCommand) {
    setRenderTargetActive(true);
    Mesh* cube = loadCube(writeCubeC3b("texture.c3b", true));
    cube->setDiffuseTexture(solidTexture(0, 255, 0));
    node_->lit = false;
    EXPECT_TRUE(near(frameAt(), 0, 1, 0));
    Pass* ownPass = nullptr;
    onRenderThread([&] { ownPass = cube->getProxy()->getMainHolder().command.getPass(); });
    EXPECT_EQ(ownPass, nullptr) << "the holder's own command is left alone";
    // Put back before the second frame, which checks the ordinary path in the same scene.
    setRenderTargetActive(false);
    EXPECT_TRUE(near(frameAt(), 0, 1, 0));
    onRenderThread([&] { ownPass = cube->getProxy()->getMainHolder().command.getPass(); });
    EXPECT_NE(ownPass, nullptr);
}

// The mesh names a sub-mesh id that its vertex data does not have, so its render-side twin finds
// no index data. It then has to draw nothing and report 0 indices.
TEST_F(MeshDrawTest, ATwinWhoseSubMeshNeverArrivesDrawsNothing) {
    MeshVertexData* vertexData = keep(MeshVertexData::create(meshOf(4, {6}, true)));
    Mesh* lost = keep(Mesh::create("lost", "no such id", vertexData->getMeshIndexDataByIndex(0), nullptr));
    node_->addMesh(lost);
    EXPECT_TRUE(near(frameAt(), 0, 0, 0));
    EXPECT_EQ(lost->getIndexCountSync(), 0);
}

// A premultiplied texture switches the source factor to GL_ONE on the pass alone. The holder keeps
// GL_SRC_ALPHA, so the next straight texture gets its ordinary factor back.
TEST_F(MeshDrawTest, ThePremultipliedSourceIsDerivedAtEveryApplyAndNeverStored) {
    Texture2DProxy* premultiplied = nullptr;
    Texture2DProxy* straight = texture(1, 1, {10, 20, 30, 255});
    const std::uint8_t pixel[4] = {10, 20, 30, 255};
    onRenderThread([&] {
        auto* image = new Image();
        image->initWithRawData(pixel, 4, 1, 1, 8, true);
        // Created with `new` on the render thread, so the test owns a reference and releases it on
        // that same thread at the end.
        premultiplied = new Texture2DProxy();
        premultiplied->initWithImage(image, PixelFormat::RGBA8888, false);
        image->release();
    });
    struct Case {
        const char* what;
        Texture2DProxy* texture;
        float alpha;
        bool forceDepthWrite;
        GLenum src;
        bool depthWrite;
    };
    const Case cases[] = {
        {"premultiplied", premultiplied, 1.0f, false, GL_ONE, true},
        {"straight after premultiplied", straight, 1.0f, false, GL_SRC_ALPHA, true},
        {"translucent colour", straight, 0.5f, false, GL_SRC_ALPHA, false},
        {"translucent colour, forced depth writes", straight, 0.5f, true, GL_SRC_ALPHA, true},
    };
    // One holder serves all the rows on purpose: if the first row stored GL_ONE in it, the second
    // would start from the wrong factor.
    MaterialHolderRT holder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GLenum src = 0;
        bool depthWrite = false, blend = false;
        onRenderThread([&] {
            // A fresh pass per row, so the state read below comes from this one apply.
            auto* pass = new Pass();
            pass->setTexture(c.texture);
            holder.params.forceDepthWrite = c.forceDepthWrite;
            applyHolderRenderState(holder, pass, {1, 1, 1, c.alpha});
            src = pass->getStateBlock()->blendFunc.src;
            depthWrite = pass->getStateBlock()->depthWrite;
            blend = pass->getStateBlock()->blend;
            pass->release();
        });
        EXPECT_EQ(src, c.src);
        EXPECT_EQ(depthWrite, c.depthWrite);
        EXPECT_EQ(blend, c.alpha < 1.0f);
        EXPECT_EQ(holder.params.blendSrc, GLenum(GL_SRC_ALPHA)) << "the block keeps its own source";
    }
    onRenderThread([&] { premultiplied->release(); });
}

// The top byte holds the band in its low two bits and the prior order above them; the outline goes
// one band below its mesh. Without a band 4000 is subtracted: 5000 gives 1000, and 3000 stops at 0
// where unsigned arithmetic would wrap to a huge key.
TEST(MeshOutlineKey, ATransparentOutlineSortsInItsOwnBand) {
    struct Case {
        std::uint32_t key;
        std::uint8_t prior;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {5000, 0, 1000},                     // no band: just below its mesh
        {3000, 0, 0},                        // never below 0
        {0x01000010, 0, 0x00000010},         // band 1: the new top byte replaces it, not ORed over it
        {0x02000010, 1, 0x05000010},         // band 2 with prior order 1: (1 | 1 << 2)
        {0x03000010, 3, 0x0E000010},         // band 3 with prior order 3: (2 | 3 << 2)
    };
    // The prior order is cast to int for the message, since an 8-bit value would be printed as a
    // character.
    for (const Case& c : cases)
        EXPECT_EQ(transparentOutlineKey(c.key, c.prior), c.expected) << std::hex << c.key << " prior " << int(c.prior);
}

}  // namespace
}  // namespace engine::testing
