#pragma once
// CEditText: the text-entry node with its edit widget, prompt, password, limit, focus,
// cursor and selection, and a weakly held delegate that hears and may refuse each edit.
namespace engine::bindings {

void defineEditTextType();

}  // namespace engine::bindings
