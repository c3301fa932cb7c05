#pragma once
// Skeleton node records built in code, and a pool that frees what the tests autorelease.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/3d/Bundle3DData.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"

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

}  // namespace engine::test
