// Particle scripts into systems and the systems' life: loading and its errors, emission with
// the node's rotation and scale, the deferred step and play speed, finishing, settings handed
// down to child and emitted systems, emitter parameters, copies.
#include "particles3d/PUParticleSystem3D.h"

#include <cmath>

#include "particles3d/PUAffector.h"
#include "particles3d/PUEmitter.h"
#include "tests/particles3d/PUSystemFixture.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// Scripts are compiled into system trees, which are then driven by hand with small time steps so
// that particle counts and positions can be worked out in advance. An update stores the step and
// checks for the finish, while the following visit does the emitting, moving and expiring, so the
// order of the two decides what a test may expect. Renderers are read through recorders that log
// their render calls instead of being judged by pixels. This script, with a Point and a Line
// technique, serves the tests that need settings to reach several children.
constexpr const char* kTwoTechniques = R"(
system fx
{
    technique flame
    {
        visual_particle_quota 20
        material Spark
        default_particle_width 8
        renderer Billboard { }
        emitter Point core {
            emission_rate 10
            time_to_live 1
            velocity 5
            direction 0 1 0
        }
        affector Jet push {
            acceleration 3
        }
    }
    technique smoke
    {
        renderer Billboard { }
        emitter Line trail {
            emission_rate 4
            end 3 4 0
        }
    }
}
)";

void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(PUSystemTest, TechniquesBecomeChildSystemsWithTheirEmittersAffectorsAndRenderers) {
    PUParticleSystem3D* system = load(kTwoTechniques);
    EXPECT_EQ(system->getName(), "fx");
    ASSERT_EQ(system->getChildrenCount(), 2u);
    PUParticleSystem3D* flame = technique(system, 0);
    PUParticleSystem3D* smoke = technique(system, 1);
    EXPECT_EQ(flame->getName(), "flame");
    EXPECT_EQ(flame->getParticleQuota(), 20u);
    // The smoke technique names no quota, so this is the default.
    EXPECT_EQ(smoke->getParticleQuota(), 500u);
    EXPECT_EQ(flame->getMaterialName(), "Spark");
    EXPECT_EQ(flame->getDefaultWidth(), 8);
    ASSERT_EQ(flame->getEmitters().size(), 1u);
    EXPECT_EQ(flame->getEmitters()[0]->getName(), "core");
    ASSERT_EQ(flame->getAffectors().size(), 1u);
    EXPECT_EQ(static_cast<PUJetAffector*>(flame->getAffectors()[0])->getAcceleration(), 3);
    auto* line = dynamic_cast<PULineEmitter*>(smoke->getEmitters().at(0));
    ASSERT_NE(line, nullptr);
    // The script gives only the end (3, 4, 0), and the distance to it from the origin is 5.
    EXPECT_EQ(line->getLength(), 5);
    ASSERT_NE(flame->getRender(), nullptr);
    EXPECT_EQ(flame->getRender()->getParticleSystem(), flame);
    // Renderers belong to the techniques, so the root that groups them has none.
    EXPECT_EQ(system->getRender(), nullptr);
}

// The two kinds of failure are kept apart: a missing material is logged and loading goes on, while
// a script that yields no system makes the call return false and leaves no children behind.
TEST_F(PUSystemTest, LoadErrorsNameTheFileAndAMissingMaterialDoesNotStopTheScript) {
    CapturedErrors errors;
    PUParticleSystem3D* noMaterial = PUParticleSystem3D::create();
    EXPECT_TRUE(noMaterial->initWithFilePathAndMaterialPath(write("a.pu", kTwoTechniques), "missing.material"));
    EXPECT_EQ(errors.count("material load fialed:missing.material"), 1);
    EXPECT_EQ(noMaterial->getChildrenCount(), 2u);

    for (const char* script : {"", "// only a comment\n", "technique t { }\n"}) {
        PUParticleSystem3D* system = PUParticleSystem3D::create();
        const std::string path = write("bad.pu", script);
        // The same path is rewritten for each script, so the compiler must forget what it compiled
        // from that path before.
        PUScriptCompiler::getInstance()->purge();
        EXPECT_FALSE(system->initWithFilePathAndMaterialPath(path, write("m.material", ""))) << script;
        EXPECT_EQ(system->getChildrenCount(), 0u);
    }
    // The count is taken before the missing file is tried, because that failure logs the same
    // message and would make it four.
    EXPECT_EQ(errors.count("ERROR: PUParticleSystem3D::initWithFilePathAndMaterialPath: file load fialed:"), 3);
    PUParticleSystem3D* missing = PUParticleSystem3D::create();
    EXPECT_FALSE(missing->initWithFilePathAndMaterialPath("nowhere.pu", "m.material"));
    EXPECT_TRUE(errors.contains("file load fialed:nowhere.pu"));
}

TEST_F(PUSystemTest, EmissionTurnsDirectionsByTheNodeAndSpreadsParticlesOverTheStep) {
    PUParticleSystem3D* system = load(R"(
system s {
    emitter Point {
        emission_rate 4
        velocity 10
        direction 0 1 0
        time_to_live 5
    }
    affector Jet {
        acceleration 0
    }
})");
    scene->addChild(system);
    system->setRotation3D({0, 0, -90});  // y turns to x (or -x) depending on the handedness
    system->setScale(2);
    system->startParticleSystem();
    step(system, 1.0f);
    const auto& particles = system->getParticlePool().active();
    ASSERT_EQ(particles.size(), 4u);
    const Mat4 world = system->getNodeToWorldTransform();
    // The node's scale of 2 turns the 10 units into 20, and halving brings back the emitter's
    // velocity of 10 in the rotated direction.
    const Vec3 turned = world.transformVector({0, 10, 0}) * 0.5f;  // rotation only
    for (std::size_t i = 0; i < particles.size(); ++i) {
        expectNear(particles[i]->direction, turned);
        // The Jet has an acceleration of 0, so it is there for its effect on the initial direction
        // without disturbing the positions checked below.
        expectNear(particles[i]->initialDirection, turned);  // the Jet turns it too
        // Emitted i quarters into the step, then moved by the whole step.
        const float t = 0.25f * float(i);
        // The spread has a factor of 2, matching the node's scale, while the movement of the step
        // has none. The first particle ends 10 units out, and the last, with t at 0.75, ends 15 +
        // 10 = 25 units out.
        expectNear(particles[i]->position, turned * (2 * t) + turned * 1.0f);
    }
}

TEST_F(PUSystemTest, WithoutAJetTheInitialDirectionStaysInTheEmittersSpace) {
    PUParticleSystem3D* system = load("system s {\n emitter Point {\n emission_rate 1\n velocity 1\n direction 1 0 0\n }\n}");
    scene->addChild(system);
    system->setRotation3D({0, 0, 90});
    system->startParticleSystem();
    step(system, 1.0f);
    ASSERT_EQ(system->getParticlePool().active().size(), 1u);
    // The node is turned by 90 degrees, yet the value is the one written in the script. This is
    // the counterpart of the test above, where a Jet is present.
    expectNear(system->getParticlePool().active()[0]->initialDirection, {1, 0, 0});
}

TEST_F(PUSystemTest, OnlyTheLastStoredStepRunsAndPlaySpeedScalesIt) {
    PUParticleSystem3D* system = load("system s {\n emitter Point {\n emission_rate 10\n time_to_live 9\n }\n}");
    scene->addChild(system);
    system->startParticleSystem();
    system->setPlaySpeed(2);
    system->update(0.5f);
    // This step replaces the 0.5 stored before it. With play speed 2 the visit runs 0.4 seconds,
    // which at 10 particles per second gives 4; adding both steps up would have given 1.4 seconds
    // and 14 particles.
    system->update(0.2f);
    EXPECT_EQ(system->getTimeElapsedSinceStart(), 0) << "an update only stores the step";
    system->visit(Mat4(), 1);
    EXPECT_FLOAT_EQ(system->getTimeElapsedSinceStart(), 0.4f);
    EXPECT_EQ(system->getAliveParticleCount(), 4);

    system->setVisible(false);
    step(system, 1.0f);
    EXPECT_FLOAT_EQ(system->getTimeElapsedSinceStart(), 0.4f) << "an unseen system does no work";
}

TEST_F(PUSystemTest, PlaySpeedZeroFreezesTheSystemWhileItStillDraws) {
    PUParticleSystem3D* system =
        load("system s {\n renderer Billboard { }\n emitter Point {\n emission_rate 10\n time_to_live 9\n }\n}");
    scene->addChild(system);
    system->startParticleSystem();
    step(system, 0.5f);
    ASSERT_EQ(system->getAliveParticleCount(), 5);
    const Vec3 before = system->getParticlePool().active()[0]->position;
    system->setPlaySpeed(0);
    // The first step has already logged a render call, so the log is emptied to leave just the two
    // frozen frames.
    recorder(system)->calls.clear();
    step(system, 0.5f);
    step(system, 0.5f);
    EXPECT_EQ(system->getAliveParticleCount(), 5);
    expectNear(system->getParticlePool().active()[0]->position, before);
    EXPECT_EQ(recorder(system)->calls, (std::vector<std::string>{"render 5", "render 5"}));
}

// Ten particles per second for a tenth of a second make one particle, which lives 0.3 seconds. The
// system therefore runs dry after a few short steps, which the finish tests rely on.
constexpr const char* kOnce = "system s {\n emitter Point {\n emission_rate 10\n duration 0.1\n time_to_live 0.3\n }\n}";

TEST_F(PUSystemTest, AFinishedSystemCallsBackOnceStopsAndLeavesItsParent) {
    PUParticleSystem3D* system = load(kOnce);
    scene->addChild(system);
    int calls = 0;
    system->setOnFinishTarget([&calls] { ++calls; });
    system->setAutoRemoveOnFinish(true);
    // Auto-removal gives up the parent's hold on the system, so the test needs a reference of its
    // own to inspect it afterwards.
    system->retain();
    system->startParticleSystem();
    step(system, 0.1f);
    EXPECT_EQ(system->getAliveParticleCount(), 1);
    step(system, 0.2f);
    step(system, 0.2f);  // the particle dies in this step's visit
    EXPECT_EQ(system->getAliveParticleCount(), 0);
    // The last particle is gone, but the finish is noticed by an update and not by the visit that
    // expired it, so the system still has its parent here.
    EXPECT_EQ(system->getParent(), scene);
    system->update(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(system->getParent(), nullptr);
    EXPECT_EQ(system->getState(), ParticleSystem3D::State::Stopped);
    system->release();
}

TEST_F(PUSystemTest, AFinishCallbackMayTakeTheSystemOutOfItsParentOrMoveIt) {
    Node* other = Node::create();
    other->retain();
    struct Case {
        const char* name;
        // With auto-removal on, a system moved by its callback is also taken out of the new
        // parent, so the removal has to look at the parent as it is after the callback.
        Node* movedTo;  // where the callback puts the system; null: only out of its parent
        bool autoRemove;
        Node* parentAfter;
    };
    const Case cases[] = {
        {"removed, auto-removal on", nullptr, true, nullptr},
        {"removed, auto-removal off", nullptr, false, nullptr},
        {"moved, auto-removal on", other, true, nullptr},
        {"moved, auto-removal off", other, false, other},
    };
    // Comparing with this count after each case shows that the scene neither keeps the system nor
    // loses another child.
    const std::size_t sceneChildren = scene->getChildrenCount();
    for (const Case& c : cases) {
        PUScriptCompiler::getInstance()->purge();
        PUParticleSystem3D* system = load(kOnce);
        // The callback drops the parent's reference while the system is still in its own update,
        // and the checks below use it after that.
        system->retain();
        scene->addChild(system);
        int calls = 0;
        // The case is captured by value and the counter by reference, so the count is visible
        // outside the callback.
        system->setOnFinishTarget([&calls, system, c] {
            ++calls;
            system->removeFromParent();
            if (c.movedTo) c.movedTo->addChild(system);
        });
        system->setAutoRemoveOnFinish(c.autoRemove);
        system->startParticleSystem();
        // Three steps of 0.2 seconds outlast both the emission and the particle's 0.3 seconds,
        // leaving the finish to the update below.
        for (int i = 0; i < 3; ++i) step(system, 0.2f);
        ASSERT_EQ(system->getAliveParticleCount(), 0) << c.name;
        system->update(0.1f);
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(system->getParent(), c.parentAfter) << c.name;
        EXPECT_EQ(system->getState(), ParticleSystem3D::State::Stopped) << c.name;
        EXPECT_EQ(scene->getChildrenCount(), sceneChildren) << c.name;
        // In the last case the system still sits under the other node and must leave it before the
        // next case starts.
        system->removeFromParent();
        system->release();
    }
    other->release();
}

// Each case lacks one condition for finishing: something must have been emitted, the system must
// have a parent, and no emitter below it may be waiting to repeat. In the third case the root's
// own emitter runs dry as in kOnce, and the child's repeat delay alone keeps the system going,
// although that child emits nothing.
TEST_F(PUSystemTest, NoFinishWithoutEmissionWithoutParentOrWithARepeatingEmitterBelow) {
    struct Case {
        const char* script;
        bool parented;
    };
    const Case cases[] = {
        {"system s {\n emitter Point {\n emission_rate 0\n }\n}", true},  // never emitted
        {kOnce, false},
        {"system s {\n emitter Point {\n emission_rate 10\n duration 0.1\n time_to_live 0.3\n }\n"
         " technique t {\n emitter Point {\n emission_rate 0\n repeat_delay 5\n }\n }\n}",
         true},
    };
    for (const Case& c : cases) {
        PUScriptCompiler::getInstance()->purge();
        PUParticleSystem3D* system = load(c.script);
        if (c.parented) scene->addChild(system);
        int calls = 0;
        system->setOnFinishTarget([&calls] { ++calls; });
        system->setAutoRemoveOnFinish(true);
        system->startParticleSystem();
        // One second in all, well past the point where a parented kOnce system would have
        // finished.
        for (int i = 0; i < 10; ++i) step(system, 0.1f);
        EXPECT_EQ(calls, 0) << c.script;
        EXPECT_EQ(system->getState(), ParticleSystem3D::State::Running) << c.script;
        if (c.parented) system->removeFromParent();
    }
}

TEST_F(PUSystemTest, ARestartedSystemMustEmitAgainBeforeItFinishes) {
    PUParticleSystem3D* system = load(kOnce);
    scene->addChild(system);
    int calls = 0;
    system->setOnFinishTarget([&calls] { ++calls; });
    system->startParticleSystem();
    // These 0.6 seconds cover emission, expiry and the update that notices the end.
    for (int i = 0; i < 6; ++i) step(system, 0.1f);
    ASSERT_EQ(calls, 1);
    system->startParticleSystem();
    // There is no visit after the restart, so no particle exists yet. If the emission of the first
    // run still counted, this update would report a second finish.
    system->update(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(system->getState(), ParticleSystem3D::State::Running);
}

TEST_F(PUSystemTest, SettingsReachEveryRendererBelowAndEqualHSLChangesNothing) {
    PUParticleSystem3D* system = load(kTwoTechniques);
    RecordingRender* flame = recorder(technique(system, 0));
    RecordingRender* smoke = recorder(technique(system, 1));
    system->enableRenderFlag(particle_render_flag::kBloom);
    system->enableRenderFlag(particle_render_flag::kRefraction);
    system->disableRenderFlag(particle_render_flag::kBloom);
    // Flags are separate bits: switching bloom off again must leave refraction set in both
    // children.
    EXPECT_EQ(flame->getRenderFlags(), particle_render_flag::kRefraction);
    EXPECT_EQ(smoke->getRenderFlags(), particle_render_flag::kRefraction);

    system->setHSL(true, 30, 10, -5);
    EXPECT_TRUE(smoke->isHSLEnabled());
    EXPECT_EQ(smoke->getHue(), 30);
    EXPECT_EQ(smoke->getLightness(), -5);
    // An equal call stops at the top: a child changed behind its back keeps its values.
    technique(system, 1)->setHSL(false, 0, 0, 0);
    system->setHSL(true, 30, 10, -5);
    EXPECT_FALSE(smoke->isHSLEnabled());
    // One changed value is enough to send the whole set down again, which also switches the second
    // child back on.
    system->setHSL(true, 31, 10, -5);
    EXPECT_TRUE(smoke->isHSLEnabled());
    EXPECT_EQ(smoke->getHue(), 31);
    EXPECT_EQ(smoke->getSaturation(), 10);

    system->setCheckAABBVisible(false);
    EXPECT_FALSE(flame->isCheckAABBVisible());
    system->setPlaySpeed(3);
    EXPECT_EQ(technique(system, 1)->getPlaySpeed(), 3);
    system->setColor({255, 0, 51});
    system->setOpacity(102);
    // Colour and opacity are read from the child only after this call has passed them down.
    system->updateColor();
    EXPECT_EQ(technique(system, 0)->getColor(), (Color3B{255, 0, 51}));
    EXPECT_EQ(technique(system, 0)->getOpacity(), 102);
}

TEST_F(PUSystemTest, EmitterParametersByNameOrAllAndOnlyLinesTakeAnEnd) {
    PUParticleSystem3D* system = load(kTwoTechniques);
    PUEmitter* core = technique(system, 0)->getEmitters()[0];
    auto* trail = static_cast<PULineEmitter*>(technique(system, 1)->getEmitters()[0]);
    // An empty name addresses the emitters of every technique, while a given name picks out its
    // own, as the colour below shows.
    system->setEmitterParam("", "position", 1, 2, 3, 0);
    EXPECT_EQ(core->getPosition(), (Vec3{1, 2, 3}));
    EXPECT_EQ(trail->getPosition(), (Vec3{1, 2, 3}));
    system->setEmitterParam("core", "colour", 0.5f, 0.25f, 1, 0.75f);
    EXPECT_EQ(core->getParticleColor(), (Vec4{0.5f, 0.25f, 1, 0.75f}));
    EXPECT_EQ(trail->getParticleColor(), (Vec4{1, 1, 1, 1}));
    system->setEmitterParam("", "velocity", 9, 9, 9, 9);  // not a parameter: nothing
    EXPECT_EQ(core->getPosition(), (Vec3{1, 2, 3}));

    // The scale is set before the ends, so each new end must be multiplied when it arrives. For
    // (0, 6, 8) the x factor has nothing to act on and the length is 10, while (1, 1, 0) becomes
    // (2, 1, 0).
    trail->setEmitterScale({2, 1, 1});
    // The empty name also reaches the Point emitter, which has no end and must simply pass it
    // over.
    system->setEmitterParam("", "end", 0, 6, 8, 0);
    EXPECT_EQ(trail->getEnd(), (Vec3{0, 6, 8}));
    EXPECT_EQ(trail->getLength(), 10);
    EXPECT_EQ(trail->getScaledEnd(), (Vec3{0, 6, 8}));
    system->setEmitterParam("trail", "end", 1, 1, 0, 0);
    EXPECT_EQ(trail->getScaledEnd(), (Vec3{2, 1, 0}));
}

// The main technique's particles are carriers for copies of the spark technique, which stays
// behind as a template. Settings made on the root must reach the template and also the copies
// already in flight, which are not found among the root's children.
TEST_F(PUSystemTest, EmittedSystemsCountDrawAndTakeSettings) {
    PUParticleSystem3D* system = load(R"(
system s {
    technique main {
        emitted_system_quota 2
        emitter Point {
            emission_rate 10
            time_to_live 5
            emits system_particle spark
        }
    }
    technique spark {
        renderer Billboard { }
        emitter Point {
            emission_rate 10
            time_to_live 5
        }
    }
})");
    scene->addChild(system);
    PUParticleSystem3D* main = technique(system, 0);
    system->startParticleSystem();
    // Half a second at 10 per second would ask for 5 carriers, but the quota stops at 2. Each
    // carried system then emits 5 particles of its own in the same step.
    step(system, 0.5f);  // two carriers (the quota), each stepped once after its emission
    std::vector<PUParticleSystem3D*> emitted;
    main->forEachEmittedSystem([&emitted](PUParticleSystem3D* s) { emitted.push_back(s); });
    ASSERT_EQ(emitted.size(), 2u);
    // The carriers themselves are left out, otherwise the sum would be 12.
    EXPECT_EQ(main->getAliveParticleCount(), 10) << "5 particles in each emitted system";
    EXPECT_TRUE(technique(system, 1)->isMarkedForEmission());
    EXPECT_EQ(technique(system, 1)->getAliveParticleCount(), 0) << "the template itself emits nothing";

    system->setPlaySpeed(0.5f);
    system->enableRenderFlag(particle_render_flag::kBloom);
    // A float could not hold this key: at this size its values are 8 apart, so it would arrive as
    // 0x07000010.
    system->setDrawOrderKey(0x07000011, true);  // above 2^24: travels whole
    EXPECT_EQ(recorder(technique(system, 1))->getDepthKey(), 0x07000011u);
    for (PUParticleSystem3D* s : emitted) {
        EXPECT_EQ(s->getPlaySpeed(), 0.5f);
        EXPECT_EQ(s->getRender()->getDepthKey(), 0x07000011u);
        EXPECT_EQ(s->getRender()->getRenderFlags(), particle_render_flag::kBloom);
        recorder(s)->calls.clear();
    }
    // Drawing directly runs no step, so each emitted system still has its 5 particles and must log
    // exactly one call.
    main->draw(Mat4(), 0);
    for (PUParticleSystem3D* s : emitted) EXPECT_EQ(recorder(s)->calls, std::vector<std::string>{"render 5"});
}

TEST_F(PUSystemTest, CopiesTakeTheScriptsStateButNotTheRenderSettings) {
    PUParticleSystem3D* source = load(kTwoTechniques);
    PUParticleSystem3D* flame = technique(source, 0);
    PUParticleSystem3D* target = PUParticleSystem3D::create();
    // The target starts with a renderer and settings that differ from the source's, so the checks
    // below can tell what was copied, what was kept and what was replaced.
    target->setRender(RecordingRender::create());
    target->setPlaySpeed(4);
    target->setHSL(true, 5, 6, 7);
    target->enableRenderFlag(particle_render_flag::kRefraction);
    flame->setPlaySpeed(2);
    flame->setHSL(true, 1, 1, 1);
    flame->copyAttributesTo(target);
    EXPECT_EQ(target->getName(), "flame");
    EXPECT_EQ(target->getParticleQuota(), 20u);
    EXPECT_EQ(target->getMaterialName(), "Spark");
    ASSERT_EQ(target->getEmitters().size(), 1u);
    // Emitters are cloned and bound to the target; sharing them would let one system's emission
    // disturb the other's.
    EXPECT_NE(target->getEmitters()[0], flame->getEmitters()[0]);
    EXPECT_EQ(target->getEmitters()[0]->getParticleSystem(), target);
    EXPECT_EQ(static_cast<PUJetAffector*>(target->getAffectors().at(0))->getAcceleration(), 3);
    EXPECT_NE(target->getRender(), flame->getRender());
    // The source has speed 2 and hue 1, so 4 and 5 prove that the target kept its own values.
    EXPECT_EQ(target->getPlaySpeed(), 4);
    EXPECT_EQ(target->getHue(), 5);
    EXPECT_EQ(target->getRender()->getRenderFlags(), 0) << "a fresh clone of the source's renderer";

    // Unlike the attribute copy above, this one is made from the root and must bring the
    // techniques along as children.
    PUParticleSystem3D* copy = source->clone();
    ASSERT_EQ(copy->getChildrenCount(), 2u);
    EXPECT_EQ(technique(copy, 1)->getName(), "smoke");
    EXPECT_EQ(static_cast<PULineEmitter*>(technique(copy, 1)->getEmitters()[0])->getLength(), 5);
}

}  // namespace
}  // namespace engine::testing
