#include "platform/OutsideLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace engine::platform {

std::string executableFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    const std::string exe(buffer, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1);
}

std::string outsideLibraryPath(const char* setting, const char* fileName) {
    const char* value = setting ? std::getenv(setting) : nullptr;
    if (value && value[0] == '/') return value;
    return executableFolder() + fileName;
}

void* openOutsideLibrary(const char* setting, const char* fileName) {
    const std::string path = outsideLibraryPath(setting, fileName);
    if (path.empty() || path[0] != '/') return nullptr;
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace engine::platform
