#pragma once
// How the quad renderer shapes its billboards, and the "renderer Billboard" properties that set
// it (a property with the wrong number or kind of values is skipped):
//   billboard_type           point oriented_common oriented_self oriented_shape
//                            perpendicular_common perpendicular_self        (0 to 5)
//   billboard_origin         top_left top_center top_right center_left center center_right
//                            bottom_left bottom_center bottom_right         (0 to 8)
//   billboard_rotation_type  texcoord (0) vertex (1)
//   common_direction, common_up_vector   1 to 3 numbers, the missing ones 0
//   texture_coords_rows, texture_coords_columns   an unsigned number above 0 (16-bit)
#include <cstdint>

#include "engine/kit/Math.h"
#include "particles3d/PUScriptNode.h"

namespace engine {

struct PUBillboardSettings {
    int type = 0;
    int origin = 4;
    int rotationType = 0;
    Vec3 commonDirection{0, 0, 1};
    Vec3 commonUpVector{0, 1, 0};
    std::uint16_t rows = 1;
    std::uint16_t columns = 1;
    float rowStep = 1;
    float columnStep = 1;

    // The origin's offset factors; (0, 0) for a value outside 0 to 8.
    static Vec2 originFactors(int origin);
    // True when the property was one of the above with usable values.
    bool apply(const PUScriptNode& property);
};

}  // namespace engine
