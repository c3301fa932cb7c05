// What the emitter and effect-unit actions do to the units of a store.
#include "effects/EffectActions.h"
#include "effects/EmitterRes.h"
#include "effects/UnitMath.h"
#include "effects/UnitStore.h"
#include "engine/base/Random.h"

#include <cmath>
#include <random>

namespace Eff3D {

using engine::Mat4;
using engine::Vec3;
using namespace unit_math;

namespace {

constexpr float kTwoPi = 6.2831855f;

// Divides by 32767, the largest 15-bit number, so a full 15-bit draw gives exactly 1.
float randUnit() { return float(engine::rand15()) / 32767.0f; }

// The engine's shared Mersenne-Twister source taken to 15 bits (game thread only).
std::uint32_t twister15() {
    // One default-seeded generator serves all callers, so the sequence is the same in each run,
    // and an added or removed draw shifts the values that later callers get. Shifting the 32-bit
    // output by 17 leaves 15 bits.
    static std::mt19937 engine;
    return engine() >> 17;
}

// A random part of 0 gives lo and 1 gives hi. Swapped bounds work too and simply run downwards.
float lerp(float lo, float hi, float r) { return lo + r * (hi - lo); }

// Sets the position and, when the store has them, the direction with speed 1.
void placeOnDirection(CEffectUnitStore& store, std::uint16_t i, Vec3 u, float rad) {
    // The position is replaced, not added to, so an offset or area applied before this one is
    // lost, while one applied after it is kept. The vector u must have unit length for rad to be
    // the real distance.
    store.m_Position[i] = u * rad;
    if (store.m_Direction) store.m_Direction[i] = {u.x, u.y, u.z, 1.0f};
}

// Runs f on the listed units only. The indices are slots in the store's columns and need not be
// consecutive.
template <class F>
void forEach(const std::uint16_t* indices, std::size_t count, F f) {
    for (std::size_t k = 0; k < count; ++k) f(indices[k]);
}

// Age-relative timelines: the unit's life over the resource's longest; 1 without a longest life.
// Read from the resource once per pass, not per unit.
class LifeRatio {
public:
    // A null life_ doubles as the switch for the whole pass, so the resource is tested once.
    // Requiring a positive longest life also rules out a division by zero. With a longest life of
    // 2000, a unit that lives 500 gets a ratio of 0.25.
    LifeRatio(const CEffectUnitStore& store, const CEmitterRes& res)
        : life_(res.m_LifeRelative && res.m_LifeMax > 0 ? store.m_Life.get() : nullptr),
          longest_(double(res.m_LifeMax)) {}
    float operator()(std::uint16_t i) const { return life_ ? float(double(life_[i]) / longest_) : 1.0f; }

private:
    const std::uint16_t* life_;
    double longest_;
};

}  // namespace

void CEmitterArea1Action::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count, float) const {
    forEach(indices, count, [&](std::uint16_t i) {
        // The three draws are made in the order z, y, x. Changing that order would give different
        // positions for the same random sequence.
        const float vz = randUnit(), vy = randUnit(), vx = randUnit();
        const Vec3 h = m_HalfSize;
        // Maps a random part of 0 to +h and 1 to -h. With a half size of 5, a part of 0.25 shifts
        // the unit by 5 - 2.5 = 2.5. The shift is added, so an earlier offset is kept.
        store.m_Position[i] = store.m_Position[i] + Vec3{h.x - 2 * h.x * vx, h.y - 2 * h.y * vy, h.z - 2 * h.z * vz};
    });
}

void CEmitterArea2Action::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count, float) const {
    if (m_Points.empty()) return;
    int c = store.m_AreaCursor;
    // The cursor comes from the store, not from this action, so it may not fit this point list; an
    // index out of range starts again at 0.
    if (c < 0 || std::size_t(c) >= m_Points.size()) c = 0;
    forEach(indices, count, [&](std::uint16_t i) {
        store.m_Position[i] = store.m_Position[i] + m_Points[std::size_t(c)];
        c = int((std::size_t(c) + 1) % m_Points.size());
    });
    // Saved so that the next burst goes on where this one stopped. With three points and the
    // cursor at 2, two units take points 2 and 0, and the cursor is left at 1.
    store.m_AreaCursor = c;
}

void CEmitterArea3Action::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count, float) const {
    if (m_Points.empty()) return;
    // Each unit picks on its own, so a point may be used several times in a burst while another
    // stays empty. The store's cursor is neither read nor moved.
    forEach(indices, count, [&](std::uint16_t i) {
        store.m_Position[i] = store.m_Position[i] + m_Points[std::size_t(engine::rand15()) % m_Points.size()];
    });
}

void CEmitterArea4Action::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count, float) const {
    forEach(indices, count, [&](std::uint16_t i) {
        // These are the unit's stored random parts, not fresh draws, so while they stay unchanged
        // a repeated call puts the unit at the same point. Other emitter actions read the same
        // m_Rand0, so for example a unit's radius here and its angle from
        // CEmitterParticleSelfRotateAction go together.
        const Vec3 r = store.m_Random[i].m_Rand0;
        const float theta = kTwoPi * r.y, phi = kTwoPi * r.z;
        // Theta is measured from the Y axis and phi turns around it. The sines and cosines combine
        // to length 1, as placeOnDirection needs.
        const Vec3 u{std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
        placeOnDirection(store, i, u, m_Radius + r.x * m_RadiusRange);
    });
}

void CEmitterArea5Action::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count, float) const {
    forEach(indices, count, [&](std::uint16_t i) {
        const Vec3 r = store.m_Random[i].m_Rand0;
        const float theta = kTwoPi * r.y;
        // The Y part is 0, so units lie in the plane y = 0 and their directions point straight out
        // from the centre.
        placeOnDirection(store, i, {std::sin(theta), 0, std::cos(theta)}, m_Radius + r.x * m_RadiusRange);
    });
}

void CEmitterArea6Action::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count, float) const {
    forEach(indices, count, [&](std::uint16_t i) {
        const Vec3 r = store.m_Random[i].m_Rand0;
        const float rad = lerp(m_RadiusMin, m_RadiusMax, r.x);
        const float azimuth = lerp(m_AzimuthMin, m_AzimuthMax, r.y);
        const float tilt = lerp(m_TiltMin, m_TiltMax, r.z);
        // The tilt has to act on the Y axis before the azimuth does, because a turn about Y leaves
        // that axis where it is. With a tilt of 0 the unit goes straight up whatever its azimuth.
        const Vec3 u = (RotY(azimuth) * RotZ(tilt)).transformVector({0, 1, 0});
        placeOnDirection(store, i, u, rad);
    });
}

void CEmitterOffAction::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count, float) const {
    forEach(indices, count, [&](std::uint16_t i) { store.m_Position[i] = store.m_Position[i] + m_Offset; });
}

void CEmitterVelocityAction::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count,
                                   float time) const {
    // Each unit of the burst gets the same shift, so it is the point of emission that travels. A
    // velocity of 0.02 along x at 100 ms moves the burst by 2; at time 0 nothing moves.
    forEach(indices, count, [&](std::uint16_t i) { store.m_Position[i] = store.m_Position[i] + m_Velocity * time; });
}

void CEmitterRotateAction::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count,
                                 float time) const {
    // The angle depends on the burst time alone, so one matrix serves the whole burst. The centre
    // is subtracted before the turn and added back after it, which makes the turn go around
    // m_Center instead of the origin.
    const Mat4 r = RotAxis(m_Axis, m_Speed * time);
    forEach(indices, count,
            [&](std::uint16_t i) { store.m_Position[i] = r.transformVector(store.m_Position[i] - m_Center) + m_Center; });
}

void CEmitterParticleSelfRotateAction::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count,
                                             float) const {
    // Columns of the store are optional. A store without angles has nothing to set, so the action
    // is skipped; the null tests in the functions below work the same way.
    if (!store.m_Angle) return;
    // Sets the starting angle, replacing the old one. CEffectUnitRotation1Action later adds to it
    // step by step.
    forEach(indices, count,
            [&](std::uint16_t i) { store.m_Angle[i] = lerp(m_AngleMin, m_AngleMax, store.m_Random[i].m_Rand0.x); });
}

namespace {
// Shared body of the two self-rotation classes. The flag is a template parameter, so the order of
// the factors is fixed at compile time for each class.
template <bool kYFirst>
void selfRotate(const CEmitterSelfRotateAction& a, CEffectUnitStore& store, const std::uint16_t* indices,
                std::size_t count) {
    if (!store.m_OriginMatrix) return;
    forEach(indices, count, [&](std::uint16_t i) {
        const Vec3 r = store.m_Random[i].m_Rand0;
        // With a single axis the turn is the right factor of the matrix; in the case below the
        // turns are the left factor. Swapping the factors would turn the units about different
        // axes.
        if (a.m_ThreeAxes == 0) {
            store.m_OriginMatrix[i] = a.m_Matrix * RotY(lerp(a.m_AngleMin, a.m_AngleMax, r.x));
            return;
        }
        // All three angles share the same bounds but use separate random parts, so the axes turn
        // independently of each other.
        const float ax = lerp(a.m_AngleMin, a.m_AngleMax, r.x), ay = lerp(a.m_AngleMin, a.m_AngleMax, r.y),
                    az = lerp(a.m_AngleMin, a.m_AngleMax, r.z);
        const Mat4 turn = kYFirst ? RotY(ay) * RotX(ax) * RotZ(az) : RotX(ax) * RotY(ay) * RotZ(az);
        store.m_OriginMatrix[i] = turn * a.m_Matrix;
    });
}
// The variant with separate bounds per axis. It writes the pure rotation and takes in no resource
// matrix, so a matrix set by an earlier action is replaced.
template <bool kYFirst>
void selfRotateXYZ(const CEmitterSelfRotateActionXYZ& a, CEffectUnitStore& store, const std::uint16_t* indices,
                   std::size_t count) {
    if (!store.m_OriginMatrix) return;
    forEach(indices, count, [&](std::uint16_t i) {
        const Vec3 r = store.m_Random[i].m_Rand0;
        const Vec3 e{lerp(a.m_AngleMin.x, a.m_AngleMax.x, r.x), lerp(a.m_AngleMin.y, a.m_AngleMax.y, r.y),
                     lerp(a.m_AngleMin.z, a.m_AngleMax.z, r.z)};
        store.m_OriginMatrix[i] = kYFirst ? RotY(e.y) * RotX(e.x) * RotZ(e.z) : RotX(e.x) * RotY(e.y) * RotZ(e.z);
    });
}
}  // namespace

void CEmitterSelfRotateAction::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count,
                                     float) const {
    selfRotate<false>(*this, store, indices, count);
}
void CEmitterSelfRotateActionZReversed::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count,
                                              float) const {
    selfRotate<true>(*this, store, indices, count);
}
void CEmitterSelfRotateActionXYZ::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count,
                                        float) const {
    selfRotateXYZ<false>(*this, store, indices, count);
}
void CEmitterSelfRotateActionXYZZReversed::Apply(CEffectUnitStore& store, const std::uint16_t* indices,
                                                 std::size_t count, float) const {
    selfRotateXYZ<true>(*this, store, indices, count);
}

void CEmitterInitOrgTransformAction::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count,
                                           float) const {
    if (!store.m_OriginMatrix) return;
    // Gives each unit the same starting matrix. Like the self-rotations it overwrites, so of
    // several such actions on a store the last one applied decides.
    forEach(indices, count, [&](std::uint16_t i) { store.m_OriginMatrix[i] = m_Matrix; });
}

void CEmitterTexGridDelayAction::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count,
                                       float) const {
    if (!store.m_TexGrid) return;
    // Bounds given the wrong way round are taken in order.
    const std::int64_t lo = std::min(m_DelayMin, m_DelayMax), hi = std::max(m_DelayMin, m_DelayMax);
    forEach(indices, count, [&](std::uint16_t i) {
        // The 64-bit arithmetic keeps hi - lo + 1 from overflowing for distant bounds, and the
        // ordered bounds keep it at 1 or more, so the remainder is defined. Bounds of 200 and 100
        // give lo = 100 and a modulus of 101, so delays from 100 to 200, both ends included.
        store.m_TexGrid[i].m_Delay = std::uint16_t(lo + std::int64_t(twister15()) % (hi - lo + 1));
    });
}

void CEmitterTexGridRandomAction::Apply(CEffectUnitStore& store, const std::uint16_t* indices, std::size_t count,
                                        float) const {
    if (!store.m_TexGrid) return;
    // Picks the frame from which the grid animation starts; CEffectUnitTexGridAction counts on
    // from it.
    forEach(indices, count, [&](std::uint16_t i) {
        // A grid without frames keeps frame 0.
        store.m_TexGrid[i].m_Frame = m_FrameCount > 0 ? std::uint8_t(engine::rand15() % m_FrameCount) : 0;
    });
}

void CEffectUnitAlphaCullAction::Apply(std::uint32_t, CEffectUnitStore& store, const std::uint16_t* indices,
                                       std::size_t count, const CEmitterRes& res) const {
    float* alphaCull = store.m_AlphaCull.get();
    if (!alphaCull) return;
    const std::uint16_t* age = store.m_Age.get();
    const CUnitRandom* random = store.m_Random.get();
    // Built once for the pass and then asked per unit. The track gets three things: the unit's
    // age, its stored random part, which keeps its curve steady from step to step, and this ratio.
    const LifeRatio ratio(store, res);
    forEach(indices, count,
            [&](std::uint16_t i) { alphaCull[i] = m_Track.Get(age[i], random[i].m_Rand8, ratio(i)); });
}

void CEffectUnitColorAction::Apply(std::uint32_t, CEffectUnitStore& store, const std::uint16_t* indices,
                                   std::size_t count, const CEmitterRes& res) const {
    engine::Color4B* color = store.m_Color.get();
    if (!color) return;
    // Above 255 clamps; below is truncated and keeps its low 8 bits.
    auto byte = [](float v) { return std::uint8_t(int(v > 255.0f ? 255.0f : v) & 0xFF); };
    const std::uint16_t* age = store.m_Age.get();
    const CUnitRandom* random = store.m_Random.get();
    const LifeRatio ratio(store, res);
    forEach(indices, count, [&](std::uint16_t i) {
        // The track yields channels on a 0 to 255 scale, not 0 to 1, so they are converted to
        // bytes without scaling.
        const engine::Color4F c = m_Track.Get(age[i], random[i].m_Rand4, ratio(i));
        color[i] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    });
}

void CEffectUnitRotateAction::Apply(std::uint32_t stepMs, CEffectUnitStore& store, const std::uint16_t* indices,
                                    std::size_t count, const CEmitterRes& res) const {
    const float step = float(stepMs);
    const LifeRatio lifeRatio(store, res);
    forEach(indices, count, [&](std::uint16_t i) {
        const float ratio = lifeRatio(i);
        const int age = store.m_Age[i];
        // The radial track is a rate per millisecond, turned into a growth factor for this step.
        // With a 16 ms step, a rate of 0.01 gives 1.16, so the distance from the centre grows by
        // 16 percent, and the growth compounds over the steps.
        float k = step * m_RadialTrack.Get(age, ratio) + 1.0f;
        // A strong inward rate would make the factor negative and throw the unit across to the far
        // side. A rate of -0.1 over 16 ms gives -0.6, which becomes 0 and leaves the unit at the
        // centre.
        if (k < 0) k = 0;
        const Vec3 d = (store.m_Position[i] - m_Center) * k;
        // The speed track gives an angle per millisecond. Its random part is fixed per unit, so
        // units of the same age can circle at different speeds.
        const float angle = step * m_SpeedTrack.Get(age, store.m_Random[i].m_Rand7, ratio);
        // Works on the current position, so motion added by other steps is carried along with the
        // turn.
        store.m_Position[i] = m_Center + RotAxis(m_Axis, angle).transformVector(d);
    });
}

void CEffectUnitRotation1Action::Apply(std::uint32_t stepMs, CEffectUnitStore& store, const std::uint16_t* indices,
                                       std::size_t count, const CEmitterRes& res) const {
    float* angle = store.m_Angle.get();
    engine::Vec3* euler = store.m_Euler.get();
    // The turn goes into the single angle when the store has one and otherwise into the Y part of
    // the Euler angles. With neither column there is nothing to turn.
    if (!angle && !euler) return;
    const std::uint16_t* age = store.m_Age.get();
    const CUnitRandom* random = store.m_Random.get();
    const LifeRatio ratio(store, res);
    forEach(indices, count, [&](std::uint16_t i) {
        // The value is a speed per millisecond, added up over the steps: 0.002 over a 16 ms step
        // adds 0.032.
        const float v = m_Track.Get(age[i], random[i].m_Rand2, ratio(i));
        if (angle)
            angle[i] += float(stepMs) * v;
        else
            euler[i].y += float(stepMs) * v;
    });
}

void CEffectUnitRotation3Action::Apply(std::uint32_t stepMs, CEffectUnitStore& store, const std::uint16_t* indices,
                                       std::size_t count, const CEmitterRes& res) const {
    Vec3* euler = store.m_Euler.get();
    if (!euler) return;
    const std::uint16_t* age = store.m_Age.get();
    const CUnitRandom* random = store.m_Random.get();
    const LifeRatio ratio(store, res);
    forEach(indices, count, [&](std::uint16_t i) {
        const Vec3 v = m_Track.Get(age[i], random[i].m_Rand3, ratio(i));
        // Adds up speeds for all three axes, so a start value already in the column is kept and
        // turned further.
        euler[i] = euler[i] + v * float(stepMs);
    });
}

void CEffectUnitScaleAction::Apply(std::uint32_t, CEffectUnitStore& store, const std::uint16_t* indices,
                                   std::size_t count, const CEmitterRes& res) const {
    Vec3* scale = store.m_Scale.get();
    const std::uint16_t* ages = store.m_Age.get();
    const CUnitRandom* random = store.m_Random.get();
    const LifeRatio lifeRatio(store, res);
    forEach(indices, count, [&](std::uint16_t i) {
        const float ratio = lifeRatio(i);
        const int age = ages[i];
        const float u = m_UniformTrack.Get(age, ratio);
        const Vec3 r = random[i].m_Rand5;
        // Blends from separate random parts to the x part for all axes. With r = (0.2, 0.6, 1.0)
        // and u = 0.5 the result is (0.2, 0.4, 0.6). At u = 1 the three are equal, so one random
        // part drives all axes.
        const Vec3 q = r * (1 - u) + Vec3{r.x, r.x, r.x} * u;
        // The scale is replaced in each step, not multiplied, so it follows the track exactly and
        // doesn't depend on the step length.
        scale[i] = m_Track.Get(age, q, ratio);
    });
}

void CEffectUnitScatterAction::Apply(std::uint32_t, CEffectUnitStore& store, const std::uint16_t* indices,
                                     std::size_t count, const CEmitterRes& res) const {
    engine::Vec4* direction = store.m_Direction.get();
    if (!direction) return;
    const std::uint16_t* age = store.m_Age.get();
    const CUnitRandom* random = store.m_Random.get();
    const LifeRatio ratio(store, res);
    // Changes w alone, the speed along the direction, which placeOnDirection starts at 1. The
    // direction in x, y and z stays as it was placed.
    forEach(indices, count,
            [&](std::uint16_t i) { direction[i].w = m_Track.Get(age[i], random[i].m_Rand6, ratio(i)); });
}

void CEffectUnitTexGridAction::Apply(std::uint32_t stepMs, CEffectUnitStore& store, const std::uint16_t* indices,
                                     std::size_t count, const CEmitterRes&) const {
    TexGridState* grid = store.m_TexGrid.get();
    if (!grid) return;
    // Times are counted in tenths of a millisecond. The lower bound of 16 ms also keeps the
    // divisor below from being 0.
    const std::uint32_t frame = std::uint32_t(std::max(m_FrameTime, 16)) * 10u;
    const std::uint32_t dt = stepMs * 10u;
    const std::uint16_t* age = store.m_Age.get();
    const int frames = m_FrameCount;
    forEach(indices, count, [&](std::uint16_t i) {
        TexGridState& g = grid[i];
        // The unit holds its starting frame until its age reaches the delay. After that the delay
        // is set to 0, so this test no longer stops it.
        if (age[i] < g.m_Delay) return;
        g.m_Delay = 0;
        std::uint32_t e = g.m_Elapsed;
        if (e >= frame) {
            // Whole frames are taken out of the elapsed time and the rest is carried over, so the
            // pace doesn't drift. With 100 ms frames the length is 1000: an elapsed 1040 moves on
            // by one frame and leaves 40, and a 16 ms step then stores 200.
            const std::uint32_t n = e / frame;
            // A grid without frames keeps frame 0.
            g.m_Frame = frames > 0 ? std::uint8_t((g.m_Frame + n) % std::uint32_t(frames)) : 0;
            e -= n * frame;
        }
        // This step's time is added after the frame change, so it counts from the next call on.
        g.m_Elapsed = std::uint16_t((e + dt) & 0xFFFF);
    });
}

void CEffectUnitUVIncAction::Apply(std::uint32_t, CEffectUnitStore& store, const std::uint16_t* indices,
                                   std::size_t count, const CEmitterRes& res) const {
    engine::Vec2* offset = store.m_UVOffset.get();
    if (!offset) return;
    const std::uint16_t* age = store.m_Age.get();
    const LifeRatio ratio(store, res);
    forEach(indices, count, [&](std::uint16_t i) {
        // The increment is added once per step as it stands; the step length plays no part.
        const engine::Vec2 d = m_Track.Get(age[i], ratio(i));
        float whole;
        const engine::Vec2 uv = offset[i];
        // Keeps the fraction and drops whole repeats, so the offset stays between -1 and 1 and
        // doesn't lose precision as it runs on. 0.75 plus 0.5 gives 0.25. The sign is kept: -0.75
        // minus 0.5 gives -0.25.
        offset[i] = {std::modf(uv.x + d.x, &whole), std::modf(uv.y + d.y, &whole)};
    });
}

void CEffectUnitVelocityAction::Apply(std::uint32_t, CEffectUnitStore& store, const std::uint16_t* indices,
                                      std::size_t count, const CEmitterRes& res) const {
    Vec3* velocity = store.m_Velocity.get();
    if (!velocity) return;
    const std::uint16_t* age = store.m_Age.get();
    const CUnitRandom* random = store.m_Random.get();
    const LifeRatio lifeRatio(store, res);
    forEach(indices, count, [&](std::uint16_t i) {
        // Read 8 ms early; the key search clamps a negative time to 0.
        const int t = int(age[i]) - 8;
        const float ratio = lifeRatio(i);
        const Vec3 r = random[i].m_Rand1;
        // Replaces the velocity with the track values and leaves the position alone. Each axis has
        // its own track and its own random part, so a unit can be fast along one axis and slow
        // along another.
        velocity[i] = {m_TrackX.Get(t, r.x, ratio), m_TrackY.Get(t, r.y, ratio), m_TrackZ.Get(t, r.z, ratio)};
    });
}

}  // namespace Eff3D
