/*
 * Copies the fields of an overlay resource into an engine overlay description and hands that to
 * the sprite. A null resource is passed on as null instead of being read, and overlay parameters
 * go straight through.
 */
#include "effects/Sprite3DOverlay.h"

#include "effects/EmitterResKinds.h"
#include "engine/3d/Mesh.h"
#include "sprite3d/Sprite3D.h"

namespace Eff3D {

void Sprite3DOverlay::enableOverlayTechnique(COverlayEmitterRes* overlay) {
    if (!overlay) {
        sprite_.enableOverlayTechnique(nullptr);
        return;
    }
    engine::MeshOverlaySource source;
    source.effectName = overlay->m_OverlayName;
    source.texture = overlay->GetDefaultAsset();
    source.blendSrc = overlay->m_BlendFunc.first;
    source.blendDst = overlay->m_BlendFunc.second;
    source.edge = overlay->m_NeedNormals;
    source.alphaCulling = overlay->m_UseAlphaCull;
    // The culling texture is asked for only when culling is on; otherwise the field is null.
    source.alphaCullingTexture = overlay->m_UseAlphaCull ? overlay->GetAlphaCullingTex() : nullptr;
    source.modulateTransparency = overlay->m_OverlayOption;
    // The description is a local, so this pointer is good only until the call returns.
    sprite_.enableOverlayTechnique(&source);
}

void Sprite3DOverlay::setOverlayParams(engine::Vec4 colour, engine::Vec4 uvScaleOffset, float threshold) {
    sprite_.setOverlayParams(colour, uvScaleOffset, threshold);
}

}  // namespace Eff3D
