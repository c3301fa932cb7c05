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
// Cuts the path at the first '.' of its file name and appends ext ('.' put in front when missing).
std::string ChangeFileExt(const std::string& path, const std::string& ext);
// The resolved full path, empty for a file that does not exist.
std::string GetFullPath(const std::string& path);

// The names a texture load tries, before resolution: the default-extension name (empty while the
// default is ".png") first, then the main name.
struct TextureCandidates {
    std::string withDefaultExt;
    std::string main;
};
TextureCandidates textureCandidates(const std::string& path);

}  // namespace engine::GlobalFunc
