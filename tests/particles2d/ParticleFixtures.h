#pragma once
// Particle files for the tests: a property list written from (key, value element) pairs, with
// the keys of a small gravity system filled in; textures as PNG files beside them.
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "files/FileUtils.h"
#include "particles2d/ParticleSystemQuad.h"
#include "particles2d/ParticleSystemQuadProxy.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {

using PlistEntries = std::vector<std::pair<std::string, std::string>>;

inline std::string real(double v) { return "<real>" + std::to_string(v) + "</real>"; }
inline std::string integer(long v) { return "<integer>" + std::to_string(v) + "</integer>"; }
inline std::string text(const std::string& v) { return "<string>" + v + "</string>"; }
inline std::string dict(const PlistEntries& entries) {
    std::string out = "<dict>";
    for (const auto& [key, value] : entries) out += "<key>" + key + "</key>" + value;
    return out + "</dict>";
}

// One white particle of size 16 living 100 s, emitted at once, grouped at the node.
inline PlistEntries basicSystem(const std::string& texture) {
    return {{"maxParticles", integer(1)},       {"emitterType", integer(0)},     {"particleLifespan", real(100)},
            {"emissionRate", real(1000)},       {"duration", real(-1)},          {"startParticleSize", real(16)},
            {"finishParticleSize", real(16)},   {"startColorRed", real(1)},      {"startColorGreen", real(1)},
            {"startColorBlue", real(1)},        {"startColorAlpha", real(1)},    {"finishColorRed", real(1)},
            {"finishColorGreen", real(1)},      {"finishColorBlue", real(1)},    {"finishColorAlpha", real(1)},
            {"blendFuncSource", integer(770)},  {"blendFuncDestination", integer(771)},
            {"textureFileName", text(texture)}};
}

inline void writePlist(const std::string& path, const PlistEntries& entries) {
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" << dict(entries) << "</plist>\n";
}

// Replaces or adds entries.
inline PlistEntries with(PlistEntries entries, const PlistEntries& changes) {
    for (const auto& change : changes) {
        bool replaced = false;
        for (auto& entry : entries)
            if (entry.first == change.first) entry.second = change.second, replaced = true;
        if (!replaced) entries.push_back(change);
    }
    return entries;
}

inline PlistEntries without(PlistEntries entries, const std::string& key) {
    std::erase_if(entries, [&](const auto& e) { return e.first == key; });
    return entries;
}

class ParticlePixels : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        std::vector<std::uint8_t> red(8 * 8 * 4);
        for (std::size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
        savePng(folder_.path() + "/spark.png", red, 8, 8);
    }
    std::string file(const std::string& name, const PlistEntries& entries) {
        const std::string path = folder_.path() + "/" + name;
        writePlist(path, entries);
        return path;
    }
    // Frames until the condition holds (false when it never does); the workers' results come
    // back through the file utilities' queue as well as the scheduler's.
    template <class Done>
    bool framesUntil(Done done) {
        return stepUntil(
            [&] {
                FileUtils::getInstance()->runAllMainThreadFunctions();
                runFrameAndWait();
            },
            done);
    }
    static std::int32_t liveParticles(ParticleSystemQuad* system) {
        std::int32_t count = 0;
        onRenderThread([&] { count = system->getQuadProxy()->particleCount; });
        return count;
    }

    platform::test::TempFolder folder_;
};

}  // namespace engine::testing
