#pragma once
#include <string>

namespace GlobalFunc {

// True when the plist's top dictionary has "maxParticles" (a particle system, not a sheet);
// false for an unreadable file.
bool IsParticlePlist(const std::string& plistPath);

}  // namespace GlobalFunc
