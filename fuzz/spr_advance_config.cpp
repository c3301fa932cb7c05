// Text-form advance-sprite configurations: the sprite configuration text and the animations it
// makes over a fixed IGS image of 2 directions x 3 frames (each frame entry indexes it).
#include <string>
#include <vector>

#include "animset/AdvanceSpriteConfig.h"
#include "palimage/IgsAdvanceConfig.h"
#include "palimage/ImagesRes.h"
#include "palimage/SpriteRes.h"
#include "utils/TextTokenReader.h"

namespace {

// "I0": header, six 1 x 1 frames, six one-byte line sizes, a zero palette, six coded lines.
std::vector<uint8_t> fixedImage() {
    std::vector<uint8_t> out{'I', '0'};
    auto put16 = [&](unsigned v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    for (unsigned v : {2u, 3u, 0u, 0u, 0u, 0u}) put16(v);
    for (int f = 0; f < 6; ++f) {
        put16(unsigned(f)), put16(0), put16(1), put16(1);
    }
    put16(6), put16(0);
    for (int f = 0; f < 6; ++f) out.push_back(2);
    out.resize(out.size() + 512, 0);
    for (int f = 0; f < 6; ++f) out.push_back(0x81), out.push_back(uint8_t(f));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> image = fixedImage();
    engine::CTextTokenReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
    auto* sprite = new engine::CSpriteRes("role/hero.spr");
    sprite->ParseConfig(reader, "role/hero.spr", "");
    engine::IgsImageContainer container;
    for (std::size_t i = 0; i < sprite->fileNames().size() && i < 4; ++i) {
        auto* res = new engine::CImagesRes("hero.igs");
        if (!res->ReadTagged(image.data(), image.size())) {
            res->release();
            break;
        }
        container.images.images.push_back(res);
    }
    engine::AdvanceSpriteConfigData config;
    engine::generateSprAnimations(*sprite, "role/hero.spr", container, config);
    for (const auto& [name, animation] : config.animations)
        for (const auto& frame : animation.frames) (void)(frame.spriteFrameName.size() + frame.circleCount);
    sprite->release();
    return 0;
}
