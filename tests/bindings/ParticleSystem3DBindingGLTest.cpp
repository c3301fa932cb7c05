// CParticleSystem3D through scripts, as start-up adds it: construction with the texture folder,
// the dead-wrapper line, emitter parameters, render flags, HSL, the finish target and the
// live-particle count of C_extend.
#include "ResourceGLHost.h"
#include "bindings/ExtendModule.h"
#include "bindings/ParticleSystem3DBindings.h"
#include "engine/2d/Scene.h"
#include "engine/base/Log.h"
#include "particles3d/PUEmitter.h"
#include "particles3d/PUMaterialCache.h"
#include "particles3d/PUParticleSystem3D.h"
#include "particles3d/PURendererTranslator.h"
#include "particles3d/PUScriptCompiler.h"
#include "particles3d/PUTexturePaths.h"
#include "script/BuiltinModules.h"
#include "script/RefObject.h"
#include "tests/particles3d/RecordingRender.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// Each technique becomes one child system, in this order: child 0 has the point emitter "one",
// child 1 the line emitter "two". Just the second emitter has a repeat_delay, which is what the
// IsRepeat checks tell apart. Tests that use child() or emitter names depend on this layout.
constexpr const char* kScript = R"(
system fx
{
    technique a
    {
        renderer Billboard { }
        emitter Point one
        {
            emission_rate 0
        }
    }
    technique b
    {
        renderer Billboard { }
        emitter Line two
        {
            emission_rate 0
            repeat_delay 1
        }
    }
}
)";

// Scripts build systems from a two-technique file on disk, and the tests then look at the C++
// objects behind the wrappers. The "Billboard" renderer is replaced by a recording one, so flags
// and HSL can be read back from it.
class ParticleSystem3DBinding : public ResourceBindingGLTest {
protected:
    // The module and the 3D types have to be installed before the script runs, because its first
    // lines import them. The creator has to be registered before a script file is loaded, since
    // the tests cast the renderers to RecordingRender. The two file paths become the script
    // globals script and material.
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        ASSERT_NE(Python::installModule("C_extend", PyInit_C_extend), nullptr);
        bindings::initExtendTypes3D();
        PURendererTranslator::setCreator("Billboard", [](const PURendererRequest&) { return RecordingRender::create(); });
        script = writeFile("fx.pu", kScript);
        material = writeFile("fx.material", "");
        run("from C_object import CParticleSystem3D, CNode\nimport C_extend\nscript = '" + script +
            "'\nmaterial = '" + material + "'");
    }
    // The renderer creator, both caches and the texture folder are shared by the whole process, so
    // they are put back here. Otherwise the next test could meet a compiled script or a folder
    // left by this one.
    void TearDown() override {
        restoreRendererCreators({"Billboard"});
        PUScriptCompiler::getInstance()->purge();
        PUMaterialCache::getInstance()->purge();
        PUTexturePaths::setTextureFolder("");
        ResourceBindingGLTest::TearDown();
    }
    // The result is null for a wrapper without a system, which one test checks on purpose. The
    // local reference ends on return, so the script variable must stay bound while the pointer is
    // used.
    PUParticleSystem3D* system(const char* variable) {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<PUParticleSystem3D*>(Python::liveRef(wrapper.get()));
    }
    // The cast is unchecked, so i must name a child that is a particle system, as both techniques
    // of the test script are.
    static PUParticleSystem3D* child(PUParticleSystem3D* s, std::size_t i) {
        return static_cast<PUParticleSystem3D*>(s->getChildren().at(i));
    }

    std::string script, material;
};

TEST_F(ParticleSystem3DBinding, ConstructionStoresTheTextureFolderAndLoadsTheScript) {
    // A missing trailing slash is added, an existing one is not doubled, and an empty folder stays
    // empty instead of turning into "/".
    const std::pair<const char*, const char*> folders[] = {{"'tex'", "tex/"}, {"'tex/'", "tex/"}, {"''", ""}};
    for (const auto& [given, stored] : folders) {
        run(std::string("p = CParticleSystem3D(script, material, texturePath=") + given + ", useOldTex=1)");
        EXPECT_EQ(PUTexturePaths::textureFolder(), stored) << given;
        ASSERT_NE(system("p"), nullptr);
        EXPECT_TRUE(system("p")->isUseOldTexture());
        EXPECT_EQ(system("p")->getChildrenCount(), 2u);
    }
    run("q = CParticleSystem3D(script + 'x', material)");
    ASSERT_NE(system("q"), nullptr) << "a failed load still links an empty system";
    EXPECT_EQ(system("q")->getChildrenCount(), 0u);
    EXPECT_FALSE(system("q")->isUseOldTexture());

    CapturedErrors errors;
    // Here the arguments themselves are wrong, so unlike q the wrapper gets no system at all. The
    // error is reported rather than raised, which lets the next line run and log the dead-wrapper
    // warning.
    run("d = CParticleSystem3D(3)\nd.StartSystem()");
    EXPECT_EQ(system("d"), nullptr);
    EXPECT_TRUE(errors.contains("ParticleSystem3D")) << errors.joined();
    EXPECT_EQ(logCount("Warning: PUParticleSystem3D StartSystem failed!("), 1);
}

TEST_F(ParticleSystem3DBinding, MethodsReachTheSystemAndItsChildSystems) {
    // An empty emitter name addresses the emitters of both child systems, a given name just the
    // one that bears it. Values left out count as 0: the position becomes (1, 2, 0) and the end
    // (0, 3, 4), which gives the line a length of 5, the root of 9 + 16.
    run("p = CParticleSystem3D(script, material)\n"
        "p.SetEmitterParam('', 'position', 1, 2)\n"
        "p.SetEmitterParam('two', 'end', value2=3, value3=4)\n"
        "p.EnableRefraction(True)\np.EnableBloom(True)\np.EnableBloom(False)\n"
        "p.SetAutoRemoveOnFinish(True)\np.SetPlaySpeed(0.5)\np.EnablePriorDraw(True)");
    PUParticleSystem3D* p = system("p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(child(p, 0)->getEmitters()[0]->getPosition(), (Vec3{1, 2, 0}));
    EXPECT_EQ(child(p, 1)->getEmitters()[0]->getPosition(), (Vec3{1, 2, 0}));
    EXPECT_EQ(static_cast<PULineEmitter*>(child(p, 1)->getEmitters()[0])->getLength(), 5);
    // The comparison is exact: refraction has to survive the bloom calls, and switching bloom off
    // has to remove its flag again.
    EXPECT_EQ(child(p, 0)->getRender()->getRenderFlags(), particle_render_flag::kRefraction);
    EXPECT_EQ(child(p, 1)->getPlaySpeed(), 0.5f);
    EXPECT_TRUE(p->isPriorDraw());
    // Emitter "one" does not repeat and "two" does, yet the empty name answers 1, so one repeating
    // emitter is enough for it.
    EXPECT_EQ(evalText("(p.IsAutoRemoveOnFinish(), p.IsRepeat(''), p.IsRepeat('one'), p.IsRepeat('two'))"),
              "(1, 1, 0, 1)");
    EXPECT_EQ(evalText("p.GetHSL()"), "(0, 0, 0, 0)");
    run("p.SetHSL(1, hue=30, bright=-5)");
    EXPECT_EQ(evalText("p.GetHSL()"), "(1, 30, 0, -5)");
    EXPECT_TRUE(static_cast<RecordingRender*>(child(p, 1)->getRender())->isHSLEnabled());
    run("p.SetEnabled(False)");
    EXPECT_FALSE(child(p, 1)->isEnabled());
    EXPECT_EQ(evalText("p.IsEnabled()"), "0");
}

TEST_F(ParticleSystem3DBinding, TheFinishTargetIsABoundMethodHeldWeaklyOrAnyCallable) {
    run("class Owner:\n"
        "    def __init__(self): self.got = []\n"
        "    def done(self, arg): self.got.append(arg)\n"
        "o = Owner()\n"
        "p = CParticleSystem3D(script, material)\n"
        "p.SetOnFinishTarget(o.done, 'first')");
    // The target is called directly, so no particle system has to run to its end here.
    system("p")->callOnFinishTarget();
    EXPECT_EQ(evalText("o.got"), "['first']");
    {
        CapturedErrors errors;
        setDebugCheckEnabled(true);  // a debug-only line
        // The message appears only while the debug check is on, so the switch is set just around
        // this call and turned off again afterwards.
        run("p.SetOnFinishTarget(5, None)");
        setDebugCheckEnabled(false);
        EXPECT_EQ(errors.count("ParticleSystem3D Can't call setOnFinishTarget!!"), 1);
    }
    // The rejected call also passed None as the argument. The second 'first' shows that the old
    // argument was kept along with the old target.
    system("p")->callOnFinishTarget();
    EXPECT_EQ(evalText("o.got"), "['first', 'first']") << "the number left the target as it was";

    // This drops the script's last reference to the owner. Had the system held the bound method
    // strongly, the owner would live on and still be called.
    run("del o");
    system("p")->callOnFinishTarget();  // the owner is gone: nothing to call
    // The callable is a list's own append, and the None given with it is passed on as a real
    // argument, hence [None]. Only None in the first place clears the target, as the following
    // lines show.
    run("seen = []\np.SetOnFinishTarget(seen.append, None)");
    system("p")->callOnFinishTarget();
    EXPECT_EQ(evalText("seen"), "[None]");
    run("p.SetOnFinishTarget(None, None)");
    system("p")->callOnFinishTarget();
    EXPECT_EQ(evalText("seen"), "[None]");
}

TEST_F(ParticleSystem3DBinding, TheLiveCountTakesEnabledSystemsBelowDisabledOnes) {
    EXPECT_EQ(evalText("C_extend.GetEnabledParticle3DTotalNum()"), "None");
    Scene* scene = Scene::create();
    PUParticleSystem3D* outer = PUParticleSystem3D::create();
    PUParticleSystem3D* inner = PUParticleSystem3D::create();
    Node* plain = Node::create();
    scene->addChild(plain);
    plain->addChild(outer);
    outer->addChild(inner);
    // The quota is set before particles are taken, and 8 leaves room for the 3 and the 5 taken
    // below.
    for (PUParticleSystem3D* s : {outer, inner}) {
        s->setParticleQuota(8);
        s->getParticlePool().setQuota(8);
    }
    for (int i = 0; i < 3; ++i) outer->getParticlePool().take();
    for (int i = 0; i < 5; ++i) inner->getParticlePool().take();
    // 3 from outer and 5 from inner make 8. Both sit below a plain node, so the count has to walk
    // through nodes that are not particle systems.
    EXPECT_EQ(bindings::enabledParticle3DTotal(*scene), 8u);
    outer->setEnabled(false);
    // Disabling a system also disables its child systems, so inner is enabled again by hand. The 5
    // that remain show that a disabled parent is left out of the sum without ending the walk below
    // it.
    inner->setEnabled(true);
    EXPECT_EQ(bindings::enabledParticle3DTotal(*scene), 5u);
}

}  // namespace
}  // namespace engine::testing
