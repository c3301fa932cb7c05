#pragma once
// Shared by the scene-graph tests: a director with a window size and no renderer, error lines
// captured, nodes that record their draws, and a walk over the game-thread records.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/2d/Node.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {

// A node that appends (name, flags, transform) to a shared log when it draws.
struct DrawLog {
    struct Entry {
        std::string name;
        std::uint32_t flags;
        Mat4 transform;
    };
    std::vector<Entry> entries;
    std::vector<std::string> names() const;
};

class RecordingNode : public Node {
public:
    static RecordingNode* create(DrawLog* log, const std::string& name);
    void draw(const Mat4& transform, std::uint32_t flags) override;

private:
    DrawLog* log_ = nullptr;
};

class SceneGraphTest : public ::testing::Test {
protected:
    void SetUp() override;
    // The ids of the records written into the director's game-thread buffer since SetUp
    // (or the last clearRecords), using the known record sizes.
    std::vector<std::uint16_t> recordIds() const;
    void clearRecords();
    // The record at index (in recordIds order); null when there is none.
    const std::uint8_t* recordAt(std::size_t index) const;

    CapturedErrors errors;
    std::uint32_t recordStart_ = 0;
};

}  // namespace engine::testing
