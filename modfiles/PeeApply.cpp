/*
 * Runs one fixed sequence of steps over the meshes found under a pee's name. The two public
 * functions differ only in the constant record they pass, which holds a flag and two function
 * pointers for the steps that vary. Materials are settled first, then the state of each mesh, and
 * after that the shadows, the diffuse texture and the render style, which work on the whole mesh
 * list or on the sprite. Missing textures, shadow maps or styles skip their own step, and only an
 * empty mesh list makes the call fail.
 */
#include "modfiles/PeeApply.h"

#include <vector>

#include "effects/RenderStyle.h"
#include "engine/3d/Light3D.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/ShadowRegistry.h"
#include "engine/3d/ShadowTexture.h"
#include "engine/renderer/Texture2D.h"
#include "modfiles/PeeLog.h"
#include "modfiles/PeeReader.h"
#include "modfiles/PeeTextures.h"
#include "sprite3d/Sprite3D.h"

namespace engine {
namespace {

constexpr const char* kApplyFunction = "engine::Sprite3D::applyPeeInternal";
// The file's speed units per frame of the mesh animation.
constexpr double kSpeedFrames = 50.0;

// What the two roads do their own way.
struct PeeRoad {
    // The material lent to meshes without one: the first configured, or the last met.
    bool lendFirstMaterial;
    void (*shadows)(Sprite3D& sprite, const CPeeReader& pee);
    void (*style)(Sprite3D& sprite, const CPeeReader& pee, const std::vector<Mesh*>& meshes);
};

// Only the first material met takes the pee's set-up; a mesh without one made the first is new.
void setUpMaterials(const CPeeReader& pee, const std::vector<Mesh*>& meshes, bool lendFirst) {
    // Take meshes A without a material, B with its own and C without. A gets a new material, which
    // is set up and lent. With lendFirst, C then shares A's material; otherwise the loan moves on
    // to B's, and C shares that one.
    MaterialObj* lent = nullptr;
    for (Mesh* mesh : meshes) {
        MaterialObj* own = mesh->getMaterialObj();
        if (!own && !lent) {
            auto* made = new MaterialObj();
            made->autorelease();
            mesh->setMaterialObj(made);
            own = made;
        }
        if (!own) {
            mesh->setMaterialObj(lent);
            continue;
        }
        // The loan is empty only at the first mesh, because the line below fills it under either
        // setting. This test is therefore what limits the set-up to one material.
        if (!lent) pee.setupMaterialObj(own, mesh);
        if (!lent || !lendFirst) lent = own;
    }
}

void switchOutlineOff(Mesh& mesh) {
    mesh.setNoOutline(true);
    mesh.setOutlineEffect(false, 0, Rgba8{0, 0, 0, 255}, false, false, 0);
}

// True when the pee animates the mesh's texture coordinates.
bool setUVAnimation(const CPeeReader& pee, Mesh& mesh, bool reverse) {
    // Reverse changes only the sign of the speed. A file speed of 0.5 with a scale of 2 gives 0.5
    // * 2 * 50 = 50, or -50 in reverse.
    const double sign = reverse ? -1.0 : 1.0;
    const Vec2 speed(float(pee.uvAniSpeed[0] * pee.uvAniSpeedScale * kSpeedFrames * sign),
                     float(pee.uvAniSpeed[1] * pee.uvAniSpeedScale * kSpeedFrames * sign));
    // Loop counts are cut to whole numbers towards zero, so 2.9 becomes 2.
    const Vec2 loop(float(int(pee.uvAniLoop[0])), float(int(pee.uvAniLoop[1])));
    const Vec2 offset(pee.uvAniOffset[0], pee.uvAniOffset[1]);
    const Vec2 repeat(pee.uvAniRepeat[0], pee.uvAniRepeat[1]);
    // The masked animation is asked for first and wins when the pee has both. Blend mode 0 is
    // handed on as 1.0 and every other mode as 0.0.
    if (pee.hasMaskedUVAni()) {
        mesh.enableMaskUVAnimation(true, speed, pee.GetUVAniColorTex(), pee.GetUVAniMaskTex(), pee.uvAniSpace,
                                   pee.uvAniBlendMode == 0 ? 1.0f : 0.0f, loop, offset, repeat);
        return true;
    }
    if (!pee.hasUVAni()) return false;
    mesh.enableUVAnimation(true, speed, pee.GetUVAniMaskTex(), loop, offset, repeat);
    return true;
}

// With no path, or when the load fails, the meshes keep the texture they have. The wrap mode is
// set on the texture itself, once for all the meshes that share it.
void setDiffuseTexture(const CPeeReader& pee, const std::vector<Mesh*>& meshes) {
    if (pee.diffuseTexture.empty()) return;
    Texture2D* texture = loadStraightAlphaTexture(pee.diffuseTexture);
    if (!texture) return;
    if (pee.wrapMode == 0) reportNonPowerOfTwo(*texture, kApplyFunction);
    applyMaterialWrap(*texture, pee.wrapMode);
    for (Mesh* mesh : meshes) mesh->setTexture(texture, Mesh::kUsageDiffuse, true, true);
}

// cull is the style's face: 0 (none), GL_FRONT or GL_BACK.
void setCulling(Mesh& mesh, unsigned cull) {
    mesh.setCullFaceEnabled(cull != 0);
    // The mesh takes 1 for front faces and 0 for back faces, not the GL constants. The mode is
    // left alone when culling is off.
    if (cull != 0) mesh.setCullFaceMode(cull == MaterialParamData::kGlFront ? 1 : 0);
}

// The map is looked up once, at this call. Without a registry or a live map no receiver is added,
// and the rest of the pee is still applied.
void receiveShadows(Sprite3D& sprite, const CPeeReader& pee) {
    if (!pee.castShadow) return;
    ShadowRegistry* registry = shadowRegistry();
    const ShadowTexture* map = registry ? registry->firstLiveShadowMap() : nullptr;
    if (map) sprite.addShadowReceiverMeshes(pee.name, map->getLight()->getLightFlag());
}

void castShadows(Sprite3D& sprite, const CPeeReader& pee) {
    if (pee.castShadow) sprite.addShadowCasterMeshes(pee.name);
}

// Blending and transparency are set only for a transparent style, so an opaque style leaves both
// as they were. Culling is set in either case.
void putSpriteStyle(Sprite3D& sprite, const CPeeReader& pee, const std::vector<Mesh*>& meshes) {
    const Eff3D::CRenderStyleRes* style = Eff3D::CRenderStyleMgr::getInstance()->GetRenderStyle(pee.renderStyle);
    if (!style) return;
    if (style->m_AlphaTest) sprite.enableAlphaTest("", true);
    const auto [src, dst] = style->GetBlendFunc();
    const unsigned cull = style->GetCullFace();
    for (Mesh* mesh : meshes) {
        if (style->m_Transparent) {
            mesh->setEffectBlendFunc(src, dst);
            mesh->setTransparent(true);
        }
        setCulling(*mesh, cull);
    }
}

// Unlike the sprite's style step, this one writes the transparent flag both ways, so an opaque
// style switches it off. It leaves the blend function and the alpha test alone.
void putReaderStyle(Sprite3D&, const CPeeReader& pee, const std::vector<Mesh*>& meshes) {
    const Eff3D::CRenderStyleRes* style = Eff3D::CRenderStyleMgr::getInstance()->FindRenderStyle(pee.renderStyle);
    if (!style) return;
    for (Mesh* mesh : meshes) {
        mesh->setTransparent(style->m_Transparent != 0);
        setCulling(*mesh, style->GetCullFace());
    }
}

bool applyPee(const PeeRoad& road, Sprite3D& sprite, const CPeeReader& pee, const std::string& resourceName,
              bool reverse) {
    std::vector<Mesh*> meshes;
    Sprite3D::getMeshArrayByName(&sprite, pee.name, meshes, false);
    // Checked before any change, so a false result means the sprite was not touched.
    if (meshes.empty()) {
        MODFILE_RES_ERROR(source::kSprite3D, kApplyFunction, resourceName, kResOther, "can't find mesh(%s)",
                          pee.name.c_str());
        return false;
    }
    setUpMaterials(pee, meshes, road.lendFirstMaterial);
    bool animated = false;
    for (Mesh* mesh : meshes) {
        mesh->setDepthTestEnabled(true);
        if (!pee.keepOutline) switchOutlineOff(*mesh);
        // The call stands on the left of the "or" on purpose: the other way round, the first
        // animated mesh would stop the rest from getting their animation.
        animated = setUVAnimation(pee, *mesh, reverse) || animated;
    }
    if (animated) sprite.scheduleUpdate();  // the update runs the UV clock
    road.shadows(sprite, pee);
    setDiffuseTexture(pee, meshes);
    if (!pee.renderStyle.empty()) road.style(sprite, pee, meshes);
    return true;
}

// The values follow the field order of PeeRoad: lending, shadows, style.
constexpr PeeRoad kSpriteRoad{true, receiveShadows, putSpriteStyle};
constexpr PeeRoad kReaderRoad{false, castShadows, putReaderStyle};

}  // namespace

bool applyPeeInternal(Sprite3D& sprite, const CPeeReader& pee, const std::string& resourceName, bool reverse) {
    return applyPee(kSpriteRoad, sprite, pee, resourceName, reverse);
}

bool applyPeeCastingShadows(Sprite3D& sprite, const CPeeReader& pee, const std::string& resourceName, bool reverse) {
    return applyPee(kReaderRoad, sprite, pee, resourceName, reverse);
}

}  // namespace engine
