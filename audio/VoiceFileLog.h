#pragma once
// The voice files' error lines: "[Amr Error]<text>" and "[Amr Error]<text>, <code>".
#include <string>

namespace sound {

void AmrLogError(const char* text);
void AmrLogError(const char* text, int code);

// The part after the last '/' or '\' (the whole path when there is none).
std::string GetFileNameFromPath(const std::string& path);

}  // namespace sound
