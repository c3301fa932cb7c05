// Quad particle systems on the real render thread: one particle drawn and read back, the draw
// records against their layouts, materials and their program variants, and the end of a run.
#include "ParticleFixtures.h"

#include "engine/2d/SceneServices.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "particles2d/ParticleCommands.h"
#include "particles2d/ParticleRecords.h"
#include "spritex/MaterialObj2D.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

class ParticleDraw : public ParticlePixels {
protected:
    // The basic system at the window's centre, on screen once its particle lives.
    ParticleSystemQuad* addSystem(const PlistEntries& changes = {}) {
        // Entries in changes replace basic ones with the same key. The false means that the
        // texture name is a file and not the name of a sprite frame.
        ParticleSystemQuad* system =
            ParticleSystemQuad::create(file("one.plist", with(basicSystem("spark.png"), changes)), false);
        EXPECT_NE(system, nullptr);
        // ASSERT macros work only in functions returning void, so the check above is an EXPECT and
        // null goes back to the caller, which has to assert on it before using the pointer.
        if (!system) return nullptr;
        system->setPositionType(kParticleGrouped);
        system->setPosition(32, 24);
        scene_->addChild(system);
        return system;
    }
};

TEST_F(ParticleDraw, OneParticleIsDrawnWhereItLives) {
    ParticleSystemQuad* system = addSystem();
    ASSERT_NE(system, nullptr);
    // The particle shows only after update and draw commands have been run by the render thread,
    // so the test steps frames until the centre turns red and doesn't rely on a fixed number.
    // White particle colour times the red texture gives pure red.
    ASSERT_TRUE(framesUntil([&] { return readPixel(32, 24) == kRed; }));
    // Size 16 around (32, 24) covers x from 24 to 40 and y from 16 to 32. The point (38, 30) is
    // therefore inside, and (42, 24) on the next line is just outside.
    EXPECT_EQ(readPixel(32 + 6, 24 + 6), kRed) << "16 units wide around the node";
    EXPECT_EQ(readPixel(32 + 10, 24), kBlack);
    EXPECT_EQ(readPixel(5, 5), kBlack);
    // Stopped with its particles cleared, nothing is drawn.
    system->stopSystem(true);
    EXPECT_TRUE(framesUntil([&] { return readPixel(32, 24) == kBlack; }));
}

TEST_F(ParticleDraw, TheDrawRecordsMatchTheirLayouts) {
    ParticleSystemQuad* system = addSystem({{"blendFuncSource", integer(1)}, {"blendFuncDestination", integer(1)}});
    ASSERT_NE(system, nullptr);
    // State 2 is reached once the texture is there. Without it the draw below might not write the
    // record that the test wants to read.
    ASSERT_TRUE(framesUntil([&] { return system->getResState() == 2; }));
    system->setGlobalZOrder(2.5f);
    // The key is 16909061, above 2^24, where floats can hold only even integers. Stored as a float
    // it would come back as 0x01020304, so the check below tells the two ways of storing it apart.
    system->setDrawOrderKey(0x01020305u, false);  // not exact as a float
    system->setBlendEquation(6);
    ZQCommandBuffer* buffer = director()->getCommandBuffer();
    // The offset is taken before the draw, so the record starts exactly here and the growth of the
    // used size is its length.
    std::uint32_t at = buffer->getUsedSize();
    system->draw(Mat4::translation(7, 8, 0), 0x10);
    const std::uint8_t* quad = buffer->dataAt(at, ParticleQuadDrawRecord::kSize);
    ASSERT_NE(quad, nullptr);
    using Q = ParticleQuadDrawRecord;
    EXPECT_EQ(readCommandHeader(quad).id, 25);
    EXPECT_EQ(readCommandField<void*>(quad, Q::kTwin), system->getProxy());
    EXPECT_EQ(readCommandField<void*>(quad, Q::kCanvas), nullptr);
    EXPECT_EQ(readCommandField<float>(quad, Q::kGlobalZ), 2.5f);
    EXPECT_EQ(readCommandField<std::uint32_t>(quad, Q::kOrderKey), 0x01020305u) << "the key as a whole integer";
    EXPECT_EQ(readCommandField<std::uint32_t>(quad, Q::kBlendSrc), 1u);
    EXPECT_EQ(readCommandField<std::uint32_t>(quad, Q::kBlendDst), 1u);
    EXPECT_EQ(readCommandField<std::uint32_t>(quad, Q::kEquation), 6u);
    // Element 12 of the column-major matrix is the x translation, and each element takes 4 bytes.
    // The draw was given a translation of 7, which must arrive unchanged.
    EXPECT_EQ(readCommandField<float>(quad, Q::kTransform + 12 * 4), 7.0f);
    EXPECT_EQ(readCommandField<std::uint32_t>(quad, Q::kFlags), 0x10u);
    // No render texture is recording here, so the handler has no extra reference to give back.
    EXPECT_EQ(quad[Q::kRelease], 0);
    // The size check also proves that a system without a material writes this one record and
    // nothing behind it.
    EXPECT_EQ(buffer->getUsedSize() - at, Q::kSize);

    // The update record carries the transform, the position, the step and the colour factors.
    system->setColor({255, 0, 51});
    // The update only stores the step. The record is written by the visit below, after the offset
    // has been taken, and must still carry the 0.5.
    system->update(0.5f);
    at = buffer->getUsedSize();
    system->visit(Mat4(), 0);
    const std::uint8_t* update = buffer->dataAt(at, ParticleUpdateRecord::kSize);
    ASSERT_NE(update, nullptr);
    using U = ParticleUpdateRecord;
    EXPECT_EQ(readCommandHeader(update).id, 24);
    EXPECT_EQ(readCommandHeader(update).flag, kCommandFlagPrepass);
    EXPECT_EQ(readCommandField<void*>(update, U::kTwin), system->getProxy());
    // The visit gets an identity parent transform, so the translation is the node's own position,
    // x = 32.
    EXPECT_EQ(readCommandField<float>(update, U::kTransform + 12 * 4), 32.0f);
    EXPECT_EQ(readCommandField<float>(update, U::kPosition), 32.0f);
    EXPECT_EQ(readCommandField<float>(update, U::kPosition + 4), 24.0f);
    EXPECT_EQ(readCommandField<float>(update, U::kDelta), 0.5f);
    // The colour is four floats, so offset 8 is blue: 51 / 255 = 0.2. Offset 12 is alpha, which
    // setColor left at 1.
    EXPECT_EQ(readCommandField<float>(update, U::kColor + 8), 0.2f);
    EXPECT_EQ(readCommandField<float>(update, U::kColor + 12), 1.0f);

    // With a material: record 149 (registered first) for its changes, then record 109.
    system->setHSL(true, 10, 20, 30);
    at = buffer->getUsedSize();
    system->draw(Mat4(), 0);
    std::vector<std::uint16_t> ids;
    // Records have different lengths, so the walk reads each header and steps on by the size that
    // belongs to its id. A new kind of record in this stretch needs its own case here, or the walk
    // loses its place.
    for (std::uint32_t offset = at; offset < buffer->getUsedSize();) {
        const std::uint8_t* record = buffer->dataAt(offset, 4);
        const std::uint16_t id = readCommandHeader(record).id;
        ids.push_back(id);
        offset += id == 0 ? RegistrationRecord::kSize : id == 149 ? ParticleMaterialRecord::kSize
                                                                  : ParticleMaterialDrawRecord::kSize;
    }
    // Only the last two records are checked, because registrations may come before them. The
    // changes must come right before the draw that depends on them.
    EXPECT_EQ(ids.back(), 109);
    EXPECT_EQ(ids[ids.size() - 2], 149);

    // Every handler answers its record's size.
    std::vector<std::uint8_t> blank(200, 0);
    // The handlers run directly on a zeroed record, so the twin pointer they read is null. The
    // block has to be at least as long as the longest of the four records.
    EXPECT_EQ(RCMD_ParticleSystemUpdate_impl(blank.data()), U::kSize);
    EXPECT_EQ(RCMD_ParticleSystemQuadDraw_impl(blank.data()), Q::kSize);
    EXPECT_EQ(RCMD_ParticleSystemQuadMaterialDraw_impl(blank.data()), ParticleMaterialDrawRecord::kSize);
    EXPECT_EQ(RCMD_ParticleSystemMaterial_impl(blank.data()), ParticleMaterialRecord::kSize);
}

// While a render texture records, each draw record holds the twin from a posted retain until its
// handler has drawn: the release byte is set and the count is back where it was after the frame.
TEST_F(ParticleDraw, DrawsIntoRenderTexturesHoldTheTwinUntilDrawn) {
    ParticleSystemQuad* system = addSystem();
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(framesUntil([&] { return readPixel(32, 24) == kRed; }));
    // The count is read on the render thread, where the handlers change it. The lambda writes to a
    // local by reference, so the call has to finish before the value is returned.
    const auto twinCount = [&] {
        int count = 0;
        onRenderThread([&] { count = system->getProxy()->getReferenceCount(); });
        return count;
    };
    const int before = twinCount();
    CapturedErrors errors;
    // Both draw records go through the same steps, but each has its own length and its own place
    // for the release byte.
    const struct {
        const char* name;
        bool material;
        std::uint32_t size, release;
    } cases[] = {
        {"quad record", false, ParticleQuadDrawRecord::kSize, ParticleQuadDrawRecord::kRelease},
        {"material record", true, ParticleMaterialDrawRecord::kSize, ParticleMaterialDrawRecord::kRelease},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first draw after a material change writes further records in front of the draw
        // record. Sending them now means that the draws measured below begin with the draw record
        // itself, as the size check demands.
        if (c.material) {
            system->setHSL(true, 10, 20, 30);
            system->draw(Mat4(), 0);  // sends the material's changes first
        }
        for (bool recording : {false, true}) {
            ZQCommandBuffer* buffer = director()->getCommandBuffer();  // one per frame
            const std::uint32_t at = buffer->getUsedSize();
            // The flag is on just for this one draw. Left on, it would make the frame's own draws
            // count as recorded into a render texture too.
            setRenderTargetActive(recording);
            system->draw(Mat4(), 0);
            setRenderTargetActive(false);
            const std::uint8_t* record = buffer->dataAt(at, c.size);
            ASSERT_NE(record, nullptr);
            ASSERT_EQ(buffer->getUsedSize() - at, c.size);
            EXPECT_EQ(record[c.release], recording ? 1 : 0);
            runFrameAndWait();
            // After a whole frame the posted retain and the handler's release have both run. A
            // missing release would leave the count one higher, and a missing retain one lower.
            EXPECT_EQ(twinCount(), before) << "recording " << recording;
        }
    }
    EXPECT_TRUE(errors.lines().empty()) << errors.joined();
}

TEST_F(ParticleDraw, MaterialsSelectTheirProgramVariants) {
    ParticleSystemQuad* system = addSystem();
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(framesUntil([&] { return readPixel(32, 24) == kRed; }));
    // The program is fetched on the render thread, since the state belongs to the twin. The test
    // only compares the pointer with the cached one.
    auto twinProgram = [&] {
        GLProgram* program = nullptr;
        onRenderThread([&] {
            GLProgramState* state = system->getQuadProxy()->getGLProgramState();
            program = state ? state->getGLProgram() : nullptr;
        });
        return program;
    };
    EXPECT_EQ(twinProgram(), cachedProgram(program_key::kPositionTextureColor_noMVP));

    // HSL: the _HSL variant (with _NPA for a texture without premultiplied alpha), "u_hsl" from
    // the values.
    const std::string base = std::string("ShaderPositionTextureColor_noMVP_PAR2D") +
                             (system->getTexture()->hasPremultipliedAlpha() ? "" : "_NPA");
    // Half a turn of the hue takes red (255, 0, 0) to its complement, cyan (0, 255, 255).
    system->setHSL(true, 180, 0, 0);
    ASSERT_TRUE(framesUntil([&] { return readPixel(32, 24) == Pixel{0, 255, 255, 255}; }))
        << "red turned half round the hue circle";
    GLProgram* hsl = cachedProgram((base + "_HSL").c_str());
    ASSERT_NE(hsl, nullptr);
    EXPECT_EQ(twinProgram(), hsl);
    // The first of the four values is the on switch, stored as 1, followed by the three numbers as
    // they were set.
    EXPECT_EQ((std::array<std::int32_t, 4>{1, 180, 0, 0}), system->getHSL());

    // The same values again move nothing; the simple palette swaps red into blue.
    const std::uint8_t counter = system->getMaterialObj()->shaderCounter();
    system->setHSL(true, 180, 0, 0);
    // An unchanged counter means that setting equal values does not mark the material as changed.
    EXPECT_EQ(system->getMaterialObj()->shaderCounter(), counter);
    system->setHSL(false, 0, 0, 0);
    // The nine numbers are a 3 by 3 matrix that exchanges the first and third channel, so (1, 0,
    // 0) becomes (0, 0, 1). It is symmetric, so the result is the same by rows or by columns. HSL
    // is off by now, which leaves the palette as the only effect.
    system->setSimplePal(true, {0, 0, 1, 0, 1, 0, 1, 0, 0});
    ASSERT_TRUE(framesUntil([&] { return readPixel(32, 24) == kBlue; }));
    EXPECT_NE(cachedProgram((base + "_SIMTCLR").c_str()), nullptr);

    // A material with no effects draws with the default program; none at all as before.
    system->setSimplePal(false, {});
    ASSERT_TRUE(framesUntil([&] { return readPixel(32, 24) == kRed; }));
    EXPECT_EQ(twinProgram(), cachedProgram(program_key::kPositionTextureColor_noMVP));
    system->setMaterialObj(nullptr);
    // The pixel is red before and after the removal, so waiting for red would return at once. A
    // full frame is needed for the removal to reach the twin.
    runFrameAndWait();
    EXPECT_EQ(readPixel(32, 24), kRed);
    // The holder starts with a value other than null, so a null at the end can only have come from
    // the twin. The pointer is never followed.
    MaterialHolderRT2D* holder = reinterpret_cast<MaterialHolderRT2D*>(1);
    onRenderThread([&] { holder = system->getQuadProxy()->getMaterialHolder(); });
    EXPECT_EQ(holder, nullptr) << "no material: the holder chain is gone";
}

TEST_F(ParticleDraw, ChainedMaterialsAddHoldersAndTheHeadTrimsThem) {
    ParticleSystemQuad* system = addSystem();
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(framesUntil([&] { return readPixel(32, 24) == kRed; }));
    // Setting HSL, even with zeros, gives the system the material object that serves as head of
    // the chain below.
    system->setHSL(true, 0, 0, 0);
    MaterialObj2D* second = MaterialObj2D::create();
    MaterialObj2D* third = MaterialObj2D::create();
    second->setNextMaterialObj(third);
    // The chain is now head, second, third, and the twin is expected to build one holder for each,
    // three in all.
    system->getMaterialObj()->setNextMaterialObj(second);
    auto holders = [&] {
        int count = 0;
        onRenderThread([&] {
            // Each holder owns the next one, so cutting a link also frees everything behind it.
            // The walk happens on the render thread because the chain is changed there.
            for (MaterialHolderRT2D* h = system->getQuadProxy()->getMaterialHolder(); h; h = h->next.get()) ++count;
        });
        return count;
    };
    ASSERT_TRUE(framesUntil([&] { return holders() == 3; }));
    system->getMaterialObj()->setNextMaterialObj(nullptr);
    // The head is marked as changed so that the next draw sends it again. Holders beyond the new
    // end of the chain go away then.
    system->getMaterialObj()->setDirty(true);
    EXPECT_TRUE(framesUntil([&] { return holders() == 1; }));
}

TEST_F(ParticleDraw, TheRunEndsOnceCallsBackOnceAndRemovesItself) {
    // At 20 particles a second for 0.2 s, about four particles are emitted, which is also the
    // maximum. The last one dies within another 0.1 s, so a run is over after roughly 0.3 s.
    ParticleSystemQuad* system = addSystem({{"duration", real(0.2)}, {"particleLifespan", real(0.1)},
                                            {"emissionRate", real(20)}, {"maxParticles", integer(4)}});
    ASSERT_NE(system, nullptr);
    // The system owns the callback, but the counter is a local of this test. The reference stays
    // valid because the callback is replaced further down, before the local ends.
    struct Count : ParticleFinishCallback {
        explicit Count(int& n) : n(n) {}
        void fire() override { ++n; }
        int& n;
    };
    int finished = 0;
    system->setOnFinishCallback(std::make_unique<Count>(finished));
    ASSERT_TRUE(framesUntil([&] { return finished == 1; }));
    // A callback that fires again on each update after the end would show up within these extra
    // frames.
    for (int i = 0; i < 3; ++i) runFrameAndWait();
    EXPECT_EQ(finished, 1) << "once per run";
    system->resetSystem();
    ASSERT_TRUE(framesUntil([&] { return finished == 2; })) << "a reset arms it again";

    // A callback that removes the system itself before the automatic removal.
    system->retain();
    // The pointer does not own the system. The removal happens inside the system's own callback,
    // when the scene drops its reference, so the retain above is what keeps the object alive until
    // the test is done.
    struct Remove : ParticleFinishCallback {
        explicit Remove(ParticleSystem* s) : s(s) {}
        void fire() override { s->removeFromParent(); }
        ParticleSystem* s;
    };
    system->setOnFinishCallback(std::make_unique<Remove>(system));
    // Both removals are now armed. When the automatic one comes, the callback has already taken
    // the system out of its parent, and this must do no harm.
    system->setAutoRemoveOnFinish(true);
    system->resetSystem();
    ASSERT_TRUE(framesUntil([&] { return system->getParent() == nullptr; }));
    EXPECT_FALSE(scene_->hasChild(system));
    system->release();
}

TEST_F(ParticleDraw, ASecondLoadIntoARunningSystemIsRefused) {
    ParticleSystemQuad* system = addSystem();
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(framesUntil([&] { return readPixel(32, 24) == kRed; }));
    CapturedErrors errors;
    // The refusal has to come before the load touches anything, because the render thread is still
    // using the twin's particle arrays.
    EXPECT_FALSE(system->initWithFile(folder_.path() + "/one.plist", false));
    EXPECT_TRUE(errors.contains("already run"));
    runFrameAndWait();
    EXPECT_EQ(readPixel(32, 24), kRed) << "the running twin kept its arrays";
}

}  // namespace
}  // namespace engine::testing
