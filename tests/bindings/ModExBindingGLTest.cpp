// CModEx through scripts, as C_publicEx offers it: loading in both modes, applying to a
// CSprite3D, stepping a paused extension, reset, the effect list's wrappers and dead wrappers.
#include <fstream>

#include "ResourceGLHost.h"
#include "bindings/ExtendModule.h"
#include "bindings/ModExBindings.h"
#include "effects/EffectShaderCache.h"
#include "modfiles/ModCache.h"
#include "script/PyRef.h"
#include "script/RefObject.h"
#include "sprite3d/Sprite3DCache.h"
#include "tests/effects/GfxFixtures.h"
#include "tests/modfiles/ModFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// The spaces on both sides keep a key from running into the numbers it is joined with in the mod
// text.
std::string modK(const mod_keys::Key& key) { return std::string(" ") + key.token + " "; }

// A one-quad model whose mesh is "body", written by the script.
constexpr const char* kQuadModel = R"(
import json, os
def quad_model(path):
    attrs = [{'size': 3, 'type': 'GL_FLOAT', 'attribute': 'VERTEX_ATTRIB_POSITION'},
             {'size': 2, 'type': 'GL_FLOAT', 'attribute': 'VERTEX_ATTRIB_TEX_COORD'}]
    mesh = {'attributes': attrs, 'vertices': [-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1],
            'parts': [{'id': 'a', 'indices': [0, 1, 2, 0, 2, 3], 'aabb': [-1, -1, 0, 1, 1, 0]}]}
    node = {'id': 'body', 'parts': [{'meshpartid': 'a', 'materialid': 'm'}]}
    with open(path, 'w') as f:
        json.dump({'version': '1.10', 'meshes': [mesh], 'materials': [{'id': 'm', 'textures': []}], 'nodes': [node]}, f)
    return path
)";

class ModExBinding : public ResourceBindingGLTest {
protected:
    // The order matters: the base class comes first because the later steps need its interpreter,
    // and the types must be registered before the script imports them. The model helper also
    // imports os, which the scripts in the tests rely on.
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        addExtendTypes();
        bindings::addCModExToPublicEx();
        run(std::string("from C_object import CSprite3D\nfrom C_publicEx import CModEx\n") + kQuadModel);
        folder_ = evalText("folder");
        // The mod names its effects as plain "fx.gfx", so the resource path must point at the test
        // folder, with the trailing slash.
        Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath((folder_ + "/").c_str());
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // on disk before anything loads it. The same holds for the mod below.
        std::ofstream(folder_ + "/fx.gfx")
            << Eff3D::gfx_fixtures::gfxText(7, "1 " + Eff3D::gfx_fixtures::entry(Eff3D::gfx_keys::kDrawLayer, "1"), {});
        // Effects starting at 1 s (until 3 s) and at 0 s, and a plain second UV layer on "body".
        std::ofstream(folder_ + "/ex.mod")
            << "8 1" + modK(mod_keys::kEffects) + "0 2" + modK(mod_keys::kEffects) + "1" + modK(mod_keys::kModelEffects) +
                   "2 fx.gfx 0 0 0 1000 0 0 0 1 3 0 fx.gfx 0 0 0 1000 0 0 0 0 0 0" + modK(mod_keys::kUVModes) +
                   "1 body 1 1" + mod_fixtures::k(pee_keys::kSpeed) + "100 0";
        run("mod = os.path.join(folder, 'ex.mod')\nsprite = CSprite3D(quad_model(os.path.join(folder, 'q.c3t')))");
    }
    // Garbage is collected while the interpreter still runs, before the caches are emptied and the
    // base class shuts down. Both caches are singletons, so entries left in them would carry over
    // into the next test.
    void TearDown() override {
        run("import gc; gc.collect()");
        ModManager::getInstance()->clear();
        Sprite3DCache::getInstance()->removeAllSpriteData();
        ResourceBindingGLTest::TearDown();
    }
    std::string folder_;
};

TEST_F(ModExBinding, AppliedExtensionSteppedWhilePausedAndReset) {
    // Without EnableAsync the mod is read before InitWithFile returns, so the effects are there
    // right after Apply.
    run("x = CModEx()\nloaded = x.InitWithFile(mod)\nx.Apply(sprite)\nfirst = x.GetEffect3DList()\n"
        "second = x.GetEffect3DList()");
    EXPECT_EQ(evalText("(loaded, len(first), [type(e).__name__ for e in first])"), "(True, 2, ['CEffect3D', 'CEffect3D'])");
    EXPECT_EQ(evalLong("all(a is b for a, b in zip(first, second))"), 1) << "the same wrappers again";
    // The entry starting at 1 s is still off, and the one starting at 0 s is already on.
    EXPECT_EQ(evalText("[e.IsEnabled() for e in first]"), "[0, 1]");

    run("x.SetPause(True)");
    frames(3);
    EXPECT_EQ(evalText("[e.IsEnabled() for e in first]"), "[0, 1]") << "the paused entry does not run";
    // Stepping advances the time even while paused. The first step reaches 0.5 s, short of the 1 s
    // start; the second reaches 1.5 s, inside the 1 s to 3 s span, so both are on.
    run("x.StepAnim(0.5)\nhalf = [e.IsEnabled() for e in first]\nx.StepAnim(1.0)");
    EXPECT_EQ(evalText("(half, [e.IsEnabled() for e in first])"), "([0, 1], [1, 1])");
    run("x.Reset()");
    EXPECT_EQ(evalText("[e.IsEnabled() for e in first]"), "[0, 1]") << "off again until its start";

    // Anything but a live sprite is ignored; a missing file answers False.
    EXPECT_EQ(evalText("(x.Apply(3), x.Apply(None), CModEx().InitWithFile(os.path.join(folder, 'none.mod')))"),
              "(None, None, False)");
}

TEST_F(ModExBinding, AsynchronousLoadTellsOnAsyncDoneAndAppliesWhenReady) {
    // The list is copied with list() at the moment InitWithFile returns, because Ex.done itself is
    // filled later and would hide an early call. Apply comes before the mod is ready and has to be
    // remembered until then.
    run("class Ex(CModEx):\n    done = []\n    def OnAsyncDone(self, arg):\n        Ex.done.append(arg)\n"
        "y = Ex()\ny.EnableAsync(True, 'tag')\ninside = (y.InitWithFile(mod), list(Ex.done))\ny.Apply(sprite)\n"
        "early = len(y.GetEffect3DList())");
    EXPECT_EQ(evalText("(inside, early)"), "((True, []), 0)") << "nothing before the mod is in";
    // Frames are run until the callback has come, since the loading time is not fixed. The exact
    // comparison below then shows that it came once, with the argument given to EnableAsync.
    ASSERT_TRUE(stepUntil([&] { frames(1); }, [&] { return evalLong("len(Ex.done)") >= 1; }));
    frames(2);
    EXPECT_EQ(evalText("(Ex.done, len(y.GetEffect3DList()))"), "(['tag'], 2)") << "the update applied it";
}

TEST_F(ModExBinding, DeadWrappersWarnWithTheExtensionsLabels) {
    // __new__ without __init__ gives a wrapper with no extension behind it.
    run("z = CModEx.__new__(CModEx)");
    struct Case {
        const char* call;
        const char* line;
    } cases[] = {{"z.Reset()", "Warning: ZQModEx Reset failed!"},
                 {"z.GetEffect3DList()", "Warning: ZQModEx etEffect3DList failed!"}};
    for (const Case& c : cases) {
        // The log may already hold the same line, so only the increase caused by this call is
        // counted.
        const int before = logCount(c.line);
        EXPECT_EQ(evalText(c.call), "None") << c.call;
        EXPECT_EQ(logCount(c.line) - before, 1) << c.call;
    }
    // A second __init__ links a new extension without a message.
    CapturedErrors errors;
    // Unlike CNode, which logs an error on a second __init__, this type takes it silently. The
    // error capture has to exist before the script runs.
    run("w = CModEx()\nw.InitWithFile(mod)\nw.__init__()\nafter = w.GetEffect3DList()");
    EXPECT_EQ(evalText("after"), "[]");
    EXPECT_EQ(errors.count("more than one"), 0) << errors.joined();
}

}  // namespace
}  // namespace engine::testing
