#include "armature/GlobalFunc.h"

#include "files/FileUtils.h"

namespace GlobalFunc {

bool IsParticlePlist(const std::string& plistPath) {
    return engine::FileUtils::getInstance()->getValueMapFromFile(plistPath).contains("maxParticles");
}

}  // namespace GlobalFunc
