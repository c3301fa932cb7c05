// CEffect3D through scripts, as start-up places it in C_object: construction and loading (at
// once and asynchronously), the dead-wrapper line of every method, the finish target, HSL,
// palette projection, boxes and the effect level.
#include <cstdlib>
#include <filesystem>

#include "ResourceGLHost.h"
#include "effects/Effect3D.h"
#include "effects/EffectRes.h"
#include "effects/EffectShaderCache.h"
#include "effects/Emitter.h"
#include "effects/ResMgr.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "script/ExtendObjectTypes.h"
#include "script/PyRef.h"
#include "script/RefObject.h"
#include "tests/effects/GfxFixtures.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

using namespace Eff3D::gfx_keys;
using Eff3D::gfx_fixtures::entry;

// Each test gets a folder with a texture and a one-emitter effect file, "once.gfx", which is short
// enough to finish within the ten frames of playOut. The scripts find both through the variable
// "root".
class Effect3DBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        Python::PyRef objectModule = Python::PyRef::steal(PyImport_ImportModule("C_object"));
        ASSERT_TRUE(objectModule);
        Python::addExtendObjectTypes(objectModule.get());
        // The file is written for its place as much as for its content: two steps up from
        // "rs/plain" is the test folder. The slash at the end is needed because root is joined to
        // file names by plain concatenation.
        root = std::filesystem::path(writeFile("rs/plain", "2 0 5 2 0 0 0")).parent_path().parent_path().string() + "/";
        Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath(root.c_str());
        // The texture is made by ImageMagick's convert, so that tool has to be installed; without
        // it the fatal check stops the test here.
        const std::string png = "convert -size 4x4 xc:red 'png32:" + root + "t.png'";
        ASSERT_EQ(std::system(png.c_str()), 0);
        Eff3D::gfx_fixtures::EmitterRecord quad;
        quad.texture = "t";
        quad.emitterKeys = {entry(kLife, "16 16"), entry(kEmitLimit, "1 1"), entry(kEuMax, "2 2")};
        writeFile("once.gfx", Eff3D::gfx_fixtures::gfxText(7, "2 " + entry(kDrawLayer, "1") + " " +
                                                                  entry(kBox, "2 2 2 0 0 0"), {quad}));
        run("from C_object import CEffect3D, CNode\nroot = '" + root + "'");
    }
    // The effect level and the resource manager are global. One test raises the level to 6, so it
    // is set to 4 here, and cached effects are cleared before the base class takes its own set-up
    // down.
    void TearDown() override {
        Eff3D::SetGlobalEffectLevel(4);
        Eff3D::CResMgr::GetInstance()->Clear();
        ResourceBindingGLTest::TearDown();
    }
    // Gives null both for a wrapper without a native object and for one of another type. The local
    // reference ends on return, so the pointer is good only while the script variable still holds
    // the effect.
    Eff3D::Effect3D* effect(const char* variable) {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<Eff3D::Effect3D*>(Python::liveRef(wrapper.get()));
    }
    // Runs the effect under a running parent until it has finished.
    void playOut(const char* variable) {
        // Rebinds the script's "p", so every call plays its effect under a new parent. The parent
        // has to be entered before the frames run, since the effect advances as part of a running
        // tree.
        run(std::string("p = CNode()\np.AddChild(") + variable + ")");
        enter("p");
        for (int k = 0; k < 10; ++k) frame(1 / 60.0f);
    }

    std::string root;
};

TEST_F(Effect3DBinding, ConstructionLoadsAndKeepsThePixelFormat) {
    run("e = CEffect3D()\nok = e.InitWithFile(root + 'once.gfx')");
    EXPECT_EQ(evalLong("ok"), 1);
    ASSERT_NE(effect("e"), nullptr);
    EXPECT_EQ(effect("e")->effect().m_Emitters.size(), 1u);
    // The default alpha format is engine-wide state. It is noted before a load with pixelFormat=3
    // to show that the argument applies to that load alone and the default is the same afterwards.
    const int format = Texture2D::getDefaultAlphaPixelFormat();
    run("k = CEffect3D(filename=root + 'once.gfx', pixelFormat=3, reversed=0, disableIndependent=1)");
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), format);
    ASSERT_NE(effect("k"), nullptr);
    EXPECT_FALSE(effect("k")->effect().m_Res->m_Reversed);
    EXPECT_EQ(evalText("(k.IsEnabled(), k.IsPaused(), k.IsLoop(), k.IsOverlay(), k.IsAutoRemoveOnFinish())"),
              "(1, 0, 0, 0, 0)");
    EXPECT_EQ(evalText("CEffect3D().IsLoop()"), "0") << "no resource";
}

TEST_F(Effect3DBinding, AMissingFileLeavesADeadWrapperAndEveryMethodWarns) {
    const int reported = logCount("Can not load gfx");
    run("m = CEffect3D(filename=root + 'absent.gfx')");
    EXPECT_EQ(effect("m"), nullptr);
    // InitWithFile on a live effect answers 0 and reports the file, just as the constructor does,
    // hence two reports in all.
    EXPECT_EQ(evalLong("CEffect3D().InitWithFile(root + 'absent.gfx')"), 0);
    EXPECT_EQ(logCount("Can not load gfx") - reported, 2);
    // The methods are called without arguments, although several need some. An answer of None
    // instead of a TypeError shows that the check for a dead wrapper comes before the arguments
    // are parsed. A new method of the class belongs in this list.
    const char* const names[] = {
        "InitWithFile", "SetAutoRemoveOnFinish", "IsAutoRemoveOnFinish", "SetEnabled", "IsEnabled", "SetPause",
        "IsPaused", "StopSystem", "Replay", "IsOverlay", "IsLoop", "SetLine", "SetOnFinishTarget",
        "SetOnlyKeepWorldTranslate", "EnablePriorDraw", "GetAABB", "EnableBloom", "EnableIndependenceUpdate",
        "IsIndependenceUpdate", "SetUVSchemeToDirCamType", "SetUVSchemeToRibbonType", "SetPlaySpeed",
        "SetRelativeNode", "SetUVSchemeToModelType", "CorrectFor2DCamera", "SetHSL", "GetHSL", "SetPalProject"};
    for (const char* name : names) {
        const int before = logCount(std::string("Warning: Effect3D ") + name + " failed!");
        EXPECT_EQ(evalText(std::string("m.") + name + "()"), "None") << name;
        EXPECT_EQ(logCount(std::string("Warning: Effect3D ") + name + " failed!") - before, 1) << name;
    }
    run("CEffect3D.SetGlobalEffectLevel(6)");  // static: no wrapper needed
    EXPECT_EQ(Eff3D::GetGlobalEffectLevel(), 6);
}

TEST_F(Effect3DBinding, AsynchronousLoadsNotifyOnceWhenTheEmittersExist) {
    // EnableAsync has to come before InitWithFile, which then answers 1 at once. The argument
    // 'tag' is handed back to OnAsyncDone, and the list sits on the class so that the script can
    // read it from outside.
    run("class Fx(CEffect3D):\n"
        "    done = []\n"
        "    def OnAsyncDone(self, arg):\n"
        "        Fx.done.append((arg, self.IsLoop()))\n"
        "a = Fx()\n"
        "a.EnableAsync(True, 'tag')\n"
        "ok = a.InitWithFile(root + 'once.gfx')\n"
        "p = CNode()\n"
        "p.AddChild(a)\n");
    EXPECT_EQ(evalLong("ok"), 1);
    enter("p");
    // Loading takes an unknown number of frames, so the loop steps until the callback has recorded
    // something and fails if that does not happen.
    ASSERT_TRUE(stepUntil([&] {
        frames(1);
        frame(1 / 60.0f);
    }, [&] { return evalLong("len(Fx.done)") != 0; }));
    ASSERT_EQ(evalText("Fx.done"), "[('tag', 0)]");
    EXPECT_EQ(effect("a")->effect().m_Emitters.size(), 1u);
    // Five more frames give a second notification the chance to appear before the count is checked
    // again.
    for (int k = 0; k < 5; ++k) {
        frames(1);
        frame(1 / 60.0f);
    }
    EXPECT_EQ(evalLong("len(Fx.done)"), 1);
}

TEST_F(Effect3DBinding, AFailedAsynchronousLoadIsReportedAndNotifiesOnce) {
    writeFile("bad.gfx", "99\n");  // a version the reader refuses
    const int reported = logCount("Can not load gfx");
    run("class Fx(CEffect3D):\n"
        "    done = []\n"
        "    def OnAsyncDone(self, arg):\n"
        "        Fx.done.append(arg)\n"
        "a = Fx()\n"
        "a.EnableAsync(True, 'tag')\n"
        "ok = a.InitWithFile(root + 'bad.gfx')\n"
        "p = CNode()\n"
        "p.AddChild(a)\n");
    EXPECT_EQ(evalLong("ok"), 1) << "still loading";
    enter("p");
    // A failed load also calls OnAsyncDone, so a script waiting for it is not left hanging. The
    // callback gets no error; the log line and the empty emitter list are what tell the two
    // outcomes apart.
    ASSERT_TRUE(stepUntil([&] {
        frames(1);
        frame(1 / 60.0f);
    }, [&] { return evalLong("len(Fx.done)") != 0; }));
    for (int k = 0; k < 5; ++k) {
        frames(1);
        frame(1 / 60.0f);
    }
    EXPECT_EQ(evalText("Fx.done"), "['tag']");
    EXPECT_EQ(logCount("Can not load gfx") - reported, 1);
    EXPECT_TRUE(effect("a")->effect().m_Emitters.empty());
}

TEST_F(Effect3DBinding, FinishTargetsAreBoundMethodsHeldWeaklyCallablesOrNothing) {
    run("calls = []\n"
        "class Watcher:\n"
        "    def Done(self, arg):\n"
        "        calls.append(('method', arg))\n"
        "w = Watcher()\n"
        "e = CEffect3D(filename=root + 'once.gfx')\n"
        "e.SetOnFinishTarget(w.Done, 5)\n");
    playOut("e");
    EXPECT_EQ(evalText("calls"), "[('method', 5)]");

    // Deleting the name drops the last strong reference to the instance, as the effect holds a
    // bound method only weakly. Playing to the end must then leave "calls" with its single earlier
    // entry.
    run("g = CEffect3D(filename=root + 'once.gfx')\n"
        "gone = Watcher()\n"
        "g.SetOnFinishTarget(gone.Done, 1)\n"
        "del gone\n");
    playOut("g");
    EXPECT_EQ(evalText("calls"), "[('method', 5)]") << "the instance is gone: nothing is called";

    // Nothing else refers to this lambda, so its being called shows that a plain callable is held
    // strongly, unlike a bound method.
    run("f = CEffect3D(filename=root + 'once.gfx')\n"
        "f.SetOnFinishTarget(lambda arg: calls.append(('callable', arg)), None)\n"
        "f.SetAutoRemoveOnFinish(True)\n");
    playOut("f");
    EXPECT_EQ(evalText("calls[-1]"), "('callable', None)");
    EXPECT_EQ(evalText("f.GetParent()"), "None") << "removed after its finish";

    // The line for a target that cannot be called is looked for with the debug check switched on.
    // The switch is global, so it is turned off again before the test goes on.
    setDebugCheckEnabled(true);
    const int refused = logCount("CEffect3D Can't call setOnFinishTarget!!");
    run("n = CEffect3D(filename=root + 'once.gfx')\n"
        "n.SetOnFinishTarget(lambda arg: calls.append('first'), None)\n"
        "n.SetOnFinishTarget(42, None)\n");
    EXPECT_EQ(logCount("CEffect3D Can't call setOnFinishTarget!!") - refused, 1);
    setDebugCheckEnabled(false);
    // Clearing must also drop the lambda set first: had it survived, the last entry of "calls"
    // would be 'first' and not the one left by "f".
    run("n.SetOnFinishTarget(None, None)\n");
    playOut("n");
    EXPECT_EQ(evalText("calls[-1]"), "('callable', None)") << "None cleared the target";
}

TEST_F(Effect3DBinding, AFinishTargetThatRemovesTheNodeLeavesItAlive) {
    run("e = CEffect3D(filename=root + 'once.gfx')\ne.SetAutoRemoveOnFinish(True)");
    // The target takes the effect out of its parent during the finish step, and the automatic
    // removal then finds it already detached. The script's "e" still holds the object, so it must
    // come through both.
    run("p = CNode()\np.AddChild(e)\ne.SetOnFinishTarget(lambda arg: e.RemoveFromParent(), None)");
    enter("p");
    for (int k = 0; k < 10; ++k) frame(1 / 60.0f);
    EXPECT_EQ(evalLong("e.GetParent() is None"), 1);
    EXPECT_NE(effect("e"), nullptr);
}

TEST_F(Effect3DBinding, HSLPaletteProjectionAndBoxes) {
    run("e = CEffect3D(filename=root + 'once.gfx')");
    EXPECT_EQ(evalText("e.GetHSL()"), "(0, 0, 0, 0)");
    run("e.SetHSL(True, 10, -20, 30, useZQ2DShader=True)");
    EXPECT_EQ(evalText("e.GetHSL()"), "(1, 10, -20, 30)");
    EXPECT_TRUE(effect("e")->getMaterial()->useZQ2DShader);

    // The nine numbers are scaled from 0..255 to 0..1 and read row by row, so 255 on the diagonal
    // gives the identity matrix. The second call has 255 at row 0, column 1, which in the
    // column-major Mat4 is m[1 * 4 + 0] = m[4].
    EXPECT_EQ(evalLong("e.SetPalProject(True, [255, 0, 0, 0, 255, 0, 0, 0, 255])"), 1);
    const Mat4& t = effect("e")->getMaterial()->tColorMatrix;
    EXPECT_EQ(t, Mat4{});
    EXPECT_EQ(evalLong("e.SetPalProject(True, (0, 255, 0, 0, 0, 0, 0, 0, 0))"), 1);
    EXPECT_EQ(effect("e")->getMaterial()->tColorMatrix.m[4], 1.0f) << "green feeds red: column 1, row 0";
    const int labels = logCount("Effect3D::SetPalProject_PyTuple_Check");
    // Eight numbers fail the length check and nine strings fail the parsing. Both raise TypeError,
    // so the log label is what shows which step refused.
    EXPECT_EQ(raised("e.SetPalProject(True, [1, 2, 3, 4, 5, 6, 7, 8])"), "TypeError");
    EXPECT_EQ(logCount("Effect3D::SetPalProject_PyTuple_Check") - labels, 1);
    EXPECT_EQ(raised("e.SetPalProject(True, ['a'] * 9)"), "TypeError");
    EXPECT_GE(logCount("Effect3D::SetPalProject_ParseTuple"), 1);

    // The effect's box runs from 0 to 2 on each axis. Moving the node by 10 in x gives 10 to 12
    // there and leaves y and z alone.
    run("e.SetPos(10, 0)");
    EXPECT_EQ(evalText("tuple(round(v, 3) for v in e.GetAABB())"), "(10.0, 0.0, 0.0, 12.0, 2.0, 2.0)");
    run("e.SetLine(0, 0, 0, 10, 0.5, 0)");
    EXPECT_EQ(effect("e")->effect().m_AABB.max, (Vec3{10, 1, 1}));
}

TEST_F(Effect3DBinding, SwitchesReachTheNode) {
    // The order of the last two calls matters: a real node is set first, then the number 3, so
    // that a non-node can be seen to leave the earlier node in place.
    run("e = CEffect3D(filename=root + 'once.gfx')\n"
        "e.SetPlaySpeed(0.5)\ne.EnableBloom(True)\ne.EnableIndependenceUpdate(True)\n"
        "e.SetOnlyKeepWorldTranslate(True)\ne.SetUVSchemeToDirCamType(True)\ne.SetEnabled(False, allButIndependent=True)\n"
        "e.SetPause(False)\nr = CNode()\ne.SetRelativeNode(r)\ne.SetRelativeNode(3)");
    Eff3D::Effect3D* e = effect("e");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getPlaySpeed(), 0.5f);
    EXPECT_EQ(e->getRenderFlags(), 1);
    EXPECT_EQ(e->effect().m_Emitters.at(0)->m_RenderFlags, 1);
    EXPECT_TRUE(e->isIndependenceUpdate());
    EXPECT_TRUE(e->isOnlyKeepWorldTranslate());
    EXPECT_EQ(e->renderer().uvSchemeDirCam(), 1);
    // SetPause(False) came after SetEnabled(False), yet the effect still reports itself paused.
    // Replay is what brings it back to enabled and running.
    EXPECT_EQ(evalText("(e.IsEnabled(), e.IsPaused())"), "(0, 1)");
    EXPECT_NE(e->effect().m_RelativeNode, nullptr) << "a non-node changes nothing";
    run("e.Replay()");
    EXPECT_EQ(evalText("(e.IsEnabled(), e.IsPaused())"), "(1, 0)");
    run("e.SetRelativeNode(None)");
    EXPECT_EQ(e->effect().m_RelativeNode, nullptr);
}

}  // namespace
}  // namespace engine::testing
