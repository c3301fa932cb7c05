#pragma once
// The emitter resource kinds: quads, lines, ribbons (and the joined ribbon), screen overlays,
// nested gfx effects, 3D models (mod files), and the two unsupported kinds that only keep a
// place. Textures they hold carry one reference each and are released with the resource.
#include "effects/EmitterRes.h"

namespace engine {
class Texture2D;
}

namespace Eff3D {

// What the textured kinds share: a default texture, loaded at once or at a readiness test.
class CTexturedEmitterRes : public CEmitterRes {
public:
    using CEmitterRes::CEmitterRes;
    ~CTexturedEmitterRes() override;
    void AssignDefaultAsset(const std::string& name, const std::string& folder, bool async) override;
    void SetTexGrid(int columns, int rows) override;

    engine::Texture2D* m_Texture = nullptr;
    std::string m_TexturePath;
    int m_GridColumns = 1, m_GridRows = 1;

protected:
    bool checkAssets() override;
    // "QuadEmitter create default tex failed" and the like.
    virtual const char* defaultTextureFailure() const = 0;
    // Holds a texture of the role, starting its load when there is none; false while it loads.
    static bool textureInOrStarted(engine::Texture2D*& slot, const std::string& path);
};

class CQuadEmitterRes : public CTexturedEmitterRes {
public:
    CQuadEmitterRes(CEffectRes* effectRes, int type);
    ~CQuadEmitterRes() override;
    CEmitter* CreateEmitter(CEffect* effect) override;
    void AssignMaskTex(const std::string& name, const std::string& folder, bool async) override;
    void AssignAlphaCullingTex(const std::string& name, const std::string& folder, bool async) override;
    void SetShapePoints(const engine::Vec3 (&points)[4]) override;
    void SetSelfRotate(float angleMin, float angleMax, int threeAxes) override;
    void SetRotationAxis(int x, int y, int z) override;
    void FinishLoad() override;
    void SetEdgeAttenuation(float value) override { m_EdgeAttenuation = value; }
    void SetSize(int width, int height) override { m_Width = width, m_Height = height; }

    engine::Texture2D* m_MaskTexture = nullptr;
    engine::Texture2D* m_AlphaCullTexture = nullptr;
    float m_EdgeAttenuation = 0.0001f;
    std::string m_MaskPath;
    std::string m_AlphaCullPath;
    engine::Mat4 m_ShapeMatrix;
    engine::Vec3 m_ShapeSize;
    float m_SelfRotateMin = 0, m_SelfRotateMax = 0;
    int m_SelfRotateAxes = -1;
    engine::Vec3 m_RotationAxis;
    bool m_HasRotationAxis = false;
    bool m_UseShape = true;
    bool m_AngleFromEffect = false;
    int m_Width = 0, m_Height = 0;

protected:
    bool checkAssets() override;
    const char* defaultTextureFailure() const override { return "QuadEmitter create default tex failed"; }
};

class CLineEmitterRes : public CTexturedEmitterRes {
public:
    using CTexturedEmitterRes::CTexturedEmitterRes;
    CEmitter* CreateEmitter(CEffect* effect) override;
    void FinishLoad() override { m_Independent = false; }
    void SetEdgeAttenuation(float value) override { m_EdgeAttenuation = value; }
    void SetSize(int width, int height) override { m_Width = width, m_Height = height; }

    float m_EdgeAttenuation = 0.0001f;
    int m_Width = 0, m_Height = 0;

protected:
    const char* defaultTextureFailure() const override { return "LineEmitter create tex failed"; }
};

class CRibbonEmitterRes : public CTexturedEmitterRes {
public:
    using CTexturedEmitterRes::CTexturedEmitterRes;
    ~CRibbonEmitterRes() override;
    CEmitter* CreateEmitter(CEffect* effect) override;
    void AssignMaskTex(const std::string& name, const std::string& folder, bool async) override;

    engine::Texture2D* m_MaskTexture = nullptr;
    std::string m_MaskPath;
    int m_RibbonFace = 0;
    int m_RibbonSwapUV = 0;
    float m_RibbonBlend = 0;
    bool m_RibbonTexRepeat = false;
    float m_RibbonTexScale = 0;
    float m_RibbonSegmentSq = 4096.0f;
    bool m_RibbonNarrow = false;

protected:
    bool checkAssets() override;
    const char* defaultTextureFailure() const override { return "RibbonEmitter create tex failed"; }
};

class CRibbonEmitterJoinRes : public CRibbonEmitterRes {
public:
    using CRibbonEmitterRes::CRibbonEmitterRes;
    CEmitter* CreateEmitter(CEffect* effect) override;

    float m_JoinDistanceSq = 0;
};

class COverlayEmitterRes : public CEmitterRes {
public:
    using CEmitterRes::CEmitterRes;
    CEmitter* CreateEmitter(CEffect* effect) override;
    void AssignDefaultAsset(const std::string& name, const std::string& folder, bool async) override;
    void AssignAlphaCullingTex(const std::string& name, const std::string& folder, bool async) override;
    void SetTexGrid(int columns, int rows) override { m_GridColumns = columns, m_GridRows = rows; }
    // Loaded at once through the texture cache, which keeps them; null (reported) when missing.
    engine::Texture2D* GetDefaultAsset() const;
    engine::Texture2D* GetAlphaCullingTex() const;

    std::string m_OverlayName;
    std::string m_Folder;
    std::string m_TexturePath;
    std::string m_AlphaCullPath;
    std::string m_AlphaCullFolder;
    bool m_NeedNormals = false;
    bool m_OverlayOption = false;
    int m_GridColumns = 1, m_GridRows = 1;

protected:
    bool checkAssets() override;
};

// The nested-effect check of the gfx and model kinds: the effect named by the key, requested
// (asynchronously, with the owner's variant) when not cached; true once it is ready.
bool NestedEffectReady(const std::string& key, bool reversed);

class CGfxEmitterRes : public CEmitterRes {
public:
    using CEmitterRes::CEmitterRes;
    CEmitter* CreateEmitter(CEffect* effect) override;
    void AssignDefaultAsset(const std::string& name, const std::string& folder, bool async) override;
    void SetSelfRotateXYZ(engine::Vec2 x, engine::Vec2 y, engine::Vec2 z) override;
    void FinishLoad() override;

    std::string m_GfxName;
    std::string m_Folder;
    bool m_HasSelfRotate = false;

protected:
    bool checkAssets() override;
};

class CModelEmitterRes : public CEmitterRes {
public:
    using CEmitterRes::CEmitterRes;
    CEmitter* CreateEmitter(CEffect* effect) override;
    void AssignDefaultAsset(const std::string& name, const std::string& folder, bool async) override;
    void SetSelfRotate(float angleMin, float angleMax, int threeAxes) override;
    void SetSelfRotateXYZ(engine::Vec2 x, engine::Vec2 y, engine::Vec2 z) override;
    void FinishLoad() override;
    void LoadMod(const std::string& path, bool async);

    std::string m_ModName;
    std::string m_ModFolder;
    bool m_HasSelfRotate = false;
    std::string m_OverlayGfx;
    std::string m_OverlayFolder;
    bool m_Remnant = false;
    bool m_RemnantA = false;
    bool m_RemnantTimeOn = false;
    float m_RemnantTime = 0;
    bool m_RemnantSpanOn = false;
    float m_RemnantSpan = 0;
    int m_RemnantSpanMs = 0;
    bool m_RemnantB = false;

protected:
    bool checkAssets() override;
};

// Kept in the emitter list; they make no running emitter and are always ready.
class CSmearEmitterRes : public CEmitterRes {
public:
    using CEmitterRes::CEmitterRes;
    bool checkResStateOK() override { return true; }
};
class CCurveEmitterRes : public CEmitterRes {
public:
    using CEmitterRes::CEmitterRes;
    bool checkResStateOK() override { return true; }
};

// The effect system's texture loads: premultiplied alpha off around the load, one lruRetain
// reference for the caller, usage type 11. Null (reported by the load) when the file is missing.
engine::Texture2D* LoadEffectTexture(const std::string& path);
engine::Texture2D* LoadEffectTextureAsync(const std::string& path);
// The overlay's form: tagged, no reference kept (the texture cache holds it).
engine::Texture2D* LoadOverlayTextureAsync(const std::string& path);

}  // namespace Eff3D
