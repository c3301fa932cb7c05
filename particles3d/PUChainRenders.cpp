/*
 * Draws particles as chains, either a ribbon trail following each particle or a beam from the
 * system's origin to it. A visible render builds the chain object if there is none, matches living
 * particles to chain numbers through PUParticleChains, clears the freed chains, then updates and
 * draws. The number of chains is the particle quota at the time the object was built. The trail's
 * chains are cleared only once their particle is gone, while the beam's are refilled in each
 * render.
 */
#include "particles3d/PUChainRenders.h"

#include "engine/base/Director.h"
#include "engine/base/Random.h"
#include "particles3d/PUBillboardChain.h"
#include "particles3d/PURibbonTrail.h"
#include "particles3d/ParticleSystem3D.h"

#include <unordered_set>

namespace engine {

namespace {

float unitRandom() { return float(rand15()) / kRandMax; }

// What every chain renderer hands its chain before it draws.
void forwardSettings(PUBillboardChain& chain, std::uint32_t depthKey, float globalZ, std::uint16_t renderFlags) {
    chain.setDrawOrderKey(depthKey);
    chain.setGlobalZOrder(globalZ);
    // enableRenderFlag only adds bits, so without this clearing the flags of earlier frames would
    // stay set.
    chain.disableRenderFlag(0xFF);
    chain.enableRenderFlag(std::uint8_t(renderFlags));
}

template <class Kind>
Kind* createChainRender(const std::string& textureFile) {
    auto* render = new Kind(textureFile);
    render->initProxy();
    render->autorelease();
    return render;
}

}  // namespace

// --- chains of particles ---

void PUParticleChains::reset(std::uint32_t chains) {
    chains_.clear();
    free_.clear();
    // Pushed in descending order because assign takes from the back: for 3 chains the list is 2,
    // 1, 0 and chain 0 goes out first.
    for (std::uint32_t c = chains; c-- > 0;) free_.push_back(c);
}

// Matches particles to chains by address. Chains of particles no longer alive are freed first, so
// the same call can hand them out again and a chain may be in both lists: with one chain, if A is
// gone and B is new, released and taken both hold 0. Callers therefore have to handle released
// before taken.
void PUParticleChains::assign(const std::vector<PUParticle3D*>& alive, std::vector<std::uint32_t>& released,
                              std::vector<std::uint32_t>& taken) {
    released.clear();
    taken.clear();
    const std::unordered_set<const PUParticle3D*> living(alive.begin(), alive.end());
    for (auto it = chains_.begin(); it != chains_.end();) {
        if (living.count(it->first)) {
            ++it;
            continue;
        }
        released.push_back(it->second);
        free_.push_back(it->second);
        it = chains_.erase(it);
    }
    for (const PUParticle3D* p : alive) {
        // A particle that finds no free chain gets kNone from chainOf and is tried again at the
        // next call.
        if (chains_.count(p) || free_.empty()) continue;
        chains_[p] = free_.back();
        taken.push_back(free_.back());
        free_.pop_back();
    }
}

std::uint32_t PUParticleChains::chainOf(const PUParticle3D* particle) const {
    auto it = chains_.find(particle);
    return it == chains_.end() ? kNone : it->second;
}

// --- ribbon trail ---

PURibbonTrailRender* PURibbonTrailRender::create(const std::string& textureFile) {
    return createChainRender<PURibbonTrailRender>(textureFile);
}

PURibbonTrailRender::PURibbonTrailRender(std::string textureFile) : textureFile_(std::move(textureFile)) {}

PURibbonTrailRender::~PURibbonTrailRender() = default;

void PURibbonTrailRender::prepare() {
    // While a trail exists this does nothing, so a changed quota, element count or length takes
    // effect here only after unprepare.
    if (trail_ || !particleSystem_) return;
    quota_ = particleSystem_->getParticleQuota();
    trail_ = std::make_unique<PURibbonTrail>(textureFile_, quota_, maxChainElements_, trailLength_);
    trail_->setUseVertexColours(useVertexColours_);
    trail_->setDepthTest(depthTest_);
    trail_->setDepthWrite(depthWrite_);
    chains_.reset(quota_);
}

void PURibbonTrailRender::unprepare() { trail_.reset(); }

void PURibbonTrailRender::render(const Mat4& transform, ParticleSystem3D* system) {
    if (!visible_) return;
    particleSystem_ = system;
    prepare();
    if (!trail_) return;
    forwardSettings(*trail_, depthKey_, globalZOrder_, renderFlags_);
    trail_->setCheckAABBVisible(checkAABBVisible_);
    const std::vector<PUParticle3D*>& alive = system->getParticlePool().active();
    std::vector<std::uint32_t> released, taken;
    chains_.assign(alive, released, taken);
    // Clearing comes before the set-up below, since a chain can be freed and taken in one frame
    // and must not keep the old particle's points.
    for (std::uint32_t c : released) trail_->clearChain(c);
    for (std::uint32_t c : taken) {
        const Vec4 colour = randomInitialColour_ ? Vec4{unitRandom(), unitRandom(), unitRandom(), 1} : initialColour_;
        trail_->setInitialColour(c, colour);
        trail_->setColourChange(c, colourChange_);
        trail_->setInitialWidth(c, trailWidth_);
    }
    trail_->timeUpdate(Director::getInstance()->getFrameDeltaTime());
    for (const PUParticle3D* p : alive) {
        const std::uint32_t c = chains_.chainOf(p);
        if (c != PUParticleChains::kNone) trail_->follow(c, p->position);
    }
    trail_->render(transform, system->getBlendFunc(), system->isOpacityModifyRGB(), drawLate_);
}

PURender* PURibbonTrailRender::clone() {
    PURibbonTrailRender* copy = create(textureFile_);
    copyAttributesTo(copy);
    copy->setRenderType(renderType_);
    copy->useVertexColours_ = useVertexColours_;
    copy->maxChainElements_ = maxChainElements_;
    copy->trailLength_ = trailLength_;
    copy->trailWidth_ = trailWidth_;
    copy->randomInitialColour_ = randomInitialColour_;
    copy->initialColour_ = initialColour_;
    copy->colourChange_ = colourChange_;
    return copy;
}

// --- beam ---

PUBeamRender* PUBeamRender::create(const std::string& textureFile) {
    return createChainRender<PUBeamRender>(textureFile);
}

PUBeamRender::PUBeamRender(std::string textureFile) : textureFile_(std::move(textureFile)) { autoRotate_ = true; }

PUBeamRender::~PUBeamRender() = default;

void PUBeamRender::prepare() {
    if (chain_ || !particleSystem_) return;
    quota_ = particleSystem_->getParticleQuota();
    chain_ = std::make_unique<PUBillboardChain>(textureFile_, quota_);
    // A beam has segments_ + 1 points. A smaller ring would drop the oldest, which is the end at
    // the origin.
    chain_->setMaxChainElements(std::max(maxChainElements_, segments_ + 1));
    chain_->setTextureCoordDirection(texCoordDirection_);
    chain_->setDepthTest(depthTest_);
    chain_->setDepthWrite(depthWrite_);
    bends_.assign(std::size_t(quota_) * (segments_ + 1), Vec3{});
    chains_.reset(quota_);
    sinceUpdate_ = updateInterval_;  // bends from the first frame on
}

void PUBeamRender::unprepare() { chain_.reset(); }

// Gives each chain new offsets, every axis within deviation_ of 0: a random 0.75 becomes 0.5, and
// a deviation of 10 makes that 5. The first and last point of a chain get no offset, which keeps
// the beam attached at both ends. bends_ holds the chains one after another, segments_ + 1 entries
// each.
void PUBeamRender::moveBends() {
    for (std::size_t i = 0; i < bends_.size(); ++i) {
        const std::size_t k = i % (segments_ + 1);
        bends_[i] = (k == 0 || k == segments_)
                        ? Vec3{}
                        : Vec3{unitRandom() * 2 - 1, unitRandom() * 2 - 1, unitRandom() * 2 - 1} * deviation_;
    }
}

void PUBeamRender::render(const Mat4& transform, ParticleSystem3D* system) {
    if (!visible_) return;
    particleSystem_ = system;
    prepare();
    if (!chain_) return;
    forwardSettings(*chain_, depthKey_, globalZOrder_, renderFlags_);
    sinceUpdate_ += Director::getInstance()->getFrameDeltaTime();
    if (sinceUpdate_ >= updateInterval_) {
        // The overshoot is dropped, not carried over: at 0.04 s a frame and an interval of 0.1 the
        // bends move every third frame.
        sinceUpdate_ = 0;
        moveBends();
    }
    const std::vector<PUParticle3D*>& alive = system->getParticlePool().active();
    std::vector<std::uint32_t> released, taken;
    chains_.assign(alive, released, taken);
    // The taken list needs no handling, because each living particle's chain is cleared and
    // refilled below.
    for (std::uint32_t c : released) chain_->clearChain(c);
    // The beam runs from the system's origin to the particle, its inner points bent.
    const Vec3 origin{transform.m[12], transform.m[13], transform.m[14]};
    for (const PUParticle3D* p : alive) {
        const std::uint32_t c = chains_.chainOf(p);
        if (c == PUParticleChains::kNone) continue;
        chain_->clearChain(c);
        for (std::uint32_t k = 0; k <= segments_; ++k) {
            const float t = float(k) / segments_;
            PUBillboardChain::Element e;
            // With 4 segments and a particle 8 units from the origin, k = 1 gives t = 0.25, a
            // point 2 units along before its bend. Point 0 goes in first, so the particle's end is
            // the newest element.
            e.position = origin + (p->position - origin) * t + bends_[std::size_t(c) * (segments_ + 1) + k];
            e.width = p->width;
            e.texCoord = t;
            e.colour = p->color;
            chain_->addChainElement(c, e);
        }
    }
    chain_->render(transform, system->getBlendFunc(), system->isOpacityModifyRGB(), drawLate_);
}

// The chain, bends and assignments are not copied; the copy builds its own at its first visible
// render.
PURender* PUBeamRender::clone() {
    PUBeamRender* copy = create(textureFile_);
    copyAttributesTo(copy);
    copy->setRenderType(renderType_);
    copy->maxChainElements_ = maxChainElements_;
    copy->updateInterval_ = updateInterval_;
    copy->deviation_ = deviation_;
    copy->segments_ = segments_;
    copy->texCoordDirection_ = texCoordDirection_;
    return copy;
}

}  // namespace engine
