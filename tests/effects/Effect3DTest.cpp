// The Effect3D node on gfx files in a running scene: stepping, finishing, enabling, pausing,
// levels, boxes, draw keys, relative nodes, nested effects, overlays and the render group.
#include "effects/Effect3D.h"
#include "effects/EffectRes.h"
#include "effects/Emitter.h"
#include "effects/EmitterResKinds.h"
#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "engine/base/Director.h"
#include "tests/effects/EffectsTestSupport.h"
#include "tests/support/CapturedErrors.h"

namespace Eff3D::testing {
namespace {

using namespace gfx_keys;
using gfx_fixtures::EmitterRecord;
using gfx_fixtures::entry;
using gfx_fixtures::gfxText;

EmitterRecord quad(std::vector<std::string> keys, int type = 1) {
    EmitterRecord e;
    e.type = type;
    e.texture = "t";
    e.emitterKeys = std::move(keys);
    return e;
}

// The box is the same for all layers, so effects built with this header differ in their draw layer
// alone.
std::string header(int layer) {
    return "2 " + entry(kDrawLayer, std::to_string(layer)) + " " + entry(kBox, "2 4 6 1 1 1");
}

class EffectNode : public EffectSceneTest {
protected:
    // Hides the base class's load, so tests here name a layer and get the matching header.
    Effect3D* load(const std::string& name, const std::vector<EmitterRecord>& emitters, int layer = 1) {
        return EffectSceneTest::load(name, emitters, header(layer));
    }
    // Uses at(), so a missing emitter ends the test with an exception instead of an invalid
    // reference.
    static CEmitter& emitter(Effect3D* node, std::size_t i = 0) { return *node->effect().m_Emitters.at(i); }
};

TEST_F(EffectNode, PlaySpeedScalesTheStep) {
    Effect3D* node = load("a.gfx", {quad({entry(kLoop, "1"), entry(kEuMax, "8 8")})});
    ASSERT_NE(node, nullptr);
    node->setPlaySpeed(0.5f);
    node->updateEffect(1 / 30.0f);
    // Time advances in whole steps of 16 ms. Half of 1/30 s is about 16.7 ms, one step; twice 1/60
    // s is about 33.3 ms, two more, which makes 16 + 32 = 48.
    EXPECT_EQ(emitter(node).m_ElapsedMs, 16u);
    node->setPlaySpeed(2.0f);
    node->updateEffect(1 / 60.0f);
    EXPECT_EQ(emitter(node).m_ElapsedMs, 48u);
}

TEST_F(EffectNode, OnlyAParentedEffectFinishesAndAutoRemovalLeavesItsParent) {
    // One unit with a life of a single 16 ms step, and no loop: the effect runs out within the ten
    // updates below.
    const EmitterRecord once = quad({entry(kLife, "16 16"), entry(kEmitLimit, "1 1"), entry(kEuMax, "4 4")});
    Effect3D* node = load("once.gfx", {once});
    ASSERT_NE(node, nullptr);
    // Removal from the parent drops the parent's reference. This one keeps the node valid for the
    // check after it, and the release at the end balances it.
    node->retain();
    for (int k = 0; k < 10; ++k) node->updateEffect(1 / 60.0f);
    EXPECT_TRUE(node->effect().IsFinished());
    scene->addChild(node);
    node->setAutoRemoveOnFinish(true);
    // The effect had already finished without a parent. It takes this further update, with a
    // parent and automatic removal both set, to detach the node.
    node->updateEffect(1 / 60.0f);
    EXPECT_EQ(node->getParent(), nullptr);
    node->release();
}

TEST_F(EffectNode, DisablingKeepsIndependentUnitsAndPauseStaysOnWhileDisabled) {
    const EmitterRecord independent =
        quad({entry(kLoop, "1"), entry(kIndependent), entry(kLife, "5000 5000"), entry(kEuMax, "8 8")});
    const EmitterRecord plain = quad({entry(kLoop, "1"), entry(kLife, "5000 5000"), entry(kEuMax, "8 8")});
    Effect3D* node = load("two.gfx", {independent, plain});
    ASSERT_NE(node, nullptr);
    scene->addChild(node);
    // One step emits units in both emitters. Their life of 5000 rules out age as the reason when
    // units vanish below.
    node->updateEffect(1 / 60.0f);
    ASSERT_GT(emitter(node, 0).LiveCount(), 0u);
    ASSERT_GT(emitter(node, 1).LiveCount(), 0u);
    // The second argument keeps the units of independent emitters alive, while those of the plain
    // emitter are dropped at once. Disabling also pauses the node.
    node->setEnabled(false, true);
    EXPECT_GT(emitter(node, 0).LiveCount(), 0u);
    EXPECT_EQ(emitter(node, 1).LiveCount(), 0u);
    EXPECT_TRUE(node->isPaused());
    node->setPause(false, true);
    EXPECT_TRUE(node->isPaused()) << "paused while disabled";
    // Enabling lifts the pause as well, so no separate call is needed.
    node->setEnabled(true, false);
    EXPECT_FALSE(node->isPaused());
    // With the second argument false, independent units go too.
    node->setEnabled(false, false);
    EXPECT_EQ(emitter(node, 0).LiveCount(), 0u);
}

TEST_F(EffectNode, EmittersAboveTheGlobalLevelAreCreatedStopped) {
    EmitterRecord high = quad({entry(kLoop, "1")});
    high.level = 5;
    write("high.gfx", gfxText(7, header(1), {high}));
    Effect3D* at4 = Effect3D::createWithFile(root + "high.gfx", false, false);
    ASSERT_NE(at4, nullptr);
    EXPECT_TRUE(emitter(at4).m_Stopped);
    SetGlobalEffectLevel(5);
    // A second node is made from the same file after the level was raised. Level 5 equals the
    // global level, and only an emitter above it starts stopped.
    Effect3D* at5 = Effect3D::createWithFile(root + "high.gfx", false, false);
    EXPECT_FALSE(emitter(at5).m_Stopped);
}

TEST_F(EffectNode, DisableIndependentOnAnAllIndependentFileMakesAFinishedEffect) {
    write("ind.gfx", gfxText(7, header(1), {quad({entry(kIndependent), entry(kLoop, "1")})}));
    // The last argument leaves independent emitters out. The file has no others, so the effect
    // ends up empty, and an empty effect counts as finished.
    Effect3D* node = Effect3D::createWithFile(root + "ind.gfx", false, true);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->effect().m_Emitters.empty());
    EXPECT_TRUE(node->effect().IsFinished());
}

TEST_F(EffectNode, BoxesFollowTheFileTheLineAndTheNode) {
    Effect3D* node = load("box.gfx", {quad({entry(kLoop, "1")})});
    ASSERT_NE(node, nullptr);
    node->setPosition3D({10, 0, 0});
    const engine::AABB box = node->getAABB();
    const engine::OBB& bounds = node->effect().m_Res->m_Bounds;
    // Guards the comparisons below: with zero extents they would hold for an empty box as well.
    ASSERT_NE(bounds.extents, engine::Vec3{});
    // The node is moved but neither turned nor scaled, so its box is the file's box shifted by 10
    // along x.
    EXPECT_EQ(box.min, (bounds.center - bounds.extents + engine::Vec3{10, 0, 0}));
    EXPECT_EQ(box.max, (bounds.center + bounds.extents + engine::Vec3{10, 0, 0}));

    EmitterRecord line = quad({entry(kLoop, "1")}, CEmitterRes::kLine);
    Effect3D* lined = load("line.gfx", {line});
    ASSERT_NE(lined, nullptr);
    lined->effect().SetLine(0, 0, 0, 10, 0.5f, 0);
    lined->updateEffect(1 / 60.0f);  // a line effect keeps the box of its line
    // The line runs from the origin to (10, 0.5, 0). Its long side stays 10, while the sides of
    // 0.5 and 0 come out as 1, so the box is never flat.
    EXPECT_EQ(lined->effect().m_AABB.min, (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(lined->effect().m_AABB.max, (engine::Vec3{10, 1, 1}));

    CEffect bare(nullptr);  // without a resource nothing changes
    bare.SetLine(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(bare.m_Line, nullptr);
    // The world matrix passed in is a translation, so an unchanged identity shows that the call
    // returned before storing it.
    bare.Update(-1, engine::Mat4::translation(1, 2, 3), true);
    EXPECT_EQ(bare.m_World, engine::Mat4{}) << "a negative step changes nothing";
}

TEST_F(EffectNode, TheDrawKeyCarriesPriorDrawAndLayer) {
    Effect3D* node = load("key.gfx", {quad({entry(kLoop, "1")})}, 1);
    ASSERT_NE(node, nullptr);
    node->setPriorDraw(true);
    scene->addChild(node);
    runFrameAndWait();
    // The top byte of the key holds the layer information: 5 for layer 1 with prior draw, against
    // a plain 0 for the layer 0 file further down.
    EXPECT_EQ(node->getDrawOrderKey() >> 24, 5u);

    write("wait.gfx", gfxText(7, header(0), {quad({entry(kLoop, "1")})}));
    Effect3D* waiting = Effect3D::create();
    // With asynchronous loading initWithFile can succeed before the resource is ready, so the node
    // may be visited without knowing its layer.
    waiting->setAsyncCallback(true, nullptr);
    ASSERT_TRUE(waiting->initWithFile(root + "wait.gfx", false, false));
    scene->addChild(waiting);
    waiting->setPositionZ(1);  // a visit with a changed transform
    runFrameAndWait();
    // Loading may already have finished by the time the frame ran, so the placeholder key is
    // checked only while the state is not yet 2.
    if (waiting->effect().m_State != 2) { EXPECT_EQ(waiting->getDrawOrderKey() >> 24, 3u) << "not ready: layer 3"; }
    ASSERT_TRUE(pumpUntil([&] { return waiting->effect().m_State == 2; }));
    // A visit with an unchanged transform might keep the old key. Moving the node again makes the
    // next frame work it out from the loaded layer.
    waiting->setPositionZ(2);
    runFrameAndWait();
    EXPECT_EQ(waiting->getDrawOrderKey() >> 24, 0u);
}

TEST_F(EffectNode, RelativeNodesGiveTheEffectTransformInTheirSpace) {
    Effect3D* node = load("rel.gfx", {quad({entry(kLoop, "1")})});
    ASSERT_NE(node, nullptr);
    engine::Node* anchor = engine::Node::create();
    anchor->setPosition3D({5, 0, 0});
    scene->addChild(anchor);
    scene->addChild(node);
    node->setPosition3D({7, 1, 0});
    node->setRelativeNode(anchor);
    node->updateEffect(1 / 60.0f);
    const engine::Mat4& relative = node->effect().GetRelativeTransform();
    // Node at (7, 1, 0) less anchor at (5, 0, 0) gives (2, 1, 0). Elements 12 and 13 of the matrix
    // are the x and y of its translation.
    EXPECT_FLOAT_EQ(relative.m[12], 2.0f);
    EXPECT_FLOAT_EQ(relative.m[13], 1.0f);
    node->setRelativeNode(nullptr);
    // Compares addresses: without a relative node the world matrix itself is returned, not a copy.
    EXPECT_EQ(&node->effect().GetRelativeTransform(), &node->effect().m_World);
}

TEST_F(EffectNode, RenderFlagsReachTheEmittersAndStopSystemLetsUnitsLiveOut) {
    Effect3D* node = load("flags.gfx", {quad({entry(kLoop, "1"), entry(kLife, "64 64"), entry(kEuMax, "8 8")})});
    ASSERT_NE(node, nullptr);
    scene->addChild(node);
    node->enableRenderFlag(1);
    EXPECT_EQ(emitter(node).m_RenderFlags, 1);
    node->disableRenderFlag(1);
    EXPECT_EQ(emitter(node).m_RenderFlags, 0);
    node->updateEffect(1 / 60.0f);
    const std::size_t alive = emitter(node).LiveCount();
    ASSERT_GT(alive, 0u);
    // Stops emission but leaves living units alone. They last 64 ms, four steps of 16 ms, so the
    // eight updates below outlast even the youngest.
    node->stopSystem();
    node->updateEffect(1 / 60.0f);
    EXPECT_LE(emitter(node).LiveCount(), alive) << "no new units";
    for (int k = 0; k < 8; ++k) node->updateEffect(1 / 60.0f);
    // Automatic removal was never switched on here, so finishing alone leaves the node in the
    // scene.
    EXPECT_EQ(node->getParent(), scene) << "finished, not removed";
    EXPECT_TRUE(node->effect().IsFinished());
}

TEST_F(EffectNode, NestedEffectsAreChildNodesPausedUnderAPausedOwner) {
    write("child.gfx", gfxText(7, header(1), {quad({entry(kLoop, "1"), entry(kEuMax, "2 2")})}));
    EmitterRecord nested;
    nested.type = CEmitterRes::kGfx;
    // For a nested effect the texture field holds the name of another gfx file.
    nested.texture = "child.gfx";
    nested.emitterKeys = {entry(kLoop, "1"), entry(kEuMax, "1 1"), entry(kLife, "5000 5000")};
    Effect3D* owner = load("owner.gfx", {nested});
    ASSERT_NE(owner, nullptr);
    scene->addChild(owner);
    owner->setPause(true, true);
    owner->updateEffect(1 / 60.0f);  // the owner's own update still emits the nested unit
    ASSERT_EQ(owner->getChildrenCount(), 1u);
    // Each nested unit is a real child node, so pausing and automatic removal can be read from it
    // like from any other effect.
    auto* child = dynamic_cast<Effect3D*>(owner->getChildren().at(0));
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isPaused());
    EXPECT_TRUE(child->isAutoRemoveOnFinish());
    const std::uint32_t before = emitter(child).m_ElapsedMs;
    runFrameAndWait();  // the owner's visit refreshes its emitter, which steps the paused child
    EXPECT_GT(emitter(child).m_ElapsedMs, before);
    // The nested unit would live for 5000, so the child disappears because its unit was dropped,
    // not because it aged.
    owner->setEnabled(false, false);
    EXPECT_EQ(owner->getChildrenCount(), 0u) << "released with the unit";
}

// A parent that takes the overlay, as a 3D sprite does.
class OverlayHost : public engine::Node, public OverlaySprite {
public:
    // A null pointer is stored as well. It marks the overlay being switched off, and the test
    // relies on its place in the list.
    void enableOverlayTechnique(COverlayEmitterRes* overlay) override { enabled.push_back(overlay); }
    void setOverlayParams(engine::Vec4 colour, engine::Vec4 uv, float threshold) override { params = uv; }
    std::vector<COverlayEmitterRes*> enabled;
    engine::Vec4 params;
};

TEST_F(EffectNode, OverlaysGoToTheSmallestPriorityAndAreHandedOver) {
    writePng("ov.png");
    EmitterRecord overlay;
    overlay.type = CEmitterRes::kOverlay;
    overlay.texture = "ov";
    overlay.emitterKeys = {entry(kLoop, "1"), entry(kEuMax, "1 1"), entry(kLife, "5000 5000")};
    auto* host = new OverlayHost();
    // The scene takes its own reference when the host is added, so the one from new can be left to
    // the autorelease pool.
    host->autorelease();
    scene->addChild(host);
    // An effect claims the overlay in its update, when it already has a parent. The helper
    // therefore adds the child first and updates it second.
    auto add = [&](const std::string& name, int layer) {
        Effect3D* e = load(name, {overlay}, layer);
        host->addChild(e);
        e->updateEffect(1 / 60.0f);
        return e;
    };
    Effect3D* two = add("two.gfx", 2);
    EXPECT_EQ(two->effect().GetOverlayTarget(), host);
    EXPECT_EQ(two->getLocalZOrder(), -1);
    // Layer 1 is smaller than 2, so the newcomer takes the overlay from the current holder, which
    // loses its target.
    Effect3D* one = add("one.gfx", 1);
    EXPECT_EQ(one->effect().GetOverlayTarget(), host);
    EXPECT_EQ(two->effect().GetOverlayTarget(), nullptr);
    Effect3D* later = add("twoagain.gfx", 2);
    EXPECT_EQ(later->effect().GetOverlayTarget(), nullptr) << "priority 1 keeps it";
    // The holder leaves: the overlay goes off, then to the smallest layer left.
    one->removeFromParent();
    // The four calls are two's overlay, one's overlay, null when one leaves, and two's overlay
    // again. The third effect made no call, as it never won.
    ASSERT_EQ(host->enabled.size(), 4u);
    EXPECT_EQ(host->enabled[2], nullptr);
    EXPECT_EQ(host->enabled[3], host->enabled[0]);
    EXPECT_EQ(two->effect().GetOverlayTarget(), host) << "the first of equal layers in child order";
    EXPECT_EQ(later->effect().GetOverlayTarget(), nullptr);

    Effect3D* loose = load("loose.gfx", {overlay}, 1);  // no sprite parent: nothing happens
    scene->addChild(loose);
    loose->updateEffect(1 / 60.0f);
    EXPECT_EQ(loose->effect().GetOverlayTarget(), nullptr);
}

TEST_F(EffectNode, ASecondLoadReplacesTheFirstResourceAndItsEmitters) {
    Effect3D* node = load("first.gfx", {quad({entry(kLoop, "1")})});
    ASSERT_NE(node, nullptr);
    write("second.gfx", gfxText(7, header(1), {quad({entry(kLoop, "1")}), quad({entry(kLife, "50 50")})}));
    engine::testing::CapturedErrors errors;
    // Loading into a node that already has a resource logs one error with a stack, but still
    // succeeds and replaces the old content.
    ASSERT_TRUE(node->initWithFile(root + "second.gfx", false, false));
    EXPECT_EQ(errors.count("python stack is:"), 1) << errors.joined();
    EXPECT_EQ(node->effect().m_Res->GetName(), CEffectRes::CacheKey(root + "second.gfx", false));
    EXPECT_EQ(node->effect().m_Emitters.size(), 2u);
    EXPECT_EQ(node->renderer().batches().size(), 2u);
    // The batches hold raw emitter pointers, so they must be rebuilt with the new emitters and not
    // keep any of the first load.
    EXPECT_EQ(node->renderer().batches()[0]->emitters.at(0), node->effect().m_Emitters[0]);
}

TEST_F(EffectNode, IndependentUpdateTakesTheFramesOwnTime) {
    Effect3D* node = load("own.gfx", {quad({entry(kLoop, "1")})});
    ASSERT_NE(node, nullptr);
    scene->addChild(node);
    runFrameAndWait();
    node->setIndependenceUpdate(true);
    const float frameTime = director()->getFrameDeltaTime();
    const std::uint32_t before = emitter(node).m_ElapsedMs;
    node->updateEffect(100.0f);  // the scheduler's step is ignored
    // The bound is the frame's time in whole steps, plus one for a carried remainder, at 16 ms
    // each. Using the 100 seconds passed in would exceed it by far.
    EXPECT_LE(emitter(node).m_ElapsedMs - before, (std::uint32_t(frameTime / CEmitter::kStep) + 1) * 16u);
}

TEST_F(EffectNode, MissingFilesAreReportedAndMakeNoNode) {
    engine::testing::CapturedErrors errors;
    EXPECT_EQ(Effect3D::createWithFile(root + "absent.gfx", false, false), nullptr);
    EXPECT_EQ(errors.count("Can not load gfx"), 1) << errors.joined();
}

// --- the renderer ---

struct HandMadeEffect {
    // Builds resources without a file, so a test can choose their types and which emitters share
    // one. The casts give both branches of the conditional a common type.
    explicit HandMadeEffect(std::initializer_list<int> types) {
        for (int type : types) {
            auto* r = type == CEmitterRes::kOverlay ? static_cast<CEmitterRes*>(new COverlayEmitterRes(nullptr, type))
                                                    : new CQuadEmitterRes(nullptr, type);
            r->m_EuMax[0] = r->m_EuMax[1] = 4;
            res.push_back(r);
        }
    }
    // Emitters go before the resources they were created from. The list is then emptied, so the
    // effect member, destroyed after this body, holds no stale pointers.
    ~HandMadeEffect() {
        for (CEmitter* e : effect.m_Emitters) e->Destroy();
        effect.m_Emitters.clear();
        for (CEmitterRes* r : res) r->release();
    }
    // Takes positions in the list of resources, not types. Repeating an index makes emitters that
    // share one resource.
    void emitters(std::initializer_list<int> resIndices) {
        for (int i : resIndices) effect.m_Emitters.push_back(res.at(std::size_t(i))->CreateEmitter(&effect));
    }
    CEffect effect{nullptr};
    std::vector<CEmitterRes*> res;
};

TEST_F(EffectNode, BatchesFollowRunsOfASharedResourceAndSkipOtherKinds) {
    HandMadeEffect made({1, CEmitterRes::kOverlay, 3, 1});
    made.emitters({0, 0, 1, 2, 3});
    EffectRenderer renderer;
    renderer.init(&made.effect);
    // Emitters 0 and 0 form one batch, the overlay is skipped, and indices 2 and 3 give one batch
    // each. The last has type 1 like the first but its own resource, so it does not join it.
    ASSERT_EQ(renderer.batches().size(), 3u);
    EXPECT_EQ(renderer.batches()[0]->emitters.size(), 2u);
    std::vector<float> orders;
    for (EffectBatch* b : renderer.batches()) orders.push_back(b->order);
    // The orders run without a gap, so the skipped overlay does not use up a number.
    EXPECT_EQ(orders, std::vector<float>({1.0f, 2.0f, 3.0f}));

    renderer.setUVSchemeDirCam(1);
    EXPECT_EQ(renderer.batches()[0]->uvFlip, 0) << "type 1 keeps its UV";
    EXPECT_EQ(renderer.batches()[1]->uvFlip, 1) << "type 3 flips";
    renderer.setUVSchemeDirCam(0);
    EXPECT_EQ(renderer.batches()[1]->uvFlip, 0);
}

TEST_F(EffectNode, BatchFlagsGainRefractionAndBloomExceptForModels) {
    EffectBatch quadBatch, modelBatch;
    CQuadEmitterRes q(nullptr, 1), m(nullptr, CEmitterRes::kModel);
    q.m_Refraction = q.m_Bloom = m.m_Refraction = m.m_Bloom = true;
    quadBatch.res = &q, modelBatch.res = &m;
    // 0x100 is passed in; refraction adds 0x10 and bloom 0x01. A model resource with the same two
    // switches keeps the flags it was given.
    EXPECT_EQ(BatchFlags(quadBatch, 0x100), 0x111);
    EXPECT_EQ(BatchFlags(modelBatch, 0x100), 0x100);
}

TEST_F(EffectNode, MaterialDirtyRules) {
    HandMadeEffect made({1});
    made.emitters({0});
    EffectRenderer renderer;
    // Called before init on purpose: a renderer that has no material yet must accept this.
    renderer.setHSL(false, 1, 2, 3);
    EXPECT_EQ(renderer.getMaterial(), nullptr) << "switching off creates nothing";
    renderer.init(&made.effect);
    const engine::Mat4 identity;
    // A draw clears the renderer's mark and those of its batches, even though no unit is alive.
    // The checks that follow start from this clean state.
    renderer.draw(0, identity, identity, identity, 0, 0, 0);
    EXPECT_FALSE(renderer.isMaterialDirty());
    EXPECT_EQ(renderer.batches()[0]->materialDirty, 0);
    renderer.setHSL(true, 0, 0, 0);
    ASSERT_NE(renderer.getMaterial(), nullptr);
    EXPECT_TRUE(renderer.isMaterialDirty()) << "the new material's switch was off";
    int h, s, b;
    EXPECT_TRUE(renderer.getHSL(&h, &s, &b));
    renderer.draw(0, identity, identity, identity, 0, 0, 0);
    renderer.setHSL(true, 0, 0, 0);
    EXPECT_FALSE(renderer.isMaterialDirty()) << "unchanged values";
    renderer.setHSL(true, 40000, 0, 0);
    // The comma operator runs getHSL first and then compares h. 40000 does not fit into a signed
    // 16-bit value and comes back as 40000 - 65536 = -25536.
    EXPECT_EQ((renderer.getHSL(&h, &s, &b), h), std::int16_t(40000)) << "kept as 16 bits";
}

TEST_F(EffectNode, DrawingWritesTheGroupRecordsAndNothingWithoutBatches) {
    Effect3D* node = load("drawn.gfx", {quad({entry(kLoop, "1")})});
    ASSERT_NE(node, nullptr);
    node->setGlobalZOrder(7);
    scene->addChild(node);
    runFrameAndWait();
    engine::ZQCommandBuffer* buffer = director()->getCommandBuffer();
    const std::uint32_t start = buffer->getUsedSize();
    const engine::Mat4 model = engine::Mat4::translation(1, 2, 3);
    node->renderer().draw(7, model, {}, {}, 0x05000010u, 0, 0x40);
    // The batch has nothing to draw here, so the group is just its begin and end record, with no
    // material, vertices or draw between them.
    ASSERT_EQ(buffer->getUsedSize() - start, EffectGroupBeginRecord::kSize + EffectGroupEndRecord::kSize);
    const std::uint8_t* begin = buffer->writtenAt(start);
    EXPECT_EQ(engine::readCommandHeader(begin).id, 66);
    EXPECT_EQ(engine::readCommandField<engine::Mat4>(begin, EffectGroupBeginRecord::kModel), model);
    EXPECT_EQ(engine::readCommandField<float>(begin, EffectGroupBeginRecord::kGlobalZ), 7.0f);
    EXPECT_EQ(engine::readCommandField<std::uint32_t>(begin, EffectGroupBeginRecord::kOrderKey), 0x05000010u);
    EXPECT_EQ(engine::readCommandField<std::uint32_t>(begin, EffectGroupBeginRecord::kFlags), 0x40u);
    EXPECT_EQ(engine::readCommandHeader(begin + EffectGroupBeginRecord::kSize).id, 67);
    std::uint8_t empty[EffectGroupBeginRecord::kSize] = {};  // no twin: the handler only answers its size
    EXPECT_EQ(RCMD_EffectRendererBegin_impl(empty), 88u);
    runFrameAndWait();  // the render thread runs both records

    EmitterRecord overlay;
    overlay.type = CEmitterRes::kOverlay;
    Effect3D* overlayOnly = load("ov.gfx", {overlay});
    ASSERT_NE(overlayOnly, nullptr);
    EXPECT_FALSE(overlayOnly->renderer().hasBatches());
    const std::uint32_t before = buffer->getUsedSize();
    // Without batches not even the two group records are written, so the buffer stays as it was.
    overlayOnly->draw({}, 0);
    EXPECT_EQ(buffer->getUsedSize(), before);
}

}  // namespace
}  // namespace Eff3D::testing
