/*
 * Runs the actions a set's animations are built from; the work happens in update, on the node held
 * in target_. Some reach the COneAnim behind the node through its user data and pass an event on,
 * others cast the node to the class they drive and return when the cast fails. The HSL actions
 * work in two steps: startWithTarget settles through HSLTarget where the values go, and update
 * asks it again for the sprite, because a texture may arrive in between.
 */
#include "animsetnode/AnimNodeActions.h"

#include <cmath>

#include "animsetnode/AnimPicture.h"
#include "animsetnode/AnimSet.h"
#include "animsetnode/AnimSprites.h"
#include "effects/Effect3D.h"
#include "animsetnode/OneAnim.h"
#include "particles2d/ParticleSystemQuad.h"
#include "spinenode/SpineAnimation.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/Sprite3D.h"
#include "spritex/AdvanceSprite.h"
#include "spritex/ShaderSprite.h"

namespace engine::extension {

namespace {
// The cast is unchecked, so the user data of a target must be null or point to a COneAnim.
COneAnim* animOf(Node* target) { return target ? static_cast<COneAnim*>(target->getUserData()) : nullptr; }

bool hasTexture(const ShaderSprite* sprite) { return sprite && sprite->getTexture(); }
}  // namespace

void ActionEnd::update(float) {
    if (COneAnim* anim = animOf(target_)) anim->onAnimEnd();
}

void AnimEnd::update(float) {
    COneAnim* anim = animOf(target_);
    if (CAnimSet* set = anim ? anim->getOwner() : nullptr) set->onActionEnd();
}

void KeyFrame::update(float) {
    if (COneAnim* anim = animOf(target_)) anim->onKeyFrame(name_);
}

// The frame name is worked out once here; the whole source is kept so that clone can build an
// equal action.
Picture::Picture(const Source& source) : source_(source) {
    frameName_ = frameNameOf(source_.path, source_.fullPath);
}

void Picture::update(float) {
    if (!target_) return;
    setSpritePicture(target_, frameName_, source_.path, source_.sheets, source_.async, source_.blend);
    // Needed after a picture that was set at once, since setSpritePicture uses the blend only for
    // pictures that arrive later.
    applyBlendData(target_, source_.blend);
}

void PlayAnimSet::update(float) {
    auto* set = dynamic_cast<CAnimSet*>(target_);
    if (!set) return;
    // Mode 1 without a state name plays the set through playAnim instead of choosing a state;
    // modes other than 0 and 1 do nothing.
    if (mode_ == 0) set->pauseAnim();
    else if (mode_ == 1 && !state_.empty()) set->setAnim(state_, false);
    else if (mode_ == 1) set->playAnim(false, false);
}

void PlayAdvance::update(float) {
    auto* sprite = dynamic_cast<AdvanceSprite*>(target_);
    if (!sprite) return;
    sprite->playAnimation(name_, value_, nullptr);
    applyBlendData(sprite, blend_);
}

void PlaySpine::update(float) {
    auto* spine = dynamic_cast<spine::SpineAnimation*>(target_);
    if (!spine) return;
    if (pose_ == 0 || pose_ == 1) spine->setSetupToFirstFramePose(pose_ == 1);
    spine->setAnimation(0, name_, loop_);
}

void ParticleSwitch::update(float) {
    auto* system = dynamic_cast<ParticleSystemQuad*>(target_);
    if (!system) return;
    if (mode_ == 0 || mode_ == 3) system->stopSystem(mode_ == 3);
    else if (mode_ == 1) system->resumeSystem();
    else system->resetSystem();
}

void ChgEffect3D::update(float) {
    auto* effect = dynamic_cast<Eff3D::Effect3D*>(target_);
    if (!effect) return;
    const Settings& s = settings_;
    // Values other than -1 and 1 switch off, so 2 disables just as 0 does.
    if (s.enabled != -1) effect->setEnabled(s.enabled == 1, false);
    if (s.paused != -1) effect->setPause(s.paused == 1, true);
    if (s.stop == 1) effect->stopSystem();
    // The replay is an off and on again. It comes after the enabled switch, so stop 2 leaves the
    // effect enabled even when enabled is 0.
    if (s.stop == 2) {
        effect->setEnabled(false, false);
        effect->setEnabled(true, false);
    }
    // With the mask, 1 gives true while 256, whose low 8 bits are 0, gives false.
    if (s.dirCam != -1) effect->setUVSchemeToDirCamType((s.dirCam & 0xFF) != 0);
    if (s.ribbon != -1) effect->setUVSchemeToRibbonType((s.ribbon & 0xFF) != 0);
}

void ChgSprite3D::update(float) {
    auto* sprite = dynamic_cast<Sprite3D*>(target_);
    if (!sprite) return;
    if (Animation3D* clip = Animation3D::create(path_)) sprite->ensureClipState().playAnim(clip, false, 0);
}

// Kind 1 says only that the target is not a stretchy shader node; whether it is a shader sprite is
// tested in sprite().
void HSLTarget::bind(Node* target) {
    if (!target) kind = 0;
    else if (dynamic_cast<StretchySpriteOverShader*>(target)) kind = 2;
    else kind = 1;
}

// Must get the node that bind saw, because the static cast for kind 2 relies on it. A stretchy
// node's inner sprite needs a texture whatever waitForTexture says; a plain shader sprite needs
// one only when waiting.
ShaderSprite* HSLTarget::sprite(Node* target) const {
    if (kind == 2) {
        ShaderSprite* inner = static_cast<StretchySpriteOverShader*>(target)->getInner();
        return hasTexture(inner) ? inner : nullptr;
    }
    auto* sprite = kind == 1 ? dynamic_cast<ShaderSprite*>(target) : nullptr;
    if (sprite && waitForTexture && !hasTexture(sprite)) return nullptr;
    return sprite;
}

void ActionHSL::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    // Without this the kind stays 0 and update finds no sprite.
    where_.bind(target);
}

void ActionHSL::update(float) {
    if (ShaderSprite* sprite = where_.sprite(target_)) sprite->setHSL(enable_, hsl_[0], hsl_[1], hsl_[2]);
}

void HSLTween::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    where_.bind(target);
    start_ = {0, 0, 0};
    // Read directly and not through sprite(), so the start values are taken even while the texture
    // is still awaited.
    const ShaderSprite* sprite = where_.kind == 2 ? static_cast<StretchySpriteOverShader*>(target)->getInner()
                                                  : dynamic_cast<ShaderSprite*>(target);
    if (sprite) {
        const std::array<int32_t, 4> hsl = sprite->getHSL();
        // Element 0 is the on switch, and the three values follow it.
        if (hsl[0] != 0) start_ = {hsl[1], hsl[2], hsl[3]};
    }
}

void HSLTween::update(float t) {
    ShaderSprite* sprite = where_.sprite(target_);
    if (!sprite) return;
    std::array<int, 3> now{};
    for (int i = 0; i < 3; ++i) {
        // From a start of 10 with a value of 30, halfway gives 30 * 0.5 + 10 = 25 when relative
        // and 20 * 0.5 + 10 = 20 when not. A result of -7.5 becomes -7.
        const float span = relative_ ? static_cast<float>(values_[i]) : static_cast<float>(values_[i] - start_[i]);
        now[i] = static_cast<int>(std::trunc(span * t + static_cast<float>(start_[i])));
    }
    sprite->setHSL(true, now[0], now[1], now[2]);
}

}  // namespace engine::extension
