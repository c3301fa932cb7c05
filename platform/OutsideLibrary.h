#pragma once
// Outside libraries loaded at run time. Each is found only at an absolute path: the value of
// its setting (an environment variable) when that is absolute, else its file name in the
// executable's folder. A bare name is never handed to the loader, so no library of the same
// name elsewhere on the search path is picked up.
#include <string>

namespace engine::platform {

// The folder of the running program, ending in '/'; empty when it cannot be read.
std::string executableFolder();
// The absolute path of an outside library (see above).
std::string outsideLibraryPath(const char* setting, const char* fileName);
// dlopen of that path (null when it does not load).
void* openOutsideLibrary(const char* setting, const char* fileName);

}  // namespace engine::platform
