#pragma once
// The render-thread twin of a 3D batch node: the instance-matrix and bone-offset buffers, the
// bone palette as uniform rows, the program it draws every mesh with, and the settings the
// node posts. Each draw record queues one mesh command per mesh; with instancing that command
// draws every instance at once. Render thread only, except the constructor.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/DirectorMath.h"
#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

namespace engine {

class GLProgramState;
class MeshCommand;
class MeshProxy;
class Sprite3DBatchNode;
class Texture2DProxy;
class VertexBuffer;

class Sprite3DBatchNodeProxy : public RefProxy {
public:
    // Three uniform rows per palette matrix.
    static constexpr int kMaxPaletteRows = 1020;

    // The settings a node posts; each change marks what must be rebuilt.
    struct Settings {
        std::uint32_t lightMask = 0;
        bool fog = false, alphaTest = false, specular = false;
        float specularIntensity = 1.0f, specularPower = 32.0f;
        Texture2DProxy* specularTexture = nullptr;
        bool castShadowMap = false, castGroundShadow = false;
        float groundHeight = 0;
        std::int16_t shadowOffsetX = 0, shadowOffsetZ = 0;
    };
    // The scene's ground-shadow values, read on the game thread when the cast switch is posted.
    struct GroundShadowScene {
        dmath::Vec4 colour{0.5f, 0.5f, 0.5f, 1.0f};
        Vec3 lightDir{-0.57735027f, -0.57735027f, -0.57735027f};  // normalised
        float height = 0;  // the shadow settings' ground height
    };

    explicit Sprite3DBatchNodeProxy(Sprite3DBatchNode* owner);
    ~Sprite3DBatchNodeProxy() override;

    // The record's buffer replaces the one of its kind (its reference passes to the twin).
    void replaceBuffer(std::uint32_t kind, VertexBuffer* buffer);
    // False, leaving the rows as they were, above kMaxPaletteRows rows.
    bool setPaletteRows(const std::uint8_t* matrices, std::uint32_t count);
    // Two references each, given back when replaced.
    void setMeshProxies(std::vector<MeshProxy*> meshes);
    void draw(const dmath::Mat4& modelView, std::uint32_t flags, int instanceCount, const dmath::Vec4& colour,
              bool lightSetChanged, bool lightDataChanged, std::uint32_t lightCounts);

    void setLightMask(std::uint32_t mask);
    void enableFog(bool on);
    void enableAlphaTest(bool on);
    void enableSpecular(bool on, float intensity, float power, Texture2DProxy* texture);
    // FLT_MIN as height stands for the scene's ground height.
    void setCastShadow(bool shadowMap, bool groundShadow, float height, std::int16_t offsetX, std::int16_t offsetZ,
                       const GroundShadowScene& scene);

    // What a draw record copies in.
    bool useInstancing = false;
    bool animatedProxy = false;
    bool proxyLit = false;
    float globalZ = 0;
    std::uint32_t drawOrderKey = 0;
    Sprite3DBatchNode* ownerNode = nullptr;  // cleared when the node lets the twin go

    const Settings& settings() const { return settings_; }
    GLProgramState* getMainProgramState() const { return mainProgramState_; }
    GLProgramState* getGroundShadowProgramState() const { return groundShadowProgramState_; }
    // How many times the main program was built (rebuilds after setting changes included).
    int getMainProgramBuilds() const { return mainProgramBuilds_; }
    int getPaletteRowCount() const { return static_cast<int>(paletteRows_.size()); }
    const std::vector<dmath::Vec4>& getPaletteRows() const { return paletteRows_; }
    const std::vector<MeshProxy*>& getMeshProxies() const { return meshProxies_; }
    VertexBuffer* getInstanceMatrixBuffer() const { return instanceMatrixBuffer_; }
    VertexBuffer* getBoneOffsetBuffer() const { return boneOffsetBuffer_; }

private:
    void buildMainProgram(MeshProxy& mesh, std::uint32_t lightCounts, bool hasNormal);
    // Every mesh gets a ground-shadow entry with its own copy of the program.
    void buildGroundShadowProgram();
    // The shadow-map program and each mesh's cast command with its own clone of it.
    void buildDepthProgram();
    // What the depth program is built for; a change rebuilds it.
    static constexpr std::uint32_t kDepthInstanced = 1, kDepthTexture = 2, kDepthAnimated = 4, kDepthAlphaTest = 8;
    std::uint32_t depthProgramKey() const;
    // The commands of a mesh; each one's vertex array holds the buffers it last drew with.
    enum CommandKind { kMainCommand, kCastCommand, kGroundShadowCommand, kCommandKinds };
    // Whether the buffers were replaced since the command last asked.
    bool buffersChangedFor(std::size_t mesh, CommandKind kind);
    void removeGroundShadows();
    float groundShadowHeight() const;
    // The batch's own part of a mesh command: instances, bone offsets and the palette.
    void setBatchData(MeshCommand& command, int instanceCount, bool skinned) const;
    void queueGroundShadow(MeshProxy& mesh, Texture2DProxy* diffuse, const dmath::Mat4& modelView, std::uint32_t flags,
                           int instanceCount, bool skinned, bool releaseVAO);
    void releaseMeshProxies();
    // Any changed setting: the main program is rebuilt at the next draw.
    void markMainDirty() { mainDirty_ = true; }

    // The program state a mesh draws with: the main one when instanced, else the mesh's clone.
    GLProgramState* programFor(std::size_t mesh);

    GLProgramState* mainProgramState_ = nullptr;
    GLProgramState* groundShadowProgramState_ = nullptr;
    GLProgramState* depthProgramState_ = nullptr;
    std::uint32_t depthProgramKey_ = 0;  // of the last build
    GroundShadowScene groundScene_;
    std::vector<GLProgramState*> meshStates_;  // beside meshProxies_, each held
    std::vector<std::unique_ptr<MeshCommand>> commands_;  // one per mesh
    VertexBuffer* instanceMatrixBuffer_ = nullptr;
    VertexBuffer* boneOffsetBuffer_ = nullptr;
    std::vector<MeshProxy*> meshProxies_;
    std::vector<dmath::Vec4> paletteRows_;
    Settings settings_;
    bool mainDirty_ = false;
    bool shadowProgramsDirty_ = false;
    // Counts buffer replacements; a caster draws twice a frame, so each command keeps its own count.
    std::uint32_t bufferGeneration_ = 0;
    std::vector<std::uint32_t> buffersSeen_;  // kCommandKinds per mesh
    int mainProgramBuilds_ = 0;
    std::uint32_t lightCounts_ = 0;  // of the last record that gathered the lights
};

}  // namespace engine
