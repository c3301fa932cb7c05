#pragma once
// A cube-map texture made of six face images (positive X, negative X, positive Y, negative Y,
// positive Z, negative Z). The faces are decoded and uploaded by the render-thread twin; the
// game side keeps only the paths. A cube can also make its dual-paraboloid radiance map.
#include <array>
#include <string>
#include <vector>

#include "engine/renderer/Texture2D.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

using CubeFacePaths = std::array<std::string, 6>;

class TextureCubeProxy : public Texture2DProxy {
public:
    // Decodes the faces in order and uploads each one that decoded as RGBA8888 or RGB888 to
    // its face; the others stay empty.
    void loadFaces(const CubeFacePaths& paths);
    // Sets the four parameters on the cube target (the cube is bound on unit 0 meanwhile).
    void setTexParameters(TexParams& params) override;
};

class TextureCube : public Texture2D {
public:
    static TextureCube* create(const CubeFacePaths& paths);
    bool init(const CubeFacePaths& paths);
    // A new texture of size x 2 size pixels (RGB565, `levels` mip levels) that the render
    // thread fills with this cube's radiance map; it ends failed when that fails.
    Texture2D* genDualParaboloid(int size, int levels, bool roughness);
    const std::vector<std::string>& getImagePaths() const { return imagePaths_; }
    TextureCubeProxy* getCubeProxy() const { return static_cast<TextureCubeProxy*>(getProxy()); }

protected:
    Texture2DProxy* newProxy() override { return new TextureCubeProxy(); }

private:
    std::vector<std::string> imagePaths_;
};

// Render thread: the decoded image of a face (whatever its load result), or null with one
// "ERROR_RES" line when the path does not resolve.
Image* createImage(const std::string& path);

}  // namespace engine
