// Mistakes a game's author makes in a 3D particle script and its material, loaded by the real
// program: a property, object or type the translators do not take logs one line naming the file,
// the line, the word and the nearest word they take, once per read of the script; a material
// name no material file defines, and a material whose image is not there (beside the image
// loader's lines), are named with each system made from them. The systems load all the same.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/FileMistakeCases.h"

namespace apptest {
namespace {

// A system of one technique with the given emitter, affector and renderer bodies.
std::string script(const std::string& material, const std::string& emitter, const std::string& affector = "Jet",
                   const std::string& renderer = "Billboard", const std::string& extra = "") {
    return "system flare\n{\n    technique sparks\n    {\n        visual_particle_quota 60\n        material " + material +
           "\n        renderer " + renderer + "\n        {\n            billboard_type point\n        }\n"
           "        emitter " + emitter + "        affector " + affector +
           "\n        {\n            acceleration 30\n        }\n" + extra + "    }\n}\n";
}

const char* const kGoodEmitter = "Point core\n        {\n            emission_rate 30\n            velocity 20\n        }\n";

std::vector<FileMistakeCase> cases(const std::string& resources) {
    const std::string pointEmitter =
        "a property of a Point emitter (emission_rate, time_to_live, velocity, duration, repeat_delay, direction, "
        "position, enabled, colour, all_particle_dimensions, emits)";
    const std::string missingImage = "line 10: found texture 'no_such.png', expected an image file (" + resources +
                                     "no_such.png is not there)";
    return {
        {"clean.pu", script("Spark", kGoodEmitter), {}, "True 1"},
        // The emitter of the guide, mistyped as a new author does.
        {"typos.pu",
         script("Spark", "Point core\n        {\n            emision_rate 30\n            time_to_live 1.2\n"
                         "            velocty 20\n            angle 30\n            direction 0 1 0\n        }\n"),
         {"line 13: found property 'emision_rate' in a Point emitter, expected 'emission_rate'",
          "line 15: found property 'velocty' in a Point emitter, expected 'velocity'",
          "line 16: found property 'angle' in a Point emitter, expected " + pointEmitter},
         "True 1"},
        {"types.pu", script("Spark", "Pointt core\n        {\n            emission_rate 30\n        }\n", "Jets", "billboard"),
         {"line 7: found renderer type 'billboard', expected 'Billboard'",
          "line 11: found emitter type 'Pointt', expected 'Point'",
          "line 15: found affector type 'Jets', expected 'Jet'"},
         "True 1"},
        {"objects.pu",
         script("Spark", kGoodEmitter, "Jet", "Billboard",
                "        materal Spark\n        observer OnTime\n        {\n        }\n"),
         {"line 20: found property 'materal' in a technique, expected 'material'",
          "line 21: found object 'observer' in a technique, expected 'technique', 'emitter', 'affector' or 'renderer'"},
         "True 1"},
        // Each system made from it looks for its material again: the line comes with each.
        {"sparc.pu", script("Sparc", kGoodEmitter),
         {"line 6: found material 'Sparc', expected 'Spark'", "line 6: found material 'Sparc', expected 'Spark'"},
         "True 1"},
        {"flame.pu", script("Flame", kGoodEmitter),
         {"line 6: found material 'Flame', expected a material of the material files loaded (Spark)",
          "line 6: found material 'Flame', expected a material of the material files loaded (Spark)"},
         "True 1"},
        // Each system made from it loads the image again: the line comes with each.
        {"missing.material",
         "material Missing\n{\n    technique\n    {\n        pass\n        {\n            scene_blend add\n"
         "            texture_unit\n            {\n                texture no_such.png\n            }\n        }\n"
         "    }\n}\n",
         {missingImage, missingImage},
         "True 1"},
    };
}

// Each file is loaded twice: a script through a material of block.png, a material through a
// script that names it.
const char* const kGame = R"(
import C_object as C
keep = []
frames = 0

def Start():
    scene = C.CScene()
    for name in FILES:
        for load in range(2):
            if name.endswith('.pu'):
                system = C.CParticleSystem3D(name, 'spark.material')
            else:
                system = C.CParticleSystem3D('uses_missing.pu', name)
            scene.AddChild(system)
            system.StartSystem()
            keep.append(system)
        event('%s %s %s' % (name, system.GetID() != 0, system.IsEnabled()))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(seconds):
    global frames
    frames += 1
    return 1 if frames == 10 else 0
)";

TEST(ParticleScriptMistakesEndToEnd, EachUnknownWordMaterialAndImageIsNamedWithItsFileAndLine) {
    GameRoot root;
    const std::filesystem::path resources = std::filesystem::path(root.path()) / "Resources";
    std::ofstream(resources / "spark.material")
        << "material Spark\n{\n    technique\n    {\n        pass\n        {\n            scene_blend add\n"
           "            texture_unit\n            {\n                texture block.png\n            }\n        }\n"
           "    }\n}\n";
    std::ofstream(resources / "uses_missing.pu") << script("Missing", kGoodEmitter);
    expectFileMistakes(root, cases(root.path() + "/bin/../Resources/"), kGame, 1,
                       {"system = C.CParticleSystem3D(name, 'spark.material')",
                        "system = C.CParticleSystem3D('uses_missing.pu', name)"});
}

}  // namespace
}  // namespace apptest
