/*
 * Feeds moving points into the base class's chains and fades what is stored there. follow either
 * adds an element, stamped with its chain's initial colour and width from looks_, or shifts
 * element 0; timeUpdate later changes those stamped copies, not the initial values. looks_ runs
 * parallel to the base's chains, so both must be resized together.
 */
#include "particles3d/PURibbonTrail.h"

#include <algorithm>

namespace engine {

namespace {

// A positive change lowers the value and a negative one raises it, within 0 to 1: 0.5 at 0.2 per
// second for 0.5 seconds gives 0.4.
float fade(float value, float change, float dt) { return std::clamp(value - change * dt, 0.0f, 1.0f); }

}  // namespace

PURibbonTrail::PURibbonTrail(const std::string& textureFile, std::uint32_t chains, std::uint32_t maxElements,
                             float length)
    : PUBillboardChain(textureFile, chains), trailLength_(length) {
    PUBillboardChain::setMaxChainElements(maxElements);
    resizeLooks();
}

// Must run after the base has taken a new chain count. Remaining chains keep their look and new
// ones get the defaults; follow and timeUpdate index looks_ after checking chainCount_ alone.
void PURibbonTrail::resizeLooks() { looks_.resize(chainCount_); }

// A length of 100 over 20 elements gives 5; the test avoids dividing by zero.
float PURibbonTrail::elementLength() const { return maxElementsPerChain_ ? trailLength_ / maxElementsPerChain_ : 0; }

void PURibbonTrail::setMaxChainElements(std::uint32_t count) {
    PUBillboardChain::setMaxChainElements(count);
    for (ChainLook& look : looks_) look.travelled = 0;
}

void PURibbonTrail::setNumberOfChains(std::uint32_t count) {
    PUBillboardChain::setNumberOfChains(count);
    resizeLooks();
}

void PURibbonTrail::clearChain(std::uint32_t chain) {
    PUBillboardChain::clearChain(chain);
    if (chain < looks_.size()) looks_[chain].travelled = 0;
}

void PURibbonTrail::setTrailLength(float length) { trailLength_ = length; }

// Reaches only elements added later; those already in the chain keep their colour.
void PURibbonTrail::setInitialColour(std::uint32_t chain, const Vec4& colour) {
    if (chain < looks_.size()) looks_[chain].initialColour = colour;
}

void PURibbonTrail::setColourChange(std::uint32_t chain, const Vec4& perSecond) {
    if (chain < looks_.size()) looks_[chain].colourChange = perSecond;
}

void PURibbonTrail::setInitialWidth(std::uint32_t chain, float width) {
    if (chain < looks_.size()) looks_[chain].initialWidth = width;
}

void PURibbonTrail::setWidthChange(std::uint32_t chain, float perSecond) {
    if (chain < looks_.size()) looks_[chain].widthChange = perSecond;
}

void PURibbonTrail::follow(std::uint32_t chain, Vec3 position) {
    if (chain >= chainCount_) return;
    ChainLook& look = looks_[chain];
    Element e;
    e.position = position;
    e.width = look.initialWidth;
    e.colour = look.initialColour;
    const std::uint32_t count = getNumChainElements(chain);
    if (count == 0) {
        // A start and a moving end, so the trail draws as soon as the point moves.
        addChainElement(chain, e);
        addChainElement(chain, e);
        return;
    }
    // The newest element is dragged along; past an element's length from the one behind it, it
    // stays and a new one starts.
    const Element behind = count > 1 ? getChainElement(chain, 1) : getChainElement(chain, 0);
    const Vec3 step = position - behind.position;
    const float length = elementLength();
    // Compares squares, which needs no root: with an element length of 5, a step of 6 (36 > 25)
    // adds an element and a step of 3 drags the head.
    if (step.dot(step) > length * length) {
        look.travelled += step.length();
        e.texCoord = trailLength_ > 0 ? look.travelled / trailLength_ : 0;
        addChainElement(chain, e);
    } else {
        // The head is read back first so that only its position changes and its faded colour,
        // width and texture coordinate survive.
        Element head = getChainElement(chain, 0);
        head.position = position;
        updateChainElement(chain, 0, head);
    }
}

void PURibbonTrail::timeUpdate(float dt) {
    if (dt <= 0) return;
    for (std::uint32_t c = 0; c < chainCount_; ++c) {
        const ChainLook& look = looks_[c];
        if (look.colourChange == Vec4{} && look.widthChange == 0) continue;
        const std::uint32_t count = getNumChainElements(c);
        for (std::uint32_t i = 0; i < count; ++i) {
            Element e = getChainElement(c, i);
            e.colour = {fade(e.colour.x, look.colourChange.x, dt), fade(e.colour.y, look.colourChange.y, dt),
                        fade(e.colour.z, look.colourChange.z, dt), fade(e.colour.w, look.colourChange.w, dt)};
            // Width stops at 0 but has no upper limit under a negative rate.
            e.width = std::max(0.0f, e.width - look.widthChange * dt);
            updateChainElement(c, i, e);
        }
    }
}

}  // namespace engine
