// CAnimSet, CAniSprite and CPyDelayTime through scripts: loading with the keyword rules, the
// queries, the callbacks with their extra arguments and the wrapper's own attributes, the
// wrappers of animation nodes, clones, the script configuration with script-made nodes and
// actions, the progress calls of CPyDelayTime and the class-level methods.
#include <fstream>
#include <string>

#include "BindingTestHost.h"
#include "animset/AnimFileCache.h"
#include "animsetnode/AnimSet.h"
#include "animsetnode/AnimSetConfig.h"
#include "animsetnode/OneAnim.h"
#include "bindings/AnimSetBindings.h"
#include "script/RefObject.h"

namespace engine::testing {
namespace {

// One block of the given type and name; its default action and states come as whole lines.
std::string block(int type, const std::string& name, const std::string& sheets, const std::string& args,
                  const std::string& actions) {
    // The actions text must end with a line break or be empty, because End follows it directly. An
    // empty text gives a block without any state.
    return "AnimType " + std::to_string(type) + "\nState " + name + "\nSheets " + sheets + "\nArgs " + args +
           "\nBlend 0\nVisible 1\nPos 0 0\nScale 1 1\nRot 0\nOpacity 255\nSize 0 0\nAnchor 0.5 0.5\nZ 0\nAnimAction\n" +
           actions + "End\n\n";
}

// Gives each test a hero.ani of three blocks, one of which loads inner.ani as a set of its own,
// and a script list, calls, that note fills with the arguments of every callback.
class AnimSetBinding : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        // The star import copies the names the module has at that moment, so the types must be
        // registered before it.
        bindings::RegisterAnimSetPyTypes();
        run("from C_publicEx import *");
        // The state fires its key frame at once, waits 0.1 seconds and then reports its end, so
        // frames adding up to more than that play it through.
        const std::string hit =
            "\tState Hit\n\t\tSequence\n\t\t\tKeyFrame hit\n\t\t\tDelayTime 0.1\n\t\t\tActionEnd\n";
        write("inner.ani", "Version 0.3\nName inner\nRect 0 0 1 1 0 0\nRC 1 1\n\n" + block(1, "dot", "", "d.png", hit));
        // body and nested share the state Hit and the sheet b.plist, which lets the queries show
        // that repeated names are merged. glow has only Idle, so it takes no part when Hit is
        // played.
        write("hero.ani", "Version 0.4\nName the hero\nRect 1 2 30 40 5 6\nRC 3 4\n\n" +
                              block(1, "body", "a.plist b.plist", "hero/body.png", hit) +
                              block(8, "nested", "b.plist c.plist", path("inner.ani"), hit) +
                              block(9, "glow", "", "x", "\tState Idle\n\t\tDelayTime 1\n"));
        run("hero_path = " + quoted(path("hero.ani")) + "\n"
            "calls = []\n"
            "def note(*args): calls.append(args)\n");
    }
    void TearDown() override {
        // The sheet completions the test's loads queued run now, while its interpreter is there:
        // no frame ran them, and a later test's frame would find their sprites still waiting.
        frame(0);
        // The configuration belongs to the class and not to a set, so it would stay for the next
        // test if it were not cleared. This has to run before the base TearDown, while scripts can
        // still be executed.
        run("s = None\nt = None\ncalls = None\nCAnimSet.SetPyConfig(None)\n");
        // The cache is keyed by the names as given: a later test's file of the same name is another.
        extension::AnimFileCache::instance().clear();
        BindingTest::TearDown();
    }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    // Nothing is escaped, so the text must hold no quote or backslash.
    static std::string quoted(const std::string& text) { return "'" + text + "'"; }
    void write(const std::string& name, const std::string& text) { std::ofstream(path(name), std::ios::binary) << text; }
    // The pointer is borrowed: the local reference ends with the call, so the script variable has
    // to keep the set alive while the test uses it. The result is null if the variable holds some
    // other kind of object.
    extension::CAnimSet* set(const std::string& variable = "s") {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<extension::CAnimSet*>(Python::liveRef(wrapper.get()));
    }
};

TEST_F(AnimSetBinding, LoadsAndAnswersItsQueries) {
    run("s = CAnimSet()\nok = s.InitWithFile(hero_path)\n");
    EXPECT_EQ(evalLong("ok"), 1);
    EXPECT_EQ(evalText("s.GetName()"), "the hero");
    EXPECT_EQ(evalText("s.GetPath() == hero_path"), "True");
    EXPECT_EQ(evalText("s.GetRowCol()"), "(3, 4)");
    // The Rect line holds six numbers: the first four are this rectangle and the last two the key
    // point below.
    EXPECT_EQ(evalText("s.GetValuableRect()"), "(1.0, 2.0, 30.0, 40.0)");
    EXPECT_EQ(evalText("s.GetKeyPoint()"), "(5.0, 6.0)");
    EXPECT_EQ(evalText("s.GetAnimNameList()"), "['body', 'nested', 'glow']");
    // Hit is listed once although two blocks define it.
    EXPECT_EQ(evalText("s.GetAllStates()"), "['Hit', 'Idle']");
    EXPECT_EQ(evalText("sorted(s.GetAllPlist())"), "['a.plist', 'b.plist', 'c.plist']");
    // This is not the 0.4 of the file's Version line.
    EXPECT_EQ(evalText("s.GetVersion()"), "1.0.45");
    EXPECT_EQ(evalText("CAnimSet.InnerTest('Nothing')"), "None");
    EXPECT_EQ(evalText("s.InitWithFile(hero_path)"), "0");  // the same path and flags again
    // A missing file gives 0 without raising, the same answer as a repeated load, so 0 alone does
    // not tell the two apart.
    EXPECT_EQ(evalText("CAnimSet().InitWithFile('missing.ani')"), "0");
    EXPECT_EQ(evalText("s.GetAnimByName('nobody')"), "None");
}

TEST_F(AnimSetBinding, LoadSwitchesCountOnlyByKeyword) {
    struct Case {
        std::string call;
        std::uint32_t flags;
    };
    // The keywords edit the bits of the number given: bShader=True adds 1 to 0x10, createAct=True
    // takes 2 out of 0x12, and bShader=False takes the 1 away. The second case passes False by
    // position, where it has no effect.
    for (const Case& c : {Case{"createAct=False", extension::kAnimNoActions}, Case{"0, False", 0},
                          Case{"extParams=0x10, bShader=True", 0x11}, Case{"0x12, createAct=True", 0x10},
                          Case{"1, bShader=False", 0}}) {
        // Each case needs a new set, so that no flags are left over from the case before.
        run("s = CAnimSet()\ns.InitWithFile(hero_path, " + c.call + ")\n");
        ASSERT_NE(set(), nullptr);
        EXPECT_EQ(set()->getLoadFlags(), c.flags) << c.call;
    }
}

TEST_F(AnimSetBinding, CallbacksTakeTheirExtrasAndTheWrappersAttributes) {
    // Methods defined on the wrapper's class and callbacks that were set both run, the class's own
    // method first. The name of the key frame comes before the extras.
    run("class Hero(CAnimSet):\n"
        "    def ActionEnd(self): calls.append('own end')\n"
        "    def KeyFrame(self, name): calls.append('own ' + name)\n"
        "s = Hero()\n"
        "s.InitWithFile(hero_path)\n"
        "s.SetKeyFrameCb(note, 1, 2)\n"
        "s.SetActionEndCb(note)\n"
        "s.SetAnim('Hit')\n");
    enter("s");
    // Four frames make 0.2 seconds, enough for the 0.1 second delay even if the first one only
    // starts the clock.
    for (int i = 0; i < 4; ++i) frame(0.05f);
    // Both top-level animations play Hit: two key frames, then one end of the set.
    EXPECT_EQ(evalText("calls"), "['own hit', ('hit', 1, 2), 'own hit', ('hit', 1, 2), 'own end', ()]");
    // SetActionEndCb without arguments removes the callback but not the class's own ActionEnd, so
    // 'own end' is still recorded without the () after it. Setting Hit again plays it once more.
    run("calls.clear()\ns.SetActionEndCb()\ns.SetKeyFrameCb(note, *range(12))\ns.SetAnim('Hit')\n");
    for (int i = 0; i < 4; ++i) frame(0.05f);
    const std::string ten = "('hit', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9)";  // at most ten extras
    EXPECT_EQ(evalText("calls"), "['own hit', " + ten + ", 'own hit', " + ten + ", 'own end']");
}

TEST_F(AnimSetBinding, ACollectedBoundMethodIsNotCalled) {
    // The set must not keep the listener alive: after del l nothing else refers to it, so the key
    // frame finds no method to call and calls stays empty.
    run("class Listener:\n"
        "    def heard(self, *args): calls.append(args)\n"
        "l = Listener()\n"
        "s = CAnimSet()\n"
        "s.InitWithFile(hero_path)\n"
        "s.SetKeyFrameCb(l.heard, 'x')\n"
        "del l\n"
        "import gc; gc.collect()\n"
        "s.SetAnim('Hit')\n");
    enter("s");
    for (int i = 0; i < 4; ++i) frame(0.05f);
    EXPECT_EQ(evalText("calls"), "[]");
}

TEST_F(AnimSetBinding, NodeWrappersByTypeAreReused) {
    run("s = CAnimSet()\ns.InitWithFile(hero_path)\n"
        "body = s.GetAnimByName('body')\nnested = s.GetAnimByName('nested')\nglow = s.GetAnimByName('glow')\n");
    // The number of the block's type decides the wrapper: 1 gives a sprite, 8 a whole animation
    // set and 9 a shader sprite.
    EXPECT_EQ(evalText("type(body).__name__"), "CSprite");
    EXPECT_EQ(evalText("type(nested).__name__"), "CAnimSet");
    EXPECT_EQ(evalText("type(glow).__name__"), "CShaderSprite");
    // Asking again returns the same Python object and not a second wrapper of the node, so
    // attributes set by a script are not lost while it is held.
    EXPECT_EQ(evalText("s.GetAnimByName('body') is body"), "True");
    // The name comes from inner.ani, not from the block that loads it: the block is nested, the
    // set inside is inner.
    EXPECT_EQ(evalText("nested.GetName()"), "inner");
    EXPECT_EQ(evalText("nested.GetAnimNameList()"), "['dot']");
    run("body.SetPos(7, 8)\n");
    // The script moved the wrapper, and the engine's own node of that animation shows the new
    // position.
    EXPECT_EQ(set()->getAnimByName("body")->getNode()->getPosition(), Vec2(7, 8));
}

TEST_F(AnimSetBinding, CloneCopiesAnimationsStatesAndSpeed) {
    // Speed, position and state all get values unlike those of a new set, so the checks can tell
    // what was copied from what was left out.
    run("s = CAnimSet()\ns.InitWithFile(hero_path)\ns.SetAnimSpeed(2.5)\ns.SetPos(50, 60)\ns.SetAnim('Hit')\n"
        "t = s.Clone()\n");
    EXPECT_EQ(evalText("type(t).__name__"), "CAnimSet");
    EXPECT_EQ(evalText("t.GetAnimNameList()"), "['body', 'nested', 'glow']");
    EXPECT_EQ(evalText("t.GetAllStates()"), "['Hit', 'Idle']");
    EXPECT_EQ(evalText("t.GetAnimSpeed()"), "2.5");
    // The clone knows the states but plays none, although its source was set to Hit. It also
    // starts at the origin and not at (50, 60).
    EXPECT_EQ(evalText("t.GetStateName()"), "");
    EXPECT_EQ(evalText("t.GetPos()"), "(0.0, 0.0)");
}

TEST_F(AnimSetBinding, TheScriptConfigurationMakesNodesAndActions) {
    // Type 100 is looked up under COneAnim and the word after PyAction under COneAction. The
    // action line stands outside any State, which makes it the default action.
    write("made.ani", "Version 0.3\nName made\nRect 0 0 1 1 0 0\nRC 1 1\n\n" +
                          block(100, "custom", "s.plist", "a b", "\tPyAction grow 3 4\n"));
    run("made_args = []\n"
        "def make_node(args, sheets, blend, flags):\n"
        "    made_args.append((args, sheets, blend, flags))\n"
        "    n = CNode(); n.SetTag(42); return n\n"
        "def make_action(node, *words):\n"
        "    made_args.append((node.GetTag(), words))\n"
        "    return CMoveBy(1, 5, 0)\n"
        "config = {'COneAnim': {100: make_node}, 'COneAction': {'grow': make_action}}\n"
        "CAnimSet.SetPyConfig(config)\n"
        "s = CAnimSet()\ns.InitWithFile(" + quoted(path("made.ani")) + ")\n"
        "custom = s.GetAnimByName('custom')\n");
    // The very dictionary given is kept, not a copy of it.
    EXPECT_EQ(evalText("CAnimSet.GetPyConfig() is config"), "True");
    // The node is made first, since the action function receives it: tag 42 proves it is the same
    // one. Args and sheets arrive as tuples split at the spaces, and the action's words stay
    // strings, so 3 and 4 are not converted.
    EXPECT_EQ(evalText("made_args"), "[(('a', 'b'), ('s.plist',), (0, 0, 0), 0), (42, ('3', '4'))]");
    EXPECT_EQ(evalText("custom.GetTag()"), "42");
    extension::COneAnim* anim = set()->getAnimByName("custom");
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->getAnimType(), 100);
    ASSERT_NE(anim->getDefaultAction(), nullptr);
    // The length is that of the CMoveBy the script returned.
    EXPECT_FLOAT_EQ(anim->getDuration(), 1);

    run("CAnimSet.SetPyConfig([1, 2])\n");  // not a dictionary: dropped
    EXPECT_EQ(evalText("CAnimSet.GetPyConfig()"), "None");
    run("CAnimSet.SetPyConfig({})\n");
    bindings::RegisterAnimSetPyTypes();  // a script restart drops it too
    EXPECT_EQ(evalText("CAnimSet.GetPyConfig()"), "None");
}

TEST_F(AnimSetBinding, PyDelayTimeCallsWithItsProgress) {
    run("progress = []\n"
        "d = CPyDelayTime(1.0, lambda t, tag: progress.append((round(t, 2), tag)), 'x')\n"
        "n = CNode()\n"
        "n.RunAction(d)\n");
    enter("n");
    for (int i = 0; i < 6; ++i) frame(0.25f);
    // The clock accounts for 0.0, 0.25, 0.5, 0.75 and 1.0 over five frames. The additional 0.0
    // means a callback must accept progress zero twice. The sixth frame adds nothing, as the
    // action is done.
    EXPECT_EQ(evalText("progress"), "[(0.0, 'x'), (0.0, 'x'), (0.25, 'x'), (0.5, 'x'), (0.75, 'x'), (1.0, 'x')]");
    EXPECT_EQ(evalText("d.IsDone()"), "1");
    run("n = None\nd = None\n");
}

TEST_F(AnimSetBinding, ArgumentRulesOfTheLookMethods) {
    // The palette is nine numbers, three for each of three rows, and may be a list.
    run("s = CAnimSet()\ns.InitWithFile(hero_path, bShader=True)\n"
        "s.SetSimplePal(1, [255, 0, 0, 0, 255, 0, 0, 0, 255])\n"
        "s.SetHSL(1, 10, 20, 30)\n");
    EXPECT_EQ(takeError(), "");
    // Only the growth of the count matters, so it is read before the bad call.
    const int before = logCount("SetSimplePal");
    run("s.SetSimplePal(1, (1, 2, 3, 4, 5, 6, 7, 8))\n");  // eight numbers: printed, nothing changes
    EXPECT_GT(logCount("SetSimplePal"), before);
    // A tag that is not a number answers 0, just like a tag no action carries.
    EXPECT_EQ(evalText("s.FindActionByTag('x')"), "0");
    EXPECT_EQ(evalText("s.StopActionByTag(5)"), "0");
    EXPECT_EQ(evalText("CAniSprite.CreateWithRes('no such frame')"), "None");
    // The type's own name differs from the name scripts import it by, so code comparing __name__
    // must use this one.
    EXPECT_EQ(evalText("type(CAniSprite()).__name__"), "CCAniSprite");
    run("s.SetGrey(True)\n");
    EXPECT_EQ(evalText("s.GetGrey()"), "1");
}

TEST_F(AnimSetBinding, InnerTestShowsTheSpritesWaitingForSheets) {
    // The sheet is never written, so the sprite has to wait for it and the load is bound to fail.
    write("waiting.ani", "Version 0.3\nName w\nRect 0 0 1 1 0 0\nRC 1 1\n\n" +
                             block(1, "body", "missing.plist", "hero/body.png", ""));
    run("s = CAnimSet()\ns.InitWithFile(" + quoted(path("waiting.ani")) + ", 0x10)\n"
        "d = CAnimSet.InnerTest('GetAsynCache')\n"
        "entries = d['g_AsynPlistCache']['missing.plist']\n");
    EXPECT_EQ(evalText("sorted(d)"), "['g_AsynPlistCache', 'g_AsynSpr2Plist', 'g_AsyncSpr2Path', 'g_AsyncSpriteTry']");
    // frameName is the last part of the path in fullFn.
    EXPECT_EQ(evalText("[(e['frameName'], e['fullFn'], e['blendData.src']) for e in entries]"),
              "[('body.png', 'hero/body.png', 0)]");
    // The second table is the way back, from the waiting node's id to the sheets it needs, so both
    // have to agree.
    EXPECT_EQ(evalText("d['g_AsynSpr2Plist'] == {entries[0]['nodeid']: ['missing.plist']}"), "True");
    frame(0.05f);  // the failed sheet completes on a later pass
    // A failure removes the entry as well, so sprites do not wait for ever.
    EXPECT_EQ(evalText("CAnimSet.InnerTest('GetAsynCache')['g_AsynPlistCache']"), "{}");
}

TEST_F(AnimSetBinding, LimitAnimSetsTheSwitchesAndTheFileCache) {
    extension::AnimFileCache& cache = extension::AnimFileCache::instance();
    // The arguments are the particle switch, the blend switch and the size of the file cache.
    // Three names are loaded into room for two, so one must be dropped even though the contents
    // are equal.
    run("CAnimSet.LimitAnim(False, True, 2)\n"
        "for name in ('a', 'b', 'c'):\n"
        "    open(name + '.ani', 'w').write(open(hero_path).read())\n"
        "    CAnimSet().InitWithFile(name + '.ani')\n");
    EXPECT_EQ(cache.capacity(), 2u);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_TRUE(extension::animSetLimits().noBlend);
    EXPECT_FALSE(extension::animSetLimits().noParticle);
    // Clearing empties the cache, while the next call swaps the two switches to show that each is
    // set on its own.
    run("CAnimSet.ClearFileCache()\nCAnimSet.LimitAnim(True, False, 10)\n");
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_TRUE(extension::animSetLimits().noParticle);
    // The switches are shared by all sets and TearDown does not touch them, so they are turned off
    // here for the tests that follow.
    run("CAnimSet.LimitAnim(False, False, 10)\n");
}

TEST_F(AnimSetBinding, MultiSetsKeepTheirBrothersInTheParent) {
    write("multi.ani", "Version 0.3\nName multi\nRect 0 0 1 1 0 0\nRC 1 1\nC 0 0 0\nS Run\n\n" +
                           block(1, "body", "", "x", "") + block(4, "shadow", "", "x", ""));
    // The parent is given before the file is loaded, and the shadow ends up beside the set in the
    // layer, not below it.
    run("layer = CNode()\n"
        "m = CMultiAnimSet()\n"
        "m.SetParent(layer, 5, tag=7)\n"
        "ok = m.InitWithFile(" + quoted(path("multi.ani")) + ")\n"
        "shadow = m.GetAnimByName('shadow')\n"
        "t = m.Clone()\n");
    EXPECT_EQ(evalLong("ok"), 1);
    EXPECT_EQ(evalText("type(m).__name__"), "CCMultiAnimSet");
    EXPECT_EQ(evalText("m.GetParent() == layer"), "True");
    EXPECT_EQ(evalText("shadow.GetParent() == layer"), "True");
    EXPECT_EQ(evalText("type(t).__name__"), "CCMultiAnimSet");
    // The blocks have no actions, and the Run of the file's S line is not listed for the clone.
    EXPECT_EQ(evalText("t.GetAllStates()"), "[]");
    EXPECT_EQ(evalText("t.GetAnimNameList()"), "['body', 'shadow']");
    // Leaving the parent takes the brothers out together with the set.
    run("m.DelParent()\n");
    EXPECT_EQ(evalText("m.GetParent()"), "None");
    EXPECT_EQ(evalText("shadow.GetParent()"), "None");
    // TearDown lets go of only s, t and calls, so the other variables are released here.
    run("m = None\nt = None\nshadow = None\nlayer = None\n");
}

}  // namespace
}  // namespace engine::testing
