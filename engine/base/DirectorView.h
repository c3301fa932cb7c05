#pragma once
// What the director needs of its window view; the window layer implements it.
#include "engine/base/DirectorMath.h"
#include "engine/base/Ref.h"

namespace engine {

class DirectorView : public Ref {
public:
    // Game thread: window messages and input callbacks.
    virtual void pollEvents() = 0;
    // The calling thread takes (true) or gives up (false) the GL context; answers glGetError.
    virtual int makeContextCurrent(bool current) = 0;
    // Render thread: presents the back buffer.
    virtual void swapBuffers() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual bool windowShouldClose() = 0;
    // Closes the window (or gives up the embedded context) and releases the view.
    virtual void end() = 0;
    virtual dmath::Size getDesignResolutionSize() const = 0;
    virtual dmath::Size getVisibleSize() const = 0;
    virtual dmath::Vec2 getVisibleOrigin() const = 0;
    virtual void setViewPortInPoints(float x, float y, float width, float height) = 0;
    // Drops the scripts' touch filters.
    virtual void clearTouchFilters() = 0;
};

}  // namespace engine
