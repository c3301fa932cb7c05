#pragma once
// The render-thread twin of a sky box: the cube's buffers, the program state of its mode, the
// texture it shows and the command that draws it behind the scene. Render thread only.
#include <array>
#include <cstdint>

#include "engine/2d/NodeProxy.h"
#include "engine/kit/Colors.h"
#include "engine/base/DirectorMath.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

class GLProgram;
class Skybox;
class Texture2DProxy;
struct ProceduralSkyParams;

class SkyboxProxy : public NodeProxy {
public:
    // Mode 0 samples the cube texture, mode 1 the dual-paraboloid radiance map.
    static constexpr std::uint8_t kCubeMode = 0;
    static constexpr std::uint8_t kRadianceMode = 1;

    ~SkyboxProxy() override;
    void init();
    bool initShader(std::uint8_t mode);
    // Binds the texture to the sampler of the current mode; it is shown until the next one.
    void bindTexture(Texture2DProxy* texture);
    void draw(float globalZ, const dmath::Mat4& modelView, std::uint32_t flags, Color3B colour, bool depthTest);
    void onDraw(const dmath::Mat4& modelView, Color3B colour, bool depthTest);
    void setLevels(std::uint8_t levels) { levels_ = levels; }
    std::uint8_t getLevels() const { return levels_; }
    std::uint8_t getMode() const { return mode_; }
    Texture2DProxy* getTexture() const { return texture_; }
    CustomCommand& getCommand() { return command_; }
    // Paints the procedural panorama (width x width / 2) into the destination.
    static bool genProceduralSkyTex(Texture2DProxy* destination, int width, const ProceduralSkyParams& params);
    // The program of a mode: mode 0's is shared through the program cache.
    static GLProgram* programFor(std::uint8_t mode);

    Skybox* owner = nullptr;

private:
    void initBuffers();
    void replaceTexture(Texture2DProxy* texture);
    void bindGeometry();

    GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    std::uint8_t levels_ = 1;
    std::uint8_t mode_ = kCubeMode;
    // Retained here too: the game side may let its texture go while the sky still shows it.
    Texture2DProxy* texture_ = nullptr;
    CustomCommand command_;
};

}  // namespace engine
