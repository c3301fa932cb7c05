#pragma once
// The parsed description of one emitter of a gfx file: timing, emission, life and rendering
// values, the kind's assets, and the emitter and unit actions. CEffectRes::Load makes one per
// emitter record through CreateEmitterRes; the kinds live in EmitterResKinds.h.
#include "effects/EffectActions.h"
#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class CTextTokenReader;
}

namespace Eff3D {

class CEffect;
class CEffectRes;
class CEmitter;
class CRenderStyleRes;

class CEmitterRes : public engine::SimpleRef {
public:
    enum Type {
        kModel = 4,
        kTerrain = 5,
        kLine = 7,
        kSmear = 8,
        kDirCameraTerrain = 9,
        kRibbon = 10,
        kCurve = 11,
        kOverlay = 12,
        kGfx = 14,
        kRibbonJoin = 15,
    };
    static constexpr unsigned kMaxType = 16;

    // A new resource of the type's kind (one reference, the caller's), or null (reported).
    static CEmitterRes* CreateEmitterRes(CEffectRes* effectRes, unsigned type);

    CEmitterRes(CEffectRes* effectRes, int type);
    ~CEmitterRes() override;

    // Reads the emitter record after its type number.
    void Load(engine::CTextTokenReader& reader, int version, bool async);
    // Reads the emitter-parameter and unit-parameter lists.
    void LoadAction(engine::CTextTokenReader& reader, int version, bool async);
    // The running emitter of the kind for an effect, capacity and emit limit drawn (capacity
    // first); null for kinds that make none here.
    virtual CEmitter* CreateEmitter(CEffect* effect) { return nullptr; }
    // Game thread: tries the kind's assets; true once the style and the assets are in.
    virtual bool checkResStateOK();

    virtual void AssignDefaultAsset(const std::string& name, const std::string& folder, bool async) {}
    virtual void AssignMaskTex(const std::string& name, const std::string& folder, bool async) {}
    virtual void SetShapePoints(const engine::Vec3 (&points)[4]) {}
    virtual void SetSelfRotate(float angleMin, float angleMax, int threeAxes) {}
    virtual void SetSelfRotateXYZ(engine::Vec2 x, engine::Vec2 y, engine::Vec2 z) {}
    virtual void SetTexGrid(int columns, int rows) {}
    virtual void SetRotationAxis(int x, int y, int z) {}
    virtual void FinishLoad() {}
    virtual void SetExtraParam(int on, float value) {}
    virtual void AssignAlphaCullingTex(const std::string& name, const std::string& folder, bool async) {}
    virtual void SetEdgeAttenuation(float value) {}
    virtual void SetSize(int width, int height) {}

    void ApplyRenderStyle(const CRenderStyleRes& style);
    // The owner's mirrored flag (false without an owner).
    bool IsReversed() const;
    // The effect resource folder of the owner's request, or the current one without an owner.
    std::string ResFolder() const;
    const std::string& OwnerName() const;

    bool m_UseRotation = false;
    bool m_UseTexGrid = false;
    bool m_UseColor = false;
    bool m_UseUVOffset = false;
    bool m_UseVelocity = false;
    bool m_UseDirection = false;
    bool m_UseAlphaCull = false;
    std::vector<CEmitterAction*> m_EmitterActions;
    std::vector<CEffectUnitAction*> m_UnitActions;
    CEffectRes* m_EffectRes = nullptr;
    int m_Type = 0;
    int m_MinLevel = 0;
    int m_Delay = 0;
    int m_LifeMin = 0, m_LifeMax = 0;
    int m_IntervalMin = 0, m_IntervalMax = 0;
    int m_BurstMin = 1, m_BurstMax = 1;
    // Without their key an emitter emits nothing unless it loops.
    int m_EmitLimitMin = 0, m_EmitLimitMax = 0;
    int m_EuMax[2] = {0, 0};
    int m_BlendEquation = 0;
    float m_Brightness = 1.0f;
    bool m_Independent = false;
    bool m_Refraction = false;
    bool m_Bloom = false;
    bool m_DepthTest = true;
    int m_FillSwitch = 0;
    int m_OrientMode = 0;
    int m_LifeMode = 0;
    int m_Loop = 0;
    // Without a style: the fallback of the style mapping, (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
    std::pair<unsigned, unsigned> m_BlendFunc{0x0302, 0x0303};
    unsigned m_CullFace = 0x0405;
    int m_ResState = 0;
    bool m_StyleReady = false;
    bool m_AssetReady = false;
    bool m_Transparent = false;
    bool m_Prewarm = false;
    int m_PrewarmSteps = 120;
    bool m_LifeRelative = false;
    std::string m_TexName;

protected:
    // The kind's asset check while m_AssetReady is false: true when everything is present.
    virtual bool checkAssets() { return true; }

private:
    // The three hops of an asynchronous style lookup: game thread, worker 0, game thread.
    void lookUpStyleAsync(const std::string& style);
};

// Backslashes of a stored name read as slashes.
std::string SlashedName(std::string name);
// An asset path: the folder, one "/", the name; an empty folder puts nothing in front.
std::string JoinAssetPath(const std::string& folder, const std::string& name);

}  // namespace Eff3D
