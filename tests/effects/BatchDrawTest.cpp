// Batch twins through the running program: the frame's records as the command buffer holds
// them, a refused reservation, the pixels a batch draws and its one draw call, blend equations,
// HSL and T-colour, texture wrapping, and the routing to the bloom and refraction passes.
#include "effects/BatchProxies.h"
#include "effects/BatchRecords.h"
#include "effects/Effect3D.h"
#include "effects/EffectRenderer.h"
#include "effects/EmitterRes.h"
#include "effects/Emitter.h"
#include "effects/RibbonBatches.h"
#include "engine/3d/MeshRecords.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/PostProcessRouting.h"
#include "engine/renderer/Texture2DProxy.h"
#include "engine/renderer/Renderer.h"
#include "tests/effects/EffectsTestSupport.h"
#include "tests/effects/GfxKeys.h"
#include "tests/engine/renderer/RenderGroupTestSupport.h"
#include "tests/platform/SkipUnderSanitizer.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/ConfigurationOverride.h"

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace Eff3D::testing {
namespace {

using namespace gfx_keys;
using engine::readCommandField;
using engine::readCommandHeader;
using engine::testing::Pixel;
using gfx_fixtures::EmitterRecord;
using gfx_fixtures::entry;

// A billboard quad of one long-lived unit, 200 points across, in a window of 64 x 48.
EmitterRecord billboard(const std::string& texture, const std::string& style, std::vector<std::string> extra = {}) {
    EmitterRecord e;
    e.type = 2;
    e.texture = texture;
    e.style = style;
    // An emission limit of one with a life of 100000 leaves a single unit that stays alive through
    // a test, so the quad is there in whichever frame a test reads.
    e.emitterKeys = {entry(kLoop, "1"), entry(kLife, "100000 100000"), entry(kEmitLimit, "1 1"),
                     entry(kEuMax, "1 1"), entry(kSize, "200 200")};
    // Extra keys go behind the common ones. The routing test passes its bloom or refraction key
    // this way.
    e.emitterKeys.insert(e.emitterKeys.end(), extra.begin(), extra.end());
    return e;
}

// Draw layer 1 and a box far larger than the 64 x 48 window, shared by the effects of this
// fixture.
const std::string kHeader = "2 " + entry(kDrawLayer, "1") + " " + entry(kBox, "1000 1000 1000 500 500 500");

class BatchDrawTest : public EffectSceneTest {
protected:
    void SetUp() override {
        EffectSceneTest::SetUp();
        // transparent, source, destination, lighting, depth compare (8: off), cull, equation
        write("rs/alpha", "2 1 5 6 0 8 0 0");
        writeSolidPng("white.png", "rgb(255,255,255)");
    }
    // Must stay a void function, because ASSERT_EQ returns from it without a value. A failed
    // conversion therefore leaves just this helper, and the calling test runs on with a recorded
    // failure.
    void writeSolidPng(const std::string& name, const std::string& colour, const std::string& size = "4x4") const {
        // The single quotes keep the shell from reading the parentheses in rgb(...), and the png32
        // prefix makes ImageMagick write an alpha channel even for an opaque colour.
        const std::string command = "convert -size " + size + " xc:'" + colour + "' 'png32:" + root + name + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // A node in the scene's centre once its unit lives.
    Effect3D* showEffect(const std::vector<EmitterRecord>& emitters) {
        // The counter gives each call in a test its own file name (e1.gfx, e2.gfx), so a later
        // effect does not load under the name of an earlier one.
        Effect3D* node = load("e" + std::to_string(++loaded_) + ".gfx", emitters, kHeader);
        if (!node) return nullptr;
        node->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        scene->addChild(node);
        // Emission takes some frames, so this waits for the first emitter to hold a unit. On a
        // timeout the result is null although the node is already in the scene; callers check it
        // before they use it.
        const bool live = pumpUntil([&] { return node->effect().m_Emitters.at(0)->LiveCount() > 0; });
        return live ? node : nullptr;
    }
    // Frames until the render thread has drawn the last one.
    void drawFrames(int n = 2) {
        // Runs n + 1 frames in all: n without waiting, then one that waits, so pixels can be read
        // and render-thread state inspected afterwards.
        for (int i = 0; i < n; ++i) runGameFrame();
        runFrameAndWait();
    }
    // Reads the renderer's batch counter through a probe that runs when a frame begins. Nothing of
    // that frame is drawn yet, so the number belongs to the frame before; with several frames run,
    // the last reading wins.
    std::uint32_t drawCallsOfAFrame() {
        std::uint32_t batches = 0;
        engine::CustomCommand probe;
        probe.func = [&] { batches = engine::Renderer::getInstance()->getDrawnBatches(); };
        // The list of frame-begin commands is changed on the render thread, the thread that also
        // runs them.
        engine::testing::onRenderThread([&] { engine::Renderer::getInstance()->addFrameBeginCommand(&probe); });
        drawFrames(2);
        // The probe and the counter it captures by reference live on this stack frame, so the
        // probe has to be unregistered before the function returns.
        engine::testing::onRenderThread([&] { engine::Renderer::getInstance()->removeFrameBeginCommand(&probe); });
        return batches;
    }

private:
    int loaded_ = 0;
};

// The gamma step of the effect programs, on a byte.
int gammaByte(int value) { return int(std::lround(std::pow(value / 255.0, 2.2) * 255.0)); }

// Compares the colour channels and leaves alpha out. The tolerance of 3 absorbs rounding in
// blending and in the gamma step, and EXPECT rather than ASSERT reports all three channels at
// once.
void expectNear(const Pixel& p, int r, int g, int b, int tolerance = 3) {
    EXPECT_NEAR(p.r, r, tolerance);
    EXPECT_NEAR(p.g, g, tolerance);
    EXPECT_NEAR(p.b, b, tolerance);
}

TEST_F(BatchDrawTest, AFrameWritesGroupMaterialVerticesDrawAndEndWithTheirSizes) {
    Effect3D* node = showEffect({billboard("white", "alpha")});
    ASSERT_NE(node, nullptr);
    node->setColor({255, 128, 0});
    node->setOpacity(51);
    // Gives the material a first set of values, which the frames below send out. The later change
    // to 60, 10, 20 is then the one reason for a material record.
    node->renderer().setHSL(true, 30, 0, 0);
    drawFrames(1);

    EffectRenderer& renderer = node->renderer();
    auto* batch = static_cast<QuadVertexBatch*>(renderer.batches().at(0));
    ASSERT_NE(batch->proxy, nullptr);
    engine::ZQCommandBuffer* buffer = director()->getCommandBuffer();
    const engine::Mat4 model = engine::Mat4::translation(1, 2, 3), view = engine::Mat4::translation(0, 0, -5);
    // Draws straight into the command buffer, outside a normal visit, and then walks what was
    // added. Records carry no list of their own: the next one is found by adding the size of the
    // current one, so a wrong size would derail the walk and fail the test.
    auto frame = [&] {
        const std::uint32_t start = buffer->getUsedSize();
        renderer.setDisplayColor({1.0f, 128 / 255.0f, 0, 0.2f});
        // The 0x100 given here is expected back in the draw record's batch flags. It arrives
        // unchanged because this billboard has neither the bloom nor the refraction key.
        renderer.draw(3, model, view, view, 9, 0x100, 0);
        std::vector<std::pair<std::uint16_t, std::uint32_t>> records;  // id and offset
        for (std::uint32_t at = start; at < buffer->getUsedSize();) {
            const std::uint8_t* r = buffer->writtenAt(at);
            const std::uint16_t id = readCommandHeader(r).id;
            records.emplace_back(id, at);
            switch (id) {
                case 66: at += EffectGroupBeginRecord::kSize; break;
                case 112: at += BatchMaterialRecord::kSize; break;
                case 47: {
                    // The one record here with a variable length: its payload is the count times
                    // the vertex stride, so both are needed to find the next record. One quad
                    // gives a count of 4.
                    const auto count = readCommandField<std::int32_t>(r, engine::MeshBufferUpdateRecord::kCount);
                    at += engine::MeshBufferUpdateRecord::sizeFor(std::uint64_t(count) * batch->layout.stride);
                    break;
                }
                case 69: at += BatchDrawRecord::kSize; break;
                case 67: at += EffectGroupEndRecord::kSize; break;
                // The size of an unknown record cannot be guessed, so the walk stops here and
                // hands back what it has, including the unknown id.
                default: ADD_FAILURE() << "record " << id; return records;
            }
        }
        return records;
    };

    renderer.setHSL(true, 60, 10, 20);  // a change: the material goes out once
    auto records = frame();
    std::vector<std::uint16_t> ids;
    for (const auto& r : records) ids.push_back(r.first);
    // Group begin, material, vertices, draw, group end. This is an ASSERT because the checks below
    // index into the list by these positions.
    ASSERT_EQ(ids, std::vector<std::uint16_t>({66, 112, 47, 69, 67}));

    const std::uint8_t* material = buffer->writtenAt(records[1].second);
    EXPECT_EQ(readCommandField<EffectBatchProxy*>(material, BatchMaterialRecord::kProxy), batch->proxy);
    EXPECT_EQ(readCommandField<std::int32_t>(material, BatchMaterialRecord::kHue), 60);
    EXPECT_EQ(readCommandField<std::int32_t>(material, BatchMaterialRecord::kSaturation), 10);
    EXPECT_EQ(readCommandField<std::int32_t>(material, BatchMaterialRecord::kBright), 20);
    EXPECT_EQ(material[BatchMaterialRecord::kHslEnabled], 1);
    EXPECT_EQ(material[BatchMaterialRecord::kTColorEnabled], 0);

    using U = engine::MeshBufferUpdateRecord;
    const std::uint8_t* upload = buffer->writtenAt(records[2].second);
    auto* twin = static_cast<LineEmitterBatchProxy*>(batch->proxy);
    EXPECT_EQ(readCommandField<engine::VertexBuffer*>(upload, U::kBuffer), twin->vertexBuffer);
    EXPECT_EQ(readCommandField<std::int32_t>(upload, U::kCount), 4);
    EXPECT_EQ(readCommandField<std::int32_t>(upload, U::kFirst), 0);
    EXPECT_EQ(readCommandField<std::uint32_t>(upload, U::kUsage), 0x88E8u);  // GL_DYNAMIC_DRAW
    // The vertices travel inside the record, so the render thread does not depend on the batch's
    // own array. The bytes must equal that array for the whole quad.
    EXPECT_EQ(std::memcmp(upload + U::kPayload, batch->vertex(0), 4 * std::size_t(batch->layout.stride)), 0);

    const std::uint8_t* draw = buffer->writtenAt(records[3].second);
    EXPECT_EQ(readCommandField<EffectBatchProxy*>(draw, BatchDrawRecord::kProxy), batch->proxy);
    EXPECT_EQ(readCommandField<engine::Mat4>(draw, BatchDrawRecord::kModel), model);
    EXPECT_EQ(readCommandField<engine::Mat4>(draw, BatchDrawRecord::kView), view);
    EXPECT_EQ(readCommandField<std::int32_t>(draw, BatchDrawRecord::kQuads), 1);
    // The first batch of a renderer has order 1, not 0.
    EXPECT_EQ(readCommandField<float>(draw, BatchDrawRecord::kOrder), 1.0f);
    EXPECT_EQ(readCommandField<std::uint16_t>(draw, BatchDrawRecord::kBatchFlags), 0x100);
    const engine::Vec4 colour = readCommandField<engine::Vec4>(draw, BatchDrawRecord::kColor);
    EXPECT_FLOAT_EQ(colour.y, 128 / 255.0f);
    EXPECT_FLOAT_EQ(colour.w, 0.2f);

    // The second pass sets the same display colour again and changes no HSL value. The colour
    // travels in the draw record, so it does not bring the material record back.
    records = frame();
    ids.clear();
    for (const auto& r : records) ids.push_back(r.first);
    EXPECT_EQ(ids, std::vector<std::uint16_t>({66, 47, 69, 67})) << "an unchanged material stays";
    runFrameAndWait();  // the render thread runs what was written

    // Handlers answer the sizes of the layouts, payload included, with or without a twin.
    std::vector<std::uint8_t> empty(RibbonDrawRecord::sizeFor(3), 0);
    std::memcpy(empty.data() + RibbonDrawRecord::kVertexCount, "\3\0\0\0", 4);
    // The zeroed bytes stand for a record with a null twin. The vertex count of 3 written above
    // adds 3 x 24 = 72 bytes to the fixed 236.
    EXPECT_EQ(RCMD_RibbonEmitterBatchDraw_impl(empty.data()), 236u + 72u);
    EXPECT_EQ(RCMD_QuadEmitterBatchDraw_impl(empty.data()), 236u);
    EXPECT_EQ(RCMD_EffectBatchApplyMaterial_impl(empty.data()), 92u);
}

TEST(BatchRecordReservation, ARecordTheBufferCannotHoldIsReportedAndNothingIsWritten) {
    engine::ZQCommandBuffer buffer("test", 1024);
    const engine::Mat4 identity;
    const engine::Vec4 white{1, 1, 1, 1};
    const BatchDrawValues values{identity, identity, identity, 1.0f, 0, 0, white};
    {
        // More vertices than any record can carry.
        engine::testing::CapturedErrors errors;
        RibbonVertex one{};
        // 0x7FFFFFFF / 24 + 1 is 89478486 vertices, or 2147483664 bytes, just past the largest
        // signed 32-bit size. Only one vertex exists behind the pointer, so the refusal has to
        // come before any copying.
        WriteRibbonDraw(buffer, nullptr, &one, 0x7FFFFFFFu / 24 + 1, values);
        EXPECT_EQ(errors.count("cbq space alloc failed!"), 1);
        EXPECT_EQ(buffer.getUsedSize(), 0u);
    }
    // The buffer itself refusing to grow: a strip of 64 MiB under an address-space limit.
    SKIP_UNDER_SANITIZER("a sanitizer's allocator stops the process on a refused allocation");
    constexpr std::uint32_t kVertices = (64u << 20) / 24;
    // Allocated before the limit is lowered, since the strip itself would not fit under it.
    auto* strip = static_cast<RibbonVertex*>(std::calloc(kVertices, sizeof(RibbonVertex)));
    ASSERT_NE(strip, nullptr);
    rlimit before{};
    getrlimit(RLIMIT_AS, &before);
    long pages = 0;
    // The first number in statm is the size of the whole address space in pages, the quantity that
    // RLIMIT_AS restricts.
    std::ifstream("/proc/self/statm") >> pages;
    // Leaves 16 MiB of room above the present size, too little for a payload of nearly 64 MiB. The
    // hard limit is kept as it was, so that the soft one can be raised again below.
    const rlimit tight{rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (16u << 20), before.rlim_max};
    if (setrlimit(RLIMIT_AS, &tight) != 0) GTEST_SKIP() << "no address-space limit here";
    engine::testing::CapturedErrors errors;
    WriteRibbonDraw(buffer, nullptr, strip, kVertices, values);
    // Restored straight after the call under test, so that the checks and whatever runs later in
    // this process can allocate again.
    setrlimit(RLIMIT_AS, &before);
    std::free(strip);
    EXPECT_EQ(errors.count("cbq space alloc failed!"), 1);
    EXPECT_EQ(buffer.getUsedSize(), 0u);
    // A null twin is enough here because the record is just written and never run. The used size
    // equals one record, which also shows that the two refusals left nothing behind.
    WriteBatchDraw(buffer, BatchDrawRecord::kQuadId, nullptr, 1, values);
    EXPECT_EQ(buffer.getUsedSize(), BatchDrawRecord::kSize) << "the buffer goes on with later records";
}

TEST_F(BatchDrawTest, ABillboardQuadDrawsItsTextureThroughTheNodeColourInOneDrawCall) {
    Effect3D* node = showEffect({billboard("white", "alpha")});
    ASSERT_NE(node, nullptr);
    node->setColor({128, 255, 64});
    drawFrames();
    // The node colour passes through the gamma step before it tints the white texture: 128 becomes
    // 56 and 64 becomes 12, while 255 stays 255.
    expectNear(readPixel(kWidth / 2, kHeight / 2), gammaByte(128), 255, gammaByte(64));
    EXPECT_EQ(drawCallsOfAFrame(), 1u);

    node->setOpacity(0);
    drawFrames();
    // With opacity 0 the quad contributes nothing under alpha blending, so the black background
    // shows.
    expectNear(readPixel(kWidth / 2, kHeight / 2), 0, 0, 0);
}

// Routes a batch's command as the chain would, recording what reaches each pass.
class RoutingStandIn : public engine::PostProcessRouting {
public:
    std::uint8_t enabledFlags() const override { return enabled; }
    // The command is noted by its slot and then dropped. Nothing is drawn from it, which is why
    // the refraction case below counts no draw calls.
    bool addCommand(int slot, engine::RenderCommand*) override {
        slots.push_back(slot);
        return true;
    }
    void addRefractionClient(engine::RefractionClient* client) override { clients.push_back(client); }
    void setRefractionUniforms(engine::GLProgramState*) override {}

    // The render thread calls the methods above, so tests touch these three fields through
    // onRenderThread.
    std::uint8_t enabled = 0;
    std::vector<int> slots;
    std::vector<engine::RefractionClient*> clients;
};

TEST_F(BatchDrawTest, BloomBatchesAlsoReachTheirPassAndRefractionBatchesOnlyTheirs) {
    struct Case {
        const char* name;
        const gfx_keys::Key& key;
        std::uint8_t enabled;
        int slot;  // -1: no pass
        std::uint32_t drawCalls;
    };
    // Bit 0x01 enables bloom and 0x10 refraction. Each "off" case turns on the other pass, which
    // shows that a batch follows its own bit. Bloom still draws in the main pass, whereas
    // refraction leaves it and falls back to a normal draw when its pass is off.
    const Case cases[] = {
        {"bloom on", kBloom, 0x01, 0, 1},
        {"bloom off", kBloom, 0x10, -1, 1},
        {"refraction on", kRefraction, 0x10, 4, 0},
        {"refraction off", kRefraction, 0x01, -1, 1},
    };
    RoutingStandIn standIn;
    engine::PostProcessRouting* before = nullptr;
    // Swapped on the render thread, where the routing is consulted. The old one is kept to be put
    // back at the end.
    engine::testing::onRenderThread([&] {
        before = engine::PostProcessRouting::get();
        engine::PostProcessRouting::install(&standIn);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::onRenderThread([&] { standIn.enabled = c.enabled; });
        Effect3D* node = showEffect({billboard("white", "alpha", {entry(c.key)})});
        ASSERT_NE(node, nullptr);
        drawFrames(1);
        // Drops what the frames during loading recorded, so that the lists cover just the frames
        // measured next.
        engine::testing::onRenderThread([&] { standIn.slots.clear(), standIn.clients.clear(); });
        // Runs three frames while the lists fill, so the checks below look at which slots occur
        // and compare the two lists instead of expecting a fixed length.
        EXPECT_EQ(drawCallsOfAFrame(), c.drawCalls);
        std::vector<int> slots;
        std::size_t clients = 0;
        // Copies the results out and empties the lists while the node still lives, so no client
        // pointer outlasts its twin.
        engine::testing::onRenderThread([&] {
            slots = standIn.slots;
            clients = standIn.clients.size();
            standIn.slots.clear();
            standIn.clients.clear();
        });
        EXPECT_EQ(!slots.empty(), c.slot >= 0);
        for (int slot : slots) EXPECT_EQ(slot, c.slot);
        EXPECT_EQ(clients, c.slot == 4 ? slots.size() : 0u) << "each refraction command registers its twin";
        auto* twin = static_cast<EffectBatchProxy*>(node->renderer().batches().at(0)->proxy);
        bool active = false;
        engine::testing::onRenderThread([&] { active = twin->refractionActive; });
        EXPECT_EQ(active, clients != 0);
        // The extra frames after removal keep this quad out of the next case's draw-call count.
        node->removeFromParent();
        drawFrames(1);
    }
    engine::testing::onRenderThread([&] { engine::PostProcessRouting::install(before); });
}

TEST_F(BatchDrawTest, BlendEquationsOverAGreyBackgroundWithMinAndMaxFallingBackToAdd) {
    writeSolidPng("grey.png", "rgb(128,128,128)");
    writeSolidPng("green.png", "rgb(64,255,0)");
    struct Case {
        int equation;
        bool minMax;
        int r, g, b;
    };
    // Green (64, 255, 0) meets grey 128. Adding gives 192, 383 clamped to 255, and 128; source
    // minus destination gives 0, 127, 0; the reverse gives 64, 0, 128. Minimum and maximum pick
    // per channel, and without the extension both must give the result of adding.
    const Case cases[] = {{0, true, 192, 255, 128}, {1, true, 0, 127, 0},     {2, true, 64, 0, 128},
                          {3, true, 64, 128, 0},    {4, true, 128, 255, 128}, {3, false, 192, 255, 128},
                          {4, false, 192, 255, 128}};
    const engine::testing::ProbeAnswers driver = engine::testing::readDriverAnswers();
    ASSERT_NE(driver.extensions.find("blend_minmax"), std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE("equation " + std::to_string(c.equation) + (c.minMax ? "" : " without min/max"));
        engine::testing::ProbeAnswers answers = driver;
        // Removes each occurrence, since the name can appear under more than one vendor prefix. 12
        // is the length of "blend_minmax".
        if (!c.minMax)
            for (std::size_t at; (at = answers.extensions.find("blend_minmax")) != std::string::npos;)
                answers.extensions.erase(at, 12);
        engine::testing::probeConfigurationWith(answers);
        // source alpha, one: the green is added, subtracted or compared to the grey
        const std::string style = "eq" + std::to_string(c.equation);
        write("rs/" + style, "2 1 5 2 0 8 0 " + std::to_string(c.equation));
        // Emitters draw in the order of the file: the grey quad lays down the destination, then
        // the green one is blended over it.
        Effect3D* node = showEffect({billboard("grey", "alpha"), billboard("green", style)});
        ASSERT_NE(node, nullptr);
        drawFrames();
        expectNear(readPixel(kWidth / 2, kHeight / 2), c.r, c.g, c.b);
        if (c.equation == 0) { EXPECT_EQ(drawCallsOfAFrame(), 2u) << "one per batch"; }
        node->removeFromParent();
    }
    // The probed configuration outlives this test, so the driver's real answers are put back.
    engine::testing::probeConfigurationWith(driver);
}

TEST_F(BatchDrawTest, HslInBothFormsAndTheTColourMatrixChangeThePixels) {
    writeSolidPng("red.png", "rgb(255,0,0)");
    Effect3D* node = showEffect({billboard("red", "alpha")});
    ASSERT_NE(node, nullptr);
    EffectRenderer& renderer = node->renderer();
    const int x = kWidth / 2, y = kHeight / 2;
    drawFrames();
    expectNear(readPixel(x, y), 255, 0, 0);

    renderer.setHSL(true, 120, 0, 0);  // a third of a turn: red becomes green
    drawFrames();
    expectNear(readPixel(x, y), 0, 255, 0);
    renderer.setHSL(true, 0, 0, 50);  // half way to white
    drawFrames();
    expectNear(readPixel(x, y), 255, 128, 128);

    // The material exists by now because switching HSL on created it. Writing a field directly
    // does not mark it as changed, hence the explicit mark below.
    renderer.getMaterial()->useZQ2DShader = true;  // the HSV form
    renderer.setHSL(true, 240, 0, 0);
    renderer.markMaterialDirty();
    drawFrames();
    expectNear(readPixel(x, y), 0, 0, 255);

    renderer.setHSL(false, 0, 0, 0);
    EffectMaterial* material = renderer.ensureMaterial();
    // Starts from identity and swaps two diagonal entries for their mirrored pair. The result is
    // symmetric, so it means the same whether read by rows or by columns.
    material->tColorMatrix = engine::Mat4();
    material->tColorMatrix.m[0] = material->tColorMatrix.m[10] = 0;  // red and blue trade places
    material->tColorMatrix.m[2] = material->tColorMatrix.m[8] = 1;
    material->tColorEnabled = true;
    renderer.markMaterialDirty();
    drawFrames();
    expectNear(readPixel(x, y), 0, 0, 255);
    // Switching the flag off must bring back plain red, although the swapping matrix is still
    // stored in the material.
    material->tColorEnabled = false;
    renderer.markMaterialDirty();
    drawFrames();
    expectNear(readPixel(x, y), 255, 0, 0);
}

TEST_F(BatchDrawTest, ATextureThatIsNoPowerOfTwoIsClampedAtCreationAndDrawnWithRepeat) {
    writeSolidPng("npot.png", "rgb(255,255,255)", "64x48");
    // Loaded without showEffect, because the node has to be hidden before its first frame for the
    // creation-time parameters to be seen.
    Effect3D* node = load("npot.gfx", {billboard("npot", "alpha")}, kHeader);
    ASSERT_NE(node, nullptr);
    node->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    node->setVisible(false);  // playing, not drawn
    scene->addChild(node);
    ASSERT_TRUE(pumpUntil([&] { return node->renderer().hasBatches(); }));
    runFrameAndWait();  // the twin's set-up and the texture's parameters run
    auto* twin = static_cast<EffectBatchProxy*>(node->renderer().batches().at(0)->proxy);
    ASSERT_NE(twin, nullptr);
    engine::TexParams made, drawn;
    // Texture state belongs to the render thread. This first reading comes before any draw has
    // touched the wrapping.
    engine::testing::onRenderThread([&] { made = twin->texture->getTexParameters(); });
    EXPECT_EQ(made.wrapS, GLenum(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(made.wrapT, GLenum(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(made.minFilter, GLenum(GL_LINEAR));
    node->setVisible(true);
    ASSERT_TRUE(pumpUntil([&] { return node->effect().m_Emitters.at(0)->LiveCount() > 0; }));
    drawFrames();
    engine::testing::onRenderThread([&] { drawn = twin->texture->getTexParameters(); });
    EXPECT_EQ(drawn.wrapS, GLenum(GL_REPEAT));
    EXPECT_EQ(drawn.wrapT, GLenum(GL_REPEAT));
    // The texture is plain white, so the pixel proves that it was drawn at all; the wrapping is
    // proved by the parameters above.
    expectNear(readPixel(kWidth / 2, kHeight / 2), 255, 255, 255);
}

TEST_F(BatchDrawTest, ARibbonTrailDrawsFromTheSharedVertexPoolInOneDrawCall) {
    // A trail's points fade with their age, so the frames take a fixed time whatever the load:
    // on the wall clock, slow frames aged the point read below past the colour's tolerance.
    static std::int64_t now;
    // The variable is static so that the clock below can be a lambda without captures, and it is
    // reset here because a static keeps its value when the test is repeated. Each reading of the
    // clock then moves time on by 83333.
    now = 0;
    director()->setClock([] { return now += 10'000'000 / 120; });
    // Units moving right at 40 points a second leave upright trails 2 x 50 points high.
    EmitterRecord ribbon;
    ribbon.type = CEmitterRes::kRibbon;
    ribbon.texture = "white";
    ribbon.style = "alpha";
    ribbon.emitterKeys = {entry(kLoop, "1"),        entry(kLife, "100000 100000"), entry(kEmitLimit, "1 1"),
                          entry(kEuMax, "1 1"),      entry(kRibbonFace, "0")};
    // A ribbon takes its colour from its unit (without one it is all but transparent).
    ribbon.unitKeys = {entry(kUnitVelocityX, "0 100000 40 40"), entry(kUnitColor, "0 100000 255 0 255 255 0 255"),
                       entry(kUnitAlpha, "0 100000 255 255")};
    Effect3D* node = load("ribbon.gfx", {ribbon}, kHeader);
    ASSERT_NE(node, nullptr);
    node->setPosition(8, kHeight / 2.0f);
    scene->addChild(node);
    CEmitter& emitter = *node->effect().m_Emitters.at(0);
    ASSERT_TRUE(pumpUntil([&] {
        // Live() yields indices into the per-unit arrays. The wait ends with the unit beyond x =
        // 32, so the trail from 8 covers the point read at 20.
        const auto& live = emitter.Store().Live();
        return !live.empty() && emitter.Store().m_WorldPos[live[0]].x > 8 + 24;
    }));
    EXPECT_EQ(drawCallsOfAFrame(), 1u);
    expectNear(readPixel(20, kHeight / 2), 255, 0, 255);
    // Ten points off the middle is well within the half height of 50, which shows an upright strip
    // and not a thin line.
    expectNear(readPixel(20, kHeight / 2 + 10), 255, 0, 255);
    expectNear(readPixel(4, kHeight / 2), 0, 0, 0);  // behind the start
}

}  // namespace
}  // namespace Eff3D::testing
