/*
 * Translates key numbers between GLFW keys, engine key codes and Windows virtual keys. Two tables
 * keyed by GLFW key are built on first use from ranges and single pairs. The hot key functions use
 * no table but a switch and a shifted range, so a change to the function key codes in the engine
 * table has to be repeated there. The reverse GLFW lookup scans the virtual key table and so
 * depends on its values staying unambiguous.
 */
#include "engine/window/KeyboardCodes.h"

#include <initializer_list>
#include <unordered_map>
#include <utility>

namespace engine {
namespace {

using Pair = std::pair<int, int>;

// Both ends are included, and a key already present is overwritten.
void addRange(std::unordered_map<int, int>& map, int first, int last, int offset) {
    for (int key = first; key <= last; ++key) map[key] = key + offset;
}

void addPairs(std::unordered_map<int, int>& map, std::initializer_list<Pair> pairs) {
    for (const Pair& p : pairs) map[p.first] = p.second;
}

// Inserted in this order; a later pair for the same key replaces the earlier one (the menu
// key ends at 0).
std::unordered_map<int, int> makeKeyCodeMap() {
    std::unordered_map<int, int> map;
    addPairs(map, {{-1, 0}, {32, 59}, {39, 67}});
    // Digit 0 (48) becomes 76, the same code keypad 0 gets below (320 - 244), so the engine code
    // does not tell the two apart.
    addRange(map, 44, 57, 28);
    addPairs(map, {{59, 87}, {61, 89}});
    addRange(map, 65, 90, 59);
    addPairs(map, {{91, 119}, {92, 120}, {93, 121}, {96, 123}, {161, 123}, {162, 0}, {256, 6}, {257, 164}, {258, 8},
                   {259, 7}, {260, 20}, {261, 23}, {262, 27}, {263, 26}, {264, 29}, {265, 28}, {266, 22}, {267, 25},
                   {268, 21}, {269, 24}, {280, 11}, {281, 2}, {282, 30}, {283, 3}, {284, 1}});
    // F1 to F12 become 47 to 58, the range hotKeyVirtualKey tests for.
    addRange(map, 290, 301, -243);
    for (int key = 302; key <= 314; ++key) map[key] = 0;
    addRange(map, 320, 329, -244);
    addPairs(map, {{330, 74}, {331, 34}, {332, 33}, {333, 32}, {334, 31}, {335, 35}, {336, 89}, {340, 12}, {341, 14},
                   {342, 16}, {343, 19}, {344, 13}, {345, 15}, {346, 17}, {347, 19}, {348, 18}, {127, 200},
                   {128, 201}, {129, 202}, {130, 206}, {348, 0}});
    return map;
}

std::unordered_map<int, int> makeVirtualKeyMap() {
    std::unordered_map<int, int> map;
    addRange(map, 48, 57, 0);
    addRange(map, 65, 90, 0);
    addPairs(map, {{32, 32}, {39, 222}, {44, 188}, {45, 189}, {46, 190}, {47, 191}, {59, 186}, {61, 187}, {91, 219},
                   {92, 220}, {93, 221}, {96, 192}, {256, 27}, {257, 13}, {258, 9}, {259, 8}, {260, 45}, {261, 46},
                   {262, 39}, {263, 37}, {264, 40}, {265, 38}, {266, 33}, {267, 34}, {268, 36}, {269, 35}, {280, 20},
                   {281, 145}, {282, 144}, {283, 44}, {284, 19}, {330, 110}, {331, 111}, {332, 106}, {333, 109},
                   {334, 107}, {335, 13}, {340, 160}, {341, 162}, {342, 164}, {343, 91}, {344, 161}, {345, 163},
                   {346, 165}, {347, 92}, {348, 93}});
    addRange(map, 290, 313, -178);  // F1 to F24
    addRange(map, 320, 329, -224);  // keypad digits
    return map;
}

const std::unordered_map<int, int>& virtualKeys() {
    static const std::unordered_map<int, int> map = makeVirtualKeyMap();
    return map;
}

}  // namespace

// try_emplace leaves a known key's code alone and stores 0 for an unknown one. A lookup can
// therefore modify the shared map, which is why it is not const.
int engineKeyCode(int glfwKey) {
    static std::unordered_map<int, int> map = makeKeyCodeMap();
    return map.try_emplace(glfwKey, 0).first->second;
}

// Codes 47 to 58 shift by 65 to 112 to 123, so F1 goes from 47 to 112; a code with no rule passes
// through unchanged.
int hotKeyVirtualKey(int code) {
    switch (code) {
        case 6: return 27;
        case 7: return 8;
        case 8: return 9;
        case 26: return 37;
        case 27: return 39;
        case 28: return 38;
        case 29: return 40;
        case 164: return 13;
        default: return code >= 47 && code <= 58 ? code + 65 : code;
    }
}

// The switch and the shifted range mirror hotKeyVirtualKey, so edit both together: 112 comes back
// as 47.
int hotKeyEngineCode(int virtualKey) {
    switch (virtualKey) {
        case 8: return 7;
        case 9: return 8;
        case 13: return 164;
        case 27: return 6;
        case 37: return 26;
        case 38: return 28;
        case 39: return 27;
        case 40: return 29;
        default: return virtualKey >= 112 && virtualKey <= 123 ? virtualKey - 65 : virtualKey;
    }
}

int virtualKeyOfGlfwKey(int glfwKey) {
    const auto found = virtualKeys().find(glfwKey);
    return found == virtualKeys().end() ? 0 : found->second;
}

// Scans the table in no particular order. Keys 257 and 335 both map to 13, so 335 is skipped to
// make 13 always answer 257.
int glfwKeyOfVirtualKey(int virtualKey) {
    for (const auto& [key, vk] : virtualKeys())
        if (vk == virtualKey && key != 335) return key;
    return -1;
}

}  // namespace engine
