#pragma once
// The default texture extension that model and effect readers add to texture names without one.
// Set from scripts on the game thread before loads start; read from any thread without a lock.
#include <string>

namespace engine::GlobalFunc {

// ".png" unless set; always starts with '.'.
const std::string& GetDefaultTxtExt();
// An empty extension restores ".png"; a missing leading '.' is added.
void SetDefaultTxtExt(const std::string& extension);
// Appends the default extension when the path's file name has none.
void AddDefaultTxtExt(std::string& path);

}  // namespace engine::GlobalFunc
