#pragma once
// CAppViewManager: the phones' native views over the game. Every method checks its object and
// parses its arguments; nothing is shown here and the queries answer fixed values.
namespace engine::bindings {

void defineAppViewManagerType();

}  // namespace engine::bindings
