// Choosing the writer by the file's extension.
#include <algorithm>
#include <cctype>

#include "engine/image/Image.h"

namespace engine {

namespace {

// The text from the first "." after the last "/", lower-cased.
std::string fileExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot == std::string::npos) return "";
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

bool Image::saveToFile(const std::string& path, bool isToRGB, int quality) {
    if (isCompressed() ||
        (_renderFormat != PixelFormat::RGBA8888 && _renderFormat != PixelFormat::RGB888))
        return false;
    const std::string extension = fileExtension(path);
    if (extension == ".png") return saveImageToPNG(path, isToRGB);
    if (extension == ".jpg") return saveImageToJPG(path, quality);
    if (extension == ".webp") return saveImageToWebp(path, quality);
    if (extension == ".bmp") return saveImageToBmp(path);
    return false;
}

}  // namespace engine
