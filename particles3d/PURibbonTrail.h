#pragma once
// A billboard chain whose chains follow moving points: each chain grows a new element once its
// point has moved an element's length (the trail length over the elements per chain) from the
// last one and otherwise drags its newest element along; the full ring drops the oldest. With
// time every element's colour and width change by their chain's rates, down to 0.
// Game thread.
#include <vector>

#include "particles3d/PUBillboardChain.h"

namespace engine {

class PURibbonTrail : public PUBillboardChain {
public:
    PURibbonTrail(const std::string& textureFile, std::uint32_t chains, std::uint32_t maxElements, float length);

    void setMaxChainElements(std::uint32_t count) override;
    void setNumberOfChains(std::uint32_t count) override;
    // Also forgets the point the chain followed.
    void clearChain(std::uint32_t chain) override;

    void setTrailLength(float length);
    float getTrailLength() const { return trailLength_; }
    void setInitialColour(std::uint32_t chain, const Vec4& colour);
    void setColourChange(std::uint32_t chain, const Vec4& perSecond);
    void setInitialWidth(std::uint32_t chain, float width);
    void setWidthChange(std::uint32_t chain, float perSecond);

    // The chain follows its point to this position.
    void follow(std::uint32_t chain, Vec3 position);
    // Colours and widths of every element change by dt seconds of their rates.
    void timeUpdate(float dt);

private:
    struct ChainLook {
        Vec4 initialColour{1, 1, 1, 1};
        Vec4 colourChange{0, 0, 0, 0};
        float initialWidth = 10;
        float widthChange = 0;
        float travelled = 0;  // along the chain, for its texture coordinate
    };
    void resizeLooks();
    float elementLength() const;

    float trailLength_;
    std::vector<ChainLook> looks_;
};

}  // namespace engine
