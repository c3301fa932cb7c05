// The words of a particle script the translators skip: each case is a script and the lines it
// gives (after "fx.pu, "); a script of words they all take gives none.
#include <gtest/gtest.h>

#include "particles3d/PUScriptCheck.h"
#include "particles3d/PUScriptParser.h"
#include "tests/support/CapturedErrors.h"

namespace engine {
namespace {

TEST(PUScriptCheckTest, EachWordTheTranslatorsSkipIsNamedWithItsLineAndTheNearestWordTaken) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"system s {\n technique t {\n  material M\n  renderer Beam { max_elements 4\n render_queue_group 2 }\n"
         "  emitter Line e { end 1 2 3\n emits emitter_particle x }\n  affector Jet { enabled true }\n }\n}\n",
         {}},
        // A Point emitter takes no end; a Line emitter does (above).
        {"system s {\n emitter Point e {\n  end 1 2 3\n }\n}\n",
         {"line 3: found property 'end' in a Point emitter, expected a property of a Point emitter (emission_rate, "
          "time_to_live, velocity, duration, repeat_delay, direction, position, enabled, colour, "
          "all_particle_dimensions, emits)"}},
        // Case alone, or one letter apart, names the word.
        {"system s {\n Visual_Particle_Quota 4\n emitter Point {\n  time_to_lve 2\n }\n}\n",
         {"line 2: found property 'Visual_Particle_Quota' in a system, expected 'visual_particle_quota'",
          "line 4: found property 'time_to_lve' in a Point emitter, expected 'time_to_live'"}},
        {"system s {\n renderer Entity {\n  mesh_nme rock.mesh\n }\n affector {\n }\n emitter Box {\n }\n}\n",
         {"line 3: found property 'mesh_nme' in an Entity renderer, expected 'mesh_name'",
          "line 5: found an affector without a type, expected 'Jet'",
          "line 7: found emitter type 'Box', expected 'Line' or 'Point'"}},
        // Objects inside an emitter, and words beside the system at the top; a second system is
        // not read.
        {"sytem a {\n}\nsystem s {\n emitter Point {\n  observer {\n  }\n }\n}\nsystem t {\n bad 1\n}\n",
         {"line 1: found object 'sytem', expected 'system'",
          "line 5: found object 'observer' in a Point emitter, expected a property of a Point emitter (emission_rate, "
          "time_to_live, velocity, duration, repeat_delay, direction, position, enabled, colour, "
          "all_particle_dimensions, emits)"}},
    };
    for (const Case& c : cases) {
        std::optional<PUScriptTree> tree = PUScriptParser::parse(c.text, "fx.pu");
        ASSERT_TRUE(tree) << c.text;
        testing::CapturedErrors errors;
        reportUnknownScriptWords(*tree);
        std::vector<std::string> expected;
        for (const std::string& line : c.lines) expected.push_back("fx.pu, " + line + "\n");
        EXPECT_EQ(errors.lines(), expected) << c.text;
    }
}

}  // namespace
}  // namespace engine
