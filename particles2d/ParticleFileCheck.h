#pragma once
// The keys of a particle file the reader would skip or guess at: a key it does not know (a
// mistyped one reads as absent) and a number key whose value is no number (it reads as 0).
// Each gets one line naming the file and the key; what the file loads as is unchanged.
#include <string>

namespace engine {

class ValueMap;

void reportParticleFileMistakes(const ValueMap& dictionary, const std::string& file);

}  // namespace engine
