#pragma once
// The load benchmark's anchor: a loader written by hand for the benchmark's set files. It reads
// the file through the same file layer and builds what the set loader builds from it (the set
// node with its header fields, one plain node per block with its properties, placed under its
// parent, and the kit's actions of every state and of the default), with no general machinery:
// one pass over the text, words as views, numbers by from_chars, a keyword switch for the
// actions these files use. False for any line it does not know.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animsetnode/AnimSet.h"
#include "animsetnode/BlendData.h"
#include "engine/2d/Action.h"

namespace engine::extension::bench {

struct HandAnim {
    HandAnim() = default;
    HandAnim(const HandAnim&) = delete;
    HandAnim& operator=(const HandAnim&) = delete;
    ~HandAnim();

    int type = 0;
    int depth = 0;
    std::string state;
    std::vector<std::string> sheets;
    std::vector<std::string> arguments;
    BlendData blend;
    Node* node = nullptr;  // retained
    HandAnim* parent = nullptr;
    // The node as the block left it.
    struct Initial {
        bool visible = true;
        Vec2 position, anchor;
        float scaleX = 1, scaleY = 1, rotation = 0;
        std::uint8_t opacity = 255;
        int z = 0;
        Size size;
    } initial;
    std::vector<std::pair<std::string, Action*>> states;  // retained, in block order
    Action* defaultAction = nullptr;                      // retained
    std::vector<std::unique_ptr<HandAnim>> children;
};

struct HandSet {
    HandSet() = default;
    HandSet(HandSet&& other) noexcept : root(std::exchange(other.root, nullptr)), anims(std::move(other.anims)) {}
    HandSet& operator=(HandSet&&) = delete;
    ~HandSet();

    CAnimSet* root = nullptr;  // retained
    std::vector<std::unique_ptr<HandAnim>> anims;
};

bool loadHandSet(const std::string& path, HandSet& set);

}  // namespace engine::extension::bench
