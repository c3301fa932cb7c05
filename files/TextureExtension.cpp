/*
 * Keeps one process-wide default texture extension and edits path texts around it. An extension
 * starts at the first '.' after the last '/', so "a.b/c.d.png" has the extension ".d.png". Only
 * GetFullPath consults the file utilities; the other functions work on text alone.
 */
#include "files/TextureExtension.h"

#include "files/FileUtils.h"

namespace engine::GlobalFunc {
namespace {

const std::string kPng = ".png";

std::string& extension() {
    static std::string value = kPng;
    return value;
}

// Where the file name's extension starts: its first '.', npos when there is none.
size_t extensionStart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return path.find('.', slash == std::string::npos ? 0 : slash + 1);
}

// Lower-cased; an extension of fewer than 2 characters counts as none.
std::string extensionOf(const std::string& path) {
    const size_t dot = extensionStart(path);
    // The length includes the dot, so "tex." has 1 and counts as having no extension.
    if (dot == std::string::npos || path.size() - dot < 2) return {};
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

}  // namespace

const std::string& GetDefaultTxtExt() { return extension(); }

void SetDefaultTxtExt(const std::string& value) {
    if (value.empty())
        extension() = kPng;
    else if (value[0] != '.')
        extension() = "." + value;
    else
        extension() = value;
}

void AddDefaultTxtExt(std::string& path) {
    if (extensionStart(path) == std::string::npos) path += extension();
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
    const std::string dotted = !ext.empty() && ext[0] == '.' ? ext : "." + ext;
    const size_t dot = extensionStart(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + dotted;
}

std::string GetFullPath(const std::string& path) { return FileUtils::getInstance()->fullPathForFilename(path); }

TextureCandidates textureCandidates(const std::string& path) {
    const std::string& defaultExt = extension();
    const std::string ext = extensionOf(path);
    // With the ".png" default there is a single name to try: "hero" becomes "hero.png", and
    // "hero.tga" stays as it is.
    if (defaultExt == kPng) return {{}, ext.empty() ? path + kPng : path};
    // With ".ktx" as the default, "hero.tga" gives "hero.ktx" and then "hero.tga"; "hero" and
    // "hero.ktx" both give "hero.ktx" and then "hero.png".
    return {ChangeFileExt(path, defaultExt), ext.empty() || ext == defaultExt ? ChangeFileExt(path, kPng) : path};
}

}  // namespace engine::GlobalFunc
