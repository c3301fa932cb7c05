#pragma once
// The cameras' default viewport in frame pixels, set by the view from its viewport in points.
namespace engine {

struct DefaultViewport {
    int x = 0, y = 0, width = 0, height = 0;
};

void setDefaultViewport(const DefaultViewport& viewport);
DefaultViewport getDefaultViewport();

}  // namespace engine
