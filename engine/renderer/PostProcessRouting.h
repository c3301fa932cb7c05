#pragma once
// What render-thread twins reach of the post-processing chain, which lives above this layer and
// installs itself here: the enabled effects, the passes that take commands, and the refraction
// pass's uniforms. Without an installed chain nothing is enabled. Render thread only.
#include <cstdint>

namespace engine {

class GLProgramState;
class RenderCommand;
class Texture2DProxy;

// A twin the refraction pass draws: the pass switches it between its plain and refracting
// forms around its draws.
struct RefractionClient {
    Texture2DProxy* overrideTexture = nullptr;
    bool refractionMark = false;
    bool refractionActive = false;
};

class PostProcessRouting {
public:
    static constexpr int kBloomSlot = 0, kRefractionSlot = 4;
    static constexpr std::uint8_t kBloomBit = 0x01, kRefractionBit = 0x10;

    virtual ~PostProcessRouting() = default;
    virtual std::uint8_t enabledFlags() const = 0;
    // False when the slot holds no effect.
    virtual bool addCommand(int slot, RenderCommand* command) = 0;
    // Drawn into the bloom pass's depth before its glowing commands, hiding the glow behind it.
    virtual bool addBloomOccluder(RenderCommand*) { return false; }
    // Kept until the refraction pass has drawn this frame's commands.
    virtual void addRefractionClient(RefractionClient* client) = 0;
    // u_bgTex, u_offset and u_scheme of the refraction pass.
    virtual void setRefractionUniforms(GLProgramState* state) = 0;

    // Null until a chain installs itself; a test installs a stand-in and puts back what it found.
    static PostProcessRouting* get() { return s_routing; }
    static void install(PostProcessRouting* routing) { s_routing = routing; }

private:
    static inline PostProcessRouting* s_routing = nullptr;
};

}  // namespace engine
