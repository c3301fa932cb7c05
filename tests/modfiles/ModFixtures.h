#pragma once
// Mod texts for the tests and the fuzz seeds: one keyed file using every section, and old
// files of each layout.
#include <string>

#include "tests/modfiles/ModKeys.h"

namespace engine::mod_fixtures {

inline std::string k(const pee_keys::Key& key) { return std::string(" ") + key.token + " "; }

// Model, clip, bone and model effects (with a sub-key that is skipped), three pee blocks of which
// the third replaces the first, and text after the sections.
inline std::string keyedMod(int version = 7) {
    using namespace mod_keys;
    return std::to_string(version) + " 4" + k(kModel) + "hero\\body.c3b" + k(kAnimation) + "anim/run.c3b" +
           k(kEffects) + "3" + k(kBoneEffects) + "1 fx\\spark.gfx Bip01 Head\n1 2 3 1500.9 45.9 -45.9 0" +
           " zzzz" + k(kModelEffects) + "2 a.gfx 0 0 0 -2500.7 10 20 30 b.gfx 4 5 6 1000 0 0 0" + k(kPee) +
           "8 3 body 0 arm 0 body 1" + k(pee_keys::kTexture) + "skin.png\next 1 2";
}

}  // namespace engine::mod_fixtures
