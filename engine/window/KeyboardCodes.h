#pragma once
// Key numbers: GLFW keys to the engine's keyboard key codes (what scripts receive), engine key
// codes to and from Windows virtual keys (hot keys and the native key queue keep the virtual
// key numbers scripts were written against).
namespace engine {

// The engine key code of a GLFW key (127 stands for the close request); a key not in the map
// is added with code 0 and answers 0.
int engineKeyCode(int glfwKey);

// Pseudo key codes for window happenings.
enum PseudoKey : int {
    kKeyCloseRequest = 200,
    kKeyFrameBufferSize = 207,
    kKeyFocus = 209,
    kKeySessionLock = 210,
    kKeyWindowMoved = 211,
    kKeyRestoredFromTray = 213
};

// Hot keys: engine key code to virtual key and back (letters and digits are the same in both).
int hotKeyVirtualKey(int engineCode);
int hotKeyEngineCode(int virtualKey);

// The Windows virtual key of a GLFW key, 0 when there is none.
int virtualKeyOfGlfwKey(int glfwKey);
// The GLFW key of a virtual key, -1 when there is none.
int glfwKeyOfVirtualKey(int virtualKey);

constexpr int kVirtualKeyCapital = 20;

}  // namespace engine
