/*
 * Turns script properties into billboard settings. apply picks a parser by the property's name,
 * and a store overload writes the field only if the parser produced a value, so a rejected
 * property leaves the earlier setting in place. Words become numbers by their position in the
 * tables, and grid counts also yield the step of one cell.
 */
#include "particles3d/PUBillboardSettings.h"

#include <optional>
#include <string>

#include "particles3d/PUScriptValues.h"

namespace engine {
namespace {

// The position in the table is the stored value, so reordering a table changes what existing
// scripts mean: "oriented_self" gives 2. The match is exact, and a null word finds nothing.
template <std::size_t N>
std::optional<int> wordIndex(const std::string* word, const char* const (&words)[N]) {
    if (!word) return std::nullopt;
    for (std::size_t i = 0; i < N; ++i) {
        if (*word == words[i]) return int(i);
    }
    return std::nullopt;
}

constexpr const char* kTypes[] = {"point",          "oriented_common",      "oriented_self",
                                  "oriented_shape", "perpendicular_common", "perpendicular_self"};
constexpr const char* kOrigins[] = {"top_left",    "top_center", "top_right",     "center_left", "center",
                                    "center_right", "bottom_left", "bottom_center", "bottom_right"};
constexpr const char* kRotationTypes[] = {"texcoord", "vertex"};

std::optional<Vec3> vectorOf(const PUScriptNode& property) {
    std::optional<std::array<float, 4>> parts = scriptNumbers(property, 3);
    if (!parts) return std::nullopt;
    return Vec3((*parts)[0], (*parts)[1], (*parts)[2]);
}

// A grid count: unsigned, above 0, within 16 bits.
std::optional<std::uint16_t> cellCount(const PUScriptNode& property) {
    const std::string* word = singleValue(property);
    std::optional<std::uint32_t> count = word ? parseScriptUnsigned(*word) : std::nullopt;
    // 65535 passes and 65536 is refused, before the cast could wrap it to 0.
    if (!count || *count == 0 || *count > 0xFFFF) return std::nullopt;
    return std::uint16_t(*count);
}

bool store(std::optional<int> found, int& field) {
    if (found) field = *found;
    return found.has_value();
}

bool store(std::optional<Vec3> found, Vec3& field) {
    if (found) field = *found;
    return found.has_value();
}

bool store(std::optional<std::uint16_t> found, std::uint16_t& count, float& step) {
    if (!found) return false;
    count = *found;
    // Count and step change together, and the count is not 0 here because cellCount rejects that:
    // 4 rows give a step of 0.25.
    step = 1.0f / float(*found);
    return true;
}

}  // namespace

Vec2 PUBillboardSettings::originFactors(int origin) {
    if (origin < 0 || origin > 8) return {0, 0};
    // Column and row of a 3 by 3 grid, centred on 0: top_left (0) gives (1, -1), center (4) gives
    // (0, 0), bottom_right (8) gives (-1, 1).
    return {float(1 - origin % 3), float(origin / 3 - 1)};
}

bool PUBillboardSettings::apply(const PUScriptNode& property) {
    const std::string& name = property.name;
    const std::string* word = singleValue(property);
    if (name == "billboard_type") return store(wordIndex(word, kTypes), type);
    if (name == "billboard_origin") return store(wordIndex(word, kOrigins), origin);
    if (name == "billboard_rotation_type") return store(wordIndex(word, kRotationTypes), rotationType);
    if (name == "common_direction") return store(vectorOf(property), commonDirection);
    if (name == "common_up_vector") return store(vectorOf(property), commonUpVector);
    if (name == "texture_coords_rows") return store(cellCount(property), rows, rowStep);
    if (name == "texture_coords_columns") return store(cellCount(property), columns, columnStep);
    return false;
}

}  // namespace engine
