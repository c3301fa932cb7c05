// CParticleSystemQuad and the particle method set through scripts with the real render thread:
// creation and loading, every method with its formats, the finish target's kinds, the labels
// of dead wrappers and a script-made CParticleSystem.
#include "ResourceGLHost.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "particles2d/ParticleSystemQuad.h"
#include "script/RefObject.h"

namespace engine::testing {
namespace {

// Each test runs against a live scene held by the script names d and scene, and gets its particle
// files from the helper particles(), which writes a property list and returns its path. A test
// names a file and passes just the keys it wants different, so the values it depends on stand in
// the test itself.
class ParticleBinding : public ResourceBindingGLTest {
protected:
    // The script at the end uses os and folder without defining them, so it has to run after the
    // base set-up. The command handlers, the renderer and the render queues are in place before
    // that set-up begins.
    void SetUp() override {
        addSceneGraphCommandHandlers();
        Renderer::getInstance();
        installRenderQueues();
        ResourceBindingGLTest::SetUp();
        // The image is 8 x 8 at 32 bits, so its raw data is 64 pixels of 4 bytes, all opaque red.
        // In particles() the changes are laid over the defaults: duration=2.5 replaces -1.0 and
        // leaves the other keys alone. The defaults emit 40 particles a second that live 0.1 s,
        // which is 4 at a time and equals maxParticles. The texture is given by bare name and lies
        // in the same folder as the property lists.
        run("import plistlib\n"
            "img = CImageObject(); img.InitWithRawData(bytes([255, 0, 0, 255]) * 64, 8, 8, 32)\n"
            "assert img.SaveToFile(os.path.join(folder, 'spark.png'), isToRGB=False)\n"
            "def particles(name, **changes):\n"
            "    system = dict(maxParticles=4, emitterType=0, particleLifespan=0.1, emissionRate=40.0,\n"
            "                  duration=-1.0, startParticleSize=8.0, finishParticleSize=8.0, startColorRed=1.0,\n"
            "                  startColorAlpha=1.0, finishColorAlpha=1.0, textureFileName='spark.png')\n"
            "    system.update(changes)\n"
            "    path = os.path.join(folder, name)\n"
            "    open(path, 'wb').write(plistlib.dumps(system))\n"
            "    return path\n"
            "d = CDisplayLinkDirector.GetInstance(); scene = CScene(); d.RunWithScene(scene)\n");
    }
    // The scene is emptied by script, so this has to come before the base tear-down.
    void TearDown() override {
        run("scene.RemoveAllChildrenWithCleanup(True)");
        ResourceBindingGLTest::TearDown();
    }
};

TEST_F(ParticleBinding, CreationAndLoading) {
    // The last line loads a missing file into p, which already holds a system. That call answers
    // 0, and the duration read afterwards is still the -1.0 of fire.plist. The constructor's
    // filePath keyword does the loading for q, whose name becomes the file name without folder or
    // extension.
    run("p = CParticleSystemQuad()\n"
        "loaded = p.InitWithFile(particles('fire.plist'))\n"
        "q = CParticleSystemQuad(filePath=particles('smoke.plist', duration=2.5))\n"
        "missing = CParticleSystemQuad(filePath=os.path.join(folder, 'none.plist'))\n"
        "again = p.InitWithFile(os.path.join(folder, 'none.plist'))");
    EXPECT_EQ(evalText("(loaded, p.GetDuration(), q.GetDuration(), q.GetName(), again)"),
              "(1, -1.0, 2.5, 'smoke', 0)");
    // The constructor does not raise for the missing file. The failure shows in the getter, which
    // answers None and logs one warning for the one call.
    EXPECT_EQ(evalText("missing.GetDuration()"), "None") << "a missing file leaves the wrapper unlinked";
    EXPECT_EQ(logCount("Warning: ParticleSystem getDuration failed"), 1);
    // A parse failure of the initialiser leaves an unlinked wrapper too.
    run("bad = CParticleSystemQuad(filePath=5)");
    EXPECT_EQ(evalText("bad.GetTimeScale()"), "None");
}

TEST_F(ParticleBinding, TheParticleMethodSet) {
    run("p = CParticleSystemQuad(filePath=particles('set.plist'))");
    // A setter is checked through its getter, so a refused value shows up as the old or neutral
    // one: parameter 11 reads 0.0 after 9.0 was given. Omitted HSL arguments count as 0, which
    // turns hue=-40, bright=5 into (1, -40, 0, 5). The last row clears the material, and with it
    // those HSL values.
    const struct {
        const char* statement;
        const char* expression;
        const char* expected;
    } cases[] = {
        {"p.SetDuration(3.5)", "p.GetDuration()", "3.5"},
        {"p.SetPositionType(2)", "p.GetPositionType()", "2"},
        {"p.SetBlendAdditive(True)", "(p.IsBlendAdditive(), p.GetBlendFunc())", "(1, (770, 1))"},
        // Not additive: (1, 771) without a texture or with premultiplied alpha, as this one has.
        {"p.SetBlendAdditive(False)", "p.GetBlendFunc()", "(1, 771)"},
        {"n = CParticleSystemQuad(); n.SetBlendAdditive(True); n.SetBlendAdditive(False)", "n.GetBlendFunc()",
         "(1, 771)"},
        {"p.SetBlendFunc(1, 1)", "(p.IsBlendAdditive(), p.GetBlendFunc())", "(0, (1, 1))"},
        {"p.SetParticleParam(1, 30.0)", "(p.GetParticleParam(1), p.GetParticleParam(0))", "(30.0, 0.0)"},
        {"p.SetParticleParam(11, 9.0)", "p.GetParticleParam(11)", "0.0"},
        {"p.SetBlendEquation(0x8006)", "p.GetBlendEquation()", "6"},
        {"p.SetAutoRemoveOnFinish(True)", "p.IsAutoRemoveOnFinish()", "1"},
        {"p.SetTimeScale(2.0)", "p.GetTimeScale()", "2.0"},
        {"p.SetTimeScale(0.0); p.SetTimeScale(-1.0)", "p.GetTimeScale()", "2.0"},
        {"p.SetTimeScale()", "p.GetTimeScale()", "1.0"},
        {"p.SetMaxDeltaTimePerFrame(0.5)", "p.GetDuration()", "3.5"},
        {"pass", "p.GetHSL()", "(0, 0, 0, 0)"},
        {"p.SetHSL(True, 10, 20, 30)", "p.GetHSL()", "(1, 10, 20, 30)"},
        {"p.SetHSL(True, hue=-40, bright=5)", "p.GetHSL()", "(1, -40, 0, 5)"},
        {"s1 = p.SetSimplePal(True, [0] * 9)", "s1", "1"},
        {"s2 = p.SetSimplePal(False, None)", "s2", "1"},
        {"p.StopSystem(clearAliveParticle=True); p.ResumeSystem(); p.ResetSystem()", "p.GetDuration()", "3.5"},
        {"p.SetMaterialObj(None)", "p.GetHSL()", "(0, 0, 0, 0)"},
    };
    for (const auto& c : cases) {
        run(c.statement);
        EXPECT_EQ(evalText(c.expression), c.expected) << c.statement;
    }
    // The palette's labelled failures, and a material that is not a 2D material.
    EXPECT_EQ(raised("p.SetSimplePal(True, (1, 2, 3))"), "TypeError");
    EXPECT_EQ(raised("p.SetSimplePal(True, ['a'] * 9)"), "TypeError");
    EXPECT_EQ(raised("p.SetSimplePal(5)"), "TypeError");
    // The three labels are searched for in the whole log, so their order does not matter, but each
    // has to appear.
    EXPECT_NE(engineLog().find("ParticleSystem::SetSimplePal_PyTuple_Check"), std::string::npos);
    EXPECT_NE(engineLog().find("ParticleSystem::SetSimplePal_ParseTuple"), std::string::npos);
    EXPECT_NE(engineLog().find("ParticleSystem::SetSimplePal_ParseArgv"), std::string::npos);
    // The system reports the HSL values of the material it is given, so (1, 1, 2, 3) can only have
    // come from m. The rejected node below must leave this material in place.
    run("m = CMaterialObj2D(); m.SetHSL(True, 1, 2, 3); p.SetMaterialObj(m)");
    EXPECT_EQ(evalText("p.GetHSL()"), "(1, 1, 2, 3)");
    EXPECT_EQ(raised("p.SetMaterialObj(CNode())"), "TypeError");
    EXPECT_EQ(evalText("p.GetHSL()"), "(1, 1, 2, 3)") << "nothing changed";
}

// Every system lasts 0.05 s and then reports to its target. The arguments differ from call to
// call, so the list shows which target was reached: 1, 2, 3 and 6 must not appear. The watcher w
// stays alive as a script global, while gone is deleted before its system can finish.
TEST_F(ParticleBinding, FinishTargetsOfEveryKind) {
    run("calls = []\n"
        "class Watcher:\n"
        "    def Done(self, arg): calls.append(('method', arg))\n"
        "def ended(arg): calls.append(('function', arg))\n"
        "def system(name):\n"
        "    s = CParticleSystemQuad(filePath=particles(name, duration=0.05))\n"
        "    scene.AddChild(s)\n"
        "    return s\n"
        "a = system('a.plist'); a.SetOnFinishTarget(ended, 7)\n"
        "w = Watcher(); b = system('b.plist'); b.SetOnFinishTarget(w.Done, 'x')\n"
        "gone = Watcher(); c = system('c.plist'); c.SetOnFinishTarget(gone.Done, 1); del gone\n"
        "e = system('e.plist'); e.SetOnFinishTarget(ended, 2); e.SetOnFinishTarget(None, 3)\n"
        "f = system('f.plist'); f.SetOnFinishTarget(ended, 4); f.SetOnFinishTarget(5, 6)\n");
    // Three calls are expected, and 600 frames is the limit for waiting. The ten further frames
    // give an unwanted fourth call time to show up. The result is sorted because the order in
    // which the systems finish is not part of the check.
    for (int i = 0; i < 600 && evalLong("len(calls)") < 3; ++i) frames(1);
    frames(10);
    EXPECT_EQ(evalText("sorted(calls)"), "[('function', 4), ('function', 7), ('method', 'x')]")
        << "a dead instance calls nothing, None clears, a non-callable keeps the old target";
}

TEST_F(ParticleBinding, DeadWrappersAndScriptMadeSystemsWarn) {
    // CParticleSystem accepts any arguments but has no system behind it, so getters and setters
    // alike answer None.
    run("c = CParticleSystem(1, 2, three=3)\n"
        "r = (c.GetDuration(), c.GetPositionType(), c.IsBlendAdditive(), c.SetDuration(1.0), c.ResetSystem())");
    EXPECT_EQ(evalText("r"), "(None, None, None, None, None)");
    // The labels follow no single spelling: the getters log a lower-case first letter, the two
    // other methods log their script name. Each method was called once, so each line is expected
    // exactly once.
    for (const char* label : {"getDuration", "getPositionType", "isBlendAdditive", "SetDuration", "ResetSystem"})
        EXPECT_EQ(logCount(std::string("Warning: ParticleSystem ") + label + " failed"), 1) << label;
    run("p = CParticleSystemQuad.__new__(CParticleSystemQuad)");  // never initialised: unlinked
    // None here differs from the 0 of a missing file: 0 means that a system tried to load, None
    // that there was no system to ask.
    EXPECT_EQ(evalText("p.InitWithFile(particles('late.plist'))"), "None");
    EXPECT_EQ(logCount("Warning: ParticleSystemQuad InitWithFile failed"), 1);
}

}  // namespace
}  // namespace engine::testing
