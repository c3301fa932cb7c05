#pragma once
// The line of a model save that wrote nothing, for the script calls that save a model.
#include <string>

namespace engine::bindings {

// Logs why a save of path as format wrote nothing (a format that is none of the four, or a file
// that could not be written from the records), with the script line.
void reportUnsavedModel(const char* call, const std::string& path, const std::string& format);

}  // namespace engine::bindings
