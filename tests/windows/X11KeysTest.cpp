// X key symbols as the chat window's capture window reports them: the virtual keys of the
// game view's key map and the characters typed.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "windows/X11Keys.h"

namespace engine {
namespace {

TEST(X11Keys, KeySymbolsGiveTheirVirtualKeysAndCharacters) {
    struct Case {
        unsigned long keysym;
        int virtualKey;
        unsigned codepoint;
    };
    for (const Case& c : {
             Case{XK_a, 'A', 'a'},          Case{XK_z, 'Z', 'z'},       Case{XK_A, 0, 'A'},  // shifted: no key of its own
             Case{XK_0, '0', '0'},          Case{XK_9, '9', '9'},       Case{XK_space, 32, ' '},
             Case{XK_Return, 13, 0},        Case{XK_KP_Enter, 13, 0},   Case{XK_Escape, 27, 0},
             Case{XK_BackSpace, 8, 0},      Case{XK_Tab, 9, 0},         Case{XK_Delete, 46, 0},
             Case{XK_F1, 112, 0},           Case{XK_F12, 123, 0},       Case{XK_F24, 135, 0},
             Case{XK_KP_0, 96, '0'},        Case{XK_KP_9, 105, '9'},    Case{XK_KP_Multiply, 106, '*'},
             Case{XK_KP_Divide, 111, '/'},  Case{XK_Left, 37, 0},       Case{XK_Down, 40, 0},
             Case{XK_Shift_L, 160, 0},      Case{XK_Control_R, 163, 0}, Case{XK_Alt_L, 164, 0},
             Case{XK_semicolon, 186, ';'},  Case{XK_grave, 192, '`'},   Case{XK_apostrophe, 222, '\''},
             Case{XK_eacute, 0, 0xE9},      Case{0x01000416, 0, 0x416}, Case{XK_Hangul, 0, 0},
         }) {
        EXPECT_EQ(virtualKeyOfKeysym(c.keysym), c.virtualKey) << std::hex << c.keysym;
        EXPECT_EQ(codepointOfKeysym(c.keysym), c.codepoint) << std::hex << c.keysym;
    }
}

}  // namespace
}  // namespace engine
