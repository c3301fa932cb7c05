#pragma once
// One unit of drawing handed to the render queues: its global Z picks the queue list, its 3D,
// transparent and overlay flags refine that, and its depth (an unsigned key compared as an
// integer) orders the 3D and overlay lists. Render thread only; not reference counted.
#include <cstdint>

#include "engine/base/DirectorMath.h"

namespace engine {

class RenderCommand {
public:
    enum class Type : int {
        Unknown = 0,
        Custom = 2,
        Batch = 3,
        Group = 4,
        Mesh = 5,
        Primitive = 6,
        Triangles = 7,
    };
    // Node visit flags read by init.
    static constexpr std::uint32_t kFlag3D = 0x10;
    static constexpr std::uint32_t kFlagOverlay = 0x20;

    RenderCommand() = default;
    RenderCommand(const RenderCommand&) = delete;
    RenderCommand& operator=(const RenderCommand&) = delete;
    virtual ~RenderCommand() = default;
    virtual std::uint32_t getMaterialID() const { return 0; }

    // The overlay flag, once set, is never cleared by init.
    void init(float globalZ, const dmath::Mat4& modelView, std::uint32_t flags);
    void setStencilBufferFlag(std::uint8_t flag);

    Type getType() const { return type_; }
    float getGlobalOrder() const { return globalZ_; }
    std::uint32_t getDepth() const { return depth_; }
    void setDepth(std::uint32_t depth) { depth_ = depth; }
    std::uint8_t getStencilBufferFlag() const { return stencilFlag_; }
    bool isTransparent() const { return transparent_; }
    void setTransparent(bool on) { transparent_ = on; }
    bool isSkipBatching() const { return skipBatching_; }
    void setSkipBatching(bool on) { skipBatching_ = on; }
    bool is3D() const { return is3D_; }
    void set3D(bool on) { is3D_ = on; }
    bool isOverlay() const { return overlay_; }

protected:
    explicit RenderCommand(Type type) : type_(type) {}

    Type type_ = Type::Unknown;
    float globalZ_ = 0;
    std::uint32_t depth_ = 0;
    std::uint8_t stencilFlag_ = 0;
    bool transparent_ = true;
    bool skipBatching_ = false;
    bool is3D_ = false;
    bool overlay_ = false;
    bool materialIdDirty_ = false;
};

// Commands the queues run through their own execute (custom, batch and primitive commands).
class ExecutableCommand : public RenderCommand {
public:
    virtual void execute() = 0;

protected:
    explicit ExecutableCommand(Type type) : RenderCommand(type) {}
};

}  // namespace engine

namespace engine {

// What the queues need of a mesh command: one state set-up per run of equal material ids.
class MeshBatchCommand : public RenderCommand {
public:
    virtual void preBatchDraw() = 0;
    virtual void batchDraw() = 0;
    // restoreDefault: the default state block is restored as well.
    virtual void postBatchDraw(bool restoreDefault) = 0;
    virtual void execute() = 0;

protected:
    MeshBatchCommand() : RenderCommand(Type::Mesh) {}
};

}  // namespace engine
