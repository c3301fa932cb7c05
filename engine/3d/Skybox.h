#pragma once
// A sky around the camera: a cube on the far plane drawn with a cube texture (mode 0) or its
// dual-paraboloid radiance map (mode 1), which materials can also take for their lighting. The
// procedural sky paints its panorama on the render thread and turns it into that map.
#include <cstdint>

#include "engine/2d/Node.h"
#include "engine/3d/ProceduralSky.h"
#include "engine/base/Fence.h"
#include "engine/renderer/TextureCube.h"

namespace engine {

class SkyboxProxy;

class Skybox : public Node {
public:
    // Where a sky starts in the draw order: before whatever else its camera draws, which its
    // cube, without a depth test, would otherwise cover.
    static constexpr float kBehindTheScene = -10000;

    Skybox() { globalZOrder_ = kBehindTheScene; }
    static Skybox* create(const CubeFacePaths& paths);
    static Skybox* create();
    ~Skybox() override;
    bool init() override;
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    bool initProxy();
    void setTexture(TextureCube* texture);
    void setDepthTest(bool on);
    // Mode 1 only with a radiance map; the texture of the mode is bound again at every change.
    void setRenderMode(std::uint8_t mode);
    bool genRadianceMap(int size, int levels, bool roughness);
    void draw(const Mat4& transform, std::uint32_t flags) override;

    TextureCube* getTexture() const { return texture_; }
    Texture2D* getRadianceMap() const { return radianceMap_; }
    bool getDepthTest() const { return depthTest_; }
    SkyboxProxy* getProxy() const { return proxy_; }

protected:
    void replaceRadianceMap(Texture2D* map);
    SkyboxProxy* proxy_ = nullptr;

private:
    RenderFence fence_;
    TextureCube* texture_ = nullptr;
    Texture2D* radianceMap_ = nullptr;
    bool depthTest_ = false;
};

class ProceduralSkybox : public Skybox {
public:
    static ProceduralSkybox* create();
    // False for sizes below 4 and without a twin; the map ends failed when the render thread
    // cannot paint or convert the panorama.
    bool initSky(int size, int levels, bool roughness);
    ProceduralSkyParams& params() { return params_; }
    void setSunParams(float elevation, float azimuth, float sunSize, float haloSize);

private:
    ProceduralSkyParams params_;
};

}  // namespace engine
