#pragma once
// One playing instance of a gfx effect, a member of its Effect3D node: the shared resource, one
// running emitter per usable emitter resource, the world transform (plain and Z-mirrored), the
// world box, the line, the relative node and the overlay hand-over. Game thread only.
#include "engine/base/Ref.h"
#include "engine/kit/AABB.h"
#include "engine/kit/Math.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Camera;
}

namespace Eff3D {

class CEffectRes;
class CEmitter;
class COverlayEmitterRes;
class Effect3D;

// What an overlay emitter needs of the 3D sprite that carries its effect; the 3D sprite
// implements it. A parent that does not is no overlay target.
class OverlaySprite {
public:
    virtual ~OverlaySprite() = default;
    // Null switches the overlay off.
    virtual void enableOverlayTechnique(COverlayEmitterRes* overlay) = 0;
    virtual void setOverlayParams(engine::Vec4 colour, engine::Vec4 uvScaleOffset, float threshold) = 0;
};

// The process-wide effect level: emitters of a higher level are created stopped.
int GetGlobalEffectLevel();
void SetGlobalEffectLevel(int level);

class CEffect : public engine::SimpleRef {
public:
    explicit CEffect(Effect3D* owner) : m_Owner(owner) {}
    ~CEffect() override;

    bool Load(const std::string& name, bool async, bool reversed, bool disableIndependent);
    void CreateEmitters();
    void Update(float dt, const engine::Mat4& world, bool emit);
    void SetWorldTransform(const engine::Mat4& world);
    virtual void UpdateAABB();
    engine::AABB GetLocalAABB() const;
    void RefreshEmitters(engine::Camera* camera);
    bool IsFinished() const;
    void SetEnabled(bool enable, bool allButIndependent);
    void ResetAllButIndependent();
    void SetLine(float x1, float y1, float z1, float x2, float y2, float z2);
    engine::Vec4 GetColor() const;
    const engine::Mat4& GetRelativeTransform();
    engine::Mat4 GetRelativeNodeTransform() const;
    OverlaySprite* GetOverlayTarget() const { return m_OverlayTarget; }
    void SetOverlayTarget(OverlaySprite* target) { m_OverlayTarget = target; }
    OverlaySprite* GetParentSprite3D();
    void HandOverOverlay();
    void ReleaseAll();
    void SetRelativeNode(engine::WeakRef* node);
    // The matrix the emitters place units with: mirrored for a reversed resource.
    const engine::Mat4& EffectMatrix() const;
    bool IsReversed() const;
    // The owner node's model-view transform (identity without an owner).
    engine::Mat4 OwnerModelView() const;

    Effect3D* m_Owner;
    engine::Mat4 m_MirrorWorld;
    engine::Mat4 m_World;
    CEffectRes* m_Res = nullptr;
    engine::AABB m_AABB;
    std::vector<CEmitter*> m_Emitters;
    std::unique_ptr<std::array<engine::Vec3, 2>> m_Line;
    OverlaySprite* m_OverlayTarget = nullptr;
    OverlaySprite* m_ParentSprite3D = nullptr;
    // The stand-in when the parent is a 3D sprite.
    std::unique_ptr<OverlaySprite> m_ParentAdapter;
    int m_State = 0;
    bool m_DisableIndependent = false;
    engine::WeakRef* m_RelativeNode = nullptr;
    std::unique_ptr<engine::Mat4> m_RelativeMatrix;
    std::uint8_t m_ModelUVScheme = 0;
    std::uint8_t m_CorrectFor2DCamera = 0;
    std::uint8_t m_ReanchorUnits = 0;
    std::uint8_t m_TransformChanged = 0;
    std::uint8_t m_UpdatedThisFrame = 0;
};

}  // namespace Eff3D
