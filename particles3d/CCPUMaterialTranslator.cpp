/*
 * Fills a material from a parsed script node and hands it to the material cache. Control goes down
 * from technique to pass to texture unit, with all levels writing into the same material, so
 * settings from several passes accumulate in one place. Words that cannot be resolved leave the
 * field as it was.
 */
#include "particles3d/CCPUMaterialTranslator.h"

#include <memory>
#include <optional>
#include <utility>

#include "engine/base/Log.h"
#include "particles3d/PUMaterialCache.h"
#include "particles3d/PUScriptValues.h"

namespace engine {
namespace {

// These are the values OpenGL itself uses for its blend factors.
constexpr std::uint32_t kZero = 0, kOne = 1, kSrcColor = 0x0300, kOneMinusSrcColor = 0x0301, kSrcAlpha = 0x0302,
                        kOneMinusSrcAlpha = 0x0303, kDstAlpha = 0x0304, kOneMinusDstAlpha = 0x0305,
                        kDstColor = 0x0306, kOneMinusDstColor = 0x0307;

std::optional<std::uint32_t> blendFactor(const std::string& word) {
    static const std::pair<const char*, std::uint32_t> factors[] = {
        {"one", kOne},
        {"zero", kZero},
        {"src_colour", kSrcColor},
        {"one_minus_src_colour", kOneMinusSrcColor},
        {"dest_colour", kDstColor},
        {"one_minus_dest_colour", kOneMinusDstColor},
        {"src_alpha", kSrcAlpha},
        {"one_minus_src_alpha", kOneMinusSrcAlpha},
        {"dest_alpha", kDstAlpha},
        {"one_minus_dest_alpha", kOneMinusDstAlpha},
    };
    for (const auto& [name, factor] : factors) {
        if (word == name) return factor;
    }
    return std::nullopt;
}

// Accepts two factor words or one shorthand. "src_alpha one" gives 0x0302 and 1, and "add" gives 1
// and 1. A pair with one unknown word is rejected whole, so half a blend is never applied.
std::optional<std::pair<std::uint32_t, std::uint32_t>> sceneBlend(const std::vector<std::string>& values) {
    if (values.size() == 2) {
        auto src = blendFactor(values[0]), dst = blendFactor(values[1]);
        if (src && dst) return std::pair(*src, *dst);
        return std::nullopt;
    }
    if (values.size() != 1) return std::nullopt;
    static const std::pair<const char*, std::pair<std::uint32_t, std::uint32_t>> kinds[] = {
        {"add", {kOne, kOne}},
        {"alpha_blend", {kSrcAlpha, kOneMinusSrcAlpha}},
        {"modulate", {kDstColor, kZero}},
        {"colour_blend", {kSrcColor, kOneMinusSrcColor}},
    };
    for (const auto& [name, blend] : kinds) {
        if (values[0] == name) return blend;
    }
    return std::nullopt;
}

void translateTextureUnit(PUScriptNode& unit, PUMaterial& material) {
    for (auto& child : unit.children) {
        const std::string* file = singleValue(*child);
        // The emptiness test spans all passes and techniques, and the line is stored with the file
        // so that both describe the same statement.
        if (!child->isObject() && child->name == "texture" && file && material.textureFile.empty()) {
            material.textureFile = *file;
            material.textureLine = child->line;
        }
    }
}

void translatePass(PUScriptNode& pass, PUMaterial& material) {
    for (auto& child : pass.children) {
        if (child->isObject()) {
            if (child->name == "texture_unit") translateTextureUnit(*child, material);
            continue;
        }
        // Pointing at the chosen field lets both depth properties share one parse; for other names
        // it is null. An unreadable word leaves the switch unchanged.
        bool* depthSwitch = child->name == "depth_check"   ? &material.depthTest
                            : child->name == "depth_write" ? &material.depthWrite
                                                           : nullptr;
        const std::string* word = singleValue(*child);
        if (depthSwitch && word) {
            if (std::optional<bool> flag = parseScriptBool(*word)) *depthSwitch = flag.value();
        } else if (child->name == "scene_blend") {
            // Both factors are assigned together, so they come from the same statement.
            if (auto blend = sceneBlend(child->values)) std::tie(material.blendSrc, material.blendDst) = *blend;
        }
    }
}

}  // namespace

PUMaterial* CCPUMaterialTranslator::translate(const PUScriptTree& tree, PUScriptNode& node) {
    const std::string* name = singleValue(node);
    // Returns before anything is made or cached, leaving the node's context alone.
    if (!name) return nullptr;
    auto made = std::make_unique<PUMaterial>();
    made->fileName = tree.file;
    made->name = *name;
    for (auto& technique : node.children) {
        if (!technique->isObject() || technique->name != "technique") continue;
        for (auto& pass : technique->children) {
            if (pass->isObject() && pass->name == "pass") translatePass(*pass, *made);
        }
    }
    // Checked only after all passes, since any of them may set the blend.
    if (!made->isBlendSet()) {
        logError("Material:\"%s\" blend not set yet! in file:\"%s\"", made->name.c_str(), made->fileName.c_str());
    }
    // Ownership moves to the cache and made is empty from here on, so the node and the caller get
    // the pointer that the cache returned.
    PUMaterial* material = PUMaterialCache::getInstance()->addMaterial(std::move(made));
    node.context = material;
    return material;
}

}  // namespace engine
