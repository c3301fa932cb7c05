#include "files/TextureExtension.h"

namespace engine::GlobalFunc {
namespace {
std::string& extension() {
    static std::string value = ".png";
    return value;
}
}  // namespace

const std::string& GetDefaultTxtExt() { return extension(); }

void SetDefaultTxtExt(const std::string& value) {
    if (value.empty())
        extension() = ".png";
    else if (value[0] != '.')
        extension() = "." + value;
    else
        extension() = value;
}

void AddDefaultTxtExt(std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += extension();
}

}  // namespace engine::GlobalFunc
