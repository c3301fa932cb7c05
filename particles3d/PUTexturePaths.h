#pragma once
// Where a particle script's renderer finds its files: the texture folder given when the last
// system was created with one, otherwise the script's own folder. Game thread.
#include <string>

namespace engine {

class PUTexturePaths {
public:
    // Stored with a trailing "/"; an empty folder stays empty and the script's folder applies.
    static void setTextureFolder(const std::string& folder);
    static const std::string& textureFolder();

    // The texture folder, or the script path up to and including its last "/" (empty without).
    static std::string folderFor(const std::string& scriptPath);
    // A model named like "rock.mesh" loads "rock.c3b": the extension becomes "c3b"; a name
    // without one gets ".c3b" appended.
    static std::string modelFileFor(const std::string& meshName);
};

}  // namespace engine
