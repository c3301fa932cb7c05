#pragma once
// Layer nodes with their drawing on the render thread. Layer keeps a content size it already
// has and otherwise takes the window's; LayerColor draws a coloured rectangle through its twin
// (size, colours and set-up reach it by posted tasks, each draw by record 26); LayerGradient
// computes its two end colours here and the twin spreads them over the four corners.
//
// The keyboard and accelerometer switches are kept; their listeners belong to the event
// dispatcher, which this build does not have.
#include <cstdint>
#include <string>

#include "engine/2d/Node.h"
#include "engine/base/Fence.h"

namespace engine {

class LayerColorProxy;

struct LayerBlendFunc {
    std::uint32_t src = 1;    // GL_ONE
    std::uint32_t dst = 771;  // GL_ONE_MINUS_SRC_ALPHA
};

class Layer : public Node {
public:
    static Layer* create();
    Layer();
    bool init() override;
    std::string getDescription() const override;

    virtual bool isAccelerometerEnabled() const { return accelerometerEnabled_; }
    virtual void setAccelerometerEnabled(bool enabled) { accelerometerEnabled_ = enabled; }
    virtual bool isKeyboardEnabled() const { return keyboardEnabled_; }
    virtual void setKeyboardEnabled(bool enabled) { keyboardEnabled_ = enabled; }
    bool isKeypadEnabled() const { return isKeyboardEnabled(); }
    void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }

private:
    bool accelerometerEnabled_ = false;
    bool keyboardEnabled_ = false;
};

class LayerColor : public Layer {
public:
    static LayerColor* create();
    // The window's size.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    LayerColor() = default;

    bool init() override;
    bool initProxy();
    bool initWithColor(const Color4B& color, float width, float height);
    std::string getDescription() const override;
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    void setContentSize(Size size) override;
    void changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }
    void updateColor() override;
    void draw(const Mat4& transform, std::uint32_t flags) override;

    void setBlendFunc(const LayerBlendFunc& blend) { blendFunc_ = blend; }
    const LayerBlendFunc& getBlendFunc() const { return blendFunc_; }
    LayerColorProxy* getProxy() const { return proxy_; }

protected:
    LayerColorProxy* proxy_ = nullptr;
    RenderFence fence_;
    LayerBlendFunc blendFunc_;
};

class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end, Vec2 vector = Vec2(0, -1));
    LayerGradient() = default;

    bool init() override;
    bool initWithColor(const Color4B& start, const Color4B& end, Vec2 vector);
    std::string getDescription() const override;
    void updateColor() override;

    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return getColor(); }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return endColor_; }
    void setStartOpacity(std::uint8_t opacity);
    std::uint8_t getStartOpacity() const { return startOpacity_; }
    void setEndOpacity(std::uint8_t opacity);
    std::uint8_t getEndOpacity() const { return endOpacity_; }
    void setVector(Vec2 vector);
    Vec2 getVector() const { return alongVector_; }
    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() const { return compressedInterpolation_; }

private:
    Color3B endColor_{0, 0, 0};
    std::uint8_t startOpacity_ = 255;
    std::uint8_t endOpacity_ = 255;
    Vec2 alongVector_{0, -1};
    bool compressedInterpolation_ = true;
};

}  // namespace engine
