// The emitter-parameter and unit-parameter lists of an emitter record. Keys are known by the
// HashResName of their token. Counts come from the file: every list stops at the end of the text.
#include "effects/EmitterResKeys.h"

#include "effects/EffectLog.h"
#include "effects/EmitterResKinds.h"
#include "effects/GfxFileReport.h"
#include "effects/EffectRes.h"
#include "engine/base/Director.h"
#include "engine/base/HashResName.h"
#include "files/TextureExtension.h"
#include "utils/TextTokenReader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <list>

namespace Eff3D {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Pi / 180, the factor from degrees to radians for the angles of spawn areas.
constexpr float kAreaDegree = 0.017453292f;

// Degrees per second become radians per millisecond: the divisor joins 180 for the angle and 1000
// for the time. An input of 180 gives about 0.00314.
float speedOf(int degreesPerSecond) { return float(double(degreesPerSecond) / 180000.0 * kPi); }
float radiansOf(int degrees) { return float(double(degrees) / 180.0 * kPi); }

// What one LoadAction call gathers before it builds the unit actions.
struct Gathered {
    // Colour and alpha can come from different keys with different times, so they are gathered
    // apart and merged once both lists are read.
    std::vector<ColorRangeKey> colourKeys, alphaKeys;
    std::vector<Vec3RangeKey> scaleKeys;
    std::vector<RangeKey> alphaCullKeys;
    std::vector<RangeSegment<float>> rotation, scatter, rotateSpeed;
    std::vector<RangeSegment<engine::Vec3>> rotation3;
    std::vector<ValueSegment> rotateRadial;
    std::vector<UVSegment> uv;
    std::list<KeySegment> velocityRanges[3];
    std::vector<KeyIncrement> velocityIncrements[3];
    // There is one axis and one centre for all rotate entries, so the last entry read sets them
    // for the whole action.
    engine::Vec3 rotateAxis, rotateCenter;
    CEmitterVelocityAction* velocity = nullptr;  // the emitter velocity action, once one key made it
};

class ListReader {
public:
    ListReader(engine::CTextTokenReader& reader, int version, GfxFileReport* report)
        : r(reader), version(version), report(report) {}
    int Int() {
        // The value is returned as read whether or not the check finds a mistake; reporting never
        // changes parsing.
        const int value = r.ReadInt();
        if (report) report->checkInt(key, r.lastToken(), value);
        return value;
    }
    float Float() {
        const float value = r.ReadFloat();
        if (report) report->checkReal(key, r.lastToken());
        return value;
    }
    std::string String() { return r.ReadString(); }
    engine::Vec3 IntVec3() {
        // Separate declarations fix the reading order as x, y, z. Three reads passed as arguments
        // of one call would have no guaranteed order.
        const float x = float(Int()), y = float(Int()), z = float(Int());
        return {x, y, z};
    }
    void Skip(int ints) {
        // Skipped operands still go through Int, so they are consumed and checked like used ones.
        for (int i = 0; i < ints; ++i) Int();
    }
    // A texture key's name and, up to version 6, its sub-folder under the resource folder.
    std::pair<std::string, std::string> NameAndFolder(const std::string& resFolder) {
        // Here the name comes before the sub-folder, the reverse of the order in
        // CEmitterRes::Load. The sub-folder is appended as it stands, with no slash put in
        // between.
        std::string name = String();
        std::string folder = resFolder;
        if (version <= 6) folder += String();
        return {name, folder};
    }

    engine::CTextTokenReader& r;
    const int version;
    GfxFileReport* const report;  // none: mistakes go unreported
    std::string_view key;         // the entry's key token, for the report
};

std::string textureName(std::string name) {
    engine::GlobalFunc::AddDefaultTxtExt(name);
    return SlashedName(std::move(name));
}

template <class Kind>
Kind* kindOf(CEmitterRes& res) {
    // Null when the resource is of another kind. Callers read the operands before or regardless of
    // this test, so that a key meant for another kind still leaves the reader at the next key.
    return dynamic_cast<Kind*>(&res);
}

void readSpawnArea(ListReader& in, CEmitterRes& res) {
    const int area = in.Int();
    switch (area) {
        case 1: {
            auto* action = new CEmitterArea1Action();
            action->m_HalfSize = in.IntVec3();
            res.m_EmitterActions.push_back(action);
            break;
        }
        case 2:
        case 3: {
            // A count of zero or less adds no action. The loop also tests for the end of the text,
            // so a huge count in a short file cannot keep it adding points.
            const int n = in.Int();
            if (n <= 0) break;
            CEmitterArea2Action* action = area == 2 ? new CEmitterArea2Action() : new CEmitterArea3Action();
            for (int i = 0; i < n && !in.r.AtEnd(); ++i) action->m_Points.push_back(in.IntVec3());
            res.m_EmitterActions.push_back(action);
            break;
        }
        case 4:
        case 5: {
            CEmitterArea4Action* action = area == 4 ? new CEmitterArea4Action() : new CEmitterArea5Action();
            action->m_Radius = float(in.Int());
            // A negative range is raised to 0, while the radius itself is taken as given.
            action->m_RadiusRange = float(std::max(in.Int(), 0));
            res.m_EmitterActions.push_back(action);
            break;
        }
        case 6: {
            auto* action = new CEmitterArea6Action();
            action->m_RadiusMin = float(in.Int());
            action->m_RadiusMax = float(in.Int());
            // The two radii stay as read, and the four angles are turned from degrees into
            // radians.
            action->m_AzimuthMin = float(in.Int()) * kAreaDegree;
            action->m_AzimuthMax = float(in.Int()) * kAreaDegree;
            action->m_TiltMin = float(in.Int()) * kAreaDegree;
            action->m_TiltMax = float(in.Int()) * kAreaDegree;
            res.m_EmitterActions.push_back(action);
            break;
        }
        default: break;
    }
}

void setVelocity(Gathered& g, CEmitterRes& res, float engine::Vec3::*component, int value) {
    // The x, y and z keys share one action, created by whichever comes first and placed in the
    // list at that point. g.velocity merely points at it; the resource owns it. A repeated key
    // overwrites its component, and a value of 1500 is stored as 1.5.
    if (!g.velocity) {
        g.velocity = new CEmitterVelocityAction();
        res.m_EmitterActions.push_back(g.velocity);
    }
    g.velocity->m_Velocity.*component = float(value) / 1000.0f;
}

void appendRotate(ListReader& in, CEmitterRes& res, bool ignoredInt) {
    const engine::Vec3 axis = in.IntVec3();
    const engine::Vec3 center = in.IntVec3();
    // One of the two rotate keys carries an extra number between centre and speed. It has to be
    // read and dropped, or it would be taken for the speed.
    if (ignoredInt) in.Int();
    res.m_EmitterActions.push_back(new CEmitterRotateAction(speedOf(in.Int()), axis, center));
}

// Squared in float: an integer square overflows above 46,340.
float squared(int v) { return float(v) * float(v); }

// A texture grid's frame count; a hostile grid saturates instead of overflowing.
int frameCount(int columns, int rows) {
    // The product is formed in 64 bits, where two 32-bit factors cannot overflow. A grid of 65,536
    // by 65,536 gives 4,294,967,296 and is cut to 2,147,483,647.
    return int(std::clamp<int64_t>(int64_t(columns) * rows, INT32_MIN, INT32_MAX));
}

// False for a key the list does not know (skipped without its operands).
bool readEmitterKey(uint32_t key, ListReader& in, CEmitterRes& res, Gathered& g, bool async) {
    // Entries carry no length, so each case must consume exactly its own operands, even those it
    // ignores; one read too many or too few would make the next operand look like a key. The comma
    // operators keep paired reads in left-to-right order.
    switch (key) {
        case 0x8B4479A5: res.m_Delay = in.Int(), in.Int(); break;
        case 0x25C3FE75: res.m_LifeMin = in.Int(), res.m_LifeMax = in.Int(); break;
        // Both bounds are raised to at least 1, so a zero or negative interval from the file is
        // not stored.
        case 0xF1810D56: res.m_IntervalMin = std::max(in.Int(), 1), res.m_IntervalMax = std::max(in.Int(), 1); break;
        case 0x6AD00FCD: res.m_EmitLimitMin = in.Int(), res.m_EmitLimitMax = in.Int(); break;
        case 0xB7DAC46A:
            res.m_EuMax[0] = in.Int(), res.m_EuMax[1] = in.Int();
            // A zero is reported but kept. DrawUnitCapacity accepts it, and two zeros give an
            // emitter with no room for units.
            if (res.m_EuMax[0] == 0 || res.m_EuMax[1] == 0)
                EFFECT_RES_ERROR(source::kEmitterRes, "engine::CEmitterRes::LoadAction", res.OwnerName(),
                                 engine::kResOther, "you should not use 0 for m_EuMax");
            break;
        case 0x76E912BA: {
            const int mode = in.Int();
            // Modes 1 and 2 are accepted; any other number leaves the life mode as it was.
            if (mode == 1 || mode == 2) res.m_LifeMode = mode;
            break;
        }
        case 0x604E668E:
            if (in.Int() != 0) res.m_Loop = 1;
            break;
        case 0x91B3D31F: res.m_Prewarm = true, res.m_PrewarmSteps = in.Int(); break;
        case 0xC8D3E850: res.m_LifeRelative = true; break;
        case 0x98B70C95: res.m_Independent = true; break;
        case 0xBF7DA5BB: res.m_Refraction = true; break;
        case 0xDD75B73E: res.m_Bloom = true; break;
        case 0x042441B7: res.m_OrientMode = 2; break;
        case 0x16B03A1E: res.m_Brightness = float(in.Int()) * 0.01f; break;
        case 0x6950B1A7: res.m_FillSwitch = in.Int(); break;
        case 0x221B4C63: res.SetEdgeAttenuation(float(in.Int()) / 255.0f); break;
        case 0x53FB2BE9: {
            // The width is read into a local first, because two reads in one argument list could
            // run in either order. Kinds that do not override SetSize ignore the values, but the
            // operands are still consumed.
            const int w = in.Int();
            res.SetSize(w, in.Int());
            break;
        }
        case 0x8D47735E: res.SetExtraParam(1, float(in.Int()) / 10000.0f); break;
        case 0x6686D74E: {
            engine::Vec3 points[4];
            for (engine::Vec3& p : points) p = in.IntVec3();
            res.SetShapePoints(points);
            break;
        }
        case 0x7371919A: {
            // Records below version 2 have no axes operand, so none is read and 0 is passed.
            const int axes = in.version >= 2 ? in.Int() : 0;
            const int lo = in.Int();
            res.SetSelfRotate(radiansOf(lo), radiansOf(in.Int()), axes);
            break;
        }
        case 0xE03DE36D: {
            engine::Vec2 ranges[3];
            for (engine::Vec2& range : ranges) {
                // The lower bound is read on its own line so that the pair is visibly taken as
                // minimum, then maximum, for each of the three axes.
                const int lo = in.Int();
                range = {radiansOf(lo), radiansOf(in.Int())};
            }
            res.SetSelfRotateXYZ(ranges[0], ranges[1], ranges[2]);
            break;
        }
        case 0xF55C432A: {
            const int columns = in.Int(), rows = in.Int();
            res.m_UseTexGrid = true;
            res.SetTexGrid(columns, rows);
            auto* action = new CEmitterTexGridRandomAction();
            action->m_FrameCount = frameCount(columns, rows);
            res.m_EmitterActions.push_back(action);
            break;
        }
        case 0x49ED0EC3: {
            auto* action = new CEmitterTexGridDelayAction();
            action->m_DelayMin = in.Int();
            action->m_DelayMax = in.Int();
            // The delay key turns the frame array on but does not set a grid size; that comes from
            // the keys which call SetTexGrid.
            res.m_UseTexGrid = true;
            res.m_EmitterActions.push_back(action);
            break;
        }
        case 0x170E7E13: {
            const int frameTime = in.Int(), columns = in.Int(), rows = in.Int();
            res.m_UseTexGrid = true;
            res.SetTexGrid(columns, rows);
            // This key puts its action on the units, with a time per frame, whereas the
            // random-grid key above adds an emitter action.
            auto* action = new CEffectUnitTexGridAction();
            action->m_FrameCount = frameCount(columns, rows);
            action->m_FrameTime = frameTime;
            res.m_UnitActions.push_back(action);
            break;
        }
        // The second operand of each velocity key is read and dropped.
        case 0x499958F0: setVelocity(g, res, &engine::Vec3::x, in.Int()), in.Int(); break;
        case 0x88458817: setVelocity(g, res, &engine::Vec3::y, in.Int()), in.Int(); break;
        case 0x28D344CE: setVelocity(g, res, &engine::Vec3::z, in.Int()), in.Int(); break;
        case 0x7DFA47C2: {
            auto* action = new CEmitterOffAction();
            action->m_Offset = in.IntVec3();
            res.m_EmitterActions.push_back(action);
            break;
        }
        case 0x2E9C4171: appendRotate(in, res, true); break;
        case 0xCEB2CD09: appendRotate(in, res, false); break;
        case 0xB80519A3: readSpawnArea(in, res); break;
        case 0x12A1E2B8: {
            // Alpha comes first in the file but last in the key. The pair of colours forms a range
            // at time 0 and goes into both lists, so it starts the colour track and the alpha
            // track alike.
            const float a1 = float(in.Int()), r1 = float(in.Int()), g1 = float(in.Int()), b1 = float(in.Int());
            const float a2 = float(in.Int()), r2 = float(in.Int()), g2 = float(in.Int()), b2 = float(in.Int());
            const ColorRangeKey colour{0, {r1, g1, b1, a1}, {r2, g2, b2, a2}};
            g.colourKeys.push_back(colour);
            g.alphaKeys.push_back(colour);
            break;
        }
        case 0xDFD9C6DA: {
            // The six values are a low and high bound for x, then y, then z, in hundredths: 50 and
            // 150 for x mean a scale between 0.5 and 1.5.
            const float x0 = float(in.Int()), x1 = float(in.Int()), y0 = float(in.Int()), y1 = float(in.Int());
            const float z0 = float(in.Int()), z1 = float(in.Int());
            g.scaleKeys.push_back({0, engine::Vec3{x0, y0, z0} * 0.01f, engine::Vec3{x1, y1, z1} * 0.01f});
            break;
        }
        case 0x2AA1FA3A: {
            auto [name, folder] = in.NameAndFolder(res.ResFolder());
            // An empty name assigns no texture, but the two thresholds that follow are still read
            // and kept as the key for time 0. Thresholds are stored as fractions of 255, so 51
            // becomes 0.2.
            if (!name.empty()) res.AssignAlphaCullingTex(textureName(name), folder, async);
            const int a = in.Int();
            g.alphaCullKeys.push_back({0, float(a) / 255.0f, float(in.Int()) / 255.0f});
            break;
        }
        case 0xD5476977: {
            auto [name, folder] = in.NameAndFolder(res.ResFolder());
            res.AssignMaskTex(textureName(name), folder, async);
            break;
        }
        case 0xC2FBD801: {
            auto [name, folder] = in.NameAndFolder(res.ResFolder());
            if (auto* model = kindOf<CModelEmitterRes>(res)) model->m_OverlayGfx = name, model->m_OverlayFolder = folder;
            break;
        }
        case 0xE3EEEBD7:
            if (auto* model = kindOf<CModelEmitterRes>(res)) model->m_Remnant = true;
            break;
        case 0x45F17B6F:
            if (auto* model = kindOf<CModelEmitterRes>(res)) model->m_RemnantA = true;
            break;
        case 0x95707156:
            if (auto* model = kindOf<CModelEmitterRes>(res)) model->m_RemnantB = true;
            break;
        case 0xA3646592: {
            // Read outside the kind test, so the operand is consumed for every kind of emitter.
            const float t = in.Float();
            if (auto* model = kindOf<CModelEmitterRes>(res)) model->m_RemnantTimeOn = true, model->m_RemnantTime = t;
            break;
        }
        case 0x958A06AC: {
            const float frames = in.Float();
            if (auto* model = kindOf<CModelEmitterRes>(res)) {
                model->m_RemnantSpanOn = true;
                model->m_RemnantSpan = frames;
                // The frame count is turned into milliseconds with the director's frame interval:
                // 10 frames at 1/60 s make 166.67, stored as 166. The clamp is done in double
                // because converting an out-of-range double to int is undefined.
                const double ms = double(frames) * engine::Director::getInstance()->getAnimationInterval() * 1000.0;
                model->m_RemnantSpanMs = int(std::clamp(ms, double(INT32_MIN), double(INT32_MAX)));
            }
            break;
        }
        case 0x605B43F1:
        // Known keys without operands or effect; listing them keeps them from being reported as
        // unknown.
        case 0xAD471625: break;
        case 0x20E6F6BB:
            if (auto* overlay = kindOf<COverlayEmitterRes>(res)) overlay->m_OverlayOption = true;
            break;
        case 0xFBD66D90:
            if (auto* overlay = kindOf<COverlayEmitterRes>(res)) overlay->m_NeedNormals = true;
            break;
        case 0x724B4A4F: {
            const int face = in.Int();
            // The face is read for every kind, and a value of 4 or more leaves the ribbon's face
            // unchanged.
            if (auto* ribbon = kindOf<CRibbonEmitterRes>(res); ribbon && face < 4) ribbon->m_RibbonFace = face;
            break;
        }
        case 0x0BDD1F19: {
            const int swap = in.Int();
            if (auto* ribbon = kindOf<CRibbonEmitterRes>(res)) ribbon->m_RibbonSwapUV = swap;
            break;
        }
        case 0x0E33E5FE: {
            const float blend = std::clamp(float(in.Int()) / 255.0f, 0.0f, 1.0f);
            if (auto* ribbon = kindOf<CRibbonEmitterRes>(res)) ribbon->m_RibbonBlend = blend;
            break;
        }
        case 0x99E4631A: {
            const float scale = float(in.Int()) * 0.01f;
            if (auto* ribbon = kindOf<CRibbonEmitterRes>(res)) ribbon->m_RibbonTexRepeat = true, ribbon->m_RibbonTexScale = scale;
            break;
        }
        case 0xCBE6A5FA: {
            const float segment = squared(in.Int());
            if (auto* ribbon = kindOf<CRibbonEmitterRes>(res)) ribbon->m_RibbonSegmentSq = segment;
            break;
        }
        case 0x490B1AFE:
            if (auto* ribbon = kindOf<CRibbonEmitterRes>(res)) ribbon->m_RibbonNarrow = true;
            break;
        case 0x6DD55792: {
            const float join = squared(in.Int());
            if (auto* ribbon = kindOf<CRibbonEmitterJoinRes>(res)) ribbon->m_JoinDistanceSq = join;
            break;
        }
        // These keys have operands that nothing here uses. They are skipped by count to keep the
        // reader in step with the entries.
        case 0x98C1AD17: in.Skip(1); break;
        case 0x15B5E588:
        case 0x4ADBB14C: in.Skip(2); break;
        case 0x9B988401:
        case 0xA589173C: in.Skip(3); break;
        case 0x54B53E92: in.Skip(10); break;
        default: return false;
    }
    return true;
}

void readRotateEntry(ListReader& in, Gathered& g, int start, int end, bool withRadial) {
    g.rotateAxis = in.IntVec3().normalized();
    g.rotateCenter = in.IntVec3();
    const float radial = withRadial ? float(in.Int()) / 100000.0f : 0.0f;
    const int lo = in.Int();
    // Speed and radial value are pushed together with the same times, so the two lists stay
    // parallel. The key without a radial operand adds 0 for it.
    g.rotateSpeed.push_back({start, end, speedOf(lo), speedOf(in.Int())});
    g.rotateRadial.push_back({start, end, radial});
}

// False for a key the list does not know.
bool readUnitKey(uint32_t key, int start, int end, ListReader& in, CEmitterRes& res, Gathered& g) {
    switch (key) {
        // This entry's own two times are the life range, and they replace values set earlier by
        // the emitter list. The minimum also matters in buildUnitActions, where it serves as the
        // end for flattened segments.
        case 0x1088E961: res.m_LifeMin = start, res.m_LifeMax = end; break;
        case 0x912811F9: {
            const float r1 = float(in.Int()), g1 = float(in.Int()), b1 = float(in.Int());
            const float r2 = float(in.Int()), g2 = float(in.Int()), b2 = float(in.Int());
            // Colour, alpha, scale and cull entries are stored at their end time; the start is not
            // used. The alpha of 0 here only fills the key, as alpha has its own list.
            g.colourKeys.push_back({end, {r1, g1, b1, 0}, {r2, g2, b2, 0}});
            break;
        }
        case 0x19B29929: {
            const float a1 = float(in.Int());
            res.m_UseColor = true;
            g.alphaKeys.push_back({end, {0, 0, 0, a1}, {0, 0, 0, float(in.Int())}});
            break;
        }
        case 0x77E1ACB2: {
            const float x0 = float(in.Int()), x1 = float(in.Int()), y0 = float(in.Int()), y1 = float(in.Int());
            const float z0 = float(in.Int()), z1 = float(in.Int());
            g.scaleKeys.push_back({end, engine::Vec3{x0, y0, z0} * 0.01f, engine::Vec3{x1, y1, z1} * 0.01f});
            break;
        }
        case 0x560674F3: {
            const int a = in.Int();
            g.alphaCullKeys.push_back({end, float(a) / 255.0f, float(in.Int()) / 255.0f});
            break;
        }
        case 0x48B98EA3: {
            const int x = in.Int(), y = in.Int(), z = in.Int();
            res.m_UseRotation = true;
            res.SetRotationAxis(x, y, z);
            const int lo = in.Int();
            g.rotation.push_back({start, end, speedOf(lo), speedOf(in.Int())});
            break;
        }
        case 0xD3B43754: {
            int v[6];
            for (int& value : v) value = in.Int();
            res.m_UseRotation = true;
            // The six speeds alternate low and high for x, y, z, so the even places form the lower
            // vector and the odd places the upper one.
            g.rotation3.push_back({start, end, {speedOf(v[0]), speedOf(v[2]), speedOf(v[4])},
                                   {speedOf(v[1]), speedOf(v[3]), speedOf(v[5])}});
            break;
        }
        case 0x0A40EBB9: {
            const int a = in.Int();
            g.scatter.push_back({start, end, float(a) * 0.001f, float(in.Int()) * 0.001f});
            break;
        }
        case 0xF98C3672: {
            const int u = in.Int();
            res.m_UseUVOffset = true;
            g.uv.push_back({start, end, float(u) / 100000.0f, float(in.Int()) / 100000.0f});
            break;
        }
        case 0xCEC44C3B: readRotateEntry(in, g, start, end, false); break;
        case 0xF2F7A3CC: readRotateEntry(in, g, start, end, true); break;
        case 0x736B7D31:
        case 0xE6588DB3:
        case 0x114160CE: {
            // Three keys share this case, and the key itself selects axis 0, 1 or 2 for x, y or z.
            // The increment keys below use the same numbering, which is how ranges and increments
            // of one axis meet again in buildUnitActions.
            const int axis = key == 0x736B7D31 ? 0 : key == 0xE6588DB3 ? 1 : 2;
            const int lo = in.Int();
            g.velocityRanges[axis].emplace_back(start, end, float(lo) / 1000.0f, float(in.Int()) / 1000.0f);
            break;
        }
        case 0xE83E84A4:
        case 0x01DACBC7:
        case 0x2E7425A7: {
            const int axis = key == 0xE83E84A4 ? 0 : key == 0x01DACBC7 ? 1 : 2;
            // Increments are divided by 100,000, while the ranges above are divided by 1000.
            g.velocityIncrements[axis].push_back({start, end, float(in.Int()) / 100000.0f});
            break;
        }
        case 0xD36564B9:
        case 0xBB497F55: break;
        case 0xC427CCF7: in.Skip(2); break;
        case 0x77E22701: in.Skip(4); break;
        default:
            EFFECT_RES_ERROR(source::kEmitterRes, "engine::CEmitterRes::LoadAction", res.OwnerName(), engine::kResParsing,
                             "Can not identify gfx type!\n");
            return false;
    }
    return true;
}

bool isConstZero(const CRangeTrack& track) { return track.m_IsConst && track.m_ConstMin == 0; }

void buildUnitActions(CEmitterRes& res, Gathered& g) {
    std::vector<RangeKey> velocity[3];
    // Runs after both lists are read, because ranges, increments and the life time may come in any
    // order. The actions are then added in the fixed order of this function, whatever the order of
    // the keys in the file.
    for (int axis = 0; axis < 3; ++axis)
        velocity[axis] = BuildSegmentedKeys(std::move(g.velocityRanges[axis]), g.velocityIncrements[axis]);
    if (!velocity[0].empty() || !velocity[1].empty() || !velocity[2].empty()) {
        auto* action = new CEffectUnitVelocityAction(velocity[0], velocity[1], velocity[2]);
        if (isConstZero(action->m_TrackX) && isConstZero(action->m_TrackY) && isConstZero(action->m_TrackZ)) {
            delete action;
        } else {
            res.m_UnitActions.push_back(action);
            // The flag goes up only along with a stored action, since the emitter constructors use
            // it to decide whether to allocate the velocity array.
            res.m_UseVelocity = true;
        }
    }
    // Taken here and not while reading, because a later life entry could still change it.
    const int end = res.m_LifeMin;
    if (!g.rotation.empty())
        res.m_UnitActions.push_back(new CEffectUnitRotation1Action(FlattenSegments(g.rotation, end, RangeSegment<float>{})));
    if (!g.rotation3.empty())
        res.m_UnitActions.push_back(
            new CEffectUnitRotation3Action(FlattenSegments(g.rotation3, end, RangeSegment<engine::Vec3>{})));
    const std::vector<ColorRangeKey> colour = MergeColorAlphaKeys(g.colourKeys, g.alphaKeys);
    if (!colour.empty()) {
        res.m_UnitActions.push_back(new CEffectUnitColorAction(colour));
        res.m_UseColor = true;
    }
    if (!g.scaleKeys.empty())
        res.m_UnitActions.push_back(new CEffectUnitScaleAction(g.scaleKeys, CValueTrack(BuildUniformKeys(g.scaleKeys))));
    if (!g.scatter.empty()) {
        for (std::size_t i = 1; i < g.scatter.size(); ++i) {
            // Each segment is scaled by the one before, which is already scaled itself, so values
            // compound: 0.5, 0.5, 0.5 become 0.5, 0.25, 0.125. A predecessor of 0 is skipped,
            // which keeps it from wiping out all later segments; 0 followed by 0.5 stays 0 and
            // 0.5.
            if (g.scatter[i - 1].min != 0) g.scatter[i].min *= g.scatter[i - 1].min;
            if (g.scatter[i - 1].max != 0) g.scatter[i].max *= g.scatter[i - 1].max;
        }
        res.m_UnitActions.push_back(new CEffectUnitScatterAction(FlattenSegments(g.scatter, end, RangeSegment<float>{})));
        res.m_UseDirection = true;
    }
    if (!g.rotateSpeed.empty())
        res.m_UnitActions.push_back(new CEffectUnitRotateAction(FlattenSegments(g.rotateSpeed, end, RangeSegment<float>{}),
                                                                FlattenSegments(g.rotateRadial, end, ValueSegment{}),
                                                                g.rotateAxis, g.rotateCenter));
    if (!g.uv.empty()) res.m_UnitActions.push_back(new CEffectUnitUVIncAction(FlattenSegments(g.uv, end, UVSegment{})));
    // Thresholds without m_UseAlphaCull are dropped. The quad and overlay constructors allocate
    // the cull array under the same flag, so the action and its array appear together.
    if (!g.alphaCullKeys.empty() && res.m_UseAlphaCull)
        res.m_UnitActions.push_back(new CEffectUnitAlphaCullAction(g.alphaCullKeys));
}

// The two lists as reports name them: the list, and its entries.
struct ListNames {
    const char* list;
    const char* entries;
};
constexpr ListNames kEmitterList{"emitter list", "entries of the emitter list"};
constexpr ListNames kUnitList{"unit list", "entries of the unit list"};

}  // namespace

void CEmitterRes::LoadAction(engine::CTextTokenReader& reader, int version, bool async) {
    GfxFileReport* const report = m_EffectRes ? m_EffectRes->report() : nullptr;
    ListReader in(reader, version, report);
    Gathered gathered;
    // Each entry's key token, or false where the text ended before count entries.
    auto nextKey = [&](const ListNames& names, int index, int count) -> bool {
        // The key token is kept in the reader object so that operand checks made deep inside a
        // case can name the entry they belong to. An empty token means the text is over and ends
        // the list.
        in.key = reader.NextTokenView();
        if (!in.key.empty()) return true;
        if (report) report->endedEarly(names.entries, index, count);
        return false;
    };
    auto unknown = [&](const ListNames& names, int index, int count) {
        if (report) report->unknownKey(in.key, names.list, index, count);
    };
    const int emitterKeys = in.Int();
    // The key is fetched in the loop condition, after the index test, so no token is taken beyond
    // the stated count. A zero or negative count runs no entries.
    for (int i = 0; i < emitterKeys && nextKey(kEmitterList, i, emitterKeys); ++i)
        if (!readEmitterKey(engine::HashResName(in.key), in, *this, gathered, async)) unknown(kEmitterList, i, emitterKeys);
    // Cleared so that a mistake in the next count is not reported under the last emitter key.
    in.key = {};
    const int unitKeys = in.Int();
    for (int i = 0; i < unitKeys && nextKey(kUnitList, i, unitKeys); ++i) {
        const uint32_t key = engine::HashResName(in.key);
        // The times are checked once the key is known: after an unknown key they are noise.
        const int start = reader.ReadInt();
        // Saved at once, because the next read replaces the reader's last token.
        const std::string_view startToken = reader.lastToken();
        const int end = reader.ReadInt();
        const std::string_view endToken = reader.lastToken();
        if (!readUnitKey(key, start, end, in, *this, gathered)) {
            unknown(kUnitList, i, unitKeys);
        } else if (report) {
            report->checkInt(in.key, startToken, start);
            report->checkInt(in.key, endToken, end);
        }
    }
    // Builds from what was gathered even if a list ended early, so the entries read up to that
    // point still take effect.
    buildUnitActions(*this, gathered);
}

}  // namespace Eff3D
