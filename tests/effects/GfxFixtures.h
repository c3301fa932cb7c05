#pragma once
// gfx effect files as text, built from emitter records with keyed lists (key tokens from
// GfxKeys.h). Header-only: the fuzz seeds and the benchmark build the same files.
#include "tests/effects/GfxKeys.h"

#include <string>
#include <vector>

namespace Eff3D::gfx_fixtures {

// One keyed entry: the key's token followed by its operands.
inline std::string entry(const gfx_keys::Key& key, const std::string& operands = "") {
    return operands.empty() ? std::string(key.token) : std::string(key.token) + " " + operands;
}

struct EmitterRecord {
    int type = 1;
    std::string subFolder = "sub";  // read up to version 6
    std::string texture = "none";
    int level = 0;
    std::string style = "plain";
    std::vector<std::string> emitterKeys;
    std::vector<std::string> unitKeys;  // each: token, start, end, operands

    std::string text(int version) const {
        std::string t = std::to_string(type) + "\n";
        if (version <= 6) t += subFolder + " ";
        t += texture + " " + std::to_string(level) + " " + style + "\n";
        t += std::to_string(emitterKeys.size());
        for (const std::string& key : emitterKeys) t += "\n  " + key;
        t += "\n" + std::to_string(unitKeys.size());
        for (const std::string& key : unitKeys) t += "\n  " + key;
        return t + "\n";
    }
};

// version, the version's header fields, the emitter count and the records.
inline std::string gfxText(int version, const std::string& header, const std::vector<EmitterRecord>& emitters) {
    std::string t = std::to_string(version) + "\n" + header + "\n" + std::to_string(emitters.size()) + "\n";
    for (const EmitterRecord& e : emitters) t += e.text(version);
    return t;
}

// A version-7 header with a box and a draw layer.
inline std::string header7() {
    return "3 " + entry(gfx_keys::kNoEffect) + " " + entry(gfx_keys::kDrawLayer, "2") + " " +
           entry(gfx_keys::kBox, "10 20 30 5 0 15");
}

// An emitter of every main kind with a spread of keys: the cut tests, seeds and benchmark use it.
// Texture keys name a sub-folder up to version 6.
inline std::vector<EmitterRecord> mixedEmitters(int version = 7) {
    using namespace gfx_keys;
    auto named = [version](const std::string& name) { return version <= 6 ? name + " sub" : name; };
    EmitterRecord quad;
    quad.type = 1;
    quad.emitterKeys = {entry(kLife, "500 800"), entry(kInterval, "20 40"), entry(kEuMax, "10 20"),
                        entry(kShapePoints, "0 0 2 0 0 0 0 0 0 4 0 0"), entry(kSelfRotate, "1 30 60"),
                        entry(kSpawnArea, "2 2 1 2 3 4 5 6"), entry(kStartColor, "255 10 20 30 255 40 50 60"),
                        entry(kVelocityX, "5 0"), entry(kTexGridRandom, "2 2")};
    quad.unitKeys = {entry(kUnitColor, "0 200 1 2 3 4 5 6"), entry(kUnitAlpha, "0 300 100 200"),
                     entry(kUnitScale, "0 400 100 200 100 200 100 200"), entry(kUnitRotation, "100 300 0 1 0 90 180"),
                     entry(kUnitVelocityX, "0 500 1 2"), entry(kUnitVelocityIncY, "0 100 1000"),
                     entry(kUnitScatter, "0 100 2 3")};
    EmitterRecord ribbon;
    ribbon.type = 10;
    ribbon.emitterKeys = {entry(kRibbonFace, "1"), entry(kRibbonSegment, "50000"), entry(kMaskTex, named("m")),
                          entry(kRibbonBlend, "128")};
    ribbon.unitKeys = {entry(kUnitUV, "0 100 100 200")};
    EmitterRecord gfx;
    gfx.type = 14;
    gfx.texture = "nested.gfx";
    gfx.emitterKeys = {entry(kSelfRotateXYZ, "0 10 20 30 40 50"), entry(kLoop, "1")};
    gfx.unitKeys = {entry(kUnitRotate, "0 100 0 1 0 1 2 3 10 20")};
    EmitterRecord overlay;
    overlay.type = 12;
    overlay.emitterKeys = {entry(kAlphaCullTex, named("cull") + " 10 20"), entry(kOverlayOption)};
    EmitterRecord model;
    model.type = 4;
    model.texture = "a.mod";
    model.emitterKeys = {entry(kOverlayGfx, named("over.gfx")), entry(kRemnantSpan, "3.5"), entry(kRemnantA)};
    return {quad, ribbon, gfx, overlay, model};
}

}  // namespace Eff3D::gfx_fixtures
