#pragma once
// CChatWnd: the chat window beside the game window, opened and driven by the scripts.
namespace engine::bindings {

void defineChatWndType();

}  // namespace engine::bindings
