/*
 * Translates X key symbols in two independent ways, to virtual keys and to characters. Contiguous
 * runs are computed by offset, and the remaining virtual keys come from a table searched in order.
 */
#include "windows/X11Keys.h"

#include <algorithm>
#include <iterator>

namespace engine {
namespace {

struct KeyPair {
    unsigned long keysym;
    int virtualKey;
};

// Keys outside the letter, digit, function-key and keypad-digit runs.
constexpr KeyPair kKeys[] = {
    {0x0020, 32},  {0x0027, 222}, {0x002c, 188}, {0x002d, 189}, {0x002e, 190}, {0x002f, 191}, {0x003b, 186},
    {0x003d, 187}, {0x005b, 219}, {0x005c, 220}, {0x005d, 221}, {0x0060, 192}, {0xff08, 8},   {0xff09, 9},
    {0xff0d, 13},  {0xff13, 19},  {0xff14, 145}, {0xff1b, 27},  {0xff50, 36},  {0xff51, 37},  {0xff52, 38},
    {0xff53, 39},  {0xff54, 40},  {0xff55, 33},  {0xff56, 34},  {0xff57, 35},  {0xff61, 44},  {0xff63, 45},
    {0xff67, 93},  {0xff7f, 144}, {0xff8d, 13},  {0xffaa, 106}, {0xffab, 107}, {0xffad, 109}, {0xffae, 110},
    {0xffaf, 111}, {0xffe1, 160}, {0xffe2, 161}, {0xffe3, 162}, {0xffe4, 163}, {0xffe5, 20},  {0xffe9, 164},
    {0xffea, 165}, {0xffeb, 91},  {0xffec, 92},  {0xffff, 46},
};

}  // namespace

// Upper-case letter symbols aren't matched: 'a' gives 65, but 'A' gives 0, so callers must pass
// the unshifted symbol. 0xffc0 gives 114, which is F3. Return and keypad Enter both give 13, so
// the mapping can't be reversed.
int virtualKeyOfKeysym(unsigned long keysym) {
    if (keysym >= 'a' && keysym <= 'z') return static_cast<int>(keysym - 'a' + 'A');
    if (keysym >= '0' && keysym <= '9') return static_cast<int>(keysym);
    if (keysym >= 0xffbe && keysym <= 0xffd5) return static_cast<int>(keysym - 0xffbe + 112);  // F1 to F24
    if (keysym >= 0xffb0 && keysym <= 0xffb9) return static_cast<int>(keysym - 0xffb0 + 96);   // keypad digits
    const auto found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                    [keysym](const KeyPair& pair) { return pair.keysym == keysym; });
    return found == std::end(kKeys) ? 0 : found->virtualKey;
}

unsigned codepointOfKeysym(unsigned long keysym) {
    // Printable Latin-1 symbols equal their code points.
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return static_cast<unsigned>(keysym);
    // Symbols above Latin-1 carry the code point in the low 24 bits: 0x010020ac gives 0x20ac.
    if ((keysym & 0xff000000UL) == 0x01000000UL) return static_cast<unsigned>(keysym & 0x00ffffffUL);
    // 0xffb5 gives 0x35, the character 5.
    if (keysym >= 0xffaa && keysym <= 0xffb9) return static_cast<unsigned>(keysym - 0xff80);  // keypad * + , - . / 0-9
    return 0;
}

}  // namespace engine
