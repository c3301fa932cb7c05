#pragma once
// Whole small text files (/proc, /sys, /etc) for the machine queries.
#include <string>
#include <vector>

namespace engine::platform {

// The file's bytes, or the empty text when it cannot be read.
std::string readTextFile(const std::string& path);
// The first line without its line end, trimmed of surrounding blanks.
std::string readFirstLine(const std::string& path);
// Names of the entries of a folder (no "." or ".."), sorted; empty when unreadable.
std::vector<std::string> listFolder(const std::string& path);
std::string trimmed(std::string text);

}  // namespace engine::platform
