// Particle files: the property list, the report of its mistakes, the system's and the twin's
// keys with their checks, the key-frame interpolation, a few simulation steps over what was
// read, and the inline image.
#include <string>
#include <vector>

#include "files/PlistReader.h"
#include "fuzz/FuzzSupport.h"
#include "particles2d/ParticleFileCheck.h"
#include "particles2d/ParticleFileText.h"
#include "particles2d/ParticleSystemKeys.h"
#include "particles2d/ParticleSystemProxy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::XmlFile file = engine::XmlFile::fromText(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    const engine::ValueMap map = engine::readPlistDictionary(file);
    engine::reportParticleFileMistakes(map, "fuzz");
    engine::ParticleSystemKeys keys;
    if (!engine::readParticleSystemKeys(map, "fuzz", keys)) return 0;
    engine::ParticleSystemProxy twin(nullptr);
    if (!twin.allocate(keys.count, keys.frameCount, keys.params.emitterMode == engine::kParticleGravity)) return 0;
    if (!twin.initWithDictionary(map, keys.params, keys.emissionRate, !keys.configName.empty())) return 0;
    twin.positionType = engine::kParticleFreeScaled;
    for (int i = 0; i < 4; ++i) twin.update(0.25f, engine::Mat4(), {1, 2}, {1, 1, 1, 1});
    if (const engine::Value* image = map.find("textureImageData")) {
        std::vector<uint8_t> bytes;
        engine::inflateInlineImage(image->asString(), bytes, std::size_t(1) << 20);
    }
    return 0;
}
