#pragma once
// A Python script that binds characters to spare keycodes of an X display and leaves them bound:
//   python3 <script> <display> <characters>
// xdotool binds a spare keycode for a character its keymap lacks and unbinds it after the key;
// Xlib applies the unbinding as it reads it, so a program that reads the key late (a slow frame)
// finds no character. Bound beforehand, the character's key is an ordinary one.

namespace apptest {

inline const char* const kBindSpareKeys = R"(
import ctypes, sys
x = ctypes.CDLL('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
display = ctypes.c_void_p(x.XOpenDisplay(sys.argv[1].encode()))
first, last, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
x.XDisplayKeycodes(display, ctypes.byref(first), ctypes.byref(last))
count = last.value - first.value + 1
syms = x.XGetKeyboardMapping(display, ctypes.c_ubyte(first.value), count, ctypes.byref(per))
spare = [first.value + c for c in range(count - 1, -1, -1) if not any(syms[c * per.value + i] for i in range(per.value))]
for ch in dict.fromkeys(sys.argv[2]):
    # Latin-1 characters have keysyms of their own number, which xdotool's key names give.
    keysym = ord(ch) if 0x20 <= ord(ch) <= 0xff else 0x1000000 + ord(ch)
    x.XChangeKeyboardMapping(display, spare.pop(0), 1, (ctypes.c_ulong * 1)(keysym), 1)
x.XSync(display, 0)
x.XCloseDisplay(display)
)";

}  // namespace apptest
