#pragma once
// Turns a "material" object into a cached PUMaterial. Inside it:
//   technique { pass { ... } }   several of each may appear; later settings win
//   pass properties:  depth_check on|off, depth_write on|off,
//                     scene_blend add|alpha_blend|modulate|colour_blend
//                     scene_blend <source factor> <destination factor>, the factors being
//                       one zero src_colour one_minus_src_colour dest_colour
//                       one_minus_dest_colour src_alpha one_minus_src_alpha dest_alpha
//                       one_minus_dest_alpha
//   texture_unit { texture <file> }   the first texture of the material is its texture
// Unknown properties and objects are skipped; a material whose blend is still GL_ONE, GL_ZERO
// afterwards is reported and kept.
#include "particles3d/PUScriptNode.h"

namespace engine {

struct PUMaterial;

class CCPUMaterialTranslator {
public:
    // The material made from the node (also left as the node's context), or null without a name.
    static PUMaterial* translate(const PUScriptTree& tree, PUScriptNode& node);
};

}  // namespace engine
