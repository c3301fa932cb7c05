// CArmature, CBone and CArmatureDataManager through scripts: wrappers and their reuse, the
// queries, movement and frame events to bound methods and plain functions, list arguments,
// display wrappers by type, a lent skin whose bone goes, the manager's loading with its
// progress callback and its Destroy.
#include <string>

#include "ResourceGLHost.h"
#include "armaturenode/Armature.h"
#include "bindings/ArmatureBindings.h"
#include "script/RefObject.h"
#include "tests/armaturenode/HeroData.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// Each test starts with a fresh 'hero' armature in the script variable a and an empty list calls,
// which note or the test's own callbacks fill. Tests either ask the wrapper from Python or advance
// the engine object with step, then compare the text of what was recorded.
class ArmatureBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        // The order matters: the import finds the three classes once their types are registered,
        // and CArmature('hero') needs the sheet and the hero data to be there already.
        bindings::RegisterArmaturePyTypes();
        armature::test::loadQuadrantSheet(folder_.string());
        armature::test::registerHeroData();
        run("from C_object import CArmature, CBone, CArmatureDataManager\n"
            "calls = []\n"
            "def note(*args): calls.append(args)\n"
            "a = CArmature('hero')\n");
    }
    void TearDown() override {
        // Script names go first and the collector runs, so that wrappers caught in reference
        // cycles let go of their armatures and bones while the manager, the frame cache and the
        // interpreter still exist.
        run("a = None\nb = None\nl = None\ncalls = None\nimport gc\ngc.collect()\n");
        armature::ArmatureDataManager::destroyInstance();
        SpriteFrameCache::destroyInstance();
        ResourceBindingGLTest::TearDown();
    }
    // Frames of the armature's own clock.
    void step(int frames) {
        // A failed ASSERT returns from this helper alone, not from the test that called it; it
        // keeps the loop from running on a null armature when a holds no live one.
        Python::PyRef wrapper = eval("a");
        auto* hero = dynamic_cast<armature::Armature*>(Python::liveRef(wrapper.get()));
        ASSERT_NE(hero, nullptr);
        // The armature is updated directly and not through the scheduler, so step(4) is four
        // updates of 1/60 s on this armature.
        for (int i = 0; i < frames; ++i) hero->update(1.0f / 60);
    }
};

TEST_F(ArmatureBinding, WrappersAndQueries) {
    EXPECT_EQ(evalText("a.GetName()"), "hero");
    // Both results are alive while they are compared, so a match means that the second lookup
    // found the first one's wrapper, not a new object at a reused address.
    EXPECT_EQ(evalText("a.GetBone('body') is a.GetBone('body')"), "True");
    EXPECT_EQ(evalText("type(a.GetBone('body')).__name__"), "CBone");
    EXPECT_EQ(evalText("a.GetBone('hand').GetName()"), "hand");
    EXPECT_EQ(evalText("a.GetBone('none')"), "None");
    EXPECT_EQ(evalText("a.GetBoneNameList()"), "['body', 'hand', 'tail']");
    EXPECT_EQ(evalText("a.GetAnimationNameList()"), "['stand', 'wave', 'still', 'blink']");
    EXPECT_EQ(evalText("a.GetAnimationsCount()"), "4");
    EXPECT_EQ(evalText("(a.HasAnimation('wave'), a.HasAnimation('fly'))"), "(True, False)");
    // An unknown name or a negative index answers -1, not 0 and not an exception.
    EXPECT_EQ(evalText("(a.GetAnimFrameCountByName('wave'), a.GetAnimFrameCountByName('fly'))"), "(4, -1)");
    EXPECT_EQ(evalText("(a.GetAnimFrameCountByIndex(0), a.GetAnimFrameCountByIndex(-1))"), "(10, -1)");
    // The rate has no such marker: an unknown name gives 60.0, the same as 'stand', so it can't
    // tell whether an animation exists.
    EXPECT_EQ(evalText("(a.GetOriginalFPSByName('fly'), a.GetOriginalFPSByName('stand'))"), "(60.0, 60.0)");
    EXPECT_EQ(evalText("a.GetBlendFunc()"), "(1, 771)");
    // 1.5 has an exact binary form, so it prints as 1.5 again even after passing through a
    // single-precision float.
    run("a.SetBlendFunc(770, 771)\na.SetSpeedScale(1.5)\n");
    EXPECT_EQ(evalText("(a.GetBlendFunc(), a.GetSpeedScale())"), "((770, 771), 1.5)");
    EXPECT_EQ(evalText("CArmature().GetName()"), "new_armature");
    EXPECT_EQ(evalText("isinstance(a.GetBone('body').GetPos(), tuple)"), "True") << "the node set follows";

    // The count is taken first to make the check relative: 'nobody' and 5 each leave a wrapper
    // with no armature, and GetName on each adds one warning, hence dead + 2.
    const int dead = logCount("Warning: Armature getName failed!");
    EXPECT_EQ(evalText("CArmature('nobody').GetName()"), "None") << "an unknown name makes no armature";
    EXPECT_EQ(evalText("CArmature(5).GetName()"), "None") << "bad arguments: printed, nothing raised";
    EXPECT_EQ(logCount("Warning: Armature getName failed!"), dead + 2);
    // Takes away the error text that CArmature(5) printed, which this test expects.
    takeError();
}

TEST_F(ArmatureBinding, EventsReachBoundMethodsAndPlainFunctions) {
    // The lambda has no name of its own in the script, so its later calls also show that the
    // armature keeps a plain function alive. The bound method differs: its instance is kept only
    // by l.
    run("class Listener:\n"
        "    def moved(self, armature, kind, name): calls.append(('move', armature is a, kind, name))\n"
        "l = Listener()\n"
        "a.SetAnimationEventCallFunc(l.moved)\n"
        "a.SetFrameEventCallFunc(lambda bone, event, origin, now: calls.append((bone.GetName(), event, origin, now)))\n"
        "played = a.PlayAnimation('wave', 0)\n");
    EXPECT_EQ(evalText("played"), "True");
    // Both events arrive inside PlayAnimation, before any update: the frame event at frame 0
    // first, then the movement event of kind 0 for the start.
    EXPECT_EQ(evalText("calls"), "[('body', 'up', 0, 0), ('move', True, 0, 'wave')]");
    step(4);
    // The slice skips the two start entries. Four updates take the four-frame 'wave' past its
    // event at frame 2 to its end, reported as kind 1, after which no animation is current.
    EXPECT_EQ(evalText("calls[2:]"), "[('body', 'down', 2, 2), ('move', True, 1, 'wave')]");
    EXPECT_EQ(evalText("a.GetCurrentAnimationID()"), "");

    // Deleting l drops the last strong reference to the listener, so this second play, now with
    // keyword arguments, finds neither callback. A binding that held the instance strongly would
    // record the movement events again.
    run("calls.clear()\ndel l\nimport gc\ngc.collect()\na.SetFrameEventCallFunc(None)\n"
        "a.PlayAnimation('wave', durationTo=0, Loop=0)\n");
    step(4);
    EXPECT_EQ(evalText("calls"), "[]") << "a collected instance and a cleared callback hear nothing";
}

TEST_F(ArmatureBinding, ListArgumentsConvertEveryItem) {
    // The 3 is refused although 'still' before it is valid: the list is converted as a whole
    // before anything plays, so the animation ID stays empty.
    EXPECT_EQ(raised("a.PlayAnimationWithNamesList(['still', 3])"), "TypeError");
    EXPECT_EQ(evalText("a.GetCurrentAnimationID()"), "") << "nothing played";
    // Index 2 is 'still', counting from 0 in the order stand, wave, still, blink.
    run("a.SetAnimationEventCallFunc(note)\na.PlayAnimationWithIndexList([2], 0)\n");
    step(2);
    // The slice leaves out the armature, whose printed form isn't fixed; kind 0 came at the start
    // and kind 1 within the two updates.
    EXPECT_EQ(evalText("[c[1:] for c in calls]"), "[(0, 'still'), (1, 'still')]");
    EXPECT_EQ(evalText("a.PlayAnimationWithIndex(9)"), "False");
}

TEST_F(ArmatureBinding, DisplayWrappersByType) {
    // The tail already has one display, the skin 'white.png' at index 0, so the sprite at index 1
    // makes two. The sprite brings no name and is listed as an empty string.
    run("b = a.GetBone('tail')\n"
        "s = CSprite()\n"
        "b.AddDisplay(s, 1)\n"
        "b.ChangeDisplayWithIndex(1, True)\n");
    EXPECT_EQ(evalText("(b.GetDecoDisplayCount(), b.GetDecoDisplayNameList())"), "(2, ['white.png', ''])");
    EXPECT_EQ(evalText("b.GetDisplayRenderNodeType()"), "3");
    // The wrapper returned is the very object the script added, not a second one around the same
    // sprite.
    EXPECT_EQ(evalText("b.GetDisplayRenderNode() is s"), "True");
    EXPECT_EQ(evalText("type(b.GetDisplayWithIndex(0)).__name__"), "CShaderSprite") << "a skin";
    EXPECT_EQ(evalText("b.GetDisplayWithIndex(5)"), "None");
    // The display can be picked by 'hero' because an armature is listed under its own name; the
    // type then changes from 3 for the sprite to 1.
    run("b.AddDisplay(CArmature('hero'), 2)\nb.ChangeDisplayWithName('hero', True)\n");
    EXPECT_EQ(evalText("b.GetDisplayRenderNodeType()"), "1");
    EXPECT_EQ(evalText("b.GetDisplayRenderNode()"), "None") << "an armature display has no wrapper made for it";
    // The higher index goes first, so the first removal can't shift the position of the second;
    // the original skin remains.
    run("b.RemoveDisplay(2)\nb.RemoveDisplay(1)\n");
    EXPECT_EQ(evalText("b.GetDecoDisplayCount()"), "1");
    EXPECT_EQ(evalText("b.CheckPointIsInBoneRecursively(500, 500)"), "False");
}

TEST_F(ArmatureBinding, ASkinLentToABoneThatGoesIsPlacedWithoutIt) {
    run("tail = a.GetBone('tail')\nhand = a.GetBone('hand')\n"
        "tail.ChangeDisplayWithIndex(0, True)\nhand.ChangeDisplayWithIndex(0, True)\n");
    // The update runs after both bones show display 0, so that the boxes read next come from bones
    // that have been placed.
    step(1);
    // The box is read once before the loan as the reference: 8 by 8 around the origin, from -4 to
    // 4 on both axes. AddDisplay then puts the same skin on a second bone.
    run("skin = tail.GetDisplayRenderNode()\n"
        "alone = skin.BoundingBox()\n"
        "hand.AddDisplay(skin, 1)\n");
    // The skin names the hand as its bone while the tail still shows it; then the hand goes.
    EXPECT_EQ(evalText("(alone, skin.BoundingBox(), hand.GetDisplayRenderNode().BoundingBox())"),
              "((-4.0, -4.0, 8.0, 8.0), (0.0, -4.0, 8.0, 8.0), (0.0, -4.0, 8.0, 8.0))");
    // Removing the bone isn't enough to free it: the script's reference must go too, and the frame
    // lets delayed releases run. A skin still holding the bone's address would then read freed
    // memory.
    run("a.RemoveBone(hand, False)\nhand = None\nimport gc\ngc.collect()\n");
    frames(1);
    // Showing the skin again makes the tail place it anew, and the box returns from x = 0 to the
    // reference value of -4.
    run("tail.ChangeDisplayWithIndex(0, True)\n");
    EXPECT_EQ(evalText("skin.BoundingBox()"), "(-4.0, -4.0, 8.0, 8.0)") << "nothing read from the gone bone";
}

TEST_F(ArmatureBinding, TheManagerLoadsAndCannotBeDestroyed) {
    // An empty JSON object is enough here, as the test is about the callback and not about any
    // loaded armature.
    writeFile("a.ExportJson", "{}");
    run("m = CArmatureDataManager.GetInstance()\n");
    EXPECT_EQ(evalText("m is CArmatureDataManager.GetInstance()"), "True");
    const int warnings = logCount("Warning: ArmatureDataManager Destroy failed!");
    EXPECT_EQ(evalText("CArmatureDataManager.Destroy()"), "None");
    EXPECT_EQ(logCount("Warning: ArmatureDataManager Destroy failed!"), warnings + 1);
    // The callback receives the script's own value first and the progress second; with a single
    // file the first report is already 1.0. The answer comes in a later frame, so the test steps
    // until calls is filled.
    run("m.AddArmatureFileInfoAsync(os.path.join(folder, 'a.ExportJson'), note, 7)\n");
    ASSERT_TRUE(stepUntil([&] { frames(1); }, [&] { return evalText("calls") != "[]"; }));
    EXPECT_EQ(evalText("calls"), "[(7, 1.0)]") << "the manager still works after Destroy";
    // No frame runs between this call and the check, so the entry for 8 must have been added
    // inside the call itself.
    run("m.AddArmatureFileInfoAsync(os.path.join(folder, 'a.ExportJson'), note, 8)\n");
    EXPECT_EQ(evalText("calls[-1]"), "(8, 1.0)") << "a listed path answers at once";
    run("m.RemoveArmatureFileInfo(os.path.join(folder, 'a.ExportJson'))\n");
    const int dead = logCount("Warning: ArmatureDataManager AddArmatureFileInfo failed!");
    // A manager constructed directly, not taken from GetInstance, has no engine object behind it,
    // so its method logs a warning and does nothing more. Clearing m releases the script's hold
    // before TearDown destroys the manager.
    run("CArmatureDataManager().AddArmatureFileInfo('x.c2b')\nm = None\n");
    EXPECT_EQ(logCount("Warning: ArmatureDataManager AddArmatureFileInfo failed!"), dead + 1);
}

}  // namespace
}  // namespace engine::testing
