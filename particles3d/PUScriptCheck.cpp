/*
 * Walks a parsed script from its top level down and logs each word missing from the tables below.
 * checkTop finds the system, checkSystem sorts its children by name, and checkTyped picks the
 * property table for an emitter, affector or renderer by its first value, which checkProperties
 * then applies. All findings pass through report. The tree is only read, and property values are
 * not examined, so a known name with a bad value passes without a line.
 */
#include "particles3d/PUScriptCheck.h"

#include <map>
#include <string_view>
#include <vector>

#include "files/FileMistake.h"

namespace engine {
namespace {

using Words = std::vector<std::string_view>;

// Techniques are checked against this list too, since checkSystem handles both.
const Words kSystemProperties = {"visual_particle_quota", "emitted_emitter_quota", "emitted_system_quota",
                                 "material", "keep_local", "max_velocity", "velocity_scale",
                                 "default_particle_width", "default_particle_height", "default_particle_depth"};
const Words kSystemObjects = {"technique", "emitter", "affector", "renderer"};

// Must stay above kEmitterTypes, which copies it during static initialisation; within one source
// file that runs from top to bottom.
const Words kEmitterProperties = {"emission_rate", "time_to_live", "velocity", "duration", "repeat_delay",
                                  "direction", "position", "enabled", "colour", "all_particle_dimensions", "emits"};
const std::map<std::string_view, Words> kEmitterTypes = {
    {"Point", kEmitterProperties},
    {"Line", [] {
         Words line = kEmitterProperties;
         line.push_back("end");
         return line;
     }()},
};
const std::map<std::string_view, Words> kAffectorTypes = {{"Jet", {"enabled", "acceleration"}}};
// Every renderer takes render_queue_group.
const std::map<std::string_view, Words> kRendererTypes = {
    {"Billboard", {"billboard_type", "billboard_origin", "billboard_rotation_type", "common_direction",
                   "common_up_vector", "texture_coords_rows", "texture_coords_columns", "render_queue_group"}},
    {"Entity", {"mesh_name", "render_queue_group"}},
    {"Box", {"render_queue_group"}},
    {"Sphere", {"render_queue_group"}},
    {"Beam", {"max_elements", "update_interval", "beam_deviation", "number_of_segments", "texture_direction",
              "render_queue_group"}},
    {"RibbonTrail", {"use_vertex_colours", "max_elements", "ribbontrail_length", "ribbontrail_width",
                     "random_initial_colour", "initial_colour", "colour_change", "render_queue_group"}},
};

// "'a'", "'a' or 'b'", "'a', 'b' or 'c'".
template <class Names>
std::string quotedChoice(const Names& names) {
    // left counts the names still to come. With three names it is 2 after the first, giving a
    // comma, 1 after the second, giving "or", and 0 after the last, giving nothing.
    std::string text;
    std::size_t left = names.size();
    for (const auto& name : names) {
        text += quotedWord(name);
        --left;
        if (left > 1) text += ", ";
        else if (left == 1) text += " or ";
    }
    return text;
}

// "a Point emitter", "an Entity renderer".
std::string withArticle(std::string_view words) {
    // Goes by the first letter, not the sound; the empty test guards words[0].
    const bool vowel = !words.empty() && std::string_view("AEIOUaeiou").find(words[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(words);
}

// The names come out in the map's sorted order, which is the order messages list them in. They are
// views of the table's keys, not copies.
Words keysOf(const std::map<std::string_view, Words>& types) {
    Words keys;
    for (const auto& [type, properties] : types) keys.push_back(type);
    return keys;
}

class Checker {
public:
    // Keeps a reference, so the file name must outlive the checker; reportUnknownScriptWords
    // passes the tree's own name and drops the checker at once.
    explicit Checker(const std::string& file) : file_(file) {}

    // Anything before the first system is reported, including a property named "system", because
    // the node must also be an object. In a file without a system every top-level node gets a
    // line.
    void checkTop(const PUScriptTree& tree) {
        for (const auto& node : tree.nodes) {
            if (node->isObject() && node->name == "system") {
                checkSystem(*node, "a system");
                return;  // the translators read the first system only
            }
            report(*node, what(*node), nearest(Words{"system"}, node->name, "'system'"));
        }
    }

private:
    static std::string what(const PUScriptNode& node) {
        return (node.isObject() ? "object " : "property ") + quotedWord(node.name);
    }

    // The known words are their own names, so the lambda hands each one back unchanged.
    static std::string nearest(const Words& known, std::string_view word, std::string_view fallback) {
        return nearestKnownKey(known, [](std::string_view name) { return name; }, word, fallback);
    }

    void report(const PUScriptNode& node, const std::string& found, const std::string& expected) {
        logFileMistake(file_, "line " + std::to_string(node.line), found, expected);
    }

    // The properties of an object that holds no objects of its own; `of` names it ("a Point emitter").
    void checkProperties(const PUScriptNode& object, const Words& known, const std::string& of) {
        // Serves as the whole expectation for a nested object and as the fallback for an unknown
        // property. A nested object is reported once and its contents are not visited, as no table
        // describes them.
        const std::string expected = "a property of " + of + " (" + joinedNames(known) + ")";
        for (const auto& child : object.children) {
            if (child->isObject()) report(*child, what(*child) + " in " + of, expected);
            else if (!contains(known, child->name))
                report(*child, what(*child) + " in " + of, nearest(known, child->name, expected));
        }
    }

    // Calls itself for a technique, so a technique accepts the same children as a system, further
    // techniques included. The depth is bounded by the parser's kMaxDepth.
    void checkSystem(const PUScriptNode& system, const std::string& of) {
        for (const auto& child : system.children) {
            if (!child->isObject()) {
                if (!contains(kSystemProperties, child->name))
                    report(*child, what(*child) + " in " + of,
                           nearest(kSystemProperties, child->name,
                                   "a property of " + of + " (" + joinedNames(kSystemProperties) + ")"));
            } else if (child->name == "technique") {
                checkSystem(*child, "a technique");
            } else if (child->name == "emitter") {
                checkTyped(*child, "emitter", kEmitterTypes);
            } else if (child->name == "affector") {
                checkTyped(*child, "affector", kAffectorTypes);
            } else if (child->name == "renderer") {
                checkTyped(*child, "renderer", kRendererTypes);
            } else {
                report(*child, what(*child) + " in " + of, nearest(kSystemObjects, child->name, quotedChoice(kSystemObjects)));
            }
        }
    }

    // An emitter, affector or renderer: its type, then the properties that type takes.
    void checkTyped(const PUScriptNode& object, const char* kind, const std::map<std::string_view, Words>& types) {
        const Words typeNames = keysOf(types);
        // Comes before the lookup because values[0] does not exist on an object without values.
        if (object.values.empty()) {
            report(object, withArticle(kind) + " without a type", quotedChoice(typeNames));
            return;
        }
        const auto type = types.find(object.values[0]);
        // An unknown type gets one line and its properties are left alone, since there is no table
        // to hold them against.
        if (type == types.end()) {
            report(object, std::string(kind) + " type " + quotedWord(object.values[0]),
                   nearest(typeNames, object.values[0], quotedChoice(typeNames)));
            return;
        }
        // Only the first value counts as the type; further values on the header are not looked at.
        // For "emitter Point" the name passed on is "a Point emitter".
        checkProperties(object, type->second, withArticle(std::string(type->first) + " " + kind));
    }

    // Exact comparison, so letter case matters: "point" does not match "Point".
    static bool contains(const Words& words, std::string_view word) {
        for (std::string_view known : words)
            if (known == word) return true;
        return false;
    }

    const std::string& file_;
};

}  // namespace

void reportUnknownScriptWords(const PUScriptTree& tree) { Checker(tree.file).checkTop(tree); }

}  // namespace engine
