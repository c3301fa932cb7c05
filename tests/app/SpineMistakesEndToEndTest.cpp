// Mistakes a game's author makes in a Spine JSON skeleton, loaded by the real program: a name
// that matches nothing the file defines, or a timeline type the reader does not know, logs one
// line naming the file, the animation and the timeline (and, for a load at once, the script line
// of the call), once per load; the skeleton is not shown, its state is 3, and a load in the
// background never calls its callback.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/spinenode/SpineFileTexts.h"

namespace apptest {
namespace {

struct Case {
    const char* file;
    std::string animations;
    std::string line;  // after "<full path>, "; empty for the clean file
};

std::vector<Case> cases() {
    const std::string idle = R"("idle":{},)";
    return {
        {"clean.json", idle + R"("attack":{"bones":{"arm":{"rotate":[{"time":0,"angle":0},{"time":0.5,"angle":90}]}}})", ""},
        {"bone.json", idle + R"("attack":{"bones":{"amr":{"rotate":[{"time":0,"angle":0},{"time":0.5,"angle":90}]}}})",
         "animation 'attack', timeline 'rotate' of bone 'amr': found an unknown bone, expected a bone of the skeleton "
         "(root, arm)"},
        {"slot.json", idle + R"("attack":{"slots":{"s9":{"color":[{"time":0,"color":"ff0000ff"}]}}})",
         "animation 'attack', timeline 'color' of slot 's9': found an unknown slot, expected a slot of the skeleton (s0)"},
        {"event.json", idle + R"("attack":{"events":[{"time":0.25,"name":"hti"}]})",
         "animation 'attack', event timeline: found an unknown event, expected an event of the skeleton (hit)"},
        {"type.json", idle + R"("attack":{"bones":{"arm":{"rotation":[{"time":0,"angle":0}]}}})",
         "animation 'attack', timeline 'rotation' of bone 'arm': found an unknown timeline type, expected rotate, "
         "translate, scale or shear"},
    };
}

// Each file twice at once and once in the background with a callback; the game ends once
// every background load has settled (state 2 or 3).
const char* const kGame = R"(
import C_object as C
keep = []
loads = []

def loaded(name):
    event('%s called back' % name)

def Start():
    for name in FILES:
        for load in range(2):
            keep.append(C.CSpineAnimation.CreateWithFile(name, 'red.atlas'))
        event('%s at once %d %s' % (name, keep[-1].GetResState(), keep[-1].GetAnimationNames()))
        loads.append((name, C.CSpineAnimation.CreateWithFileAsync(name, 'red.atlas', callback=loaded, param=name)))

def Loop(seconds):
    if any(node.GetResState() == 0 for name, node in loads):
        return 0
    for name, node in loads:
        event('%s in the background %d' % (name, node.GetResState()))
    return 1
)";

TEST(SpineMistakesEndToEnd, ANameTheFileDoesNotDefineIsNamedWithItsAnimationAndTimeline) {
    GameRoot root;
    const std::string resources = root.path() + "/Resources";
    spinetest::SkeletonShape shape;
    shape.events = R"("hit":{"int":1})";
    std::string files = "FILES = [";
    std::vector<std::string> events, called;
    for (const Case& c : cases()) {
        shape.animations = c.animations;
        spinetest::writeText(resources + "/" + c.file, spinetest::spineJson(shape));
        files += std::string("'") + c.file + "', ";
        const bool clean = c.line.empty();
        events.push_back(std::string(c.file) + " at once " + (clean ? "2 ['idle', 'attack']" : "3 None"));
    }
    spinetest::writeText(resources + "/red.atlas", spinetest::spineAtlasText());
    ASSERT_EQ(std::system(("convert -size 64x64 xc:red PNG32:'" + resources + "/page.png'").c_str()), 0);
    root.writeGame(files + "]\n" + kGame);
    const RunResult result = runToCleanEnd(root);
    // Only the clean file's callback comes, with its param.
    events.push_back("clean.json called back");
    for (const Case& c : cases()) events.push_back(std::string(c.file) + " in the background " + (c.line.empty() ? "2" : "3"));
    EXPECT_EQ(root.events(), events) << result.output;
    for (const Case& c : cases()) {
        const std::string file = root.path() + "/bin/../Resources/" + c.file;
        // Three loads of each file, each reporting once: the two at once with the script line of
        // the call, the one in the background without.
        std::vector<std::string> expected;
        const std::string line = file + ", " + c.line;
        if (!c.line.empty()) expected = {line + ", py stack:", line + ", py stack:", line};
        EXPECT_EQ(linesContaining(result.output, std::string(c.file) + ", "), expected) << c.file;
    }
    EXPECT_EQ(linesContaining(result.output, "file invalid!").size(), 0u) << result.output;
    // No script raised: the stacks are those of the loads at once.
    const std::vector<std::string> stacks = linesContaining(result.output, "Traceback");
    EXPECT_EQ(stacks.size(), 2 * (cases().size() - 1)) << result.output;
    for (const std::string& stack : stacks) EXPECT_EQ(stack.rfind(": Recent Traceback:", 0), 0u) << stack;
}

}  // namespace
}  // namespace apptest
