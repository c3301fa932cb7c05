/*
 * Turns one renderer object of a particle script into a renderer. The translator picks a creator
 * by type name from the table built at the end and hands it a request with the script node, the
 * texture path and, for a model, the model path. Billboard, ribbon trail and beam creators make
 * the renderer first and then apply the node's plain properties to it; nested objects are skipped.
 * A chain property whose value does not parse never reaches its setter, so the renderer keeps what
 * it had.
 */
#include "particles3d/PURendererCreators.h"

#include "particles3d/PUChainRenders.h"
#include "particles3d/PUParticle3DModelRender.h"
#include "particles3d/PUParticle3DQuadRender.h"
#include "particles3d/PUParticle3DShapeRenders.h"
#include "particles3d/PUScriptValues.h"

namespace engine {

namespace {

// Calls set with each property of the renderer object that reads as one value of its kind.
template <class Parse, class Set>
void eachValue(const PUScriptNode& node, const char* name, Parse parse, Set set) {
    // Children are visited in script order and repeats are not filtered: max_elements 10 followed
    // by max_elements 20 calls set with 10, then with 20.
    for (const auto& child : node.children) {
        if (child->isObject() || child->name != name) continue;
        const std::string* word = singleValue(*child);
        if (auto value = word ? parse(*word) : std::nullopt) set(*value);
    }
}

template <class Set>
void eachColour(const PUScriptNode& node, const char* name, Set set) {
    // Alpha is optional: the values 1 0.5 0 give (1, 0.5, 0, 1), while a fourth value replaces
    // that last 1.
    for (const auto& child : node.children)
        if (!child->isObject() && child->name == name)
            if (auto n = scriptNumbers(*child, 4)) set(Vec4{(*n)[0], (*n)[1], (*n)[2], child->values.size() > 3 ? (*n)[3] : 1});
}

PURender* billboard(const PURendererRequest& request) {
    PUParticle3DQuadRender* render = PUParticle3DQuadRender::create(request.texturePath);
    if (!render) return nullptr;
    // Every plain property goes to the settings, whatever its name. This has to finish before
    // setType, which reads the type the script may just have changed.
    for (const auto& child : request.node.children)
        if (!child->isObject()) render->settings().apply(*child);
    render->setType(render->settings().type);  // the face culling follows the type
    return render;
}

PURender* ribbonTrail(const PURendererRequest& request) {
    PURibbonTrailRender* render = PURibbonTrailRender::create(request.texturePath);
    const PUScriptNode& node = request.node;
    eachValue(node, "use_vertex_colours", parseScriptBool, [&](bool v) { render->setUseVertexColours(v); });
    eachValue(node, "max_elements", parseScriptUnsigned, [&](std::uint32_t v) { render->setMaxChainElements(v); });
    eachValue(node, "ribbontrail_length", parseScriptFloat, [&](float v) { render->setTrailLength(v); });
    eachValue(node, "ribbontrail_width", parseScriptFloat, [&](float v) { render->setTrailWidth(v); });
    eachValue(node, "random_initial_colour", parseScriptBool, [&](bool v) { render->setRandomInitialColour(v); });
    eachColour(node, "initial_colour", [&](const Vec4& c) { render->setInitialColour(c); });
    eachColour(node, "colour_change", [&](const Vec4& c) { render->setColourChange(c); });
    return render;
}

PURender* beam(const PURendererRequest& request) {
    PUBeamRender* render = PUBeamRender::create(request.texturePath);
    const PUScriptNode& node = request.node;
    eachValue(node, "max_elements", parseScriptUnsigned, [&](std::uint32_t v) { render->setMaxChainElements(v); });
    eachValue(node, "update_interval", parseScriptFloat, [&](float v) { render->setUpdateInterval(v); });
    eachValue(node, "beam_deviation", parseScriptFloat, [&](float v) { render->setDeviation(v); });
    eachValue(node, "number_of_segments", parseScriptUnsigned, [&](std::uint32_t v) { render->setNumberOfSegments(v); });
    // Only the two exact words count, TCD_V as 1 and TCD_U as 0; another word yields no value and
    // the direction stays as it was.
    eachValue(node, "texture_direction", [](const std::string& w) { return w == "TCD_V" ? std::optional<int>(1) : w == "TCD_U" ? std::optional<int>(0) : std::nullopt; },
              [&](int v) { render->setTexCoordDirection(v); });
    return render;
}

}  // namespace

std::map<std::string, PURendererCreator> DefaultPURendererCreators() {
    // The keys are matched exactly against the type word in the script. The translator also checks
    // that word against its own list, so a new kind needs an entry in both places.
    return {
        {"Billboard", billboard},
        {"Entity", [](const PURendererRequest& r) -> PURender* { return PUParticle3DModelRender::create(r.modelPath, r.texturePath); }},
        {"Box", [](const PURendererRequest& r) -> PURender* { return PUParticle3DBoxRender::create(r.texturePath); }},
        {"Sphere", [](const PURendererRequest& r) -> PURender* { return PUSphereRender::create(r.texturePath); }},
        {"RibbonTrail", ribbonTrail},
        {"Beam", beam},
    };
}

}  // namespace engine
