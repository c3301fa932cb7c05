#pragma once
// The sizes of the records that a scene's camera passes and its plain sprites write, by id (0
// for any other): tests that walk a frame's records step by them.
#include <cstdint>

namespace engine::testing {

inline std::uint32_t sceneRecordSize(std::uint16_t id) {
    switch (id) {
        case 1: return 76;
        case 2: return 68;
        case 3: return 28;
        case 4: return 12;
        case 5: return 144;
        case 6: return 12;
        case 10: return 24;
        case 13: return 8;
        case 11: case 14: case 15: case 58: return 4;
        case 17: return 116;
        case 97: return 108;
        default: return 0;
    }
}

}  // namespace engine::testing
