// Choosing the writer by the file's extension.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/image/Image.h"
#include "platform/ReplaceFile.h"

namespace engine {

namespace {

// The name's last extension, lower-cased with its dot: "shot_05.50.png" is a PNG, not ".50.png".
std::string lastExtension(const std::string& path) {
    // The last slash bounds the search, because a dot in a folder name is no extension:
    // "shots.v2/frame" gives an empty string.
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot);
    // Only ASCII letters are folded, so the result does not depend on the locale.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// Only uncompressed 24- and 32-bit pixels are written.
bool savable(const Image& image) {
    const PixelFormat format = image.getRenderFormat();
    return !image.isCompressed() && (format == PixelFormat::RGBA8888 || format == PixelFormat::RGB888);
}

// This list has to match the branches of saveToFile, or saveFailure would give the wrong reason
// for a name.
bool savedExtension(const std::string& extension) {
    return extension == ".png" || extension == ".jpg" || extension == ".webp" || extension == ".bmp";
}

}  // namespace

// isToRGB reaches only the PNG writer and quality only the JPG and WebP ones.
bool Image::saveToFile(const std::string& path, bool isToRGB, int quality) {
    if (!savable(*this)) return false;
    const std::string extension = lastExtension(path);
    if (extension == ".png") return saveImageToPNG(path, isToRGB);
    if (extension == ".jpg") return saveImageToJPG(path, quality);
    if (extension == ".webp") return saveImageToWebp(path, quality);
    if (extension == ".bmp") return saveImageToBmp(path);
    return false;
}

// Repeats the tests of saveToFile, which returns a bare bool, and then looks at the folder. It is
// meant for a save that has already failed: when no test finds a cause, the last line blames the
// writer.
std::string Image::saveFailure(const std::string& path) const {
    const std::string extension = lastExtension(path);
    if (extension.empty()) return "the name has no extension, one of .png, .jpg, .webp and .bmp";
    if (!savedExtension(extension)) return "its extension " + extension + " is none of .png, .jpg, .webp and .bmp";
    if (!savable(*this)) return "only RGBA8888 and RGB888 pictures are saved";
    const std::string folderReason = platform::folderFailure(path);
    if (!folderReason.empty()) return folderReason;
    // A bare file name has no parent path, so the current folder is tested instead.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    if (::access(folder.c_str(), W_OK) != 0) return "the folder " + folder + " cannot be written to: " + std::strerror(errno);
    return "the " + extension.substr(1) + " writer could not write the file whole";
}

}  // namespace engine
