/*
 * Puts a mod on a 3D sprite, either at once or through a component that waits for the mod's
 * resource. Both routes end in applyModSync, which takes the reader from the mod cache. A mod with
 * extension data is handed to a ZQModEx, while any other gets its clip, effects and materials from
 * applyModInternal. The waiting component polls its resource in update and then queues
 * applyModSync for the main thread, so the sprite is not changed in the middle of its own update.
 */
#include "modfiles/ModApply.h"

#include "effects/Effect3D.h"
#include "effects/EmitterResKinds.h"
#include "engine/2d/ActionCompose.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "modfiles/ModCache.h"
#include "modfiles/ModEx.h"
#include "modfiles/ModReader.h"
#include "modfiles/PeeApply.h"
#include "modfiles/PeeReader.h"
#include "sprite3d/Animate3D.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/AttachNode.h"
#include "sprite3d/Sprite3D.h"

namespace engine {
namespace {

// The clip loops on the sprite as its one mod action.
void loopModClip(Sprite3D& sprite, const std::string& file) {
    Animation3D* clip = Animation3D::create(file, "");
    if (!clip) {
        logErrorDebug("applyModInternal: %s not exists.", file.c_str());
        return;
    }
    Animate3D* animate = Animate3D::create(clip);
    if (!animate) {
        logErrorDebug("applyModInternal: create anim failed: %s.", file.c_str());
        return;
    }
    RepeatForever* action = RepeatForever::create(animate);
    sprite.setModAction(action);
    sprite.runAction(action);
}

}  // namespace

Eff3D::Effect3D* addModEffect(Sprite3D& sprite, Node& parent, const std::string& file, float scale,
                              const Vec3& rotation, const Vec3& position) {
    Eff3D::Effect3D* effect = Eff3D::Effect3D::createWithFile(file, true, false);
    if (!effect) return nullptr;
    parent.addChild(effect);
    // The mask comes from the sprite even when the parent is a bone, so the cameras that draw the
    // model draw the effect too.
    effect->setCameraMask(sprite.getCameraMask(), true);
    effect->setScale(scale);
    effect->setRotation3D(rotation);
    effect->setPosition3D(position);
    return effect;
}

void applyMod(Sprite3D& sprite, const std::string& path) {
    if (sprite.isAsyncEnabled()) {
        applyModAsync(sprite, path, nullptr);
        return;
    }
    if (!path.empty()) applyModSync(sprite, path);
}

bool applyModSync(Sprite3D& sprite, const std::string& path) {
    CModReader* mod = ModManager::getInstance()->LoadModWithPkgPath(path);
    if (!mod) return false;
    // The old extension goes only once the new mod has been found, so a failed load leaves the
    // sprite as it was.
    sprite.setModExtension(nullptr);
    if (!mod->extData) {
        applyModInternal(sprite, *mod, path);
        return true;
    }
    // The extension applies the mod itself, then its effects and layers; the sprite owns it.
    auto* extension = new ZQModEx();
    extension->autorelease();
    // This looks the mod up by the same path, so it meets the reader cached above and does not
    // read the file again.
    extension->initWithFile(path);
    extension->apply(&sprite);
    sprite.setModExtension(extension);
    return true;
}

void applyModInternal(Sprite3D& sprite, CModReader& mod, const std::string& path) {
    if (!mod.animPath.empty()) loopModClip(sprite, mod.animPath);
    for (const ModEffectData& effect : mod.effects)
        addModEffect(sprite, sprite, effect.path, effect.scale, effect.rotation, effect.position);
    // An effect whose bone the model lacks is passed over without a report, and the rest are still
    // added.
    for (const ModAttachData& effect : mod.attachments)
        if (AttachNode* bone = sprite.getAttachNode(effect.boneName))
            addModEffect(sprite, *bone, effect.path, effect.scale, effect.rotation, effect.position);
    mod.ApplyMaterials(sprite, path, false);
}

void CModReader::ApplyMaterials(Sprite3D& model, const std::string& resourceName, bool reverse) {
    for (const CPeeReader* pee : peeMaterialList())
        if (!pee->name.empty()) applyPeeInternal(model, *pee, resourceName, reverse);
}

ApplyModComponent* ApplyModComponent::create(const std::string& path, ModAppliedCallback callback) {
    auto* component = new ApplyModComponent();
    component->setName(kName);
    component->callback_ = std::move(callback);
    component->resource_ = new Eff3D::CModelEmitterRes(nullptr, Eff3D::CEmitterRes::kModel);
    component->resource_->LoadMod(path, true);
    component->autorelease();
    return component;
}

ApplyModComponent::~ApplyModComponent() {
    if (resource_) resource_->release();
}

void ApplyModComponent::update(float) {
    if (queued_ || !resource_ || !resource_->checkResStateOK()) return;
    // One apply, however many frames pass before the queue runs.
    queued_ = true;
    // The component and its owner are both held until the queued function has run, as either could
    // be dropped before that. The component's own reference also keeps callback_ alive after
    // removeComponent, which may give up the last other one; the release at the end must therefore
    // stay the last use of this.
    retain();
    Node* owner = getOwner();
    if (owner) owner->retain();
    FileUtils::getInstance()->performFunctionInMainThread([this, owner] {
        // An owner that is missing or is not a Sprite3D skips the apply and the removal, but the
        // references are still given back and the callback still runs.
        if (auto* sprite = dynamic_cast<Sprite3D*>(owner)) {
            applyModSync(*sprite, resource_->m_ModName);
            sprite->removeComponent(this);
        }
        if (owner) owner->release();
        if (callback_) callback_();
        release();
    });
    if (isAsyncEnabled()) notifyAsyncDone();
}

void applyModAsync(Sprite3D& sprite, const std::string& path, ModAppliedCallback callback) {
    if (path.empty()) return;
    sprite.addComponent(ApplyModComponent::create(path, std::move(callback)));
    // Components are updated by their owner's update.
    sprite.scheduleUpdate();
}

}  // namespace engine
