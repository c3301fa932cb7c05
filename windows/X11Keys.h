#pragma once
// X key symbols as the chat window reports them: Windows virtual keys for key events, code
// points for characters.
namespace engine {

// The virtual key of an unshifted key symbol, 0 when there is none.
int virtualKeyOfKeysym(unsigned long keysym);
// The character a key symbol types, 0 for keys that type none.
unsigned codepointOfKeysym(unsigned long keysym);

}  // namespace engine
