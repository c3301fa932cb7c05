/*
 * Gives each unit of the emitter something to show and keeps it placed, coloured and animated. The
 * constructor settles which of two forms the unit slots hold: Sprite3D models, loaded or cloned,
 * or ModelRemnantItem after-images, and the casts of m_Unit elsewhere rely on m_RemnantMode not
 * changing afterwards. InitEffectUnit fills the slots of new units, Update poses the live ones
 * every frame, and ReleaseUnits empties them, passing models on to a spare pool that the next
 * InitEffectUnit draws from first. A slot may stay null when its model could not be had, so the
 * loops over units skip nulls.
 */
#include "effects/ModelEmitter.h"

#include "effects/Effect.h"
#include "effects/Effect3D.h"
#include "effects/EffectLog.h"
#include "effects/EffectRenderer.h"
#include "effects/EmitterKinds.h"
#include "effects/EmitterResKinds.h"
#include "effects/ModManager.h"
#include "effects/Sprite3DOverlay.h"
#include "effects/UnitBuilders.h"
#include "effects/UnitMath.h"
#include "engine/2d/ActionCompose.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/kit/Math.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderState.h"
#include "files/FileUtils.h"
#include "sprite3d/Animate3D.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/AttachNode.h"
#include "engine/3d/Mesh.h"
#include "sprite3d/Sprite3D.h"

#include <algorithm>
#include <memory>

namespace Eff3D {

using engine::Mat4;
using engine::Sprite3D;
using engine::Vec3;
using namespace unit_math;

namespace {

constexpr const char* kInitFunction = "engine::CModelEmitter::InitEffectUnit";
constexpr const char* kModFunction = "engine::CModelEmitter::ApplyEffectMod";
// Both the name the colour snippet is cached under and the name a model asks for it by, so the two
// calls in ApplyEffectMaterial must use the same key.
constexpr const char* kTColorKey = "TCOLOR_RED";

// How a sprite copy takes the carrying sprite's animation.
struct AnimationCopy {
    // The defaults mean no copy. A negative startTime stands for the source's own time.
    bool on = false;
    float startTime = -1.0f;
    float speed = 1.0f;
};

// Turns the resource's timing switches into one copy order for all units of an init call. With
// m_RemnantA set and neither the time nor the span in use, nothing is switched on and a fresh
// clone stays as cloned.
AnimationCopy animationCopyOf(const CModelEmitterRes& res) {
    AnimationCopy copy;
    const bool delayed = res.m_RemnantSpanOn && res.m_RemnantSpan > 0;
    if (!res.m_RemnantA) {
        copy.on = true;
    } else if (res.m_RemnantTimeOn && res.m_RemnantTime >= 0) {
        copy.on = true;
        // The resource counts in frames: a value of 30 at an interval of 1/60 s starts the copy at
        // 0.5 s.
        copy.startTime = res.m_RemnantTime * engine::Director::getInstance()->getAnimationInterval();
        // A delayed copy stands almost still until its unit is old enough.
        copy.speed = !res.m_RemnantSpanOn ? -1.0f : delayed ? 0.0001f : 1.0f;
    } else if (res.m_RemnantSpanOn) {
        // A span without a start time copies from the source's own time, and a positive span again
        // holds the copy nearly still until Update restores its speed.
        copy.on = true;
        if (delayed) copy.speed = 0.0001f;
    }
    return copy;
}

// Null both when the effect has no parent sprite and when the parent is of another kind; callers
// treat the two alike.
Sprite3D* parentSprite(CEffect* effect) {
    auto* adapter = dynamic_cast<Sprite3DOverlay*>(effect->GetParentSprite3D());
    return adapter ? &adapter->sprite() : nullptr;
}

// The model plays what the source plays, from startTime (negative: the source's own time).
void copyAnimation(Sprite3D& model, const Sprite3D& source, float startTime, float speed) {
    const engine::Sprite3DClipState* theirs = source.getClipState();
    engine::Sprite3DClipState* mine = model.getClipState();
    // A model without a clip state gets one only if the sync has something to put in it, so
    // sprites without animation stay without state.
    if (!mine) {
        if (!engine::Sprite3DClipState::wantsStateForSync(theirs, startTime, speed)) return;
        mine = &model.ensureClipState();
    }
    mine->syncAnimationFrom(theirs, true, startTime, speed);
}

// Visits direct children only. The visitor must not add or remove children, as the loop runs over
// the node's own list.
template <class Visit>
void forEachEffectChild(engine::Node& node, Visit visit) {
    for (engine::Node* child : node.getChildren())
        if (auto* effect = dynamic_cast<Effect3D*>(child)) visit(*effect);
}

// Collects first and removes afterwards, because removeChild changes the list that
// forEachEffectChild is walking.
void removeEffectChildren(engine::Node& node) {
    std::vector<Effect3D*> effects;
    forEachEffectChild(node, [&](Effect3D& effect) { effects.push_back(&effect); });
    for (Effect3D* effect : effects) node.removeChild(effect, true);
}

// False without an owner as well, so an effect with no owner is handled like a stopped one.
bool ownerRunning(const CEffect* effect) { return effect->m_Owner && effect->m_Owner->isRunning(); }

// A gfx effect hung under parent with the model's camera mask, paused under a stopped owner.
Effect3D* attachEffect(engine::Node& parent, const std::string& path, bool reversed, std::uint16_t cameraMask,
                       bool ownerIsRunning) {
    Effect3D* node = Effect3D::createWithFile(path, reversed, false);
    if (!node) return nullptr;
    node->setCameraMask(cameraMask, true);
    parent.addChild(node);
    if (!ownerIsRunning) node->setPause(true, true);
    return node;
}

// Serves both the effects on the model and those on bones; the two placement types only need
// scale, rotation and position members.
template <class Placement>
void place(Effect3D& node, const Placement& placement) {
    node.setScale(placement.scale);
    node.setRotation3D(placement.rotation);
    node.setPosition3D(placement.position);
}

void applyRenderStyle(Sprite3D& model, const CEmitterRes& res) {
    model.setDepthTestEnabled(res.m_DepthTest, false, "");
    model.setBlendFunc({res.m_BlendFunc.first, res.m_BlendFunc.second});
    // The one field is both switch and mode: 0 turns culling off and leaves the mode alone, other
    // values turn it on and are passed on as the mode.
    model.setCullFaceEnabled(res.m_CullFace != 0, "");
    if (res.m_CullFace != 0) model.setCullFaceMode(res.m_CullFace, "");
}

}  // namespace

// Types 0 to 3 need m_RemnantA. With it, a time of 12 and the span on give 3, while a time of -1
// counts as no time and the span alone gives 1. CaptureRemnant shows the effect: 0 keeps the pose
// of birth, 1 replays late, 2 holds one pose, 3 holds it and then plays, 4 and 5 follow the
// sprite.
int RemnantTypeOf(const CModelEmitterRes& res) {
    if (!res.m_RemnantA) return res.m_RemnantB ? 5 : 4;
    if (res.m_RemnantTimeOn && res.m_RemnantTime >= 0) return res.m_RemnantSpanOn ? 3 : 2;
    return res.m_RemnantSpanOn ? 1 : 0;
}

CEmitter* CModelEmitterRes::CreateEmitter(CEffect* effect) { return MakeEmitter<CModelEmitter>(effect, this); }

CModelEmitter::CModelEmitter(CEffect* effect, CModelEmitterRes* res, std::uint32_t capacity, std::uint32_t emitLimit)
    : CEmitter(effect, res, capacity, emitLimit, kModel) {
    AllocNodeUnitArrays(Store(), *res);
    // An overlay effect is hung on the model as a child node, which a remnant item cannot carry,
    // so a resource with an overlay uses sprite copies instead.
    if (res->m_Remnant && res->m_OverlayGfx.empty()) {
        // After-images of the carrying sprite: units hold remnant items instead of models.
        m_RemnantMode = true;
        m_RemnantType = RemnantTypeOf(*res);
        m_RemnantBatch = ModelRemnantBatch::create(m_RemnantType);
        // create returns an autoreleased batch; without this reference it would be gone once the
        // pool drains.
        m_RemnantBatch->retain();
    }
}

// A model sits in m_Models while a unit uses it and in m_SparePool afterwards, with one reference
// for each entry, so releasing both lists covers units that are still alive too.
CModelEmitter::~CModelEmitter() {
    if (m_RemnantBatch) m_RemnantBatch->release();
    for (Sprite3D* model : m_SparePool) model->release();
    for (Sprite3D* model : m_Models) model->release();
}

const CModelEmitterRes& CModelEmitter::ModelRes() const { return static_cast<const CModelEmitterRes&>(*m_Res); }

Sprite3D* CModelEmitter::TakeSpare() {
    if (m_SparePool.empty()) return nullptr;
    Sprite3D* model = m_SparePool.back();
    m_SparePool.pop_back();  // the pool's reference becomes the unit's
    // SetUpModel and ApplyEffectMod attach their effects anew for every unit; leftovers of the
    // last unit would show twice. Effects on bones are cleared later, in ApplyEffectMod.
    removeEffectChildren(*model);
    return model;
}

// Tries the cache first and reads the file only on a miss. The result carries the reference made
// by new, which InitEffectUnit puts into m_Models.
Sprite3D* CModelEmitter::LoadModel(CModReader& mod) {
    const std::string& path = mod.ModelPath();
    engine::Configuration* config = engine::Configuration::getInstance();
    const bool syncLoad = config->isSyncLoad();
    // The setting is global, so the old value is put back below before the failure return and is
    // restored on both paths.
    config->setSyncLoad(false);
    // Constructed, not made by the empty create: that one stays not-ready and never draws.
    auto* model = new Sprite3D();
    bool loaded = model->loadFromCache(path);
    if (!loaded) {
        auto nodes = std::make_unique<engine::NodeDatas>();
        auto materials = std::make_unique<engine::MaterialDatas>();
        engine::MeshDatas meshes;
        const std::string fullPath = engine::FileUtils::getInstance()->fullPathForFilename(path);
        // A path that cannot be resolved counts as a failed load, and the reader is not called for
        // it.
        loaded = !fullPath.empty() && Sprite3D::loadFromFile(fullPath, *nodes, meshes, *materials);
        if (loaded) model->initWithLoadedData(path, std::move(nodes), meshes, std::move(materials));
    }
    config->setSyncLoad(syncLoad);
    if (!loaded) {
        EFFECT_RES_ERROR(source::kEmitter, kInitFunction, path, engine::kResLoading,
                         "CModelEmitter::InitEffectUnit load file failed!");
        // Gives up the only reference, which frees the half-made model.
        model->release();
        return nullptr;
    }
    mod.DressModel(*model);
    const engine::Rect box = model->getBoundingBox();
    model->setContentSize(box.size);
    return model;
}

// The remnant-mode half of InitEffectUnit. Each unit gets its own item with the sprite's pose at
// birth; without a carrying sprite there is nothing to capture and no item is made.
void CModelEmitter::InitRemnants(CEffect* effect, const std::uint16_t* indices, std::size_t count) {
    Sprite3D* sprite = parentSprite(effect);
    if (!sprite) return;
    if (!m_AnchorSet) {
        // Remnants have no node transform of their own to keep, so the anchor is the identity and
        // placement leaves the unit's matrix as it is.
        m_Anchor = Mat4();
        m_AnchorSet = true;
    }
    const engine::Sprite3DClipState* clip = sprite->getClipState();
    for (std::size_t k = 0; k < count; ++k) {
        auto* remnant = new ModelRemnantItem();
        Store().m_Unit[indices[k]] = remnant;
        // Type 1 replays the sprite from the moment of birth, so that moment must be noted now,
        // before the sprite plays on.
        if (m_RemnantType == 1) remnant->timeBase = clip ? clip->getCurAnimTime() : 0;
        remnant->init(*sprite, ModelRes());
        // Takes the pose as it stands, without moving the sprite's clock. Type 0 never captures
        // again and shows this pose for its whole life.
        remnant->capturePalettes(*sprite, 0, true);
    }
}

// Runs each frame for every live remnant. It may move the sprite's animation to another time for
// the capture, but capturePalettes moves it back.
void CModelEmitter::CaptureRemnant(ModelRemnantItem& remnant, Sprite3D& sprite, std::uint16_t age) {
    const CModelEmitterRes& res = ModelRes();
    const float seconds = age / 1000.0f;
    const float delay = res.m_RemnantSpanMs / 1000.0f;
    switch (m_RemnantType) {
        case 1:
            // The remnant trails by the delay. Born at 1.5 s with a 200 ms delay, at age 500 it
            // shows 0.5 + 1.5 - 0.2 = 1.8 s, while the sprite at normal speed is at 2.0 s. Up to
            // the delay it keeps the pose of its birth.
            if (age > res.m_RemnantSpanMs) remnant.capturePalettes(sprite, seconds + remnant.timeBase - delay, false);
            break;
        case 2:
        case 3: {
            const float start = res.m_RemnantTime * engine::Director::getInstance()->getAnimationInterval();
            // Type 3 plays on from the start time once the delay is over. With a start of 0.5 s
            // and a 200 ms delay, age 500 gives 0.5 - 0.2 + 0.5 = 0.8 s. Before that it shares the
            // held pose with type 2.
            if (m_RemnantType == 3 && age >= res.m_RemnantSpanMs) {
                remnant.capturePalettes(sprite, seconds - delay + start, false);
            } else if (!m_PoseCaptured) {
                // The first remnant to get here pays for the seek and the bone update; the others
                // copy the snapshot.
                remnant.capturePalettes(sprite, start, false);
                m_Pose = remnant.copyPalettes();
                m_PoseCaptured = true;
            } else if (remnant.refresh) {
                // Copied once per remnant. Clearing the flag matters because setPalettes marks the
                // palettes as changed, and they would otherwise be sent to the render thread every
                // frame.
                remnant.setPalettes(m_Pose);
                remnant.refresh = false;
            }
            break;
        }
        case 4:
        // The time is ignored when keepTime is true; both types take the sprite's current pose
        // every frame.
        case 5: remnant.capturePalettes(sprite, -1, true); break;
        default: break;
    }
}

// Order matters within the loop: get a model, take the anchor, record it for its reference, then
// set it up, dress it and pause it if need be. In copy mode the model comes from the carrying
// sprite and no mod is looked up; otherwise one mod serves all the units.
void CModelEmitter::InitEffectUnit(CEffect* effect, const std::uint16_t* indices, std::size_t count) {
    if (m_RemnantMode) return InitRemnants(effect, indices, count);
    const CModelEmitterRes& res = ModelRes();
    CEffectUnitStore& s = Store();
    const bool copies = res.m_Remnant;
    const AnimationCopy animation = copies ? animationCopyOf(res) : AnimationCopy{};
    Sprite3D* parent = copies ? parentSprite(effect) : nullptr;
    CModReader* mod = nullptr;
    if (!copies)
        if (ModManager* mods = ModManager::getInstance())
            mod = mods->FindMod(JoinAssetPath(res.m_ModFolder, res.m_ModName));
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint16_t i = indices[k];
        // Set before anything can fail, so a skipped unit leaves a null and no pointer of an
        // earlier unit.
        s.m_Unit[i] = nullptr;
        // Copies need the sprite they copy; a mod needs its model file.
        if (copies ? !parent : !mod || mod->ModelPath().empty()) continue;
        Sprite3D* model = TakeSpare();
        const bool reused = model != nullptr;
        if (copies) {
            if (!model) {
                model = parent->clone();
                // Gives the clone a reference of its own, so that it counts the same as a loaded
                // or pooled model when it goes into m_Models.
                model->retain();
            }
            // With no copy asked for, a fresh clone is left alone, but a pooled one still carries
            // its last unit's animation and is brought in line with the sprite.
            if (animation.on)
                copyAnimation(*model, *parent, animation.startTime, animation.speed);
            else if (reused)
                copyAnimation(*model, *parent, -1.0f, 1.0f);
        } else if (!model) {
            model = LoadModel(*mod);
            if (!model) continue;
        }
        if (!m_AnchorSet) {
            // Taken once, from the first model, before Update resets the node's own position,
            // rotation and scale. The anchor then carries that transform for all units; taken
            // later, from a model already reset, it would be lost.
            m_Anchor = model->getNodeToParentTransform();
            m_AnchorSet = true;
        }
        s.m_Unit[i] = model;
        m_Models.push_back(model);  // takes the reference of the pool or the load
        SetUpModel(effect, model);
        if (mod) ApplyEffectMod(model, mod, reused, res, effect->m_ModelUVScheme != 0);
        // Comes after the mod's materials, so where both set the same state the resource's value
        // stands.
        applyRenderStyle(*model, res);
        if (!ownerRunning(effect)) model->pause();
    }
}

// Shared by loaded, cloned and pooled models. The camera mask is set first because the overlay
// below takes its mask from the model.
void CModelEmitter::SetUpModel(CEffect* effect, Sprite3D* model) {
    const CModelEmitterRes& res = ModelRes();
    Effect3D* owner = effect->m_Owner;
    if (owner) model->setCameraMask(owner->getCameraMask(), true);
    model->setGlobalZOrderRecursive(0);
    if (res.m_Bloom) m_RenderFlags |= 1;
    if (res.m_Refraction) m_RenderFlags |= 16;
    // Tests the emitter's flags and not just the resource, so bloom switched on there by other
    // means also reaches this model.
    if (m_RenderFlags & 1) model->enableBloom(true, "", "");
    if (!res.m_OverlayGfx.empty()) {
        const std::string path = JoinAssetPath(res.m_OverlayFolder, res.m_OverlayGfx);
        if (Effect3D* overlay =
                attachEffect(*model, path, res.IsReversed(), model->getCameraMask(), ownerRunning(effect))) {
            // The overlay may end before the unit does and then takes itself off the model.
            overlay->setAutoRemoveOnFinish(true);
            overlay->setLocalZOrder(-1);
        } else {
            EFFECT_RES_ERROR(source::kEmitter, kInitFunction, path, engine::kResLoading,
                             "create model emitter overlay gfx failed!");
        }
    }
    // A model made after the effect got its material picks it up here.
    if (owner) ApplyEffectMaterial(owner->getMaterial(), model);
    // Called by hand because no scene-graph parent will do it. ReleaseUnits makes the matching
    // onExitAndCleanup call.
    model->onEnter();
}

// Puts the mod's animation, effects and materials on one model. A clip that fails to load is
// reported and costs only the animation; the rest is still applied.
void CModelEmitter::ApplyEffectMod(Sprite3D* model, CModReader* mod, bool reused, const CModelEmitterRes& res,
                                   bool uvScheme) {
    const bool running = ownerRunning(m_Effect);
    const bool reversed = res.IsReversed();
    const std::string& clipPath = mod->AnimPath();
    if (!clipPath.empty()) {
        // A pooled model may still hold the last unit's endless loop, which would run alongside
        // the new one.
        if (reused) model->stopAllActions();
        engine::Animation3D* clip = engine::Animation3D::create(clipPath, "");
        engine::Animate3D* animate = clip ? engine::Animate3D::create(clip) : nullptr;
        if (!clip) {
            EFFECT_RES_ERROR(source::kEmitter, kModFunction, clipPath, engine::kResLoading, "file not exists");
        } else if (!animate) {
            EFFECT_RES_ERROR(source::kEmitter, kModFunction, clipPath, engine::kResLoading, "create anim failed");
        } else {
            animate->setSpeed(m_Effect->m_Owner ? m_Effect->m_Owner->getPlaySpeed() : 1.0f);
            engine::RepeatForever* loop = engine::RepeatForever::create(animate);
            model->runAction(loop);
            if (!running) model->pauseAnim();
            // Remembered so that UpdateParticles can step the loop itself while the owner is not
            // running.
            model->setModAction(loop);
        }
    }
    const std::uint16_t mask = model->getCameraMask();
    for (const ModEffectData& placement : mod->ModelEffects())
        if (Effect3D* node = attachEffect(*model, placement.path, reversed, mask, running)) place(*node, placement);
    // Clears all bones in a pass of its own before anything is attached. If two placements name
    // the same bone, clearing inside the attach loop would remove the first effect when the second
    // came along.
    if (reused)
        for (const ModAttachData& placement : mod->BoneEffects())
            if (engine::AttachNode* bone = model->findAttachNode(placement.boneName)) removeEffectChildren(*bone);
    for (const ModAttachData& placement : mod->BoneEffects()) {
        engine::AttachNode* bone = model->getAttachNode(placement.boneName);
        // A bone name this model does not have drops that one effect and nothing else.
        if (!bone) continue;
        if (Effect3D* node = attachEffect(*bone, placement.path, reversed, mask, running)) place(*node, placement);
    }
    mod->ApplyMaterials(*model, res.m_ModName, uvScheme);
}

void CModelEmitter::ApplyEffectMaterial(EffectMaterial* material, Sprite3D* model) {
    if (!material || !model) return;
    std::vector<engine::Mesh*> meshes;
    Sprite3D::getMeshArrayByName(model, "", meshes, false);
    // The values are passed even with HSL disabled, so a mesh that had it before is told to stop.
    for (engine::Mesh* mesh : meshes)
        mesh->setHSL(material->hslEnabled, material->hue, material->saturation, material->bright,
                     material->useZQ2DShader);
    // Without the T-colour the custom shader code is taken off, which also undoes an earlier
    // material that had it.
    if (!material->tColorEnabled) {
        model->removeCustomShaderCode("");
        return;
    }
    auto* state = new engine::ShaderState();
    if (!state->initWithEmptyProgram()) {
        // Deleted directly, since the state is not yet in the autorelease pool.
        delete state;
        return;
    }
    state->autorelease();
    // The snippet multiplies the finished fragment colour by the matrix. It has to be in the cache
    // before the model asks for it by key.
    engine::ShaderCodeContainer::addShaderCodesToCache(kTColorKey, "", "", "uniform mat4 u_T_ColorR;\n",
                                                      "outColor = u_T_ColorR * outColor;\n", state);
    model->setCustomShaderCode(kTColorKey, "");
    // Copied by value because the task runs later, when the material may hold another matrix.
    const Mat4 matrix = material->tColorMatrix;
    engine::ThreadTaskManager::getInstance()->postRenderTask([state, matrix] {
        if (engine::GLProgramState* program = state->getProgramState()) program->setUniformMat4("u_T_ColorR", matrix.m);
    });
    model->transferShaderStateUniforms(state, "");
}

void CModelEmitter::ReleaseUnits(CEffect*, const std::uint16_t* indices, std::size_t count) {
    CEffectUnitStore& s = Store();
    if (m_RemnantMode) {
        for (std::size_t k = 0; k < count; ++k) {
            // Remnants are cheap shells tied to one capture and are not pooled.
            if (auto* remnant = static_cast<ModelRemnantItem*>(s.m_Unit[indices[k]])) remnant->release();
            s.m_Unit[indices[k]] = nullptr;
        }
        return;
    }
    const std::size_t spares = ModelRes().m_Remnant ? kSpareSpriteCopies : kSpareModels;
    for (std::size_t k = 0; k < count; ++k) {
        auto* model = static_cast<Sprite3D*>(s.m_Unit[indices[k]]);
        if (!model) continue;
        s.m_Unit[indices[k]] = nullptr;
        // Stops the node's life before it is pooled or freed, matching the onEnter of SetUpModel.
        model->onExitAndCleanup();
        if (m_SparePool.size() < spares) {
            // The pool needs its own reference. With room, the count goes from 1 to 2 here and
            // back to 1 at the release below; with a full pool it goes from 1 to 0 and the model
            // is freed.
            model->retain();
            m_SparePool.push_back(model);
        }
        auto it = std::find(m_Models.begin(), m_Models.end(), model);
        if (it != m_Models.end()) m_Models.erase(it);
        model->release();
    }
}

// Works out the units' world matrices by orientation, then hands each one to its model or remnant.
// Independent units use the birth variants, the others are computed against the identity and so
// stay relative to the effect; a reversed effect takes Euler angles in YXZ order.
void CModelEmitter::Update(CEffect* effect, engine::Camera* camera) {
    CEffectUnitStore& s = Store();
    const CModelEmitterRes& res = ModelRes();
    const bool independent = res.m_Independent;
    const bool reversed = effect->IsReversed();
    const Mat4 identity;
    if (res.m_OrientMode == 0) {
        if (!s.m_Euler)
            independent ? CalcUnitsBirthOriginScale(s, *effect) : CalcUnitsWorldOriginScale(s, identity);
        else if (reversed)
            independent ? CalcUnitsBirthEulerYXZ(s, *effect) : CalcUnitsWorldEulerYXZ(s, identity);
        else
            independent ? CalcUnitsBirthEulerXYZ(s, *effect) : CalcUnitsWorldEulerXYZ(s, identity);
    } else if (res.m_OrientMode == 2) {
        independent ? CalcUnitsBirthAligned(s, camera, kModel, *effect)
                    : CalcUnitsWorldAligned(s, camera, kModel, identity, *effect);
    }
    // Brings independent units back into the effect's space, where the others already are. With
    // the effect moved to x = 10, a unit at x = 12 comes out at x = 2.
    const Mat4 inverseWorld = independent ? effect->m_World.inverse() : identity;
    // The unit's placement: its world matrix, mirrored with the effect, on the anchor; birth
    // space for independent units, which also grow the effect's box.
    auto placement = [&](std::uint16_t i) {
        // The anchor is on the right, so it acts on the model first and the mirrored unit matrix
        // moves the result.
        Mat4 w = (reversed ? MirrorZ(s.m_WorldMatrix[i]) : s.m_WorldMatrix[i]) * m_Anchor;
        if (independent) {
            w = inverseWorld * w;
            effect->m_AABB.updateMinMax(w.transformPoint({}));
        }
        return w;
    };
    const bool running = ownerRunning(effect);
    if (m_RemnantMode) {
        Sprite3D* sprite = parentSprite(effect);
        for (std::uint16_t i : s.Live()) {
            auto* remnant = static_cast<ModelRemnantItem*>(s.m_Unit[i]);
            if (!remnant) continue;
            if (sprite) {
                CaptureRemnant(*remnant, *sprite, s.m_Age[i]);
                if (running) sprite->setPendingAnimTime(m_TimeDelta);
            }
            // Placed even without a sprite: the remnant then keeps its last palettes but still
            // follows its unit.
            remnant->worldMatrix = placement(i);
        }
        return;
    }
    const engine::Vec4 tint = effect->GetColor();
    const bool tinted = s.m_Color || tint != engine::Vec4(1, 1, 1, 1);
    Sprite3D* parent = res.m_Remnant ? parentSprite(effect) : nullptr;
    const bool delayed = res.m_RemnantSpanOn && res.m_RemnantSpan > 0;
    const bool still = res.m_RemnantB && !res.m_RemnantA;
    for (std::uint16_t i : s.Live()) {
        auto* model = static_cast<Sprite3D*>(s.m_Unit[i]);
        if (!model) continue;
        if (res.m_Remnant) {
            engine::Sprite3DClipState* clip = model->getClipState();
            // Ends the near standstill set by animationCopyOf. The speed test makes this a single
            // change and leaves a copy already at full speed alone.
            if (delayed && clip && s.m_Age[i] >= res.m_RemnantSpanMs && clip->getAnimSpeed() < 1.0f)
                clip->setAnimSpeed(1.0f);
            // Synced to the sprite again each frame, so these copies hold its current pose and do
            // not run on by themselves.
            if (still && parent) copyAnimation(*model, *parent, -1.0f, 1.0f);
        }
        Mat4 w = placement(i);
        // The node's own transform is cleared so that w alone places the model; what it held at
        // the start is already in the anchor.
        model->setPosition3D({});
        model->setRotation3D({});
        model->setScale(1.0f);
        model->setAdditionalTransform(&w);
        if (tinted) {
            auto channel = [](float v) { return engine::clampedByte(v * 255.0f); };
            std::uint8_t rgba[4] = {channel(tint.x), channel(tint.y), channel(tint.z), channel(tint.w)};
            if (s.m_Color) {
                const engine::Color4B unit = s.m_Color[i];
                const std::uint8_t own[4] = {unit.r, unit.g, unit.b, unit.a};
                // Scales one byte by the other and drops the fraction: 200 * 128 / 255 gives 100,
                // and 255 leaves the other value unchanged.
                for (int c = 0; c < 4; ++c) rgba[c] = std::uint8_t(rgba[c] * own[c] / 255);
            }
            model->setColor({rgba[0], rgba[1], rgba[2]});
            model->setOpacity(rgba[3]);
        }
        if (running) model->setPendingAnimTime(m_TimeDelta);
    }
}

// Under a running owner this stops after the base step, as Update hands the time to the models.
// Otherwise the models are paused, so clip, mod loop and nested effects are stepped here by the
// same amount.
void CModelEmitter::UpdateParticles(float step, CEffect* effect) {
    CEmitter::UpdateParticles(step, effect);
    if (m_RemnantMode || ownerRunning(effect)) return;
    CEffectUnitStore& s = Store();
    for (std::uint16_t i : s.Live()) {
        auto* model = static_cast<Sprite3D*>(s.m_Unit[i]);
        if (!model) continue;
        model->update(step);
        if (engine::Action* action = model->getModAction()) action->step(step);
        forEachEffectChild(*model, [step](Effect3D& nested) {
            if (nested.isEnabled()) nested.updateEffect(step);
        });
    }
}

// Remnants have no running nodes to pause; their pose comes from Update alone.
void CModelEmitter::Pause(bool pause) {
    if (m_RemnantMode) return;
    CEffectUnitStore& s = Store();
    for (std::uint16_t i : s.Live()) {
        auto* model = static_cast<Sprite3D*>(s.m_Unit[i]);
        if (!model) continue;
        pause ? model->pause() : model->resume();
        forEachEffectChild(*model, [pause](Effect3D& nested) { nested.setPause(pause, true); });
    }
}

void CModelEmitter::EnableRenderFlag(std::uint16_t mask) {
    CEmitter::EnableRenderFlag(mask);
    // Only bloom needs work on the models themselves; other bits are left to the base class.
    if (mask & 1)
        for (Sprite3D* model : m_Models) model->enableBloom(true, "", "");
}

void CModelEmitter::DisableRenderFlag(std::uint16_t mask) {
    if (mask & 1)
        for (Sprite3D* model : m_Models) model->enableBloom(false, "", "");
    CEmitter::DisableRenderFlag(mask);
}

}  // namespace Eff3D
