#pragma once
// How C_sys reaches the chat window, which lives above the script layer: the chat window
// installs a title setter that answers false while no chat window is open.
namespace engine::Python::sys {

using ChatWndCaptionSetter = bool (*)(const char* caption);

// Null removes it.
void setChatWndCaptionSetter(ChatWndCaptionSetter setter);
// False without a setter or an open chat window.
bool setChatWndCaption(const char* caption);

}  // namespace engine::Python::sys
