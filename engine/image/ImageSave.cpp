// Choosing the writer by the file's extension.
#include "engine/image/Image.h"
#include "files/FileUtils.h"

namespace engine {

bool Image::saveToFile(const std::string& path, bool isToRGB, int quality) {
    if (isCompressed() || (_renderFormat != PixelFormat::RGBA8888 && _renderFormat != PixelFormat::RGB888))
        return false;
    FileUtils* files = FileUtils::getInstance();
    const std::string extension = files ? files->getFileExtension(path) : std::string();
    if (extension == ".png") return saveImageToPNG(path, isToRGB);
    if (extension == ".jpg") return saveImageToJPG(path, quality);
    if (extension == ".webp") return saveImageToWebp(path, quality);
    if (extension == ".bmp") return saveImageToBmp(path);
    return false;
}

}  // namespace engine
