#pragma once
// The view between the native window and the engine: frame size, design resolution and the
// scale and viewport a resolution policy gives, and the turning of raw touch points into
// touch events. Game thread only, except the posted render-thread tasks.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/DirectorView.h"
#include "engine/window/Touch.h"

namespace engine {

enum ResolutionPolicy : int {
    kExactFit = 0,
    kNoBorder = 1,
    kShowAll = 2,
    kFixedHeight = 3,
    kFixedWidth = 4,
    kUnknownPolicy = 5
};

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

// A script's touch filter: answers whether to keep the touch, or nullopt (None or a failed
// call, which the script host prints) to leave the decision unchanged.
class TouchFilter {
public:
    virtual ~TouchFilter() = default;
    virtual std::optional<bool> call(int phase, int index, float x, float y) = 0;
    virtual std::optional<bool> callWithForce(int phase, int index, float x, float y, float force, float maxForce) = 0;
};

enum TouchEventCode : int { kTouchBegan = 0, kTouchMoved = 1, kTouchEnded = 2, kTouchCancelled = 3 };

class GLView : public DirectorView {
public:
    // Where touch events go (the director's event dispatcher, installed by the scene layer).
    using TouchDispatcher = std::function<void(int code, const std::vector<Touch*>& touches)>;
    static void setTouchDispatcher(TouchDispatcher dispatcher);

    GLView() = default;
    ~GLView() override;

    static void setGLContextAttrs(const GLContextAttrs& attributes);
    static GLContextAttrs getGLContextAttrs();

    virtual dmath::Size getFrameSize() const { return screenSize_; }
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float) {}
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual int getRetinaFactor() const { return 1; }

    dmath::Size getVisibleSize() const override;
    dmath::Vec2 getVisibleOrigin() const override;
    dmath::Rect getVisibleRect() const;
    void setDesignResolutionSize(float width, float height, int policy);
    dmath::Size getDesignResolutionSize() const override { return designResolutionSize_; }
    dmath::Size getRequestedDesignSize() const { return requestedDesignSize_; }
    void setRequestedDesignSize(dmath::Size size) { requestedDesignSize_ = size; }
    int getResolutionPolicy() const { return resolutionPolicy_; }
    const dmath::Rect& getViewPortRect() const { return viewPortRect_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setNotUpdateChangedFrameSize(bool on) { notUpdateChangedFrameSize_ = on; }
    bool isNotUpdateChangedFrameSize() const { return notUpdateChangedFrameSize_; }
    void updateDesignResolutionSize();

    void setViewPortInPoints(float x, float y, float width, float height) override;
    virtual void setScissorInPoints(float x, float y, float width, float height);
    bool isScissorEnabled() const;
    // Blocks the game thread until the render thread read the scissor box.
    virtual dmath::Rect getScissorRect() const;

    void setViewName(const std::string& name) { viewName_ = name; }
    const std::string& getViewName() const { return viewName_; }

    // Posts makeContextCurrent to the render thread's flush queue and waits for it.
    void makeContextCurrentOnRenderThread(bool current);

    void setTouchFilterCallback(std::shared_ptr<TouchFilter> filter) { touchFilter_ = std::move(filter); }
    void setTouchForceFilterCallback(std::shared_ptr<TouchFilter> filter) { touchForceFilter_ = std::move(filter); }
    void clearTouchFilters() override;

    // Raw touches: platform ids and frame-pixel points with the origin top left.
    void handleTouchesBegin(int count, const int* ids, const std::uint8_t* modes, const float* xs, const float* ys);
    void handleTouchesBegin(int count, const int* ids, const float* xs, const float* ys);
    void handleTouchesMove(int count, const int* ids, const float* xs, const float* ys, const float* forces,
                           const float* maxForces);
    void handleTouchesMove(int count, const int* ids, const float* xs, const float* ys);
    void handleTouchesEnd(int count, const int* ids, const float* xs, const float* ys);
    void handleTouchesCancel(int count, const int* ids, const float* xs, const float* ys);
    // A touch made up by a script, at a GL point (origin bottom left, design points).
    void sendSimulateTouchEvent(std::uint8_t type, unsigned id, float x, float y);

protected:
    dmath::Vec2 toDesign(float x, float y) const;
    static void postScissor(int x, int y, int width, int height);
    // The GL scissor box read on the render thread; the game thread waits (logged as a warning).
    static std::array<float, 4> readScissorBox(const char* who);
    // Runs both filters; a filter without an answer leaves keep unchanged.
    bool filterTouch(int phase, int index, float x, float y, float force, float maxForce);
    void handleTouchesOfEndOrCancel(int code, int count, const int* ids, const float* xs, const float* ys);
    void dispatchTouches(int code, const std::vector<Touch*>& touches);
    void simulateEnd(int code, int id, float frameX, float frameY);

    dmath::Size screenSize_;
    dmath::Size designResolutionSize_;
    dmath::Size requestedDesignSize_;
    dmath::Rect viewPortRect_;
    std::string viewName_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    int resolutionPolicy_ = kUnknownPolicy;
    bool notUpdateChangedFrameSize_ = false;
    std::shared_ptr<TouchFilter> touchFilter_;
    std::shared_ptr<TouchFilter> touchForceFilter_;
};

}  // namespace engine
