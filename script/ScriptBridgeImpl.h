#pragma once
// The engine's script bridge, answered by the interpreter. Installed at interpreter start.

namespace engine::Python {

void installScriptBridge();
void removeScriptBridge();

}  // namespace engine::Python
