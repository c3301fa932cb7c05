#pragma once
// Text models for the 3D sprite tests: one mesh of unit cubes (one sub-mesh per part id, each
// the whole cube), optionally skinned to bone index 0, with the node and material lists given
// as JSON; PNG textures of one colour; the scene and projection of the mesh drawing tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DCache.h"
#include "tests/engine/3d/MeshDrawSupport.h"

namespace engine::testing {

struct ModelText {
    std::string nodes = "[]";
    std::string materials = "[]";
    std::vector<std::string> parts{"a"};
    bool skinned = false;
    std::string animations{};  // the "animations" list, when given
    bool secondUV = false;   // a copy of the first texture coordinates
};

inline std::string modelJson(const ModelText& model) {
    std::string attributes = R"({"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},
        {"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_NORMAL"},
        {"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"})";
    std::vector<float> vertices = cubeVertices(true);
    if (model.secondUV) {
        attributes += R"(, {"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD1"})";
        std::vector<float> twice;
        for (std::size_t v = 0; v < vertices.size() / 8; ++v) {
            const auto first = vertices.begin() + std::ptrdiff_t(8 * v);
            twice.insert(twice.end(), first, first + 8);
            twice.insert(twice.end(), first + 6, first + 8);
        }
        vertices = twice;
    }
    if (model.skinned) {
        attributes += R"(, {"size": 4, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_BLEND_WEIGHT"},
            {"size": 4, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_BLEND_INDEX"})";
        std::vector<float> skinned;
        for (std::size_t v = 0; v < vertices.size() / 8; ++v) {
            skinned.insert(skinned.end(), vertices.begin() + std::ptrdiff_t(8 * v), vertices.begin() + std::ptrdiff_t(8 * v + 8));
            skinned.insert(skinned.end(), {1, 0, 0, 0, 0, 0, 0, 0});
        }
        vertices = skinned;
    }
    std::string parts;
    for (const std::string& id : model.parts)
        parts += std::string(parts.empty() ? "" : ", ") + R"({"id": ")" + id + R"(", "indices": )" +
                 jsonList(cubeArrays().indices) + R"(, "aabb": [-0.5, -0.5, -0.5, 0.5, 0.5, 0.5]})";
    return R"({"version": "1.10", "meshes": [{"attributes": [)" + attributes + R"(], "vertices": )" +
           jsonList(vertices) + R"(, "parts": [)" + parts + R"(]}], "materials": )" + model.materials +
           R"(, "nodes": )" + model.nodes +
           (model.animations.empty() ? "" : R"(, "animations": )" + model.animations) + "}";
}

inline std::string writeModel(const std::string& name, const ModelText& model) {
    return test3d::writeTempText(name, modelJson(model));
}

// A node record with boneless parts (sub-mesh ids) under material "m".
inline std::string nodeJson(const std::string& id, const std::vector<std::string>& parts,
                            const std::string& extra = "") {
    std::string list;
    for (const std::string& part : parts)
        list += std::string(list.empty() ? "" : ", ") + R"({"meshpartid": ")" + part + R"(", "materialid": "m"})";
    return R"({"id": ")" + id + R"(", "parts": [)" + list + "]" + extra + "}";
}

inline std::string nodeJsonList(const std::vector<std::string>& nodes) {
    std::string list;
    for (const std::string& node : nodes) list += std::string(list.empty() ? "" : ", ") + node;
    return "[" + list + "]";
}

// A width x height PNG of one colour beside the models in the run's temporary folder; its name.
inline std::string writeSolidPng(const std::string& name, int width, int height, std::uint8_t r, std::uint8_t g,
                                 std::uint8_t b, std::uint8_t a = 255) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {r, g, b, a});
    Image image;
    EXPECT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), width, height, 32, false));
    const std::string path = test3d::tempFolder() + "/" + name;
    EXPECT_TRUE(image.saveToFile(path, false));
    return name;
}

inline std::string materialJson(const std::string& textures, float specularFactor = 0, float shininess = 2) {
    return R"([{"id": "m", "specularFactor": )" + std::to_string(specularFactor) +
           R"(, "shininess": )" + std::to_string(shininess) + R"(, "textures": [)" + textures + "]}]";
}

inline std::string textureJson(const std::string& file, const std::string& type, const std::string& wrap = "CLAMP") {
    return R"({"filename": ")" + file + R"(", "type": ")" + type + R"(", "wrapModeU": ")" + wrap +
           R"(", "wrapModeV": ")" + wrap + R"("})";
}

class Sprite3DTest : public MeshDrawTest {
protected:
    void TearDown() override {
        for (Sprite3D* sprite : sprites_) sprite->removeFromParent();
        sprites_.clear();
        Sprite3DCache::getInstance()->removeAllSpriteData();
        MeshDrawTest::TearDown();
    }
    // In the scene, with the cache as it is.
    Sprite3D* show(Sprite3D* sprite) {
        if (!sprite) return nullptr;
        scene_->addChild(sprite);
        sprites_.push_back(sprite);
        return sprite;
    }
    Sprite3D* load(const std::string& path) { return keep(Sprite3D::create(path)); }

    std::vector<Sprite3D*> sprites_;
};

}  // namespace engine::testing
