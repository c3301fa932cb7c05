#pragma once
// The game window that C_sys's window functions act on. Start-up sets it once the window
// exists and clears it before the window goes away; without one the functions answer their
// empty results.
struct GLFWwindow;

namespace engine::Python::sys {

void setSysWindow(GLFWwindow* window);

}  // namespace engine::Python::sys
