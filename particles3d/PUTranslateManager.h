#pragma once
// Fills a system from a compiled particle script. The first "system" object of the file is
// the system; each "technique" inside it becomes a child system, and "emitter", "affector" and
// "renderer" objects inside a system or technique belong to it:
//   system <name> {
//     technique <name> {
//       visual_particle_quota 500  emitted_emitter_quota 50  emitted_system_quota 10
//       material <name>  keep_local false  max_velocity 20  velocity_scale 1
//       default_particle_width 50  default_particle_height 50  default_particle_depth 50
//       renderer Billboard { ... }  emitter Point [name] { ... }  affector Jet [name] { ... }
//     }
//   }
// Properties with values of the wrong kind or count are skipped. Game thread.
#include "particles3d/PUScriptNode.h"

namespace engine {

class PUParticleSystem3D;

class PUTranslateManager {
public:
    // False when the file holds no "system" object.
    static bool translateParticleSystem(PUParticleSystem3D* system, const PUScriptTree& tree);
};

}  // namespace engine
