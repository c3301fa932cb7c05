#pragma once
// The model emitter tests' fixture: a temporary effect folder with a small gfx effect, a skinned
// cube model with one bone "root" (and a copy playing the clip "slide", root moving 1 along x
// over 30 frames), mods written on demand and effects with one model emitter.
#include <fstream>

#include "effects/Effect3D.h"
#include "effects/EffectShaderCache.h"
#include "effects/EmitterResKinds.h"
#include "effects/ModelEmitter.h"
#include "effects/ResMgr.h"
#include "engine/base/Configuration.h"
#include "modfiles/ModCache.h"
#include "modfiles/PeeManager.h"
#include "tests/effects/GfxFixtures.h"
#include "tests/modfiles/ModFixtures.h"
#include "tests/sprite3d/Sprite3DFixtures.h"

namespace engine::testing {

using mod_fixtures::k;
using Eff3D::gfx_fixtures::EmitterRecord;
using Eff3D::gfx_fixtures::entry;

inline constexpr const char* kClip =
    R"([{"id": "slide", "maxFrame": 30, "bones": [{"boneId": "root", "keyframes": [)"
    R"({"keyframe": 0, "translation": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},)"
    R"({"keyframe": 30, "translation": [1, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]}]}]}])";

inline std::size_t effectsUnder(const Node& node) {
    std::size_t n = 0;
    for (Node* child : node.getChildren()) n += dynamic_cast<Eff3D::Effect3D*>(child) != nullptr;
    return n;
}

class ModelEmitter : public Sprite3DTest {
protected:
    void SetUp() override {
        Sprite3DTest::SetUp();
        root_ = test3d::tempFolder() + "/";
        Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath(root_.c_str());
        std::ofstream(root_ + "glow.gfx") << Eff3D::gfx_fixtures::gfxText(7, Eff3D::gfx_fixtures::header7(), {});
        const std::string part = R"({"meshpartid": "a", "materialid": "m", "bones": [{"node": "root", "transform": )"
                                 R"([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]})";
        const std::string nodes = nodeJsonList({R"({"id": "body", "parts": [)" + part + "]}",
                                                R"({"id": "root", "skeleton": true})"});
        unitPath_ = writeModel("unit.c3t", {nodes, materialJson(""), {"a"}, true});
        writeModel("clip.c3t", {nodes, materialJson(""), {"a"}, true, kClip});
        ModManager::install();
    }
    void TearDown() override {
        Eff3D::ModManager::setInstance(nullptr);
        ModManager::getInstance()->clear();
        PeeManager::getInstance()->clear();
        Configuration::getInstance()->setSyncLoad(true);
        Sprite3DTest::TearDown();
        // The effects are gone with the director; the next test writes other files of the same names.
        Eff3D::CResMgr::GetInstance()->Clear();
    }
    // A mod dressing the named model with one gfx effect on it and one on the bone "root", and
    // looping the clip when one is named.
    void writeMod(const std::string& name, const std::string& model, const std::string& clip = "") {
        using namespace mod_keys;
        const std::string clipSection = clip.empty() ? "" : k(kAnimation) + clip;
        std::ofstream(root_ + name) << "7 " + std::to_string(clip.empty() ? 2 : 3) + k(kModel) + model + clipSection +
                                           k(kEffects) + "2" + k(kBoneEffects) +
                                           "1 glow.gfx root\n1 2 3 500 0 0 0" + k(kModelEffects) +
                                           "1 glow.gfx 4 5 6 2000 0 90 0";
    }
    // An effect with one model emitter of the mod; it emits nothing by itself unless keys say so.
    Eff3D::Effect3D* loadEffect(const std::string& mod, std::vector<std::string> keys = {},
                                const std::string& gfx = "models.gfx") {
        EmitterRecord record;
        record.type = Eff3D::CEmitterRes::kModel;
        record.texture = mod;
        keys.push_back(entry(Eff3D::gfx_keys::kEuMax, "8 8"));
        record.emitterKeys = std::move(keys);
        std::ofstream(root_ + gfx) << Eff3D::gfx_fixtures::gfxText(7, Eff3D::gfx_fixtures::header7(), {record});
        Eff3D::Effect3D* node = Eff3D::Effect3D::createWithFile(root_ + gfx, false, false);
        if (node) keep(node);
        return node;
    }
    static Eff3D::CModelEmitter& emitterOf(Eff3D::Effect3D* node) {
        return dynamic_cast<Eff3D::CModelEmitter&>(*node->effect().m_Emitters.at(0));
    }
    Sprite3D* unitModel(Eff3D::CModelEmitter& emitter, std::uint16_t i) {
        return static_cast<Sprite3D*>(emitter.Store().m_Unit[i]);
    }

    std::string root_;
    std::string unitPath_;
};

}  // namespace engine::testing
