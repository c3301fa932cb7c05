#pragma once
// Turns a "renderer <type> { ... }" object of a particle script into the system's renderer.
// The texture is the system's material texture, found in the texture folder (or the script's
// own folder); an "Entity" also names its model with "mesh_name". The renderer kinds install
// a creator per type name, which reads the object's own properties. Without "useOldTex" the
// texture loads without premultiplied alpha; with it, a premultiplied texture switches the
// system to premultiplied colours and a GL_ONE blend source. "render_queue_group" becomes the
// system's local Z order. Game thread.
#include <functional>
#include <string>

#include "particles3d/PUScriptNode.h"

namespace engine {

class PURender;
class PUParticleSystem3D;

struct PURendererRequest {
    const PUScriptNode& node;
    PUParticleSystem3D& system;
    std::string texturePath;  // empty without a material
    std::string modelPath;    // "Entity" only
};

// A new autoreleased renderer, or null when it cannot be made.
using PURendererCreator = std::function<PURender*(const PURendererRequest&)>;

class PURendererTranslator {
public:
    // One of "Billboard", "Entity", "Box", "Sphere", "Beam", "RibbonTrail"; other names are
    // never asked for.
    static void setCreator(const std::string& type, PURendererCreator creator);
    // The renderer made (also the node's context), or null.
    static PURender* translate(const PUScriptTree& tree, PUScriptNode& node);
};

}  // namespace engine
