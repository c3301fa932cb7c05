#include "modfiles/PeeApply.h"

#include "effects/RenderStyle.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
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

// Only the first material met takes the pee's set-up; a mesh without one shares the last met.
void setUpMaterials(const CPeeReader& pee, const std::vector<Mesh*>& meshes) {
    MaterialObj* lastMet = nullptr;
    for (Mesh* mesh : meshes) {
        MaterialObj* own = mesh->getMaterialObj();
        if (!own && !lastMet) {
            auto* made = new MaterialObj();
            made->autorelease();
            mesh->setMaterialObj(made);
            own = made;
        }
        if (!own) {
            mesh->setMaterialObj(lastMet);
        } else {
            if (!lastMet) pee.setupMaterialObj(own, mesh);
            lastMet = own;
        }
    }
}

// True when the pee animates the mesh's texture coordinates.
bool setUVAnimation(const CPeeReader& pee, Mesh& mesh, bool reverse) {
    const double sign = reverse ? -1.0 : 1.0;
    const Vec2 speed(float(pee.uvAniSpeed[0] * pee.uvAniSpeedScale * kSpeedFrames * sign),
                     float(pee.uvAniSpeed[1] * pee.uvAniSpeedScale * kSpeedFrames * sign));
    const Vec2 loop(float(int(pee.uvAniLoop[0])), float(int(pee.uvAniLoop[1])));
    const Vec2 offset(pee.uvAniOffset[0], pee.uvAniOffset[1]);
    const Vec2 repeat(pee.uvAniRepeat[0], pee.uvAniRepeat[1]);
    if (pee.hasMaskedUVAni()) {
        mesh.enableMaskUVAnimation(true, speed, pee.GetUVAniColorTex(), pee.GetUVAniMaskTex(), pee.uvAniSpace,
                                   pee.uvAniBlendMode == 0 ? 1.0f : 0.0f, loop, offset, repeat);
        return true;
    }
    if (!pee.hasUVAni()) return false;
    mesh.enableUVAnimation(true, speed, pee.GetUVAniMaskTex(), loop, offset, repeat);
    return true;
}

void setDiffuseTexture(const CPeeReader& pee, const std::vector<Mesh*>& meshes) {
    if (pee.diffuseTexture.empty()) return;
    Texture2D* texture = loadStraightAlphaTexture(pee.diffuseTexture);
    if (!texture) return;
    if (pee.wrapMode == 0) reportNonPowerOfTwo(*texture, kApplyFunction);
    applyMaterialWrap(*texture, pee.wrapMode);
    for (Mesh* mesh : meshes) mesh->setTexture(texture, Mesh::kUsageDiffuse, true, true);
}

void setRenderStyle(const CPeeReader& pee, const std::vector<Mesh*>& meshes) {
    if (pee.renderStyle.empty()) return;
    const Eff3D::CRenderStyleRes* style = Eff3D::CRenderStyleMgr::getInstance()->FindRenderStyle(pee.renderStyle);
    if (!style) return;
    const unsigned cull = style->GetCullFace();
    for (Mesh* mesh : meshes) {
        mesh->setTransparent(style->m_Transparent != 0);
        mesh->setCullFaceEnabled(cull != 0);
        if (cull != 0) mesh->setCullFaceMode(cull == MaterialParamData::kGlFront ? 1 : 0);
    }
}

}  // namespace

bool applyPeeToMeshes(const CPeeReader& pee, const std::vector<Mesh*>& meshes, bool reverse) {
    setUpMaterials(pee, meshes);
    bool animated = false;
    for (Mesh* mesh : meshes) {
        mesh->setDepthTestEnabled(true);
        if (!pee.keepOutline) mesh->setNoOutline(true);
        animated = setUVAnimation(pee, *mesh, reverse) || animated;
    }
    if (pee.castShadow)
        for (Mesh* mesh : meshes) mesh->setCastShadow(true);
    setDiffuseTexture(pee, meshes);
    setRenderStyle(pee, meshes);
    return animated;
}

bool applyPeeInternal(Sprite3D& sprite, const CPeeReader& pee, const std::string& resourceName, bool reverse) {
    std::vector<Mesh*> meshes;
    Sprite3D::getMeshArrayByName(&sprite, pee.name, meshes, false);
    if (meshes.empty()) {
        MODFILE_RES_ERROR(source::kSprite3D, kApplyFunction, resourceName, kResOther, "can't find mesh(%s)",
                          pee.name.c_str());
        return false;
    }
    if (applyPeeToMeshes(pee, meshes, reverse)) sprite.scheduleUpdate();
    return true;
}

}  // namespace engine
