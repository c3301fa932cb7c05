// The real program serves the Spine types: a script loads hand-made skeletons at once and
// asynchronously, plays and queues animations with listeners, prepares track entries, adds
// events and empties the data cache.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/spinenode/SpineFileTexts.h"

namespace apptest {
namespace {

// Drives Spine animations from Python scripts inside the real program and checks them through the
// events the scripts report and the lines the engine logs. Each test writes skeleton files into a
// fresh game root, puts the event helper in front of its script, runs the program to its end and
// compares the full event list. Start does the synchronous work; Loop ends the run by returning 1,
// after waiting where background loads or later frames matter. The scripts cover playback and
// listeners, bone wrappers, bone transforms with a reload, and the first-frame pose.
const char* const kSpineGame = R"(
import C_object as C
settled_frames = 0
keep = []
done = []
asyncs = []
reports = []  # one entry per asynchronous load that reported (a failed one never does)

class Listener:
    def __init__(self, name):
        self.name = name
    def start(self, track):
        event('%s start %d' % (self.name, track))
    def complete(self, track, loops):
        event('%s complete %d %d' % (self.name, track, loops))
    def hit(self, *values):
        event('%s event %s' % (self.name, values))
    def loaded(self, *values):
        event('%s loaded %s' % (self.name, values))
        reports.append(self.name)
    def OnAsyncDone(self, *values):
        event('%s async done' % self.name)

class Flagged(C.CSpineAnimation):
    def OnAsyncDone(self, *values):
        event('flagged async done')
        reports.append('flagged')

def plain_loaded(*values):
    event('function loaded %s' % (values,))
    reports.append('function')

def Start():
    m = C.CSpineAnimationManager.GetInstance()
    event('versions %s %s %s %s' % (m.GetSpineVersion('red.json'), m.GetSpineHash('red.json'),
                                     m.GetSpineVersion('red.skel'), m.GetSpineHash('red.skel')))
    a = C.CSpineAnimationManager.CreateWithFile('red.json', 'red.atlas', enableCache=True)
    b = C.CSpineAnimation.CreateWithFile('red.json', 'red.atlas', 1.0, True)
    event('loaded %d %d names %s size %s' % (a.GetResState(), b.GetResState(), a.GetAnimationNames(), a.GetSkeletonSize()))
    event('plain answers %s %s %s %s %d' % (a.GetBoneByName('arm'), a.GetIKConstraintByName('aim'),
                                             a.GetAttachment('s0', 'red'), a.GetBonesNamesDict(), a.IsGrey()))
    event('unknown %s' % a.SetAnimation(0, 'nope'))

    node = Listener('node')
    a.SetStartListener(node.start)
    a.SetCompleteListener(node.complete)
    a.SetEventListener(node.hit)
    a.SetEventWithTimeListener(node.hit)
    gone = Listener('gone')
    a.SetInterruptListener(gone.start)
    del gone
    a.EnableForceUpdate(True)
    walk = a.SetAnimation(0, 'walk')
    a.SetTrackCompleteListener(walk, lambda track, loops: event('entry complete %d %d' % (track, loops)))
    event('entry %s loop %s' % (type(walk).__name__, walk.GetLoop()))
    for i in range(6):
        a.GotoPause(1.0)
    a.SetEventListener(None)
    a.SetEventWithTimeListener(None)
    a.SetCompleteListener(None)
    zero = a.SetAnimation(1, 'idle')
    a.SetTrackCompleteListener(zero, lambda track, loops: event('idle complete %d %d' % (track, loops)))
    a.GotoPause(0.1)
    a.SetAnimation(0, 'walk')
    event('running %s times %s' % (a.GetRunningAnimation(), sorted(a.GetCurrentTimeDict().keys())))

    walk.SetLoop(1)
    walk.SetEndTime(3.5)
    event('entry end %s loop %s' % (walk.GetEndTime(), walk.GetLoop()))
    walk.Clear()
    event('cleared %s %s' % (walk.GetAlpha(), walk.GetTrackIndex()))
    prepared = a.CreateSpineTrackEntry('walk')
    a.SetSpineTrackEntry(2, prepared)
    event('prepared %s' % a.GetRunningTrackEntryAnimationNames(2))

    a.AddExtEvent('walk', 'ext', 0.25, intValue=7)
    a.AddExtEvent('walk', 'ext', 0.25, intValue=8, stringValue='s', shouldUpdate=True)
    b.AddExtEvent('walk', 'ext', 0.25, intValue=9, shouldUpdate=True)
    a.AddExtEvent('walk', 'late', 5.0, shouldUpdate=True)
    a.AddExtEvent('walk', 'bad', -1.0)
    event('duration %s' % a.GetAnimationDurationDict('walk'))
    a.SetEventListener(node.hit)
    a.ClearTracks()
    a.SetAnimation(0, 'walk', False)
    a.GotoPause(0.3)

    a.SetMix()
    bound = Listener('bound')
    failed = Listener('failed')
    keep.extend([bound, failed])
    for callback, param in ((bound.loaded, 5), (plain_loaded, (1, 2)), (plain_loaded, None)):
        asyncs.append(C.CSpineAnimation.CreateWithFileAsync('red.skel', 'red.atlas', callback=callback, param=param))
    asyncs.append(C.CSpineAnimation.CreateWithFileAsync('missing.json', 'red.atlas', callback=failed.loaded, param='p'))
    flagged = Flagged(1)
    flagged.EnableAsync(True)
    flagged.InitWithFile('red.json', 'red.atlas')
    asyncs.append(flagged)
    done.extend([a, b])

# Waits for every load to settle and the good ones to report, not for a count of frames: on a
# loaded machine the load worker can take longer than many frames (the run's own deadline
# bounds a hang).
def Loop(time):
    global settled_frames
    if settled_frames == 0:
        if not asyncs or len(reports) < len(asyncs) - 1 or any(k.GetResState() == 0 for k in asyncs):
            return 0
        event('async states %s' % ([k.GetResState() for k in asyncs],))
        del done[:]
        del keep[:]
        del asyncs[:]
    settled_frames += 1
    if settled_frames == 3:
        C.CSpineAnimationManager.DestroyInstance()
        C.CSpineAnimationManager.GetInstance().PrintCache()
    return 1 if settled_frames > 4 else 0
)";

// The script waits for one report fewer than it has background loads, because the load of
// missing.json fails and never calls back: five loads, four reports. It also waits until no state
// is 0, so the failed load has settled as well. It then drops its references, and two frames later
// replaces the manager and prints the cache. The listeners bound and failed stay in keep until
// then, whereas gone is deleted at once and must not be heard when track 0 is replaced.
TEST(SpineEndToEnd, AScriptLoadsPlaysAndListensToSkeletons) {
    GameRoot root;
    spinetest::SkeletonShape shape;
    // The last rotation key is at 2, so walk lasts 2 seconds. Six steps of 1.0 make three loops:
    // steps 1, 3 and 5 pass the event at 0.5, and steps 2, 4 and 6 each end a loop. The timed
    // listener gets 1.0 in every loop because the time is counted within the loop. The empty idle
    // has no length.
    shape.animations = R"("idle":{},"walk":{"bones":{"arm":{"rotate":[{"time":0,"angle":0},{"time":2,"angle":90}]}},)"
                       R"("events":[{"time":0.5,"name":"hit"}]})";
    shape.events = R"("hit":{"int":3,"float":1.5,"string":"x"})";
    spinetest::writeSpineTexts(root.path() + "/Resources", shape);
    // Needs ImageMagick's convert on the path. The 32 x 32 corner of the page is half red and half
    // blue, with lime around it. A failure stops the test here, before missing art can show up as
    // a confusing load error.
    ASSERT_EQ(std::system(("convert -size 64x64 xc:lime -fill red -draw 'rectangle 0,0 15,31' -fill blue -draw "
                           "'rectangle 16,0 31,31' PNG32:'" + root.path() + "/Resources/page.png'")
                              .c_str()),
              0);
    // main.py begins with import init, so the module has to exist even though it is empty.
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kSpineGame);
    const RunResult result = root.run();
    // Checked before the events, since a run that hung leaves a partial list whose differences
    // would hide the real cause.
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> events = root.events();
    // After the loops, SetAnimation and SetSpineTrackEntry apply the tracks too, which is why idle
    // completes again after "node start 0" and "node start 2" without a GotoPause. ClearTracks
    // ends that, so the last start has no idle line. The ext event comes once, with 8: the second
    // add at 0.25 updates the first instead of joining it, and the 9 given to b does not reach a.
    // The event at 5.0 stretches walk from 2 to 5 seconds. The long decimal is 0.3 held as a float
    // and printed as a double.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "versions 3.6.53 hash36 3.6.53 hashskel",
                          "loaded 2 2 names ['idle', 'walk'] size (32, 32)",
                          "plain answers None None None None 0",
                          "unknown None",
                          "node start 0",
                          "entry CSpineTrackEntry loop True",
                          "node event (0, 'hit', 3, 1.5, 'x')",
                          "node event (0, 'hit', 3, 1.5, 'x', 1.0)",
                          "entry complete 0 1",
                          "node complete 0 1",
                          "node event (0, 'hit', 3, 1.5, 'x')",
                          "node event (0, 'hit', 3, 1.5, 'x', 1.0)",
                          "entry complete 0 2",
                          "node complete 0 2",
                          "node event (0, 'hit', 3, 1.5, 'x')",
                          "node event (0, 'hit', 3, 1.5, 'x', 1.0)",
                          "entry complete 0 3",
                          "node complete 0 3",
                          "node start 1",
                          "idle complete 1 0",  // a zero-length loop completes on every application
                          "node start 0",
                          "idle complete 1 0",
                          "running {0: 'walk', 1: 'idle'} times ['0', '1']",
                          "entry end 3.5 loop True",
                          "cleared 1.0 0",
                          "node start 2",
                          "idle complete 1 0",
                          "prepared ['walk']",
                          "duration 5.0",
                          "node start 0",
                          "node event (0, 'ext', 8, 0.0, 's')",
                          "node event (0, 'ext', 8, 0.0, 's', 0.30000001192092896)",
                          "bound loaded (5,)",
                          "function loaded (1, 2)",
                          "function loaded ()",
                          "flagged async done",
                          "async states [2, 2, 2, 3, 2]",
                      }))
        << result.output << result.engineLog;
    EXPECT_EQ(linesContaining(result.engineLog, "SetAnimation: found an unknown animation 'nope'").size(), 1u)
        << result.engineLog;
    // Comes from missing.json alone, the load whose state is 3 in the list above.
    EXPECT_EQ(linesContaining(result.engineLog, "Spine: skeleton file not found!").size(), 1u);
    // The event named bad, at -1.0, is refused with this line; the duration of 5.0 comes from the
    // event named late.
    EXPECT_EQ(linesContaining(result.engineLog, "event keytime should not negative").size(), 1u);
    EXPECT_EQ(linesContaining(result.engineLog, "SetMix needs both animation names").size(), 1u);
    // Printed by the manager created after DestroyInstance, once the script has let go of its
    // nodes, so the new cache holds nothing.
    EXPECT_EQ(linesContaining(result.engineLog, "total :0").size(), 1u) << result.engineLog;
    // No script raised: the one stack is that of the unknown animation's line.
    const std::vector<std::string> stacks = linesContaining(result.output, "Traceback");
    ASSERT_EQ(stacks.size(), 1u) << result.output;
    // A search that may only match at position 0 is a starts-with test. The engine's own stack
    // lines begin this way, while an uncaught Python exception prints a different heading, so this
    // tells the two apart.
    EXPECT_EQ(stacks[0].rfind(": Recent Traceback:", 0), 0u) << stacks[0];
}


// The node comes from CreateFromSpriteFrame, which hands out bone objects; the CreateWithFile node
// of the script above answers None to the same GetBoneByName. The cover change is made with
// immediate=False, so it is read once in the same call and again in the second frame. The script
// keeps e and bone in a list, because a bone node without a wrapper leaves its parent, as the
// dropped root bone shows.
const char* const kSpineBoneGame = R"(
import C_object as C
frames = 0
keep = []

def Start():
    e = C.CSpineAnimation.CreateFromSpriteFrame('red.json', 'red.atlas')
    bone = e.GetBoneByName('arm')
    event('bone %s %s %d %s length %s' % (type(bone).__name__, bone.GetBoneName(), bone.GetBoneIndex(),
                                          bone.GetAttachedSlotsTuple(), bone.GetBoneLength()))
    event('same %s children %d' % (e.GetBoneByName('arm') is bone, e.GetChildrenCount()))
    bone.SetCoverStatus(False, immediate=False)
    event('cover now %d' % bone.GetCoverStatus())
    keep.extend([e, bone])
    dropped = e.GetBoneByName('root')
    dropped.SetCoverStatus(False, immediate=False)
    del dropped
    event('after drop children %d' % e.GetChildrenCount())
    event('ik %s %s' % (e.GetIKConstraintByName('aim'), e.GetIKConstraintDict()))

def Loop(time):
    global frames
    frames += 1
    if frames == 2:
        e, bone = keep
        event('cover later %d' % bone.GetCoverStatus())
        e.InitWithFile('red.json', 'red.atlas')
        event('after new data %s %r %s' % (bone.GetBoneName(), bone.GetBoneLength(), e.GetChildrenCount()))
    return 1 if frames > 3 else 0
)";

TEST(SpineEndToEnd, BoneNodesOfAScriptFollowTheirWrappersAndTheSkeleton) {
    GameRoot root;
    // The default shape has no IK constraint, so both IK queries answer None here.
    spinetest::writeSpineTexts(root.path() + "/Resources");
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kSpineBoneGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The child count stays 1 for arm: asking for it again gives the same object, and the node for
    // root goes when its wrapper is deleted. The cover status is still 1 right after the call and
    // 0 by the second frame. Loading new data empties the old wrapper, so its name prints as
    // nothing, which leaves two spaces before 0.0, and the child count falls to 0.
    EXPECT_EQ(root.events(), (std::vector<std::string>{
                                 "bone CSpineBone arm 1 ('s0',) length 0.0",
                                 "same True children 1",
                                 "cover now 1",
                                 "after drop children 1",
                                 "ik None None",
                                 "cover later 0",
                                 "after new data  0.0 0",
                             }))
        << result.output << result.engineLog;
    EXPECT_EQ(linesContaining(result.output, "Traceback").size(), 0u) << result.output;
}

// The first format takes eight numbers: two from GetPos, two from GetScale, three from
// GetScale(True) and one rotation. The tuples are joined before formatting, so a query that
// returned a different count would raise and lose the event.
const char* const kSpineBoneTransformGame = R"(
import C_object as C

def Start():
    e = C.CSpineAnimation.CreateFromSpriteFrame('red.json', 'red.atlas')
    tip = e.GetBoneByName('tip')
    event('tip pos (%.3f, %.3f) scale (%.3f, %.3f) with z (%.3f, %.3f, %.3f) rotation %.4f' %
          (tip.GetPos() + tip.GetScale() + tip.GetScale(True) + (tip.GetRotation(),)))
    event('names %s' % [n for n in ('GetPosition', 'GetScaleX', 'GetScaleY') if hasattr(tip, n)])
    ik = e.GetIKConstraintByName('aim')
    event('ik %s' % ((ik.GetName(), ik.GetBonesCount(), ik.GetIKFKMix()),))
    event('reload %s' % e.InitWithFile('red.json', 'red.atlas'))
    event('ik after %s tip after %r' % ((ik.GetName(), ik.GetBonesCount(), ik.GetIKFKMix()), tip.GetBoneName()))

def Loop(time):
    return 1
)";

// A bone node answers the Node set's transform queries from its bone's world matrix; reloading
// the node after an IK wrapper was handed out returns and empties that wrapper too.
TEST(SpineEndToEnd, BoneNodesAnswerTheirBonesTransformAndAReloadEmptiesEveryWrapper) {
    GameRoot root;
    spinetest::SkeletonShape shape;
    shape.boneRotation = 90;
    // The text starts with a comma because it continues the list of bones the shape already
    // writes. The tip hangs from arm, so it inherits arm's rotation, while goal hangs from root
    // and only serves as the IK target.
    shape.bones = R"(,{"name":"tip","parent":"arm","x":10,"scaleX":2,"scaleY":0.5},{"name":"goal","parent":"root","x":40})";
    // With mix 0 the constraint exists and can be queried but does not turn arm. A higher mix
    // would pull arm towards goal and change the position and rotation expected below.
    shape.ik = R"({"name":"aim","bones":["arm"],"target":"goal","mix":0})";
    spinetest::writeSpineTexts(root.path() + "/Resources", shape);
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kSpineBoneTransformGame);
    const RunResult result = root.run({}, {}, 20);
    // Guards the reload itself: with an IK wrapper handed out, InitWithFile has to come back, and
    // a hang there is reported as such.
    ASSERT_FALSE(result.timedOut) << "the reload never returned\n" << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Arm sits at (16, 16) turned by 90 degrees, so the tip's local x of 10 points up and gives
    // (16, 26). The rotation is in radians, 90 degrees being 1.5708. After the reload the ik and
    // tip wrappers still answer, but with empty names, no bones and a mix of 0.
    EXPECT_EQ(root.events(), (std::vector<std::string>{
                                 "tip pos (16.000, 26.000) scale (2.000, 0.500) with z (2.000, 0.500, 1.000) rotation 1.5708",
                                 "names []",
                                 "ik ('aim', 1, 0.0)",
                                 "reload None",
                                 "ik after ('', 0, 0.0) tip after ''",
                             }))
        << result.output << result.engineLog;
    EXPECT_EQ(linesContaining(result.output, "Traceback").size(), 0u) << result.output;
}

// Two nodes take the two orders: a enables the pose before its first track, b while a track is
// already running. GetTime on the returned entry shows whether a GotoPause step reached the track.
const char* const kFirstFramePoseGame = R"(
import C_object as C

def Start():
    a = C.CSpineAnimation.CreateWithFile('red.json', 'red.atlas')
    a.EnableForceUpdate(True)
    a.EnableSetupToFirstFramePose(True)
    first = a.SetAnimation(0, 'walk')
    a.GotoPause(0.5)
    event('set before the first track %.2f' % first.GetTime())

    b = C.CSpineAnimation.CreateWithFile('red.json', 'red.atlas')
    b.EnableForceUpdate(True)
    walk = b.SetAnimation(0, 'walk')
    b.GotoPause(0.25)
    b.EnableSetupToFirstFramePose(True)
    b.GotoPause(0.5)
    event('held %.2f' % walk.GetTime())
    again = b.SetAnimation(0, 'walk')
    b.GotoPause(0.5)
    b.GotoPause(0.25)
    event('after the next start %.2f' % again.GetTime())

def Loop(time):
    return 1
)";

// The first-frame pose holds the skeleton until the next track starts; then the track runs.
TEST(SpineEndToEnd, TheFirstFramePoseHoldsOnlyUntilTheNextTrackStarts) {
    GameRoot root;
    spinetest::SkeletonShape shape;
    // Walk lasts 2 seconds, so the longest run here, 0.75, stays inside the first loop and the
    // times need no wrapping.
    shape.animations = R"("walk":{"bones":{"arm":{"rotate":[{"time":0,"angle":0},{"time":2,"angle":90}]}}})";
    spinetest::writeSpineTexts(root.path() + "/Resources", shape);
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kFirstFramePoseGame);
    const RunResult result = root.run({}, {}, 20);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // For a, the start of the track releases the pose, so a step of 0.5 counts in full. For b,
    // 0.25 is played before the pose is enabled and the next 0.5 is held back, so the entry stays
    // at 0.25. The new start releases it, and 0.5 + 0.25 gives 0.75.
    EXPECT_EQ(root.events(), (std::vector<std::string>{
                                 "set before the first track 0.50",
                                 "held 0.25",
                                 "after the next start 0.75",
                             }))
        << result.output << result.engineLog;
    EXPECT_EQ(linesContaining(result.output, "Traceback").size(), 0u) << result.output;
}

}  // namespace
}  // namespace apptest
