/*
 * Builds texture folder and model file paths from one process-wide folder setting, where an empty
 * folder means that the script's own folder is used.
 */
#include "particles3d/PUTexturePaths.h"

namespace engine {
namespace {

std::string& folderSetting() {
    static std::string folder;
    return folder;
}

}  // namespace

void PUTexturePaths::setTextureFolder(const std::string& folder) {
    // Ends a non-empty folder with a slash so that names can be appended directly.
    folderSetting() = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

const std::string& PUTexturePaths::textureFolder() { return folderSetting(); }

std::string PUTexturePaths::folderFor(const std::string& scriptPath) {
    if (!folderSetting().empty()) return folderSetting();
    const std::size_t slash = scriptPath.rfind('/');
    return slash == std::string::npos ? std::string() : scriptPath.substr(0, slash + 1);
}

std::string PUTexturePaths::modelFileFor(const std::string& meshName) {
    const std::size_t dot = meshName.rfind('.');
    const std::size_t slash = meshName.rfind('/');
    // A dot before the last slash belongs to a folder: "v1.2/ship" becomes "v1.2/ship.c3b", while
    // "ship.mesh" becomes "ship.c3b".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return meshName + ".c3b";
    return meshName.substr(0, dot + 1) + "c3b";
}

}  // namespace engine
