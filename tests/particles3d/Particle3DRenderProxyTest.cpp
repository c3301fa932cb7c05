// The particle renderers' twins on the render thread: records 84 to 88 and 91 run by their
// installed handlers with the sizes of their layouts, buffers and uploads reaching the twin,
// updates without buffers reported and stepped over, the programs and their HSL uniform, the
// draw's depth key and depth state, the routing to the bloom and refraction passes, and a state
// block shared by two twins.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/3d/MeshCommand.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/PostProcessRouting.h"
#include "engine/renderer/RenderQueue.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Texture2DProxy.h"
#include "engine/renderer/UniformValue.h"
#include "engine/renderer/VertexBuffer.h"
#include "particles3d/Particle3DRecords.h"
#include "particles3d/Particle3DRenderProxy.h"
#include "tests/engine/renderer/RenderGroupTestSupport.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/StepUntil.h"

namespace engine {
namespace {

using testing::onRenderThread;

// Routes as the post-processing chain would, recording the slots it is handed.
class RoutingStandIn : public PostProcessRouting {
public:
    std::uint8_t enabledFlags() const override { return enabled; }
    bool addCommand(int slot, RenderCommand*) override {
        // A refused command leaves no trace in slots, so a case with an empty pass expects an
        // empty list.
        if (!slotsFilled) return false;
        slots.push_back(slot);
        return true;
    }
    void addRefractionClient(RefractionClient*) override {}
    void setRefractionUniforms(GLProgramState*) override {}

    // One bit per pass, as in a draw's render flags: 0x01 for bloom and 0x10 for refraction. The
    // draw handler reads it on the render thread, so the test changes it there too.
    std::uint8_t enabled = 0;
    bool slotsFilled = true;
    std::vector<int> slots;
};

// Twins belong to the render thread: the test thread allocates them and writes records, while
// init, handlers, setters and release run through onRenderThread. The helpers capture locals by
// reference and use the results right after, so they rely on that call having finished the work
// when it returns.
class Particle3DRenderProxyTest : public testing::GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        // Has to come before any run(), which looks the handlers up by record id and stops at an
        // id that has none.
        onRenderThread([] { InstallParticle3DRenderHandlers(); });
    }
    void TearDown() override {
        // Gives up the reference each twin got from new, while the base fixture is still up.
        for (Particle3DRenderProxy* twin : twins_) onRenderThread([twin] { twin->release(); });
        GLTestFixture::TearDown();
    }

    template <class Twin>
    Twin* makeTwin(Texture2DProxy* texture = nullptr) {
        auto* twin = new Twin();
        onRenderThread([twin, texture] { twin->init(texture); });
        // Registers the twin for release in TearDown, so tests must not release it themselves.
        twins_.push_back(twin);
        return twin;
    }

    // Runs every record in the buffer through its handler; answers the sizes handed back.
    std::vector<std::uint32_t> run(ZQCommandBuffer& buffer) {
        std::vector<std::uint32_t> sizes;
        onRenderThread([&] {
            std::uint32_t at = 0;
            while (at < buffer.getUsedSize()) {
                const std::uint8_t* record = buffer.writtenAt(at);
                CommandHandler handler = findCommandHandler(readCommandHeader(record).id);
                // Inside the lambda a failed assertion leaves just the lambda: the walk ends and
                // run() returns the sizes gathered so far.
                ASSERT_NE(handler, nullptr) << readCommandHeader(record).id;
                sizes.push_back(handler(record));
                // Records lie back to back, and the handler's answer is the sole step to the next
                // one. A wrong size would make the following header be read from the middle of a
                // record.
                at += sizes.back();
            }
        });
        return sizes;
    }

    // Runs one draw record; answers whether its command reached the renderer's queue.
    bool drawReachesRenderer(PUParticle3DEntityRenderProxy* twin, const Particle3DDrawValues& values) {
        // The draw handler is called directly, not through the table, and its command is
        // recognised by address: the twin holds one MeshCommand that each draw reuses.
        ZQCommandBuffer buffer("test");
        WriteParticle3DDraw(buffer, twin, values);
        bool queued = false;
        onRenderThread([&] {
            RenderQueues* queues = RenderQueues::getInstance();
            RenderQueue& queue = queues->getRenderQueue(queues->getCurrentQueueId());
            RCMD_Particle3DDraw_impl(buffer.writtenAt(0));
            // Searching each group keeps the answer independent of the group the draw chooses.
            for (int group = 0; group < RenderQueue::QUEUE_COUNT; ++group)
                for (RenderCommand* command : queue.getSubQueue(group)) queued |= command == &twin->getMeshCommand();
            // The queue holds a pointer into the twin, so it is emptied before the twin can go
            // away and before the next draw is judged.
            queue.clear();
        });
        return queued;
    }

    // A twin with buffers of three vertices and three indices.
    PUParticle3DEntityRenderProxy* drawableTwin() {
        // The buffers reach the twin through create records, the same way the game thread hands
        // them over. They are left unfilled, since these tests look at where the command goes and
        // not at pixels.
        auto* twin = makeTwin<PUParticle3DEntityRenderProxy>();
        ZQCommandBuffer buffer("test");
        auto* vertices = new VertexBuffer();
        vertices->init(sizeof(Particle3DVertex), 3, GL_DYNAMIC_DRAW);
        auto* indices = new IndexBuffer();
        indices->init(IndexBuffer::INDEX_TYPE_SHORT_16, 3, GL_STATIC_DRAW);
        WriteParticle3DVertexBufferCreate(buffer, vertices, twin, 0);
        WriteParticle3DIndexBufferCreate(buffer, indices, twin);
        run(buffer);
        return twin;
    }

    // A draw that is not empty. Fields not set here keep the defaults of Particle3DDrawValues, and
    // callers change the ones they test.
    static Particle3DDrawValues threeVertices() {
        Particle3DDrawValues v;
        v.vertexCount = 3, v.indexCount = 3;
        v.blendSrc = GL_SRC_ALPHA, v.blendDst = GL_ONE;
        return v;
    }

private:
    std::vector<Particle3DRenderProxy*> twins_;
};

TEST_F(Particle3DRenderProxyTest, RecordsRunWithTheirLayoutSizesAndFillTheTwinsBuffers) {
    // Shadow copies keep the uploaded bytes in ordinary memory, where the test can compare them.
    // The switch is static and is turned on before the buffers are created, then off again at the
    // end for later tests.
    VertexBuffer::enableShadowCopy(true);
    IndexBuffer::enableShadowCopy(true);
    auto* twin = makeTwin<PUParticle3DEntityRenderProxy>();
    auto* other = makeTwin<PUParticle3DEntityRenderProxy>();
    auto* vertices = new VertexBuffer();
    ASSERT_TRUE(vertices->init(sizeof(Particle3DVertex), 4, GL_DYNAMIC_DRAW));
    auto* indices = new IndexBuffer();
    ASSERT_TRUE(indices->init(IndexBuffer::INDEX_TYPE_SHORT_16, 6, GL_STATIC_DRAW));
    // Three vertices, the last all zeros. Each is 3 + 2 + 4 floats, or 36 bytes, the size the
    // expected records count with.
    const Particle3DVertex quad[3] = {{{1, 2, 3}, {0, 1}, {1, 0, 0, 1}}, {{4, 5, 6}, {1, 1}, {0, 1, 0, 1}}, {}};
    const std::uint16_t triangle[3] = {2, 0, 1};

    ZQCommandBuffer buffer("test");
    WriteParticle3DVertexBufferCreate(buffer, vertices, twin, 0);
    WriteParticle3DIndexBufferCreate(buffer, indices, twin);
    // Both updates fill just the front of their buffers, 3 of 4 vertices and 3 of 6 indices, so
    // the comparisons below cover the written part alone.
    WriteParticle3DVertexUpdate(buffer, twin, quad, 3);
    WriteParticle3DIndexUpdate(buffer, twin, triangle, 3, 2);
    WriteParticle3DShareStateBlock(buffer, twin, other);
    WriteParticle3DDraw(buffer, twin, threeVertices());
    const std::vector<std::uint32_t> sizes = run(buffer);
    const std::vector<std::uint32_t> expected = {Particle3DBufferCreateRecord::kSize, Particle3DBufferCreateRecord::kSize,
                                                 Particle3DBufferUpdateRecord::kPayload + 3 * 36,
                                                 Particle3DBufferUpdateRecord::kPayload + 8,  // 6 bytes padded
                                                 Particle3DShareStateBlockRecord::kSize, Particle3DDrawRecord::kSize};
    // These are the sizes the handlers return; the next check takes the sum the writers produced.
    // Both must agree, or a reader would lose its place in the buffer.
    EXPECT_EQ(sizes, expected);
    // The updates carry a 24-byte head before their data: 24 + 3 * 36 = 132 for the vertices and
    // 24 + 8 = 32 for the indices. The total is 340.
    EXPECT_EQ(buffer.getUsedSize(), 20u + 20 + 132 + 32 + 20 + 116);
    EXPECT_EQ(twin->vertexBuffer, vertices);
    EXPECT_EQ(twin->indexBuffer, indices);
    onRenderThread([&] {
        EXPECT_NE(vertices->getVBO(), 0u);
        EXPECT_EQ(std::memcmp(vertices->getShadowCopy().data(), quad, sizeof quad), 0);
        EXPECT_EQ(std::memcmp(indices->getShadowCopy().data(), triangle, sizeof triangle), 0);
        RenderQueues* queues = RenderQueues::getInstance();
        // The draw record queued a command that lives inside the twin, so the queue is cleared
        // before TearDown releases it.
        queues->getRenderQueue(queues->getCurrentQueueId()).clear();
    });
    VertexBuffer::enableShadowCopy(false);
    IndexBuffer::enableShadowCopy(false);
}

TEST_F(Particle3DRenderProxyTest, UpdatesWithoutBuffersAreReportedAndSteppedOver) {
    // No create records are run for this twin, so both of its buffer pointers are still null when
    // the updates arrive.
    auto* twin = makeTwin<Particle3DRenderProxy>();
    const Particle3DVertex five[5] = {};
    const std::uint16_t seven[7] = {};
    ZQCommandBuffer buffer("test");
    WriteParticle3DVertexUpdate(buffer, twin, five, 5);
    WriteParticle3DIndexUpdate(buffer, twin, seven, 7, 2);
    // Capturing starts before the records run, so that neither line is missed.
    testing::CapturedErrors errors;
    const std::vector<std::uint32_t> sizes = run(buffer);
    // A skipped update must still return its whole size, 24 + 180 = 204 and 24 + 16 = 40 (seven
    // indices take 14 bytes, padded to 16). Otherwise the walk would read vertex data as the next
    // header.
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{24 + 5 * 36, 24 + 16}));
    // Lines from the render thread reach the game thread with a later frame.
    EXPECT_TRUE(testing::stepUntil([&] { runFrame(); }, [&] { return errors.count("is null") == 2; }));
    EXPECT_EQ(errors.count("RCMD_RenderVertexBufferUpdate_impl  update error, vertexBuffer is null"), 1);
    EXPECT_EQ(errors.count("RCMD_RenderIndexBufferUpdate_impl  update error, indexBuffer is null"), 1);
}

TEST_F(Particle3DRenderProxyTest, ProgramsFollowTextureAndHslWithTheHslUniform) {
    Texture2DProxy texture;
    auto* plain = makeTwin<PUParticle3DEntityRenderProxy>();
    auto* textured = makeTwin<PUParticle3DEntityRenderProxy>(&texture);
    EXPECT_EQ(plain->programKey(), "Shader3DParticleColor");
    EXPECT_EQ(textured->programKey(), "Shader3DParticleTexture");
    // The setters change the program state, which belongs to the render thread.
    onRenderThread([&] {
        plain->setHSL(true, 180, 50, -20);
        textured->setHSL(true, 90, 0, 0);
    });
    EXPECT_EQ(plain->programKey(), "Shader3DParticleColor_HSL");
    EXPECT_EQ(textured->programKey(), "Shader3DParticleTexture_HSL");
    onRenderThread([&] {
        ASSERT_NE(plain->getProgramState(), nullptr);
        UniformValue* hsl = plain->getProgramState()->getUniformValue("u_hsl");
        ASSERT_NE(hsl, nullptr);
        // The hue is a fraction of a full turn, 180 / 360 = 0.5; the other two are percentages, 50
        // / 100 = 0.5 and -20 / 100 = -0.2, and may be negative.
        EXPECT_FLOAT_EQ(hsl->getFloats()[0], 0.5f);
        EXPECT_FLOAT_EQ(hsl->getFloats()[1], 0.5f);
        EXPECT_FLOAT_EQ(hsl->getFloats()[2], -0.2f);
        EXPECT_NE(textured->getProgramState()->getUniformValue("u_hsl"), nullptr);
        // The same numbers with the switch off: the flag alone decides whether the HSL program is
        // used.
        plain->setHSL(false, 180, 50, -20);
    });
    EXPECT_EQ(plain->programKey(), "Shader3DParticleColor");
}

TEST_F(Particle3DRenderProxyTest, DrawsCarryTheWholeDepthKeyAndApplyDepthStateEvenWhenEmpty) {
    auto* twin = drawableTwin();
    Particle3DDrawValues v = threeVertices();
    v.depthKey = 16777217;  // a float would round it to 16,777,216
    // The empty draw further down uses the opposite pair, so state left over from this draw cannot
    // pass for newly applied state.
    v.depthTest = false, v.depthWrite = true;
    EXPECT_TRUE(drawReachesRenderer(twin, v));
    EXPECT_EQ(twin->getMeshCommand().getDepth(), 16777217u);
    EXPECT_EQ(twin->stateBlock->blendFunc, (BlendFunc{GL_SRC_ALPHA, GL_ONE}));
    EXPECT_FALSE(twin->stateBlock->depthTest);
    EXPECT_TRUE(twin->stateBlock->depthWrite);

    Particle3DDrawValues empty = threeVertices();
    empty.indexCount = 0;
    empty.depthTest = true, empty.depthWrite = false;
    EXPECT_FALSE(drawReachesRenderer(twin, empty));
    // Nothing was queued, yet the record's depth values have replaced the earlier ones: the
    // handler applies the state before it gives up on an empty draw.
    EXPECT_TRUE(twin->stateBlock->depthTest);
    EXPECT_FALSE(twin->stateBlock->depthWrite);
    empty = threeVertices();
    // Either count at zero is enough to drop the draw; here the index count is still three.
    empty.vertexCount = 0;
    EXPECT_FALSE(drawReachesRenderer(twin, empty));
}

TEST_F(Particle3DRenderProxyTest, RenderFlagsRouteToTheBloomAndRefractionPasses) {
    struct Case {
        const char* name;
        std::uint16_t flags;
        std::uint8_t enabled;
        bool slotsFilled;
        bool toRenderer;
        std::vector<int> slots;
    };
    // A pass counts when its bit is set both in the draw's flags and in the enabled mask.
    // Refraction takes the command away from the renderer into slot 4, even when the slot refuses
    // it. Bloom adds slot 0 and leaves the command with the renderer. With both, 0x11 and 0x11,
    // refraction wins and slot 0 stays unused. A pass that is switched off, such as 0x10 with
    // 0x01, changes nothing.
    const Case cases[] = {
        {"no flags", 0, 0x11, true, true, {}},
        {"refraction, pass empty", 0x10, 0x10, false, false, {}},
        {"refraction", 0x10, 0x10, true, false, {4}},
        {"refraction switched off", 0x10, 0x01, true, true, {}},
        {"bloom switched off", 0x01, 0x10, true, true, {}},
        {"bloom", 0x01, 0x01, true, true, {0}},
        {"both", 0x11, 0x11, true, false, {4}},
    };
    auto* twin = drawableTwin();
    RoutingStandIn standIn;
    PostProcessRouting* before = nullptr;
    onRenderThread([&] {
        before = PostProcessRouting::get();
        PostProcessRouting::install(&standIn);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onRenderThread([&] {
            standIn.enabled = c.enabled;
            standIn.slotsFilled = c.slotsFilled;
            standIn.slots.clear();
        });
        Particle3DDrawValues v = threeVertices();
        v.renderFlags = c.flags;
        EXPECT_EQ(drawReachesRenderer(twin, v), c.toRenderer);
        EXPECT_EQ(standIn.slots, c.slots);
    }
    // The loop uses EXPECT and not ASSERT, so a failing case does not skip this restore.
    onRenderThread([&] { PostProcessRouting::install(before); });
}

TEST_F(Particle3DRenderProxyTest, SharedStateBlockTakesBlendChangesFromEitherTwin) {
    auto* source = makeTwin<PUParticle3DEntityRenderProxy>();
    auto* destination = makeTwin<PUParticle3DEntityRenderProxy>();
    // Taken before the records run, to show that the source keeps its block and the destination
    // changes over.
    StateBlock* sourceBlock = source->stateBlock;
    ZQCommandBuffer buffer("test");
    WriteParticle3DShareStateBlock(buffer, source, destination);
    run(buffer);
    EXPECT_EQ(destination->stateBlock, sourceBlock);
    // One reference for each twin, so the block survives until both have let go.
    EXPECT_EQ(sourceBlock->getReferenceCount(), 2);
    // The change goes in through the destination and is read back through the source, which a mere
    // copy of the block would not pass.
    onRenderThread([&] { destination->stateBlock->setBlendFunc({GL_ONE, GL_ONE}); });
    EXPECT_EQ(source->stateBlock->blendFunc, (BlendFunc{GL_ONE, GL_ONE}));
}

}  // namespace
}  // namespace engine
