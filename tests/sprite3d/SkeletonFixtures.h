#pragma once
// Skeleton node records built in code, and a pool that frees what the tests autorelease.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/3d/Bone3D.h"
#include "engine/3d/Bundle3DData.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"
#include "sprite3d/Animation3D.h"

namespace engine::test {

inline std::unique_ptr<NodeData> boneRecord(const std::string& id, const Mat4& transform = {},
                                            std::vector<std::unique_ptr<NodeData>> children = {}) {
    auto record = std::make_unique<NodeData>();
    record->id = id;
    record->transform = transform;
    record->children = std::move(children);
    return record;
}

template <typename... Records>
std::vector<std::unique_ptr<NodeData>> records(Records... list) {
    std::vector<std::unique_ptr<NodeData>> out;
    (out.push_back(std::move(list)), ...);
    return out;
}

class RefPoolTest : public ::testing::Test {
protected:
    void TearDown() override {
        pool_.clear();
        getDeleteQueue().purge();
    }
    AutoreleasePool pool_{"test"};
};

inline void expectTranslation(const Mat4& m, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(m.m[12], expected.x, tolerance);
    EXPECT_NEAR(m.m[13], expected.y, tolerance);
    EXPECT_NEAR(m.m[14], expected.z, tolerance);
}

// The x of the bone's blended contributions (which this consumes).
inline float blendedX(Bone3D& bone) {
    bone.updateLocalMat();
    return bone.getLocalMat().m[12];
}

// A clip of the given seconds moving each named bone along x from `from` to `to`.
inline Animation3D* slideClip(float duration, std::vector<std::string> bones = {"hip"}, float from = 0,
                              float to = 10) {
    Animation3DData data;
    data.totalTime = duration;
    for (const std::string& bone : bones)
        data.translationKeys[bone] = std::vector<Animation3DData::Key<Vec3>>{{0, {from, 0, 0}}, {1, {to, 0, 0}}};
    Animation3D* clip = Animation3D::createEmpty();
    EXPECT_TRUE(clip->init(data));
    return clip;
}

}  // namespace engine::test
