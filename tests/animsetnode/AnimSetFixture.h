#pragma once
// Set files written by the tests: blocks built from their head values, written under a temporary
// folder, loaded into sets that live in a running scene whose actions the tests step.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "animset/AnimFileCache.h"
#include "animsetnode/AnimSet.h"
#include "animsetnode/OneAnim.h"
#include "engine/2d/ActionManager.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/Director.h"
#include "tests/platform/TempFolder.h"

namespace engine::extension::testing {

// One animation block; every line gets the block's TABs in front.
struct Block {
    int type = 0;
    std::string name = "a";
    std::string sheets, args = "x", blend = "0", visible = "1", pos = "0 0", scale = "1 1", rotation = "0",
                        opacity = "255", size = "0 0", anchor = "0.5 0.5", z = "0";
    std::string attributes;  // whole lines
    std::string actions;     // whole lines, each deeper than the block
    std::vector<Block> children;
    std::vector<Block> attached;
    std::string attachNames;

    std::string text(int tabs = 0) const {
        const std::string lead(static_cast<std::size_t>(tabs), '\t');
        std::string out;
        auto line = [&](const std::string& key, const std::string& value) { out += lead + key + " " + value + "\n"; };
        line("AnimType", std::to_string(type));
        line("State", name);
        line("Sheets", sheets);
        line("Args", args);
        line("Blend", blend);
        line("Visible", visible);
        line("Pos", pos);
        line("Scale", scale);
        line("Rot", rotation);
        line("Opacity", opacity);
        line("Size", size);
        line("Anchor", anchor);
        line("Z", z);
        out += indent(attributes, lead);
        out += lead + "AnimAction\n";
        out += indent(actions, lead);
        out += lead + "End\n";
        for (const Block& child : children) out += child.text(tabs + 1);
        if (attached.empty()) {
            out += "\n";
        } else {
            line("Attach", attachNames);
            for (const Block& child : attached) out += child.text(tabs + 1);
            out += lead + "End\n";
        }
        return out;
    }
    static std::string indent(const std::string& lines, const std::string& lead) {
        std::string out;
        std::size_t at = 0;
        while (at < lines.size()) {
            const std::size_t end = lines.find('\n', at);
            out += lead + lines.substr(at, end - at) + "\n";
            at = end == std::string::npos ? lines.size() : end + 1;
        }
        return out;
    }
};

inline std::string setText(const std::vector<Block>& blocks, const std::string& states = "") {
    std::string text = "Version 0.3\nhero\n0 0 10 10 0 0\n1 1\n";
    text += states.empty() ? "\n" : "C 0 0 0\nS " + states + "\n\n";
    for (const Block& block : blocks) text += block.text();
    return text;
}

class AnimSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->setWinSize({640, 480});
        AnimFileCache::instance().clear();
        scene_ = Scene::create();
        scene_->retain();
        scene_->onEnter();
    }
    void TearDown() override {
        scene_->removeAllChildren();
        scene_->onExit();
        scene_->release();
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = folder_.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A set loaded from the blocks, in the running scene.
    template <class Set = CAnimSet>
    Set* load(const std::vector<Block>& blocks, std::uint32_t flags = 0, const std::string& states = "") {
        Set* set = Set::create();
        scene_->addChild(set);
        EXPECT_TRUE(set->initWithFile(write("set" + std::to_string(++files_) + ".ani", setText(blocks, states)), flags));
        return set;
    }
    // Steps every running action by dt, count times (an action's first step only starts it).
    static void step(float dt, int count = 1) {
        for (int i = 0; i < count; ++i) sceneActionManager()->update(dt);
    }

    platform::test::TempFolder folder_;
    Scene* scene_ = nullptr;
    int files_ = 0;
};

}  // namespace engine::extension::testing
