#pragma once
// One decode of an armature file. The decoder only fills this; the records and the listed
// sheets are registered afterwards on the game thread, so a worker never touches the registry.
#include <deque>
#include <string>
#include <vector>

#include "armature/ArmatureData.h"

namespace armature {

// Files without an armature record are read by the rules of the newest data version.
constexpr float kNewestDataVersion = 1.0f;

struct DataReadContext {
    std::string filePath;    // key of every registration
    std::string baseFolder;  // filePath up to its last "/", else empty
    bool asynchronous = false;
    bool autoLoadSheets = true;  // when false the image list is skipped
    float contentScale = 1;
    float dataVersion = kNewestDataVersion;

    // Whole records only, in file order.
    std::vector<DataPtr<ArmatureData>> armatures;
    std::vector<DataPtr<AnimationData>> animations;
    std::vector<DataPtr<TextureData>> textures;
    std::deque<std::string> sheetQueue;  // base names of the listed sheet images

    static std::string baseFolderOf(const std::string& path) {
        const size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
};

}  // namespace armature
