#pragma once
// Replacing installed files safely: write beside the file, then rename over it, so a failure
// at any point leaves the original intact.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The working file beside `path` that will replace it.
std::string replacementPathFor(const std::string& path);
// Flushes the working file to disk and renames it over `path`; removes it on failure.
bool commitReplacement(const std::string& workingPath, const std::string& path);
void discardReplacement(const std::string& workingPath);
// Writes `bytes` to a working file and commits it over `path`.
bool writeReplacement(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeReplacement(const std::string& path, const void* data, size_t size);

}  // namespace engine
