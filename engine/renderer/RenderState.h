#pragma once
// Fixed-function state (blend, cull face, depth test, depth write, depth function, blend
// function, cull side) in state blocks. StateBlock::_glState mirrors what GL holds on the render
// thread; StateBlock::_defaultState is what render code expects between draws. Every change
// compares against _glState and calls GL only where it differs. Render thread only.
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

class Texture2DProxy;

struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ZERO;
    bool operator==(const BlendFunc&) const = default;
};

class RenderState : public RefProxy {
public:
    class StateBlock : public RefProxy {
    public:
        // Enabled and explicit bits.
        static constexpr std::uint32_t kBlend = 0x1;
        static constexpr std::uint32_t kBlendFunc = 0x2;
        static constexpr std::uint32_t kCullFace = 0x4;
        static constexpr std::uint32_t kDepthTest = 0x8;
        static constexpr std::uint32_t kDepthWrite = 0x10;
        static constexpr std::uint32_t kDepthFunc = 0x20;
        static constexpr std::uint32_t kCullFaceSide = 0x40;

        void setBlend(bool on, bool isExplicit = true);
        void setCullFace(bool on, bool isExplicit = true);
        void setDepthTest(bool on, bool isExplicit = true);
        void setDepthWrite(bool on, bool isExplicit = true);
        void setBlendFunc(const BlendFunc& func, bool isExplicit = true);
        void setCullFaceSide(GLenum side, bool isExplicit = true);
        void setDepthFunction(GLenum func, bool isExplicit = true);

        void bind();
        static void applyGLState(std::uint32_t enabledBits, GLenum src, GLenum dst, GLenum cullSide,
                                 GLenum depthFunc);
        static void restoreDefaultState();

        // Copies every value and bit, not the dirty flag.
        void copyValuesFrom(const StateBlock& other);

        bool cullFace = false;
        bool depthTest = true;
        bool depthWrite = false;
        GLenum depthFunction = GL_LESS;
        bool blend = true;
        BlendFunc blendFunc;
        GLenum cullFaceSide = GL_BACK;
        GLenum frontFace = GL_CCW;
        std::uint32_t enabledBits = kBlend | kDepthTest;
        std::uint32_t explicitBits = 0;
        bool dirty = true;

        static StateBlock* _defaultState;
        static StateBlock* _glState;

        // One of the four switches with its enabled bit (and explicit bit when asked).
        void setSwitch(bool& field, std::uint32_t bit, bool on, bool isExplicit);
    };

    RenderState();
    ~RenderState() override;

    static void initialize();
    // A context was made current on a new render thread: the mirror of GL's switches starts
    // again as a new context does.
    static void initializeForNewContext();

    void bind();
    void setTexture(Texture2DProxy* texture);
    Texture2DProxy* getTexture() const { return texture_; }
    void setParent(RenderState* parent) { parent_ = parent; }
    RenderState* getParent() const { return parent_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& getName() const { return name_; }
    StateBlock* getStateBlock() const { return block_; }
    void cloneInto(RenderState* other) const;

private:
    void mergeParentChain();

    StateBlock* block_;
    RenderState* parent_ = nullptr;
    std::string name_;
    Texture2DProxy* texture_ = nullptr;
};

using StateBlock = RenderState::StateBlock;

// Both blocks at once: GL only where _glState differs; the default block takes the value
// without its explicit mark.
void setGLBlend(bool on);
void setGLDepthTest(bool on);
void setGLDepthWrite(bool on);
void setGLCullFace(bool on);
void setGLDepthFunction(GLenum func);
// _glState only (and GL where it differs).
void applyGLBlend(bool on);
void applyGLDepthTest(bool on);
void applyGLDepthWrite(bool on);
void applyGLCullFace(bool on);
void applyGLDepthFunction(GLenum func);

}  // namespace engine
