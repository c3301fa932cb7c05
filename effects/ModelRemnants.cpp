/*
 * Draws after-images of a sprite by submitting its meshes again with saved bone palettes. On the
 * game thread a remnant item keeps one mesh item per mesh, captures palettes into them, and the
 * batch writes one command record for each. On the render thread the record handler finds the mesh
 * item's twin, updates its copy of the mesh command and queues it. A palette travels only after it
 * has changed, since the twin's command keeps the last one it was given.
 */
#include "effects/ModelRemnants.h"

#include "effects/BatchRecords.h"
#include "effects/Effect.h"
#include "effects/Effect3D.h"
#include "effects/EmitterResKinds.h"
#include "effects/ModelEmitter.h"
#include "engine/2d/SceneServices.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshSkin.h"
#include "engine/3d/Pass.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Texture2D.h"
#include "platform/ByteCopy.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DClipState.h"

#include <algorithm>
#include <cstring>

namespace Eff3D {

using engine::Mat4;
using engine::Vec4;
using engine::readCommandField;
using engine::writeCommandField;

namespace {

constexpr std::uint32_t kSrcAlpha = 0x0302;
constexpr std::uint32_t kOne = 0x0001;
// The record handler reads palette rows in place through a pointer cast, which is valid only while
// rows need no more than 4-byte alignment and start at a multiple of 4.
static_assert(alignof(engine::dmath::Vec4) <= 4 && RemnantDrawRecord::kPalette % 4 == 0);

engine::dmath::Vec4 directorVec4(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }

}  // namespace

// --- render-thread twin ---

RemnantMeshCommandItemProxy::~RemnantMeshCommandItemProxy() {
    if (pass) pass->release();
}

// Must run on the render thread, as it reads the mesh twin's command. Without a usable pass or
// program the twin ends up with no pass, and draw then does nothing.
void RemnantMeshCommandItemProxy::setupFromMesh(engine::MeshProxy* mesh) {
    engine::MeshCommand* own = mesh ? &mesh->getMainHolder().command : nullptr;
    engine::Pass* source = own ? own->getPass() : nullptr;
    if (!source || !source->getGLProgramState()) {
        engine::assignRetained(pass, static_cast<engine::Pass*>(nullptr));
        return;
    }
    // A clone, because draw changes blending and culling on the pass and the sprite's own mesh
    // must not pick that up.
    engine::assignRetained(pass, source->clone());
    own->copyForRenderThread(command, true, pass);
}

void RemnantMeshCommandItemProxy::draw(const engine::dmath::Mat4& model, std::uint32_t blendSrc, std::uint32_t blendDst,
                                       std::uint32_t cullSide, bool transparent, bool useColor,
                                       const engine::dmath::Vec4& color) {
    if (!pass) return;
    engine::StateBlock* block = pass->getStateBlock();
    block->setBlend(true, false);
    block->setBlendFunc({blendSrc, blendDst}, false);
    block->setCullFace(cullSide != 0, false);
    // Side 0 means no culling, so there is no side to set.
    if (cullSide != 0) block->setCullFaceSide(cullSide, false);
    if (transparent) command.setTransparent(true);  // and stays so
    if (useColor) command.setDisplayColor(color);
    command.setModelView(model);
    engine::RenderQueues::getInstance()->addCommand(&command);
}

// Returns the record's size on every path, also for a null twin, so the reader can step to the
// next record. The size must come from the same rows and palette flag that
// RemnantMeshCommandItem::draw reserved with.
std::uint32_t RCMD_RemnantMeshCommandItemDraw_impl(const std::uint8_t* r) {
    const std::int32_t rows = std::max(readCommandField<std::int32_t>(r, RemnantDrawRecord::kPaletteRows), 0);
    const bool withPalette = r[RemnantDrawRecord::kHasPalette] != 0;
    const auto size = std::uint32_t(RemnantDrawRecord::sizeFor(std::uint32_t(rows), withPalette));
    auto* twin = readCommandField<RemnantMeshCommandItemProxy*>(r, RemnantDrawRecord::kProxy);
    if (!twin) return size;
    // Without a palette in the record the command draws with the rows it copied last.
    if (withPalette) {
        twin->command.setMatrixPaletteSize(rows);
        // Records are 4-byte aligned, as rows of floats need; the command keeps a copy.
        twin->command.copyMatrixPalette(reinterpret_cast<const engine::dmath::Vec4*>(r + RemnantDrawRecord::kPalette));
    }
    twin->draw(engine::toDirectorMatrix(readCommandField<Mat4>(r, RemnantDrawRecord::kModel)),
               readCommandField<std::uint32_t>(r, RemnantDrawRecord::kBlendSrc),
               readCommandField<std::uint32_t>(r, RemnantDrawRecord::kBlendDst),
               readCommandField<std::uint32_t>(r, RemnantDrawRecord::kCullSide), r[RemnantDrawRecord::kTransparent] != 0,
               r[RemnantDrawRecord::kUseColor] != 0,
               directorVec4(readCommandField<Vec4>(r, RemnantDrawRecord::kColor)));
    return size;
}

// --- mesh items ---

RemnantMeshCommandItem::~RemnantMeshCommandItem() = default;

void RemnantMeshCommandItem::onRelease() { engine::releaseTwin(proxy, &RemnantMeshCommandItemProxy::item); }

// Lets go of an earlier twin first, so a second call does not leave the old one behind.
bool RemnantMeshCommandItem::createProxy() {
    engine::releaseTwin(proxy, &RemnantMeshCommandItemProxy::item);
    proxy = new RemnantMeshCommandItemProxy();
    proxy->item = this;
    return true;
}

// Copies the rows, so the caller's skin may change afterwards. The palette counts as changed even
// if the values are the same.
void RemnantMeshCommandItem::setPalette(const Vec4* rows, std::size_t count) {
    palette.assign(rows, rows + count);
    paletteDirty = true;
}

// Writes the current state into a record. Everything is copied, so the item may change before the
// render thread reads it.
void RemnantMeshCommandItem::draw(engine::ZQCommandBuffer& buffer, const Mat4& world, bool useColor,
                                  const Vec4& color) {
    const auto rows = std::int32_t(palette.size());
    const bool withPalette = paletteDirty;
    std::uint8_t* r = engine::beginCommandRecord(
        buffer, std::uint32_t(RemnantDrawRecord::sizeFor(std::uint32_t(rows), withPalette)), RemnantDrawRecord::kId, 0);
    // Leaves paletteDirty set, so the palette is not lost but goes out with the next record that
    // can be written.
    if (!r) return;
    writeCommandField(r, RemnantDrawRecord::kProxy, proxy);
    writeCommandField(r, RemnantDrawRecord::kModel, world);
    writeCommandField(r, RemnantDrawRecord::kColor, color);
    writeCommandField(r, RemnantDrawRecord::kBlendSrc, blendSrc);
    writeCommandField(r, RemnantDrawRecord::kBlendDst, blendDst);
    writeCommandField(r, RemnantDrawRecord::kCullSide, cullSide);
    writeCommandField(r, RemnantDrawRecord::kPaletteRows, rows);
    const std::uint8_t switches[4] = {transparent, useColor, withPalette, 0};
    // One copy fills four neighbouring bytes, so the record must keep the transparent, colour and
    // palette switches in this order; the last byte is filled with zero.
    std::memcpy(r + RemnantDrawRecord::kTransparent, switches, 4);
    if (withPalette) engine::copyBytes(r + RemnantDrawRecord::kPalette, palette.data(), palette.size() * sizeof(Vec4));
    paletteDirty = false;
}

// --- remnant items ---

ModelRemnantItem::~ModelRemnantItem() { releaseItems(); }

void ModelRemnantItem::releaseItems() {
    for (RemnantMeshCommandItem* item : meshItems) item->release();
    meshItems.clear();
}

// Starts over from an empty list, then builds one item per mesh in the sprite's order. That order
// is what later pairs palettes with items. The sprite's displayed colour is frozen here as the
// remnant's base colour.
void ModelRemnantItem::init(engine::Sprite3D& sprite, const CModelEmitterRes& res) {
    releaseItems();
    const engine::Color3B c = sprite.getDisplayedColor();
    colour = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, sprite.getDisplayedOpacity() / 255.0f};
    for (engine::Mesh* mesh : sprite.getMeshes()) {
        auto* item = new RemnantMeshCommandItem();
        meshItems.push_back(item);
        item->createProxy();
        item->cullSide = res.m_CullFace;
        item->transparent = res.m_Transparent;
        item->blendSrc = res.m_BlendFunc.first;
        item->blendDst = res.m_BlendFunc.second;
        const engine::Texture2D* diffuse = mesh->getDiffuseTexture();
        // A premultiplied texture has its alpha in the colour already. A colour of 0.8 at alpha
        // 0.5 is stored as 0.4; the source-alpha factor would darken it again to 0.2, while a
        // factor of one keeps 0.4.
        if (item->blendSrc == kSrcAlpha && diffuse && diffuse->hasPremultipliedAlpha()) item->blendSrc = kOne;
        RemnantMeshCommandItemProxy* twin = item->proxy;
        engine::MeshProxy* meshTwin = mesh->getProxy();
        // Needs both twins, and is posted because setupFromMesh works on render-thread data.
        if (twin && meshTwin)
            engine::ThreadTaskManager::getInstance()->postRenderTask([twin, meshTwin] { twin->setupFromMesh(meshTwin); });
    }
}

// With keepTime the palettes are read as they stand. Otherwise the sprite is moved to the given
// time, read and moved back within this call, so the visible sprite plays on undisturbed. A sprite
// without a clip state gives its current pose whatever the time.
void ModelRemnantItem::capturePalettes(engine::Sprite3D& sprite, float time, bool keepTime) {
    engine::Sprite3DClipState* clip = keepTime ? nullptr : sprite.getClipState();
    const float was = clip ? clip->getCurAnimTime() : 0;
    if (clip) {
        clip->goToAnimTime(time);
        // Palettes are computed from the bones, so the bones must follow the new time before the
        // skins are read.
        if (engine::Skeleton3D* skeleton = sprite.getSkeleton()) skeleton->updateBoneMatrix();
    }
    // The sprite's meshes may have changed since init: only the pairs both lists hold.
    const std::vector<engine::Mesh*>& meshes = sprite.getMeshes();
    const std::size_t pairs = std::min(meshItems.size(), meshes.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        engine::MeshSkin* skin = meshes[i]->getSkin();
        // A mesh without a skin has no palette to take, and its item keeps what it had.
        if (!skin) continue;
        meshItems[i]->setPalette(skin->getMatrixPalette(), std::size_t(skin->getMatrixPaletteSize()));
    }
    if (clip) {
        clip->goToAnimTime(was);
        // The bones are updated a second time, or the sprite itself would be left in the remnant's
        // pose.
        if (engine::Skeleton3D* skeleton = sprite.getSkeleton()) skeleton->updateBoneMatrix();
    }
}

// Keeps one entry per mesh item, empty ones included, so that setPalettes can match them by index.
PoseSnapshot ModelRemnantItem::copyPalettes() const {
    PoseSnapshot pose;
    pose.reserve(meshItems.size());
    for (const RemnantMeshCommandItem* item : meshItems) pose.push_back(item->palette);
    return pose;
}

void ModelRemnantItem::setPalettes(const PoseSnapshot& pose) {
    // Remnants may have been made from different mesh lists; only the indices that both have are
    // copied.
    const std::size_t pairs = std::min(meshItems.size(), pose.size());
    for (std::size_t i = 0; i < pairs; ++i) meshItems[i]->setPalette(pose[i].data(), pose[i].size());
}

// --- the batch ---

ModelRemnantBatch* ModelRemnantBatch::create(int type) {
    auto* batch = new ModelRemnantBatch();
    batch->type = type;
    // The caller must retain the batch to keep it, as the CModelEmitter constructor does.
    batch->autorelease();
    return batch;
}

// Needs an owner, a command buffer and a parent sprite. The order of the live units is the order
// of the records.
void ModelRemnantBatch::draw(CModelEmitter& emitter, const Mat4& model) {
    CEffect* effect = emitter.Effect();
    Effect3D* node = effect ? effect->m_Owner : nullptr;
    engine::ZQCommandBuffer* buffer = engine::Director::getInstance()->getCommandBuffer();
    if (!node || !buffer || !effect->GetParentSprite3D()) return;
    const engine::Color3B c = node->getDisplayedColor();
    const Vec4 tint{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, node->getDisplayedOpacity() / 255.0f};
    const bool white = tint == Vec4(1, 1, 1, 1);
    CEffectUnitStore& s = emitter.Store();
    // With no unit colours and a white owner the records carry no colour to apply, and the mesh
    // commands keep the one they have.
    const bool useColor = s.m_Color || !white;
    for (std::uint16_t i : s.Live()) {
        auto* remnant = static_cast<ModelRemnantItem*>(s.m_Unit[i]);
        if (!remnant) continue;
        Vec4 k = remnant->colour;
        if (useColor) {
            if (s.m_Color) {
                const engine::Color4B unit = s.m_Color[i];
                // The unit's RGB replaces the captured colour, but the alphas multiply: a sprite
                // caught at 0.5 with a unit alpha of 128 gives 0.5 * 128 / 255, about 0.25.
                k = {unit.r / 255.0f, unit.g / 255.0f, unit.b / 255.0f, k.w * unit.a / 255.0f};
            }
            if (!white) k = {k.x * tint.x, k.y * tint.y, k.z * tint.z, k.w * tint.w};
        }
        // worldMatrix was left by CModelEmitter::Update relative to the effect, so the effect's
        // matrix goes on the left.
        const Mat4 world = model * remnant->worldMatrix;
        for (RemnantMeshCommandItem* item : remnant->items()) item->draw(*buffer, world, useColor, k);
    }
}

}  // namespace Eff3D
