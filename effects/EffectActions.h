#pragma once
// The actions an emitter resource owns: emitter actions shape newly emitted units, effect-unit
// actions animate live units through keyframe tracks. Here they carry the members the gfx
// loader fills; what they do per step belongs to the running emitters.
#include "effects/KeyTracks.h"
#include "engine/kit/Math.h"

#include <vector>

namespace Eff3D {

class CEmitterAction {
public:
    virtual ~CEmitterAction() = default;
};

struct CEmitterArea1Action : CEmitterAction {
    engine::Vec3 m_HalfSize;
};
struct CEmitterArea2Action : CEmitterAction {
    std::vector<engine::Vec3> m_Points;
};
struct CEmitterArea3Action : CEmitterArea2Action {};
struct CEmitterArea4Action : CEmitterAction {
    float m_Radius = 0;
    float m_RadiusRange = 0;
};
struct CEmitterArea5Action : CEmitterArea4Action {};
struct CEmitterArea6Action : CEmitterAction {
    float m_RadiusMin = 0, m_RadiusMax = 0, m_AzimuthMin = 0, m_AzimuthMax = 0, m_TiltMin = 0, m_TiltMax = 0;
};
struct CEmitterOffAction : CEmitterAction {
    engine::Vec3 m_Offset;
};
struct CEmitterVelocityAction : CEmitterAction {
    engine::Vec3 m_Velocity;
};
struct CEmitterRotateAction : CEmitterAction {
    // An axis shorter than 2e-37 stays as given.
    CEmitterRotateAction(float speed, engine::Vec3 axis, engine::Vec3 center);
    float m_Speed;
    engine::Vec3 m_Axis;
    engine::Vec3 m_Center;
};
struct CEmitterParticleSelfRotateAction : CEmitterAction {
    float m_AngleMin = 0, m_AngleMax = 0;
};
struct CEmitterSelfRotateAction : CEmitterAction {
    engine::Mat4 m_Matrix;
    int m_ThreeAxes = 0;
    float m_AngleMin = 0, m_AngleMax = 0;
};
struct CEmitterSelfRotateActionZReversed : CEmitterSelfRotateAction {};
struct CEmitterSelfRotateActionXYZ : CEmitterAction {
    engine::Vec3 m_AngleMin, m_AngleMax;
};
struct CEmitterSelfRotateActionXYZZReversed : CEmitterSelfRotateActionXYZ {};
struct CEmitterInitOrgTransformAction : CEmitterAction {
    engine::Mat4 m_Matrix;
};
struct CEmitterTexGridDelayAction : CEmitterAction {
    int m_DelayMin = 0, m_DelayMax = 0;
};
struct CEmitterTexGridRandomAction : CEmitterAction {
    int m_FrameCount = 0;
};

class CEffectUnitAction {
public:
    virtual ~CEffectUnitAction() = default;
};

// Actions with one track built from the loader's key list.
template <class Track>
struct CEffectUnitTrackAction : CEffectUnitAction {
    explicit CEffectUnitTrackAction(const std::vector<typename Track::Key>& keys) : m_Track(keys) {}
    Track m_Track;
};
struct CEffectUnitAlphaCullAction : CEffectUnitTrackAction<CRangeTrack> {
    using CEffectUnitTrackAction::CEffectUnitTrackAction;
};
struct CEffectUnitColorAction : CEffectUnitTrackAction<CColorRangeTrack> {
    using CEffectUnitTrackAction::CEffectUnitTrackAction;
};
struct CEffectUnitRotation1Action : CEffectUnitTrackAction<CRangeTrack> {
    using CEffectUnitTrackAction::CEffectUnitTrackAction;
};
struct CEffectUnitRotation3Action : CEffectUnitTrackAction<CVec3RangeTrack> {
    using CEffectUnitTrackAction::CEffectUnitTrackAction;
};
struct CEffectUnitScatterAction : CEffectUnitTrackAction<CRangeTrack> {
    using CEffectUnitTrackAction::CEffectUnitTrackAction;
};
struct CEffectUnitUVIncAction : CEffectUnitTrackAction<CVec2Track> {
    using CEffectUnitTrackAction::CEffectUnitTrackAction;
};
struct CEffectUnitScaleAction : CEffectUnitTrackAction<CVec3RangeTrack> {
    CEffectUnitScaleAction(const std::vector<Vec3RangeKey>& keys, const CValueTrack& uniform)
        : CEffectUnitTrackAction(keys), m_UniformTrack(uniform) {}
    CValueTrack m_UniformTrack;
};
struct CEffectUnitRotateAction : CEffectUnitAction {
    CEffectUnitRotateAction(const std::vector<RangeKey>& speed, const std::vector<ValueKey>& radial, engine::Vec3 axis,
                            engine::Vec3 center)
        : m_Axis(axis), m_Center(center), m_SpeedTrack(speed), m_RadialTrack(radial) {}
    engine::Vec3 m_Axis;
    engine::Vec3 m_Center;
    CRangeTrack m_SpeedTrack;
    CValueTrack m_RadialTrack;
};
struct CEffectUnitVelocityAction : CEffectUnitAction {
    CEffectUnitVelocityAction(const std::vector<RangeKey>& x, const std::vector<RangeKey>& y,
                              const std::vector<RangeKey>& z)
        : m_TrackX(x), m_TrackY(y), m_TrackZ(z) {}
    CRangeTrack m_TrackX, m_TrackY, m_TrackZ;
};
struct CEffectUnitTexGridAction : CEffectUnitAction {
    int m_FrameCount = 0;
    int m_FrameTime = 0;
};

}  // namespace Eff3D
