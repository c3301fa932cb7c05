#pragma once
// The render-thread twin of a sprite: its copy of the quad and the triangles over it, the
// texture twin, the program state and its own triangles command. Render thread only; the
// sprite reaches it through records 17 and 97 and posted tasks.
#include <memory>
#include <string>

#include "engine/2d/NodeProxy.h"
#include "engine/2d/PolygonInfo.h"
#include "engine/2d/SpriteColor.h"
#include "engine/2d/SpriteRecords.h"
#include "engine/renderer/TrianglesCommand.h"

namespace engine {

class Sprite;
class Texture2DProxy;

class SpriteProxy : public NodeProxy {
public:
    ~SpriteProxy() override;
    // Retains the new texture twin and releases the old; the path is kept for error lines so
    // the render thread never reads the sprite.
    virtual void setTextureProxy(Texture2DProxy* texture, std::string texturePath);
    Texture2DProxy* getTextureProxy() const { return textureProxy_; }
    const std::string& getTexturePath() const { return texturePath_; }
    // The triangles point at the twin's own quad (indices 0, 1, 2, 3, 2, 1), marked changed.
    void rebuildTriangles();
    // The ETC or plain position-texture-colour program, by the texture twin.
    void updateProgram();
    void setQuad(const SpriteQuad& quad);
    const SpriteQuad& quad() const { return quad_; }

    // The twin's copy of the sprite's gradient, made by the first gradient task.
    void enableGradient(bool enable);
    void setGradient(const GradualChangeColor& gradient);
    // The corners from the sprite's coloured quad, when the twin has a gradient.
    void setGradientCorners(const SpriteQuad& quad);
    const GradualChangeColor* gradient() const { return gradient_.get(); }

    // The render-thread copy of a polygon sprite's triangles (empty for a quad sprite).
    PolygonInfo& polygon() { return polygon_; }
    // The triangles follow the polygon when there is one, else the quad.
    void selectTriangles();
    Triangles& triangles() { return triangles_; }
    TrianglesCommand& command() { return command_; }

private:
    void pointTrianglesAtQuad();

    // A frame's draw of an unchanged twin reads the first line, the polygon's count and the
    // command's frame fields; the quad and the path only when they change or fail.
    Texture2DProxy* textureProxy_ = nullptr;
    Triangles triangles_;
    std::unique_ptr<GradualChangeColor> gradient_;
    PolygonInfo polygon_;
    TrianglesCommand command_;
    SpriteQuad quad_{};
    std::string texturePath_;

public:
    // Back link to the sprite, cleared by the render thread when the twin is released. Only
    // compared against null here, never followed.
    Sprite* sprite = nullptr;
};

// Render thread: installs the handlers of ids 17 and 97 (added by addSceneGraphCommandHandlers).
void installSpriteCommandHandlers();

}  // namespace engine
