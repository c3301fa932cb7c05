#pragma once
// The scene-graph node that plays one gfx effect: it loads the effect (at once or through the
// resource cache's worker), advances it from its scheduled update scaled by a play speed,
// computes its draw-order key and frustum visibility in the visit, hands its emitters to the
// renderer, and on finish calls its script target once and may remove itself. Game thread.
#include "effects/Effect.h"
#include "effects/EffectRenderer.h"
#include "engine/2d/Node.h"
#include "engine/2d/ProfileComponent.h"
#include "script/PythonApi.h"

#include <map>
#include <string>

namespace Eff3D {

class Effect3D : public engine::Node {
public:
    static constexpr int kUpdatePriority = -2147483645;

    static Effect3D* create();
    // Null (the node deleted) when the file does not load.
    static Effect3D* createWithFile(const std::string& file, bool reversed, bool disableIndependent);

    Effect3D();
    ~Effect3D() override;

    bool initWithFile(const std::string& file, bool reversed, bool disableIndependent);
    void onEnter() override;
    void onExit() override;
    void onExitAndCleanup() override;
    void destroy() override;
    void draw(const engine::Mat4& transform, std::uint32_t flags) override;
    void visit(const engine::Mat4& parentTransform, std::uint32_t parentFlags) override;
    void update(float dt) override;

    void updateEffect(float dt);
    // The nested-effect emitter's drive while its own effect does not run.
    void stepEffect(float dt);
    void afterAsyncInit();

    engine::AABB getAABB() const;
    void enableRenderFlag(std::uint16_t mask);
    void disableRenderFlag(std::uint16_t mask);
    std::uint16_t getRenderFlags() const { return m_RenderFlags; }
    void stopSystem();
    void setEnabled(bool enable, bool allButIndependent);
    bool isEnabled() const { return m_Enabled; }
    void setPause(bool pause, bool forward);
    bool isPaused() const { return m_Paused; }
    void setPlaySpeed(float speed) { m_PlaySpeed = speed; }
    float getPlaySpeed() const { return m_PlaySpeed; }
    void setAutoRemoveOnFinish(bool on) { m_AutoRemove = on; }
    bool isAutoRemoveOnFinish() const { return m_AutoRemove; }
    void setOnlyKeepWorldTranslate(bool on) { m_OnlyKeepWorldTranslate = on; }
    bool isOnlyKeepWorldTranslate() const { return m_OnlyKeepWorldTranslate; }
    void setPriorDraw(bool on) { m_PriorDraw = on; }
    void setIndependenceUpdate(bool on) { m_IndependenceUpdate = on; }
    bool isIndependenceUpdate() const { return m_IndependenceUpdate; }
    bool isInFrustum() const { return m_InFrustum; }

    void setHSL(bool enable, int hue, int saturation, int bright) { m_Renderer.setHSL(enable, hue, saturation, bright); }
    bool getHSL(int* hue, int* saturation, int* bright) const { return m_Renderer.getHSL(hue, saturation, bright); }
    void setMaterial(EffectMaterial* material) { m_Renderer.setMaterial(material); }
    EffectMaterial* getMaterial() const { return m_Renderer.getMaterial(); }
    bool setPalProject(bool enable, const float (&t)[9]);
    void setUVSchemeToDirCamType(bool on) { m_Renderer.setUVSchemeDirCam(on); }
    void setUVSchemeToRibbonType(bool on) { m_Renderer.setUVSchemeRibbon(on); }
    void setUVSchemeToModelType(bool on) { m_Effect.m_ModelUVScheme = on; }
    void setRelativeNode(engine::Node* node);

    // Python: with a method name the target is held weakly, else strongly; null clears.
    void setOnFinishTarget(PyObject* target, const std::string& method, PyObject* argument);
    void callOnFinish();

    CEffect& effect() { return m_Effect; }
    const CEffect& effect() const { return m_Effect; }
    EffectRenderer& renderer() { return m_Renderer; }
    // Marks the content changed: the next visit recomputes the draw key and the frustum test.
    void markContentChanged() { contentSizeDirty_ = true; }

private:
    // The finish of the update: unschedule, notify, optional removal.
    void finish();
    void dropFinishTarget();
    // The visit's parent-flag processing with the translation-only rule.
    std::uint32_t processEffectFlags(const engine::Mat4& parentTransform, std::uint32_t parentFlags);

    CEffect m_Effect;
    EffectRenderer m_Renderer;
    PyObject* m_FinishTarget = nullptr;
    PyObject* m_FinishArg = nullptr;
    std::string m_FinishMethod;
    bool m_PriorDraw = false;
    std::uint16_t m_RenderFlags = 0;
    float m_PlaySpeed = 1.0f;
    bool m_Enabled = true;
    bool m_Paused = false;
    bool m_InFrustum = true;
    bool m_AutoRemove = false;
    bool m_OnlyKeepWorldTranslate = false;
    bool m_IndependenceUpdate = false;
};

// The profile component scripts attach to an effect node; its per-emitter statistics are
// rolled over with each period but nothing fills them.
class Effect3DProfileComponent : public engine::ProfileComponent {
public:
    struct Value {
        std::uint32_t accumulated = 0, last = 0;
    };
    struct EmitterStats {
        Value profileTime, profileTimeInRT, particleCount;
    };
    static Effect3DProfileComponent* create();
    void publishFrame() override;
    const std::map<const CEmitterRes*, EmitterStats>& emitterStats() const { return m_Stats; }

private:
    std::map<const CEmitterRes*, EmitterStats> m_Stats;
};

}  // namespace Eff3D
