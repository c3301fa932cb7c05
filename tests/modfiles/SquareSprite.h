#pragma once
// A 3D sprite of one square mesh at the screen's centre, half a unit in front of the mesh tests'
// eye (the origin), with the normals given (none when empty) and texture coordinates 0..1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sprite3d/Sprite3D.h"

namespace engine::testing {

inline Sprite3D* squareSprite(const std::string& meshName, const std::vector<float>& normal, Texture2D* texture) {
    Sprite3D* sprite = Sprite3D::create();
    std::vector<float> normals;
    for (int i = 0; i < 4 && !normal.empty(); ++i) normals.insert(normals.end(), normal.begin(), normal.end());
    EXPECT_TRUE(sprite->initWithMeshData({-0.5f, -0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, -0.5f},
                                         normals, {0, 1, 1, 1, 1, 0, 0, 0}, {0, 1, 2, 0, 2, 3}, texture, meshName));
    return sprite;
}

}  // namespace engine::testing
