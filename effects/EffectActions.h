/*
 * Declares two families of actions that share one calling style: a store, a list of unit indices
 * and their count. Apply is const, so an action carries parameters while changing state, such as
 * positions, angles and cursors, lives in the store. That lets one action serve several stores.
 * Both base versions of Apply do nothing, so a subclass without an override has no effect. The
 * macros repeat the long override signatures and must match the base declarations exactly, or the
 * override fails to compile.
 */
#pragma once
// The actions an emitter resource owns: emitter actions shape newly emitted units, effect-unit
// actions animate live units through keyframe tracks. The gfx loader fills their members;
// the running emitters apply them to the units of their store (EffectActionsApply.cpp).
#include "effects/KeyTracks.h"
#include "engine/kit/Math.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Eff3D {

class CEffectUnitStore;
class CEmitterRes;

class CEmitterAction {
public:
    // Virtual so that an action can be deleted through a base pointer with its derived members,
    // such as the point list, destroyed properly.
    virtual ~CEmitterAction() = default;
    // New units (or restarted ones, with time 0); time is the burst's emission time in ms.
    virtual void Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count, float time) const {}
    // The area and offset actions answer true; the others here keep this default.
    virtual bool ReapplyOnRestart() const { return false; }
};
#define EFFECT_EMITTER_APPLY                                                                                  \
    void Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count, float time) const override
#define EFFECT_REAPPLIED \
    bool ReapplyOnRestart() const override { return true; }

struct CEmitterArea1Action : CEmitterAction {
    EFFECT_EMITTER_APPLY;
    EFFECT_REAPPLIED
    engine::Vec3 m_HalfSize;
};
struct CEmitterArea2Action : CEmitterAction {
    EFFECT_EMITTER_APPLY;
    EFFECT_REAPPLIED
    std::vector<engine::Vec3> m_Points;
};
// Shares the point list and the restart answer with its base, but picks points at random instead
// of in turn.
struct CEmitterArea3Action : CEmitterArea2Action {
    EFFECT_EMITTER_APPLY;
};
struct CEmitterArea4Action : CEmitterAction {
    EFFECT_EMITTER_APPLY;
    EFFECT_REAPPLIED
    float m_Radius = 0;
    // Extra distance scaled by a random part: radius 2 with range 3 and a part of 0.5 gives 3.5.
    float m_RadiusRange = 0;
};
// Uses the inherited radius and range on a flat circle around the Y axis instead of in all
// directions.
struct CEmitterArea5Action : CEmitterArea4Action {
    EFFECT_EMITTER_APPLY;
};
// Places units between two radii in a direction given by an azimuth about Y and a tilt away from
// the Y axis, each drawn between its own bounds.
struct CEmitterArea6Action : CEmitterAction {
    EFFECT_EMITTER_APPLY;
    EFFECT_REAPPLIED
    float m_RadiusMin = 0, m_RadiusMax = 0, m_AzimuthMin = 0, m_AzimuthMax = 0, m_TiltMin = 0, m_TiltMax = 0;
};
struct CEmitterOffAction : CEmitterAction {
    EFFECT_EMITTER_APPLY;
    EFFECT_REAPPLIED
    engine::Vec3 m_Offset;
};
struct CEmitterVelocityAction : CEmitterAction {
    EFFECT_EMITTER_APPLY;
    // Distance per millisecond, since it is multiplied by the burst's emission time.
    engine::Vec3 m_Velocity;
};
struct CEmitterRotateAction : CEmitterAction {
    // An axis shorter than 2e-37 stays as given.
    CEmitterRotateAction(float speed, engine::Vec3 axis, engine::Vec3 center);
    EFFECT_EMITTER_APPLY;
    // Angle per millisecond; the sign sets the direction of the turn.
    float m_Speed;
    engine::Vec3 m_Axis;
    engine::Vec3 m_Center;
};
struct CEmitterParticleSelfRotateAction : CEmitterAction {
    EFFECT_EMITTER_APPLY;
    float m_AngleMin = 0, m_AngleMax = 0;
};
struct CEmitterSelfRotateAction : CEmitterAction {
    EFFECT_EMITTER_APPLY;
    engine::Mat4 m_Matrix;
    // Zero means one turn about Y, with the turn as the right factor of m_Matrix. Otherwise there
    // are three turns, all drawn from the same bounds, with their product as the left factor.
    int m_ThreeAxes = 0;
    float m_AngleMin = 0, m_AngleMax = 0;
};
struct CEmitterSelfRotateActionZReversed : CEmitterSelfRotateAction {
    EFFECT_EMITTER_APPLY;
};
struct CEmitterSelfRotateActionXYZ : CEmitterAction {
    EFFECT_EMITTER_APPLY;
    engine::Vec3 m_AngleMin, m_AngleMax;
};
// Differs from its base in the order of the X and Y factors, which matters because rotations don't
// commute.
struct CEmitterSelfRotateActionXYZZReversed : CEmitterSelfRotateActionXYZ {
    EFFECT_EMITTER_APPLY;
};
struct CEmitterInitOrgTransformAction : CEmitterAction {
    EFFECT_EMITTER_APPLY;
    engine::Mat4 m_Matrix;
};
struct CEmitterTexGridDelayAction : CEmitterAction {
    EFFECT_EMITTER_APPLY;
    // The bounds are inclusive and compared with a unit's age, and may be given in either order.
    int m_DelayMin = 0, m_DelayMax = 0;
};
struct CEmitterTexGridRandomAction : CEmitterAction {
    EFFECT_EMITTER_APPLY;
    int m_FrameCount = 0;
};

class CEffectUnitAction {
public:
    virtual ~CEffectUnitAction() = default;
    // One fixed step of stepMs over the live units.
    virtual void Apply(std::uint32_t stepMs, CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count,
                       const CEmitterRes& res) const {}
};
#define EFFECT_UNIT_APPLY                                                                                       \
    void Apply(std::uint32_t stepMs, CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count, \
               const CEmitterRes& res) const override

// Actions with one track built from the loader's key list.
template <class Track>
struct CEffectUnitTrackAction : CEffectUnitAction {
    // The track is built once from the keys and afterwards only read by the const Apply.
    explicit CEffectUnitTrackAction(const std::vector<typename Track::Key>& keys) : m_Track(keys) {}
    Track m_Track;
};
struct CEffectUnitAlphaCullAction : CEffectUnitTrackAction<CRangeTrack> {
    using CEffectUnitTrackAction::CEffectUnitTrackAction;
    EFFECT_UNIT_APPLY;
};
struct CEffectUnitColorAction : CEffectUnitTrackAction<CColorRangeTrack> {
    using CEffectUnitTrackAction::CEffectUnitTrackAction;
    EFFECT_UNIT_APPLY;
};
struct CEffectUnitRotation1Action : CEffectUnitTrackAction<CRangeTrack> {
    using CEffectUnitTrackAction::CEffectUnitTrackAction;
    EFFECT_UNIT_APPLY;
};
struct CEffectUnitRotation3Action : CEffectUnitTrackAction<CVec3RangeTrack> {
    using CEffectUnitTrackAction::CEffectUnitTrackAction;
    EFFECT_UNIT_APPLY;
};
struct CEffectUnitScatterAction : CEffectUnitTrackAction<CRangeTrack> {
    using CEffectUnitTrackAction::CEffectUnitTrackAction;
    EFFECT_UNIT_APPLY;
};
struct CEffectUnitUVIncAction : CEffectUnitTrackAction<CVec2Track> {
    using CEffectUnitTrackAction::CEffectUnitTrackAction;
    EFFECT_UNIT_APPLY;
};
struct CEffectUnitScaleAction : CEffectUnitTrackAction<CVec3RangeTrack> {
    CEffectUnitScaleAction(const std::vector<Vec3RangeKey>& keys, const CValueTrack& uniform)
        : CEffectUnitTrackAction(keys), m_UniformTrack(uniform) {}
    EFFECT_UNIT_APPLY;
    // Weight between separate random parts per axis at 0 and one shared part for all three at 1.
    CValueTrack m_UniformTrack;
};
// Turns live units about an axis through m_Center and, by the radial track, moves them towards or
// away from it. The axis is used as given; unlike CEmitterRotateAction, this constructor doesn't
// normalise it.
struct CEffectUnitRotateAction : CEffectUnitAction {
    CEffectUnitRotateAction(const std::vector<RangeKey>& speed, const std::vector<ValueKey>& radial, engine::Vec3 axis,
                            engine::Vec3 center)
        : m_Axis(axis), m_Center(center), m_SpeedTrack(speed), m_RadialTrack(radial) {}
    EFFECT_UNIT_APPLY;
    engine::Vec3 m_Axis;
    engine::Vec3 m_Center;
    CRangeTrack m_SpeedTrack;
    CValueTrack m_RadialTrack;
};
struct CEffectUnitVelocityAction : CEffectUnitAction {
    CEffectUnitVelocityAction(const std::vector<RangeKey>& x, const std::vector<RangeKey>& y,
                              const std::vector<RangeKey>& z)
        : m_TrackX(x), m_TrackY(y), m_TrackZ(z) {}
    EFFECT_UNIT_APPLY;
    CRangeTrack m_TrackX, m_TrackY, m_TrackZ;
};
struct CEffectUnitTexGridAction : CEffectUnitAction {
    EFFECT_UNIT_APPLY;
    int m_FrameCount = 0;
    // Milliseconds per frame; Apply treats values below 16 as 16.
    int m_FrameTime = 0;
};

}  // namespace Eff3D
