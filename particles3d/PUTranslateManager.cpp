/*
 * Walks a parsed particle script and builds the matching tree of systems, emitters, affectors and
 * renderers. The public entry picks the system node, and translateSystemBody does the rest,
 * calling itself for each nested technique. Values pass through small parsing helpers that return
 * an empty optional on failure, so a malformed property leaves the target's setting as it was.
 * Nodes that became a system, emitter or affector keep a pointer to it in their context.
 */
#include "particles3d/PUTranslateManager.h"

#include <array>
#include <optional>

#include "particles3d/PUAffector.h"
#include "particles3d/PUEmitter.h"
#include "particles3d/PUParticleSystem3D.h"
#include "particles3d/PURendererTranslator.h"
#include "particles3d/PUScriptValues.h"

namespace engine {
namespace {

// Empty both when singleValue finds no word and when the word is not a number; callers need not
// tell the two apart.
std::optional<float> numberOf(const PUScriptNode& property) {
    const std::string* word = singleValue(property);
    return word ? parseScriptFloat(*word) : std::nullopt;
}

std::optional<std::uint32_t> countOf(const PUScriptNode& property) {
    const std::string* word = singleValue(property);
    return word ? parseScriptUnsigned(*word) : std::nullopt;
}

std::optional<bool> flagOf(const PUScriptNode& property) {
    const std::string* word = singleValue(property);
    return word ? parseScriptBool(*word) : std::nullopt;
}

// The parser's array has four slots whatever the count asked for; only the first three are used
// here.
std::optional<Vec3> vectorOf(const PUScriptNode& property) {
    std::optional<std::array<float, 4>> v = scriptNumbers(property, 3);
    if (!v) return std::nullopt;
    return Vec3((*v)[0], (*v)[1], (*v)[2]);
}

// Runs `set` with the parsed value when the property parses.
template <class T, class Set>
void with(const std::optional<T>& value, Set set) {
    // The setter runs before this returns, so the callers' lambdas may capture their locals by
    // reference.
    if (value) set(*value);
}

// Compares the name with one known property after another; an unknown name matches no branch and
// changes nothing.
void translateEmitterProperty(PUEmitter& emitter, const PUScriptNode& p) {
    const std::string& n = p.name;
    if (n == "emission_rate") with(numberOf(p), [&](float v) { emitter.setEmissionRate(v); });
    else if (n == "time_to_live") with(numberOf(p), [&](float v) { emitter.setTimeToLive(v); });
    else if (n == "velocity") with(numberOf(p), [&](float v) { emitter.setVelocity(v); });
    else if (n == "duration") with(numberOf(p), [&](float v) { emitter.setDuration(v); });
    else if (n == "repeat_delay") with(numberOf(p), [&](float v) { emitter.setRepeatDelay(v); });
    else if (n == "direction") with(vectorOf(p), [&](Vec3 v) { emitter.setDirection(v); });
    else if (n == "position") with(vectorOf(p), [&](Vec3 v) { emitter.setPosition(v); });
    else if (n == "enabled") with(flagOf(p), [&](bool v) { emitter.setEnabled(v); });
    else if (n == "colour") {
        // A colour needs at least red, green and blue. Alpha is taken from the script only with
        // exactly four values: "1 0 0 0.5" gives 0.5, while a three-value colour gets 1.
        if (p.values.size() < 3) return;
        with(scriptNumbers(p, 4), [&](std::array<float, 4> c) {
            emitter.setParticleColor({c[0], c[1], c[2], p.values.size() == 4 ? c[3] : 1.0f});
        });
    } else if (n == "all_particle_dimensions") {
        // One number sets all three sizes: 5 becomes 5 by 5 by 5.
        with(numberOf(p), [&](float v) { emitter.setDimensions(v, v, v); });
    } else if (n == "emits" && p.values.size() == 2) {
        // The first word selects what is emitted and the second names it. Two words are required
        // even for visual_particle, whose second word is dropped.
        if (p.values[0] == "emitter_particle") emitter.setEmits(PUEmitter::Emits::Emitter, p.values[1]);
        else if (p.values[0] == "system_particle") emitter.setEmits(PUEmitter::Emits::System, p.values[1]);
        else if (p.values[0] == "visual_particle") emitter.setEmits(PUEmitter::Emits::Visual, "");
    } else if (n == "end") {
        // Only a line emitter has an end point; for other emitter types the property is ignored.
        if (auto* line = dynamic_cast<PULineEmitter*>(&emitter)) with(vectorOf(p), [&](Vec3 v) { line->setEnd(v); });
    }
}

// The first value is the type and the optional second one the name. Without a type, or with one
// createByType does not know, the node is skipped and its context stays as it was.
void translateEmitter(PUParticleSystem3D& system, PUScriptNode& node) {
    if (node.values.empty()) return;
    PUEmitter* emitter = PUEmitter::createByType(node.values[0]);
    if (!emitter) return;
    if (node.values.size() > 1) emitter->setName(node.values[1]);
    for (const auto& child : node.children)
        if (!child->isObject()) translateEmitterProperty(*emitter, *child);
    // Added only after its properties are set, so the system receives a configured emitter.
    system.addEmitter(emitter);
    node.context = emitter;
}

// Follows the same steps as translateEmitter: create by type, name, set properties, add to the
// system, then record it in the context.
void translateAffector(PUParticleSystem3D& system, PUScriptNode& node) {
    if (node.values.empty()) return;
    PUAffector* affector = PUAffector::createByType(node.values[0]);
    if (!affector) return;
    if (node.values.size() > 1) affector->setName(node.values[1]);
    for (const auto& child : node.children) {
        // Nested objects inside an affector are passed over; only plain properties are read.
        if (child->isObject()) continue;
        if (child->name == "enabled") with(flagOf(*child), [&](bool v) { affector->setEnabled(v); });
        else if (child->name == "acceleration")
            if (auto* jet = dynamic_cast<PUJetAffector*>(affector))
                with(numberOf(*child), [&](float v) { jet->setAcceleration(v); });
    }
    system.addAffector(affector);
    node.context = affector;
}

void translateSystemProperty(PUParticleSystem3D& system, const PUScriptNode& p) {
    const std::string& n = p.name;
    if (n == "visual_particle_quota") with(countOf(p), [&](std::uint32_t v) { system.setParticleQuota(v); });
    else if (n == "emitted_emitter_quota") with(countOf(p), [&](std::uint32_t v) { system.setEmittedEmitterQuota(v); });
    else if (n == "emitted_system_quota") with(countOf(p), [&](std::uint32_t v) { system.setEmittedSystemQuota(v); });
    else if (n == "material") {
        if (const std::string* name = singleValue(p)) system.setMaterialName(*name);
    } else if (n == "keep_local") with(flagOf(p), [&](bool v) { system.setKeepLocal(v); });
    else if (n == "max_velocity") with(numberOf(p), [&](float v) { system.setMaxVelocity(v); });
    else if (n == "velocity_scale") with(numberOf(p), [&](float v) { system.setVelocityScale(v); });
    else if (n == "default_particle_width")
        with(numberOf(p), [&](float v) {
            // The setter takes all three sizes at once, so the other two are read back and passed
            // on unchanged. With 50, 50, 50 set, a height of 80 gives 50, 80, 50, and the three
            // properties may come in any order.
            system.setDefaultDimensions(v, system.getDefaultHeight(), system.getDefaultDepth());
        });
    else if (n == "default_particle_height")
        with(numberOf(p), [&](float v) {
            system.setDefaultDimensions(system.getDefaultWidth(), v, system.getDefaultDepth());
        });
    else if (n == "default_particle_depth")
        with(numberOf(p), [&](float v) {
            system.setDefaultDimensions(system.getDefaultWidth(), system.getDefaultHeight(), v);
        });
}

// Fills one system or technique; both have the same body. Objects with other names than the four
// below are skipped together with their contents.
void translateSystemBody(PUParticleSystem3D& system, const PUScriptTree& tree, PUScriptNode& node) {
    // Set before any child is visited, so the node already leads to its system when nested objects
    // are translated.
    node.context = &system;
    system.setScriptFile(tree.file);
    if (!node.values.empty()) system.setName(node.values[0]);
    // Properties first, so that the renderer and emitters see the material and sizes.
    for (const auto& child : node.children)
        if (!child->isObject()) translateSystemProperty(system, *child);
    for (const auto& child : node.children) {
        if (!child->isObject()) continue;
        if (child->name == "technique") {
            PUParticleSystem3D* technique = PUParticleSystem3D::create();
            // The technique is filled completely, its own nested techniques included, before it
            // joins the parent. Its properties go to the child system and not to the parent.
            translateSystemBody(*technique, tree, *child);
            system.addChild(technique);
        } else if (child->name == "emitter") {
            translateEmitter(system, *child);
        } else if (child->name == "affector") {
            translateAffector(system, *child);
        } else if (child->name == "renderer") {
            // This call passes no system, only the tree and the node, unlike the emitter and
            // affector calls.
            PURendererTranslator::translate(tree, *child);
        }
    }
}

}  // namespace

// Looks only at top-level nodes and stops at the first system, so later ones are ignored. The
// system must not be null when such a node exists; when none does, it is left untouched.
bool PUTranslateManager::translateParticleSystem(PUParticleSystem3D* system, const PUScriptTree& tree) {
    for (const auto& node : tree.nodes) {
        if (node->isObject() && node->name == "system") {
            translateSystemBody(*system, tree, *node);
            return true;
        }
    }
    return false;
}

}  // namespace engine
