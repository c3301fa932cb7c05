#pragma once
// The renderers that draw through billboard chains, one chain per alive particle: the ribbon
// trail, whose chains follow their particles and fade, and the beam, a jagged line from the
// system's origin to each particle whose bends move every update interval. They hand their
// draw-order key, global Z order and render flags to their chains (the ribbon trail its
// bounding-box check too) and draw with the system's blend function. Game thread.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "particles3d/PURender.h"

namespace engine {

class PUBillboardChain;
class PURibbonTrail;
struct PUParticle3D;

// Chains handed to alive particles and taken back when they die.
class PUParticleChains {
public:
    void reset(std::uint32_t chains);
    // The chains of the particles now alive; `released` gets those whose particles died.
    void assign(const std::vector<PUParticle3D*>& alive, std::vector<std::uint32_t>& released,
                std::vector<std::uint32_t>& taken);
    // The particle's chain, or kNone when every chain is in use.
    std::uint32_t chainOf(const PUParticle3D* particle) const;
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

private:
    std::unordered_map<const PUParticle3D*, std::uint32_t> chains_;
    std::vector<std::uint32_t> free_;
};

class PURibbonTrailRender : public PURender {
public:
    static PURibbonTrailRender* create(const std::string& textureFile = "");
    explicit PURibbonTrailRender(std::string textureFile);
    ~PURibbonTrailRender() override;

    void render(const Mat4& transform, ParticleSystem3D* system) override;
    void prepare() override;
    void unprepare() override;
    PURender* clone() override;

    void setUseVertexColours(bool use) { useVertexColours_ = use; }
    void setMaxChainElements(std::uint32_t count) { maxChainElements_ = count; }
    void setTrailLength(float length) { trailLength_ = length; }
    void setTrailWidth(float width) { trailWidth_ = width; }
    void setRandomInitialColour(bool random) { randomInitialColour_ = random; }
    void setInitialColour(const Vec4& colour) { initialColour_ = colour; }
    void setColourChange(const Vec4& perSecond) { colourChange_ = perSecond; }
    PURibbonTrail* getTrail() const { return trail_.get(); }

private:
    bool useVertexColours_ = true;
    std::uint32_t maxChainElements_ = 10;
    float trailLength_ = 400;
    float trailWidth_ = 5;
    bool randomInitialColour_ = true;
    Vec4 initialColour_{1, 1, 1, 1};
    Vec4 colourChange_{0.5f, 0.5f, 0.5f, 0.5f};
    std::string textureFile_;
    std::uint32_t quota_ = 0;
    std::unique_ptr<PURibbonTrail> trail_;
    PUParticleChains chains_;
};

class PUBeamRender : public PURender {
public:
    static PUBeamRender* create(const std::string& textureFile = "");
    explicit PUBeamRender(std::string textureFile);
    ~PUBeamRender() override;

    void render(const Mat4& transform, ParticleSystem3D* system) override;
    void prepare() override;
    void unprepare() override;
    PURender* clone() override;

    void setMaxChainElements(std::uint32_t count) { maxChainElements_ = count; }
    void setUpdateInterval(float seconds) { updateInterval_ = seconds; }
    void setDeviation(float deviation) { deviation_ = deviation; }
    // Bends between the origin and the particle, at least 1.
    void setNumberOfSegments(std::uint32_t count) { segments_ = count ? count : 1; }
        void setTexCoordDirection(int direction) { texCoordDirection_ = direction; }
    PUBillboardChain* getChain() const { return chain_.get(); }

private:
    // New offsets of every inner bend, within the deviation.
    void moveBends();

    std::uint32_t maxChainElements_ = 10;
    float updateInterval_ = 0.1f;
    float deviation_ = 300;
    std::uint32_t segments_ = 2;
    int texCoordDirection_ = 0;
    std::string textureFile_;
    std::uint32_t quota_ = 0;
    float sinceUpdate_ = 0;
    std::vector<Vec3> bends_;  // quota x (segments + 1), the ends at 0
    std::unique_ptr<PUBillboardChain> chain_;
    PUParticleChains chains_;
};

}  // namespace engine
