#pragma once
// Shared by the pixel tests of layers, clipping, scissor, group, canvas and sprite nodes: a scene on
// the real render thread in the 64 x 48 window, colour layers to draw with, and render-thread probes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/GLTestFixture.h"

#include "engine/2d/Layer.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteProxy.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/Image.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"

namespace engine::testing {

constexpr Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

// Saves RGBA pixels (rows top to bottom) as a PNG at the path, for sprites to load.
inline void savePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height) {
    Image image;
    EXPECT_TRUE(image.initWithRawData(rgba.data(), rgba.size(), width, height, 32, false));
    EXPECT_TRUE(image.saveToFile(path, false));
}

// A size x size PNG at the path in four quadrants: blue top-left, white top-right, red
// bottom-left, green bottom-right (image rows run top to bottom).
inline std::string writeQuadrantPng(const std::string& path, int size) {
    const Pixel white{255, 255, 255, 255};
    std::vector<std::uint8_t> pixels(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Pixel p = y < size / 2 ? (x < size / 2 ? kBlue : white) : (x < size / 2 ? kRed : kGreen);
            std::uint8_t* out = &pixels[(std::size_t(y) * size + x) * 4];
            out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
        }
    savePng(path, pixels, size, size);
    return path;
}

class RenderGroupPixels : public GLTestFixture {
protected:
    void SetUp() override {
        addSceneGraphCommandHandlers();
        Renderer::getInstance();
        installRenderQueues();
        GLTestFixture::SetUp();
        scene_ = Scene::create();
        director()->runWithScene(scene_->asDirectorScene(), true);
    }
    void drawFrames(int count = 2) {
        for (int i = 0; i < count; ++i) runFrameAndWait();
    }
    // An opaque colour layer of the size at the position (in its parent).
    static LayerColor* layer(Pixel colour, float x, float y, float width, float height) {
        LayerColor* node = LayerColor::create(Color4B(colour.r, colour.g, colour.b, colour.a), width, height);
        node->setPosition(x, y);
        return node;
    }
    // A clipping group (ClippingNode, ScissorNode) of the size at the position whose content is a
    // red layer over the whole window.
    template <class Group>
    static Group* groupWithRedContent(Node* parent, float x, float y, float size) {
        Group* group = Group::create(Size(size, size));
        group->setPosition(x, y);
        const Vec2 world = parent->convertToWorldSpace(Vec2(x, y));
        group->addChild(layer(kRed, -world.x, -world.y, 64, 48));
        parent->addChild(group);
        return group;
    }
    // A sprite of the file added to the scene, or null when it does not load.
    Sprite* addSpriteOf(const std::string& png) {
        Sprite* sprite = Sprite::create(png);
        if (sprite) scene_->addChild(sprite);
        return sprite;
    }
    static void onRenderThread(const std::function<void()>& work) {
        ThreadTaskManager* manager = ThreadTaskManager::getInstance();
        manager->postRenderFlushTask(work);
        manager->flushRenderThread();
    }
    // The program a sprite's twin draws with, and the cache's program for the key, as the render
    // thread sees them.
    static GLProgram* twinProgram(Sprite* sprite) {
        GLProgram* program = nullptr;
        onRenderThread([&] { program = sprite->getProxy()->getGLProgram(); });
        return program;
    }
    static GLProgram* cachedProgram(const char* key) {
        GLProgram* program = nullptr;
        onRenderThread([&] { program = GLProgramCache::getInstance()->getGLProgram(key); });
        return program;
    }

    Scene* scene_ = nullptr;
};

}  // namespace engine::testing
