#pragma once
// The models of the 3D batch tests: the unit cube in red, and the unit cube in green skinned to
// bone "root", whose clip "slide" moves it 0.6 along x over 30 frames.
#include <string>

#include "tests/sprite3d/Sprite3DFixtures.h"

namespace engine::testing {

inline std::string batchStaticModel() {
    const std::string png = writeSolidPng("batch_red.png", 4, 4, 255, 0, 0);
    ModelText model;
    model.nodes = nodeJsonList({nodeJson("box", {"a"})});
    model.materials = materialJson(textureJson(png, "DIFFUSE"));
    return writeModel("batch_static.c3t", model);
}

inline std::string batchSkinnedModel() {
    const std::string bound =
        R"({"meshpartid": "a", "materialid": "m", "bones": [{"node": "root", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]})";
    const std::string slide = R"([{"id": "slide", "maxFrame": 30, "bones": [{"boneId": "root", "keyframes": [
    {"keyframe": 0, "translation": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
    {"keyframe": 30, "translation": [0.6, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]}]}]}])";
    const std::string png = writeSolidPng("batch_green.png", 4, 4, 0, 255, 0);
    const std::string nodes =
        nodeJsonList({R"({"id": "body", "parts": [)" + bound + "]}", R"({"id": "root", "skeleton": true})"});
    return writeModel("batch_skinned.c3t", {nodes, materialJson(textureJson(png, "DIFFUSE")), {"a"}, true, slide});
}

}  // namespace engine::testing
