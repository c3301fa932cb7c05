// The keyed emitter-parameter and unit-parameter lists: every key of both tables (fields,
// setters, actions and their members), the unit-action order, segment flattening, scatter
// products, the shared velocity action, the unknown unit key, and hostile counts.
#include "effects/EmitterResKeys.h"
#include "effects/EmitterResKinds.h"
#include "engine/base/Director.h"
#include "tests/effects/EffectsTestSupport.h"
#include "tests/support/CapturedErrors.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <functional>

namespace Eff3D {
namespace {

using namespace gfx_fixtures;
using namespace gfx_keys;
using engine::Vec3;
using engine::testing::CapturedErrors;
using testing::EffectPtr;

constexpr double kPi = 3.14159265358979323846;
// Turns degrees per second into radians per millisecond: 180 gives pi / 1000. The work is done in
// double and rounded to float once, which matters because some tests compare these results with
// EXPECT_EQ.
float speed(int degreesPerSecond) { return float(double(degreesPerSecond) / 180000.0 * kPi); }
// For plain angles, without the time factor: 180 gives pi.
float radians(int degrees) { return float(double(degrees) / 180.0 * kPi); }

// Returns the single action of type T in the list, or null when there is none or more than one, so
// a non-null result also proves that no duplicate was made. The cast accepts classes derived from
// T as well. The pointer still belongs to the emitter.
template <class T>
T* only(const std::vector<CEmitterAction*>& actions) {
    T* found = nullptr;
    int count = 0;
    for (CEmitterAction* action : actions)
        if (auto* a = dynamic_cast<T*>(action)) found = a, ++count;
    return count == 1 ? found : nullptr;
}
// The same search over the unit actions, which have a different base class and sit in a list of
// their own.
template <class T>
T* onlyUnit(const std::vector<CEffectUnitAction*>& actions) {
    T* found = nullptr;
    int count = 0;
    for (CEffectUnitAction* action : actions)
        if (auto* a = dynamic_cast<T*>(action)) found = a, ++count;
    return count == 1 ? found : nullptr;
}

// Builds a text around one emitter record, parses it and hands out that emitter. The reference
// from emitterOf is valid only while the caller keeps the EffectPtr.
class KeyedLists : public testing::EffectResTest {
protected:
    // The header depends on the version: a lone 0 from version 6 on, six numbers before that. The
    // same version goes to gfxText, which adds the sub-folder to the record up to version 6.
    EffectPtr load(const EmitterRecord& record, int version = 7) { return parse(gfxText(version, version >= 6 ? "0" : "0 0 0 0 0 0", {record})); }
    CEmitterRes& emitterOf(const EffectPtr& res) {
        // EXPECT_EQ records a failure but carries on, so the at(0) below is what stops an empty
        // list, by throwing.
        EXPECT_EQ(res->m_Emitters.size(), 1u);
        return *res->m_Emitters.at(0);
    }
};

// One row of the table below: an emitter kind, its two key lists and a check to run on the loaded
// emitter. The version stands last with a default so that most rows can leave it out.
struct KeyCase {
    const char* what;
    // Decides which emitter class is created, and so which class the check may cast to.
    int type;
    std::vector<std::string> emitterKeys;
    std::vector<std::string> unitKeys;
    std::function<void(CEmitterRes&)> check;
    // Rows set this when the operands differ between versions, as with the missing axes number of
    // version 1 or the sub-folder of version 6.
    int version = 7;
};

// Loads every row as an effect of its own and runs its check. Many rows end with a delay key on
// purpose: if an earlier key consumed too many or too few operands, the delay would not be read
// correctly.
TEST_F(KeyedLists, EveryKeyOfBothTables) {
    // Has to be set before the rows load, because the remnant span of the model row is converted
    // from frames to milliseconds with it.
    engine::Director::getInstance()->setAnimationInterval(1.0f / 60);
    const std::vector<KeyCase> cases = {
        {"delay and life", 12, {entry(kDelay, "300 0"), entry(kLife, "500 800")}, {},
         [](CEmitterRes& e) { EXPECT_EQ(e.m_Delay, 300); EXPECT_EQ(e.m_LifeMin, 500); EXPECT_EQ(e.m_LifeMax, 800); }},
        {"interval at least 1", 12, {entry(kInterval, "0 -5")}, {},
         [](CEmitterRes& e) { EXPECT_EQ(e.m_IntervalMin, 1); EXPECT_EQ(e.m_IntervalMax, 1); }},
        {"interval", 12, {entry(kInterval, "20 30")}, {},
         [](CEmitterRes& e) { EXPECT_EQ(e.m_IntervalMin, 20); EXPECT_EQ(e.m_IntervalMax, 30); }},
        {"emit limit", 12, {entry(kEmitLimit, "3 9")}, {},
         [](CEmitterRes& e) { EXPECT_EQ(e.m_EmitLimitMin, 3); EXPECT_EQ(e.m_EmitLimitMax, 9); }},
        {"no emit limit key", 12, {}, {},
         [](CEmitterRes& e) {
             // Without the key the limits stay 0 while the burst stays 1.
             EXPECT_EQ(e.m_EmitLimitMin, 0); EXPECT_EQ(e.m_EmitLimitMax, 0);
             EXPECT_EQ(e.m_BurstMin, 1); EXPECT_EQ(e.m_BurstMax, 1);
         }},
        {"unit capacity", 12, {entry(kEuMax, "4 8")}, {},
         [](CEmitterRes& e) { EXPECT_EQ(e.m_EuMax[0], 4); EXPECT_EQ(e.m_EuMax[1], 8); }},
        {"life modes 1 and 2 only", 12, {entry(kLifeMode, "2"), entry(kLifeMode, "3")}, {},
         [](CEmitterRes& e) { EXPECT_EQ(e.m_LifeMode, 2); }},
        {"loop", 12, {entry(kLoop, "7")}, {}, [](CEmitterRes& e) { EXPECT_EQ(e.m_Loop, 1); }},
        {"loop off", 12, {entry(kLoop, "0")}, {}, [](CEmitterRes& e) { EXPECT_EQ(e.m_Loop, 0); }},
        {"prewarm", 12, {entry(kPrewarm, "30")}, {},
         [](CEmitterRes& e) { EXPECT_TRUE(e.m_Prewarm); EXPECT_EQ(e.m_PrewarmSteps, 30); }},
        {"switches", 12,
         {entry(kLifeRelative), entry(kIndependent), entry(kRefraction), entry(kBloom), entry(kOrientShape)}, {},
         [](CEmitterRes& e) {
             EXPECT_TRUE(e.m_LifeRelative); EXPECT_TRUE(e.m_Independent); EXPECT_TRUE(e.m_Refraction);
             EXPECT_TRUE(e.m_Bloom); EXPECT_EQ(e.m_OrientMode, 2);
         }},
        {"brightness and fill switch", 12, {entry(kBrightness, "150"), entry(kFillSwitch, "3")}, {},
         [](CEmitterRes& e) { EXPECT_FLOAT_EQ(e.m_Brightness, 1.5f); EXPECT_EQ(e.m_FillSwitch, 3); }},
        {"quad edge, size, extra param", 1, {entry(kEdgeAttenuation, "51"), entry(kSize, "8 6"), entry(kExtraParam, "5")}, {},
         [](CEmitterRes& e) {
             // A cast to a reference throws std::bad_cast when type 1 gives another class, so the
             // row fails there and does not read wrong fields.
             auto& q = dynamic_cast<CQuadEmitterRes&>(e);
             // The edge operand is a share of 255: 51 / 255 = 0.2.
             EXPECT_FLOAT_EQ(q.m_EdgeAttenuation, 0.2f); EXPECT_EQ(q.m_Width, 8); EXPECT_EQ(q.m_Height, 6);
         }},
        {"line edge and size", 7, {entry(kEdgeAttenuation, "255"), entry(kSize, "2 3")}, {},
         [](CEmitterRes& e) {
             // Lines are a separate class with their own edge and size fields, so the same two
             // keys are checked again here.
             auto& l = dynamic_cast<CLineEmitterRes&>(e);
             EXPECT_FLOAT_EQ(l.m_EdgeAttenuation, 1); EXPECT_EQ(l.m_Width, 2); EXPECT_EQ(l.m_Height, 3);
         }},
        {"shape points", 1, {entry(kShapePoints, "0 0 2 9 9 9 0 0 0 4 0 0")}, {},
         [](CEmitterRes& e) {
             auto& q = dynamic_cast<CQuadEmitterRes&>(e);
             // The points are (0,0,2), (9,9,9), (0,0,0) and (4,0,0). The x size 2 is half the
             // distance between the last two, the z size 1 is half the distance from the first to
             // the third, and the second leaves no trace in the result.
             EXPECT_EQ(q.m_ShapeSize, (Vec3{2, 1, 1}));
             // The matrix carries the half sizes too: a unit step along x becomes 2 long, while
             // one along z keeps its length.
             EXPECT_EQ(q.m_ShapeMatrix.transformVector({1, 0, 0}), (Vec3{2, 0, 0}));
             EXPECT_EQ(q.m_ShapeMatrix.transformVector({0, 0, 1}), (Vec3{0, 0, 1}));
             auto* origin = only<CEmitterInitOrgTransformAction>(e.m_EmitterActions);
             ASSERT_NE(origin, nullptr);
             // The spawn origin has to use the very same matrix as the quad, or particles would
             // start off the shape.
             EXPECT_EQ(origin->m_Matrix, q.m_ShapeMatrix);
         }},
        {"quad self rotation, negated", 2, {entry(kSelfRotate, "1 30 60")}, {},
         [](CEmitterRes& e) {
             auto& q = dynamic_cast<CQuadEmitterRes&>(e);
             // Both ends change sign but keep their places, so the field called minimum holds the
             // numerically larger value here.
             EXPECT_FLOAT_EQ(q.m_SelfRotateMin, -radians(30)); EXPECT_FLOAT_EQ(q.m_SelfRotateMax, -radians(60));
             EXPECT_EQ(q.m_SelfRotateAxes, 1);
             auto* action = only<CEmitterParticleSelfRotateAction>(e.m_EmitterActions);
             ASSERT_NE(action, nullptr);
             // The action holds the negated angle as well, so the sign must be turned just once on
             // the way from the key to both places.
             EXPECT_FLOAT_EQ(action->m_AngleMin, -radians(30));
             EXPECT_TRUE(e.m_UseRotation);
         }},
        {"self rotation of version 1: no axes operand", 4, {entry(kSelfRotate, "30 60")}, {},
         [](CEmitterRes& e) {
             auto* action = only<CEmitterSelfRotateAction>(e.m_EmitterActions);
             ASSERT_NE(action, nullptr);
             // With no axes number in the text the field is 0, and 30 is read as the first angle.
             // Reading an axes operand here would shift both angles by one.
             EXPECT_EQ(action->m_ThreeAxes, 0);
             EXPECT_FLOAT_EQ(action->m_AngleMin, radians(30)) << "the model keeps the sign";
             EXPECT_FLOAT_EQ(action->m_AngleMax, radians(60));
             EXPECT_EQ(e.m_EmitterActions.size(), 1u) << "no origin action after a self-rotation";
         },
         1},
        {"self rotation xyz", 14, {entry(kSelfRotateXYZ, "0 10 20 30 40 50")}, {},
         [](CEmitterRes& e) {
             auto* action = only<CEmitterSelfRotateActionXYZ>(e.m_EmitterActions);
             ASSERT_NE(action, nullptr);
             // The six numbers are a minimum and a maximum for each axis in turn: 0 to 10, 20 to
             // 30 and 40 to 50 degrees.
             EXPECT_EQ(action->m_AngleMin, (Vec3{radians(0), radians(20), radians(40)}));
             EXPECT_EQ(action->m_AngleMax, (Vec3{radians(10), radians(30), radians(50)}));
             EXPECT_EQ(only<CEmitterInitOrgTransformAction>(e.m_EmitterActions), nullptr);
         }},
        {"texture grid random", 1, {entry(kTexGridRandom, "3 2")}, {},
         [](CEmitterRes& e) {
             auto& q = dynamic_cast<CQuadEmitterRes&>(e);
             EXPECT_TRUE(e.m_UseTexGrid); EXPECT_EQ(q.m_GridColumns, 3); EXPECT_EQ(q.m_GridRows, 2);
             auto* action = only<CEmitterTexGridRandomAction>(e.m_EmitterActions);
             ASSERT_NE(action, nullptr);
             // The frame count is columns times rows, 3 * 2 = 6.
             EXPECT_EQ(action->m_FrameCount, 6);
         }},
        {"a hostile grid saturates its frame count", 12,
         {entry(kTexGridRandom, "305419896 305419896"), entry(kTexGridAnim, "1 -305419896 305419896")}, {},
         [](CEmitterRes& e) {
             // The product of the two sizes is about 9.3e16, far beyond 32 bits, so it has to be
             // clamped and not wrapped.
             EXPECT_EQ(only<CEmitterTexGridRandomAction>(e.m_EmitterActions)->m_FrameCount, INT32_MAX);
             // One negative factor makes the product negative, so the clamp has to work at the
             // lower end too.
             EXPECT_EQ(onlyUnit<CEffectUnitTexGridAction>(e.m_UnitActions)->m_FrameCount, INT32_MIN);
         }},
        {"texture grid delay", 12, {entry(kTexGridDelay, "100 200")}, {},
         [](CEmitterRes& e) {
             auto* action = only<CEmitterTexGridDelayAction>(e.m_EmitterActions);
             ASSERT_NE(action, nullptr);
             // This key gives no grid size of its own, yet it still turns the texture grid on.
             EXPECT_EQ(action->m_DelayMin, 100); EXPECT_EQ(action->m_DelayMax, 200); EXPECT_TRUE(e.m_UseTexGrid);
         }},
        {"texture grid animation", 12, {entry(kTexGridAnim, "32 2 2")}, {},
         [](CEmitterRes& e) {
             auto& o = dynamic_cast<COverlayEmitterRes&>(e);
             EXPECT_EQ(o.m_GridColumns, 2); EXPECT_TRUE(e.m_UseTexGrid);
             auto* action = onlyUnit<CEffectUnitTexGridAction>(e.m_UnitActions);
             ASSERT_NE(action, nullptr);
             // The frame time is the first operand, before the columns and rows: 32, then 2 * 2 =
             // 4 frames.
             EXPECT_EQ(action->m_FrameCount, 4); EXPECT_EQ(action->m_FrameTime, 32);
         }},
        {"velocity keys share one action where the first stood", 12,
         {entry(kOffset, "1 2 3"), entry(kVelocityX, "20 0"), entry(kDelay, "1 1"), entry(kVelocityZ, "-30 0")}, {},
         [](CEmitterRes& e) {
             // Four keys give two actions: the delay only sets a field, and the z velocity joins
             // the action that the x velocity created.
             ASSERT_EQ(e.m_EmitterActions.size(), 2u);
             auto* off = dynamic_cast<CEmitterOffAction*>(e.m_EmitterActions[0]);
             ASSERT_NE(off, nullptr);
             EXPECT_EQ(off->m_Offset, (Vec3{1, 2, 3}));
             auto* velocity = dynamic_cast<CEmitterVelocityAction*>(e.m_EmitterActions[1]);
             ASSERT_NE(velocity, nullptr);
             // The first operand is divided by 1000, so 20 becomes 0.02 and -30 becomes -0.03. The
             // y velocity row with 5 and 9 shows that the second operand does not change the
             // result.
             EXPECT_EQ(velocity->m_Velocity, (Vec3{0.02f, 0, -0.03f}));
         }},
        {"velocity y", 12, {entry(kVelocityY, "5 9")}, {},
         [](CEmitterRes& e) { EXPECT_EQ(only<CEmitterVelocityAction>(e.m_EmitterActions)->m_Velocity, (Vec3{0, 0.005f, 0})); }},
        {"rotate, both forms", 12, {entry(kRotate8, "0 2 0 1 2 3 77 90"), entry(kRotate7, "3 0 4 0 0 0 180")}, {},
         [](CEmitterRes& e) {
             ASSERT_EQ(e.m_EmitterActions.size(), 2u);
             auto* a = dynamic_cast<CEmitterRotateAction*>(e.m_EmitterActions[0]);
             auto* b = dynamic_cast<CEmitterRotateAction*>(e.m_EmitterActions[1]);
             ASSERT_TRUE(a && b);
             // The axis (0, 2, 0) is normalised. The 77 between the centre and the speed is read
             // and dropped; taking it as the speed is the mistake this row would catch.
             EXPECT_FLOAT_EQ(a->m_Speed, speed(90)); EXPECT_EQ(a->m_Axis, (Vec3{0, 1, 0})); EXPECT_EQ(a->m_Center, (Vec3{1, 2, 3}));
             // The shorter form has no such extra number. The axis (3, 0, 4) has length 5, which
             // gives 0.6 and 0.8.
             EXPECT_FLOAT_EQ(b->m_Speed, speed(180)); EXPECT_EQ(b->m_Axis, (Vec3{0.6f, 0, 0.8f}));
         }},
        {"spawn areas", 12,
         {entry(kSpawnArea, "1 1 0 2"), entry(kSpawnArea, "2 2 1 2 3 4 5 6"), entry(kSpawnArea, "3 1 7 8 9"),
          entry(kSpawnArea, "4 5 -3"), entry(kSpawnArea, "5 6 2"), entry(kSpawnArea, "6 1 2 0 90 180 360"),
          entry(kSpawnArea, "2 0"), entry(kSpawnArea, "9"), entry(kDelay, "12 0")},
         {},
         [](CEmitterRes& e) {
             ASSERT_EQ(e.m_EmitterActions.size(), 6u) << "area 2 with no points and area 9 make nothing";
             // The checks below go by index, so they also fix that areas keep the order of their
             // keys.
             EXPECT_EQ(dynamic_cast<CEmitterArea1Action&>(*e.m_EmitterActions[0]).m_HalfSize, (Vec3{1, 0, 2}));
             auto& two = dynamic_cast<CEmitterArea2Action&>(*e.m_EmitterActions[1]);
             // The first number after the kind is the point count, here 2, followed by three
             // coordinates for each point.
             EXPECT_EQ(two.m_Points, (std::vector<Vec3>{{1, 2, 3}, {4, 5, 6}}));
             EXPECT_NE(dynamic_cast<CEmitterArea3Action*>(e.m_EmitterActions[2]), nullptr);
             auto& four = dynamic_cast<CEmitterArea4Action&>(*e.m_EmitterActions[3]);
             // A negative range of -3 becomes 0, which leaves a plain radius of 5.
             EXPECT_EQ(four.m_Radius, 5); EXPECT_EQ(four.m_RadiusRange, 0);
             auto& five = dynamic_cast<CEmitterArea5Action&>(*e.m_EmitterActions[4]);
             EXPECT_EQ(five.m_Radius, 6); EXPECT_EQ(five.m_RadiusRange, 2);
             auto& six = dynamic_cast<CEmitterArea6Action&>(*e.m_EmitterActions[5]);
             EXPECT_EQ(six.m_RadiusMin, 1); EXPECT_EQ(six.m_RadiusMax, 2);
             // After the two radii come the azimuth limits 0 and 90 and the tilt limits 180 and
             // 360, in degrees in the text and in radians in the action.
             EXPECT_FLOAT_EQ(six.m_AzimuthMax, 90 * 0.017453292f); EXPECT_FLOAT_EQ(six.m_TiltMax, 360 * 0.017453292f);
             EXPECT_EQ(e.m_Delay, 12) << "the list goes on after them";
         }},
        {"start colour and alpha, start scale", 12,
         {entry(kStartColor, "200 1 2 3 250 4 5 6"), entry(kStartScale, "100 200 50 50 300 400")}, {},
         [](CEmitterRes& e) {
             auto* colour = onlyUnit<CEffectUnitColorAction>(e.m_UnitActions);
             ASSERT_NE(colour, nullptr);
             // A single key is not enough to make a track constant: its minimum and maximum
             // differ, so the key has to be kept.
             EXPECT_TRUE(colour->m_Track.m_IsConst == false);
             // The text gives alpha before red, green and blue, while the key stores it last: 200
             // 1 2 3 becomes {1, 2, 3, 200}.
             EXPECT_EQ(colour->m_Track.m_Keys, (std::vector<ColorRangeKey>{{0, {1, 2, 3, 200}, {4, 5, 6, 250}}}));
             EXPECT_TRUE(e.m_UseColor);
             auto* scale = onlyUnit<CEffectUnitScaleAction>(e.m_UnitActions);
             ASSERT_NE(scale, nullptr);
             // The operands are percentages, paired per axis: 100 and 200 for x, 50 and 50 for y,
             // 300 and 400 for z.
             EXPECT_EQ(scale->m_Track.m_Keys, (std::vector<Vec3RangeKey>{{0, {1, 0.5f, 3}, {2, 0.5f, 4}}}));
             EXPECT_TRUE(scale->m_UniformTrack.m_IsConst);
             // The flag is 0 because 1, 0.5 and 3 are not equal, so the axes need separate
             // scaling.
             EXPECT_EQ(scale->m_UniformTrack.m_ConstValue, 0);
         }},
        {"quad alpha-cull texture and keys (texture missing)", 1, {entry(kAlphaCullTex, "cull 10 20")},
         {entry(kUnitAlphaCull, "0 300 30 40")},
         [](CEmitterRes& e) {
             auto& q = dynamic_cast<CQuadEmitterRes&>(e);
             EXPECT_FALSE(e.m_UseAlphaCull) << "its texture failed";
             // Version 7 names no sub-folder, so the file is looked for beside the emitter's own
             // texture, with .png added.
             EXPECT_EQ(q.m_AlphaCullPath, q.m_TexturePath.substr(0, q.m_TexturePath.rfind('/')) + "/cull.png");
             // The unit list does hold an alpha-cull entry here, but with the feature off it must
             // not become an action.
             EXPECT_EQ(onlyUnit<CEffectUnitAlphaCullAction>(e.m_UnitActions), nullptr);
         }},
        {"overlay alpha-cull and mask on a kind without one", 12,
         {entry(kAlphaCullTex, "c\\ull sub 10 20"), entry(kMaskTex, "m sub"), entry(kOverlayOption), entry(kNeedNormals)},
         {entry(kUnitAlphaCull, "0 300 51 102")},
         [](CEmitterRes& e) {
             auto& o = dynamic_cast<COverlayEmitterRes&>(e);
             EXPECT_TRUE(e.m_UseAlphaCull) << "set at load, no texture loaded";
             // The backslash in the name becomes a forward slash before .png is added.
             EXPECT_EQ(o.m_AlphaCullPath, o.m_AlphaCullFolder + "/c/ull.png");
             EXPECT_EQ(o.m_AlphaCullFolder.substr(o.m_AlphaCullFolder.size() - 3), "sub");
             EXPECT_TRUE(o.m_OverlayOption); EXPECT_TRUE(o.m_NeedNormals);
             auto* cull = onlyUnit<CEffectUnitAlphaCullAction>(e.m_UnitActions);
             ASSERT_NE(cull, nullptr);
             // The two numbers of the texture key form the key at time 0. The unit entry adds its
             // values at its end time, 300, with 51 / 255 = 0.2 and 102 / 255 = 0.4.
             EXPECT_EQ(cull->m_Track.m_Keys,
                       (std::vector<RangeKey>{{0, 10 / 255.0f, 20 / 255.0f}, {300, 0.2f, 0.4f}}));
         },
         6},
        {"quad mask texture path", 1, {entry(kMaskTex, "mask")}, {},
         [](CEmitterRes& e) {
             auto& q = dynamic_cast<CQuadEmitterRes&>(e);
             // Only the ending is compared, since the folder in front of it depends on where the
             // effect is loaded from. Nine is the length of the expected text.
             EXPECT_EQ(q.m_MaskPath.substr(q.m_MaskPath.size() - 9), "/mask.png");
         }},
        {"ribbon keys", 10,
         {entry(kRibbonFace, "3"), entry(kRibbonFace, "4"), entry(kRibbonSwapUV, "1"), entry(kRibbonBlend, "300"),
          entry(kRibbonTexRepeat, "150"), entry(kRibbonSegment, "50000"), entry(kRibbonNarrow), entry(kMaskTex, "m")},
         {},
         [](CEmitterRes& e) {
             auto& r = dynamic_cast<CRibbonEmitterRes&>(e);
             // The second face key, with value 4, is rejected and leaves the 3 of the first in
             // place. A blend of 300 is limited to 1.
             EXPECT_EQ(r.m_RibbonFace, 3); EXPECT_EQ(r.m_RibbonSwapUV, 1); EXPECT_EQ(r.m_RibbonBlend, 1);
             // The repeat operand is a percentage and also switches repeating on: 150 gives a
             // scale of 1.5.
             EXPECT_TRUE(r.m_RibbonTexRepeat); EXPECT_FLOAT_EQ(r.m_RibbonTexScale, 1.5f);
             // 50000 squared is 2,500,000,000, above the largest 32-bit signed integer of
             // 2,147,483,647, so the product must not be formed in int.
             EXPECT_EQ(r.m_RibbonSegmentSq, 2.5e9f) << "squared without overflow";
             EXPECT_TRUE(r.m_RibbonNarrow);
             EXPECT_EQ(r.m_MaskPath.substr(r.m_MaskPath.size() - 6), "/m.png");
         }},
        {"join distance", 15, {entry(kJoinDistance, "-50000"), entry(kRibbonBlend, "-3")}, {},
         [](CEmitterRes& e) {
             auto& j = dynamic_cast<CRibbonEmitterJoinRes&>(e);
             // Squaring removes the sign of the distance, whereas the blend of -3 is limited to 0.
             EXPECT_EQ(j.m_JoinDistanceSq, 2.5e9f); EXPECT_EQ(j.m_RibbonBlend, 0);
         }},
        {"kind keys on another kind read their operands", 12,
         {entry(kRibbonFace, "1"), entry(kJoinDistance, "5"), entry(kRemnantTime, "2.5"), entry(kOverlayGfx, "o.gfx"),
          entry(kDelay, "7 0")},
         {},
         [](CEmitterRes& e) { EXPECT_EQ(e.m_Delay, 7); }},
        {"model keys", 4,
         {entry(kOverlayGfx, "o\\ver.gfx sub"), entry(kRemnant), entry(kRemnantA), entry(kRemnantB),
          entry(kRemnantTime, "2.5"), entry(kRemnantSpan, "6"), entry(kModelNoEffect1), entry(kModelNoEffect2)},
         {},
         [](CEmitterRes& e) {
             auto& m = dynamic_cast<CModelEmitterRes&>(e);
             // Unlike the texture names, this name keeps its backslash exactly as written.
             EXPECT_EQ(m.m_OverlayGfx, "o\\ver.gfx");
             EXPECT_EQ(m.m_OverlayFolder.substr(m.m_OverlayFolder.size() - 3), "sub");
             EXPECT_TRUE(m.m_Remnant); EXPECT_TRUE(m.m_RemnantA); EXPECT_TRUE(m.m_RemnantB);
             EXPECT_TRUE(m.m_RemnantTimeOn); EXPECT_EQ(m.m_RemnantTime, 2.5f);
             // The span counts frames: 6 frames at 60 per second last 100 ms. This is the value
             // that relies on the interval set at the start of the test.
             EXPECT_TRUE(m.m_RemnantSpanOn); EXPECT_EQ(m.m_RemnantSpan, 6); EXPECT_EQ(m.m_RemnantSpanMs, 100);
             // A model without shape points or self-rotation still gets an origin action, with the
             // identity matrix.
             auto* origin = only<CEmitterInitOrgTransformAction>(e.m_EmitterActions);
             ASSERT_NE(origin, nullptr);
             EXPECT_TRUE(origin->m_Matrix.isIdentity());
         },
         6},
        {"ignored keys skip their operands", 12,
         {entry(kIgnored1, "1"), entry(kIgnored2a, "1 2"), entry(kIgnored2b, "1 2"), entry(kIgnored3a, "1 2 3"),
          entry(kIgnored3b, "1 2 3"), entry(kIgnored10, "1 2 3 4 5 6 7 8 9 10"), entry(kDelay, "5 0")},
         {entry(kUnitIgnored2, "0 0 1 2"), entry(kUnitIgnored4, "0 0 1 2 3 4"), entry(kUnitNoEffect1, "0 0"),
          entry(kUnitNoEffect2, "0 0"), entry(kUnitLife, "100 900")},
         [](CEmitterRes& e) { EXPECT_EQ(e.m_Delay, 5); EXPECT_EQ(e.m_LifeMin, 100); EXPECT_EQ(e.m_LifeMax, 900); }},
        {"unknown emitter keys are skipped alone", 12, {"zzUnknown", entry(kDelay, "5 0")}, {},
         [](CEmitterRes& e) { EXPECT_EQ(e.m_Delay, 5); }},
        {"unit colour at 200 and alpha at 300 merge", 12, {},
         {entry(kUnitColor, "0 200 10 20 30 40 50 60"), entry(kUnitAlpha, "0 300 100 200")},
         [](CEmitterRes& e) {
             auto* colour = onlyUnit<CEffectUnitColorAction>(e.m_UnitActions);
             ASSERT_NE(colour, nullptr);
             ASSERT_EQ(colour->m_Track.m_Keys.size(), 2u);
             // An entry's end time, not its start, becomes the key time. The colour list has its
             // one key at 200 and the alpha list at 300, so each value holds at the other's time
             // and both merged keys carry the same values.
             EXPECT_EQ(colour->m_Track.m_Keys[0], (ColorRangeKey{200, {10, 20, 30, 100}, {40, 50, 60, 200}}));
             EXPECT_EQ(colour->m_Track.m_Keys[1], (ColorRangeKey{300, {10, 20, 30, 100}, {40, 50, 60, 200}}));
         }},
        {"unit scale", 12, {}, {entry(kUnitScale, "0 50 100 100 100 100 100 100")},
         [](CEmitterRes& e) {
             auto* scale = onlyUnit<CEffectUnitScaleAction>(e.m_UnitActions);
             ASSERT_NE(scale, nullptr);
             EXPECT_EQ(scale->m_Track.m_ConstMin, (Vec3{1, 1, 1}));
             // All three axes are equal in the minimum and the maximum, so the flag is 1.
             EXPECT_EQ(scale->m_UniformTrack.m_ConstValue, 1);
         }},
        {"rotation segments flatten to the shortest life", 1, {entry(kLife, "1000 2000")},
         {entry(kUnitRotation, "100 300 0 5 5 90 180")},
         [](CEmitterRes& e) {
             auto& q = dynamic_cast<CQuadEmitterRes&>(e);
             EXPECT_TRUE(e.m_UseRotation); EXPECT_TRUE(q.m_HasRotationAxis);
             // The axis (0, 5, 5) is normalised, which makes y one over the square root of 2.
             EXPECT_FLOAT_EQ(q.m_RotationAxis.y, 0.70710677f);
             auto* rotation = onlyUnit<CEffectUnitRotation1Action>(e.m_UnitActions);
             ASSERT_NE(rotation, nullptr);
             // Zero speed fills the time before 100 and after 300. The filling ends at 1000
             // because that is the shorter of the two lives, not 2000.
             const std::vector<RangeKey> keys = {{0, 0, 0},     {100, 0, 0}, {100, speed(90), speed(180)},
                                                 {300, speed(90), speed(180)}, {300, 0, 0}, {1000, 0, 0}};
             EXPECT_EQ(rotation->m_Track.m_Keys, keys);
         }},
        {"rotation 3", 12, {}, {entry(kUnitRotation3, "0 0 10 20 30 40 50 60")},
         [](CEmitterRes& e) {
             auto* rotation = onlyUnit<CEffectUnitRotation3Action>(e.m_UnitActions);
             ASSERT_NE(rotation, nullptr);
             // The operands after the two times are pairs per axis, so the minimums are the first,
             // third and fifth: 10, 30 and 50.
             EXPECT_EQ(rotation->m_Track.m_ConstMin, (Vec3{speed(10), speed(30), speed(50)}));
             EXPECT_TRUE(e.m_UseRotation);
         }},
        {"scatter minimums multiply", 12, {},
         {entry(kUnitScatter, "0 10 2000 1000"), entry(kUnitScatter, "10 20 3000 1000"),
          entry(kUnitScatter, "20 30 0 1000"), entry(kUnitScatter, "30 40 5000 1000")},
         [](CEmitterRes& e) {
             auto* scatter = onlyUnit<CEffectUnitScatterAction>(e.m_UnitActions);
             ASSERT_NE(scatter, nullptr);
             // Each minimum is divided by 1000 and multiplied by the result before it: 2, then 2 *
             // 3 = 6, then 6 * 0 = 0. After a zero the product starts afresh, so the last is 5 and
             // not 0.
             const float mins[] = {2, 6, 0, 5};
             // Four segments give a start key and an end key each. They touch one another and no
             // life is set, so no filler is added.
             ASSERT_EQ(scatter->m_Track.m_Keys.size(), 8u);
             // Even indexes are the start keys of the segments.
             for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(scatter->m_Track.m_Keys[2 * i].min, mins[i]) << i;
             EXPECT_TRUE(e.m_UseDirection);
         }},
        {"uv increments", 12, {}, {entry(kUnitUV, "0 100 50000 100000")},
         [](CEmitterRes& e) {
             auto* uv = onlyUnit<CEffectUnitUVIncAction>(e.m_UnitActions);
             ASSERT_NE(uv, nullptr);
             // The operands are divided by 100000. Both keys of the single segment hold the same
             // value, so the track collapses to a constant.
             EXPECT_EQ(uv->m_Track.m_ConstValue, (engine::Vec2{0.5f, 1}));
             EXPECT_TRUE(e.m_UseUVOffset);
         }},
        {"rotate entries: the last axis and centre", 12, {},
         {entry(kUnitRotate, "0 100 1 0 0 1 2 3 10 20"), entry(kUnitRotateRadial, "100 200 0 0 9 4 5 6 -10000 30 40")},
         [](CEmitterRes& e) {
             auto* rotate = onlyUnit<CEffectUnitRotateAction>(e.m_UnitActions);
             ASSERT_NE(rotate, nullptr);
             // Both entries feed one action, which has room for a single axis and centre, so the
             // later entry wins. Its axis (0, 0, 9) is normalised.
             EXPECT_EQ(rotate->m_Axis, (Vec3{0, 0, 1})); EXPECT_EQ(rotate->m_Center, (Vec3{4, 5, 6}));
             // Speeds, unlike the axis, are kept for each entry, with a doubled key at 100 where
             // one hands over to the other.
             EXPECT_EQ(rotate->m_SpeedTrack.m_Keys,
                       (std::vector<RangeKey>{{0, speed(10), speed(20)}, {100, speed(10), speed(20)},
                                              {100, speed(30), speed(40)}, {200, speed(30), speed(40)}}));
             // The first entry has no radial operand and counts as 0. The second gives -10000 /
             // 100000 = -0.1.
             EXPECT_EQ(rotate->m_RadialTrack.m_Keys,
                       (std::vector<ValueKey>{{0, 0}, {100, 0}, {100, -0.1f}, {200, -0.1f}}));
         }},
        {"velocity segments and increments per axis", 12, {},
         {entry(kUnitVelocityX, "0 1000 1000 1000"), entry(kUnitVelocityIncX, "0 100 1000"),
          entry(kUnitVelocityY, "0 50 2000 3000"), entry(kUnitVelocityIncZ, "0 10 100000")},
         [](CEmitterRes& e) {
             auto* velocity = onlyUnit<CEffectUnitVelocityAction>(e.m_UnitActions);
             ASSERT_NE(velocity, nullptr);
             // The segment speed 1000 becomes 1 and the increment 1000 becomes 0.01 per
             // millisecond, so x climbs by 1 over 100 ms and then holds until 1000.
             EXPECT_EQ(velocity->m_TrackX.m_Keys, (std::vector<RangeKey>{{0, 1, 1}, {100, 2, 2}, {1000, 2, 2}}));
             EXPECT_EQ(velocity->m_TrackY.m_Keys, (std::vector<RangeKey>{{0, 2, 3}, {50, 2, 3}}));
             // With an increment but no segment the axis starts from 0 and gains 1 per millisecond
             // for 10 ms.
             EXPECT_EQ(velocity->m_TrackZ.m_Keys, (std::vector<RangeKey>{{0, 0, 0}, {10, 10, 10}}));
             EXPECT_TRUE(e.m_UseVelocity);
         }},
        {"zero velocity segments make no action", 12, {},
         {entry(kUnitVelocityX, "0 100 0 0"), entry(kUnitVelocityY, "0 100 0 0"), entry(kUnitVelocityZ, "0 100 0 0")},
         [](CEmitterRes& e) {
             EXPECT_EQ(onlyUnit<CEffectUnitVelocityAction>(e.m_UnitActions), nullptr);
             EXPECT_TRUE(e.m_UnitActions.empty());
             // The flag follows the action: when no axis has a speed, both have to be absent.
             EXPECT_FALSE(e.m_UseVelocity);
         }},
        {"alpha-cull entry on a line", 7, {}, {entry(kUnitAlphaCull, "0 100 1 2")},
         [](CEmitterRes& e) { EXPECT_TRUE(e.m_UnitActions.empty()); }},
    };
    // Stands outside the loop so that it gathers the messages of all the rows for the check at the
    // end.
    CapturedErrors errors;  // missing textures
    for (const KeyCase& c : cases) {
        // Adds the row's name to any failure message, since the checks themselves do not say which
        // row they belong to.
        SCOPED_TRACE(c.what);
        EmitterRecord record;
        record.type = c.type;
        record.emitterKeys = c.emitterKeys;
        record.unitKeys = c.unitKeys;
        // The result is held in a local variable because the check works on a reference into it.
        EffectPtr res = load(record, c.version);
        c.check(emitterOf(res));
    }
    // No row may leave a unit key unrecognised. It also covers the skipped unit keys: a wrong
    // operand count there would turn an operand into an unknown key.
    EXPECT_FALSE(errors.contains("Can not identify gfx type")) << errors.joined();
}

// The keys are listed in a different order from the actions expected below, so the order has to
// come from the builder and not from the file.
TEST_F(KeyedLists, UnitActionsComeInTheirFixedOrder) {
    EmitterRecord record;
    record.type = 12;
    // The grid animation and the start scale stand in the emitter list but make unit actions,
    // which have to take their places among the others.
    record.emitterKeys = {entry(kAlphaCullTex, "c 0 255"), entry(kTexGridAnim, "20 2 2"), entry(kStartScale, "1 1 1 1 1 1")};
    record.unitKeys = {entry(kUnitUV, "0 10 1 1"),          entry(kUnitAlphaCull, "0 10 1 1"),
                       entry(kUnitRotate, "0 10 0 1 0 0 0 0 1 1"), entry(kUnitScatter, "0 10 1 1"),
                       entry(kUnitColor, "0 10 1 1 1 1 1 1"), entry(kUnitRotation3, "0 10 1 1 1 1 1 1"),
                       entry(kUnitRotation, "0 10 0 1 0 1 1"),    entry(kUnitVelocityX, "0 10 1 1")};
    EffectPtr res = load(record);
    const std::vector<CEffectUnitAction*>& actions = emitterOf(res).m_UnitActions;
    // Uses ASSERT because the lines below index up to 9 and must not run on a shorter list.
    ASSERT_EQ(actions.size(), 10u);
    EXPECT_NE(dynamic_cast<CEffectUnitTexGridAction*>(actions[0]), nullptr);
    EXPECT_NE(dynamic_cast<CEffectUnitVelocityAction*>(actions[1]), nullptr);
    EXPECT_NE(dynamic_cast<CEffectUnitRotation1Action*>(actions[2]), nullptr);
    EXPECT_NE(dynamic_cast<CEffectUnitRotation3Action*>(actions[3]), nullptr);
    EXPECT_NE(dynamic_cast<CEffectUnitColorAction*>(actions[4]), nullptr);
    EXPECT_NE(dynamic_cast<CEffectUnitScaleAction*>(actions[5]), nullptr);
    EXPECT_NE(dynamic_cast<CEffectUnitScatterAction*>(actions[6]), nullptr);
    EXPECT_NE(dynamic_cast<CEffectUnitRotateAction*>(actions[7]), nullptr);
    EXPECT_NE(dynamic_cast<CEffectUnitUVIncAction*>(actions[8]), nullptr);
    EXPECT_NE(dynamic_cast<CEffectUnitAlphaCullAction*>(actions[9]), nullptr);
}

TEST_F(KeyedLists, AnUnknownUnitKeyIsReportedAndItsOperandsReadOnAsEntries) {
    EmitterRecord record;
    record.type = 12;
    // The unknown key's "start" and "end" swallow the next key's token and start; that key's end
    // and operands then come up as the next entry's key and times.
    record.unitKeys = {"zzUnknown", entry(kUnitLife, "100 900")};
    CapturedErrors errors;
    EffectPtr res = load(record);
    // The list count is 2. The first report is for zzUnknown, which takes the life token and 100
    // as its times; the second is for 900, read as a key.
    EXPECT_EQ(errors.count("Can not identify gfx type!"), 2) << errors.joined();
    EXPECT_TRUE(errors.contains(res->GetName()));
    // The life key was consumed as an operand, so the minimum keeps its default.
    EXPECT_EQ(emitterOf(res).m_LifeMin, 0);
}

// The zero is stored as written although a message is logged, in contrast to the interval, which
// is raised to 1.
TEST_F(KeyedLists, ZeroCapacityIsReportedAndKept) {
    EmitterRecord record;
    record.type = 12;
    record.emitterKeys = {entry(kEuMax, "0 5")};
    CapturedErrors errors;
    EffectPtr res = load(record);
    EXPECT_EQ(errors.count("you should not use 0 for m_EuMax"), 1);
    EXPECT_EQ(emitterOf(res).m_EuMax[0], 0);
}

TEST(FlattenSegments, FillsTheGapsAroundTheSegmentsAndKeepsTheirOrder) {
    // One segment in the middle needs a filler on both sides. The value passed last supplies the
    // filler's numbers, here zeros.
    std::vector<RangeSegment<float>> segments = {{100, 300, 1, 2}};
    EXPECT_EQ(FlattenSegments(segments, 1000, RangeSegment<float>{}),
              (std::vector<RangeKey>{{0, 0, 0}, {100, 0, 0}, {100, 1, 2}, {300, 1, 2}, {300, 0, 0}, {1000, 0, 0}}));
    // The fillers are inserted into the caller's vector, so a caller that needs the original
    // segments has to copy them first.
    EXPECT_EQ(segments.size(), 3u) << "the list itself grows";
    // The second segment overlaps the first and ends before it starts. It comes out unchanged, and
    // as the first begins at 0 and the last ends at 10, beyond the length of 5, no filler is
    // added.
    std::vector<ValueSegment> unordered = {{0, 50, 1}, {20, 10, 2}};
    EXPECT_EQ(FlattenSegments(unordered, 5, ValueSegment{}),
              (std::vector<ValueKey>{{0, 1}, {50, 1}, {20, 2}, {10, 2}})) << "neither sorted nor merged";
    // This one begins at 0, so only the end is filled, with the 9, 9 given as filler.
    std::vector<UVSegment> uv = {{0, 10, 1, 2}};
    EXPECT_EQ(FlattenSegments(uv, 20, UVSegment{0, 0, 9, 9}),
              (std::vector<Vec2Key>{{0, 1, 2}, {10, 1, 2}, {10, 9, 9}, {20, 9, 9}}));
    // An empty list stays empty even though the length is 100: fillers surround segments but do
    // not replace them.
    std::vector<RangeSegment<Vec3>> none;
    EXPECT_TRUE(FlattenSegments(none, 100, RangeSegment<Vec3>{}).empty());
}

// Counts come from the file: a hostile count stops at the end of the text, quickly.
TEST_F(KeyedLists, HostileCountsStopAtTheEndOfTheText) {
    // The first three texts promise two billion emitter keys, area points or unit keys and supply
    // one. The fourth ends before its key counts, and the fifth promises two billion emitters and
    // holds none.
    const std::string texts[] = {
        "7 0 1 12 t 0 plain 2000000000 " + entry(kDelay, "1 2"),
        "7 0 1 12 t 0 plain 1 " + entry(kSpawnArea, "2 2000000000 1 2 3"),
        "7 0 1 12 t 0 plain 0 2000000000 " + entry(kUnitLife, "1 2"),
        "7 0 1 12 t 0 plain",
        "7 2000000000",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        CapturedErrors errors;
        const auto start = std::chrono::steady_clock::now();
        int result = 0;
        EffectPtr res = parse(text, false, &result);
        // The limit is generous so that slow machines pass, yet looping or reserving memory for
        // two billion entries should exceed it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // The test does not demand success or failure for these texts. It looks inside only when
        // the parse reported 0 and produced an emitter.
        if (result == 0 && !res->m_Emitters.empty()) {
            // The area text holds one complete point, 1 2 3, so the list must have that one and no
            // blank points for the missing rest.
            for (CEmitterAction* action : res->m_Emitters[0]->m_EmitterActions)
                if (auto* area = dynamic_cast<CEmitterArea2Action*>(action)) { EXPECT_EQ(area->m_Points.size(), 1u); }
        }
    }
}

}  // namespace
}  // namespace Eff3D
