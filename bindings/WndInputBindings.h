#pragma once
// CWndInputManager: the process's key state, the game window's IME and the window-input switch.
namespace engine::bindings {

void defineWndInputManagerType();

}  // namespace engine::bindings
