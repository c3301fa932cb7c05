// Parsing a 255-emitter gfx file (header, emitter records, keyed lists, actions and tracks)
// against a hand-written reader making the same records (the anchor) and the token reader
// alone walking every token of the same bytes (the floor). The
// emitters are of the kinds that only record their asset names, so no texture is loaded; their
// render style is entered once before timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <string_view>
#include <typeinfo>

#include "effects/EffectLog.h"
#include "effects/EffectRes.h"
#include "effects/EffectShaderCache.h"
#include "effects/EmitterRes.h"
#include "effects/EmitterResKeys.h"
#include "effects/EmitterResKinds.h"
#include "bench/support/HandTokens.h"
#include "engine/base/HashResName.h"
#include "files/TextureExtension.h"
#include "effects/RenderStyle.h"
#include "tests/effects/GfxFixtures.h"
#include "utils/TextTokenReader.h"

namespace {

using namespace Eff3D::gfx_fixtures;
using namespace Eff3D::gfx_keys;

const std::string& folder() {
    // Set up once per process, and the order matters: the style file must be on disk and the
    // resource path set before the style is requested. The root ends in a slash because the names
    // below are appended to it directly.
    static const std::string path = [] {
        const std::string root = (std::filesystem::temp_directory_path() / "zqbench-effects/").string();
        std::filesystem::create_directories(root + "rs");
        // The temporary stream closes at the end of this statement, which flushes the file before
        // the style manager is asked for it.
        std::ofstream(root + "rs/plain") << "2 0 5 2 0 0 0";
        Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath(root.c_str());
        Eff3D::CRenderStyleMgr::getInstance()->GetRenderStyle("plain");
        return root;
    }();
    return path;
}

const std::string& gfx255() {
    static const std::string text = [] {
        const int kinds[] = {Eff3D::CEmitterRes::kOverlay, Eff3D::CEmitterRes::kGfx, Eff3D::CEmitterRes::kSmear};
        std::vector<EmitterRecord> records;
        const std::vector<EmitterRecord> mixed = mixedEmitters();
        // The record cycles through the mixed fixtures while the type cycles through the three
        // kinds on its own, overwriting the type the fixture had. With 255 emitters each kind
        // appears 85 times.
        for (int i = 0; i < Eff3D::CEffectRes::kMaxEmitters; ++i) {
            EmitterRecord record = mixed[size_t(i) % mixed.size()];
            record.type = kinds[i % 3];
            records.push_back(record);
        }
        return gfxText(7, header7(), records);
    }();
    return text;
}

void BM_ParseGfx255(benchmark::State& state) {
    const std::string& root = folder();
    const std::string& text = gfx255();
    for (auto _ : state) {
        // Making and releasing the resource both lie inside the timed loop, as they do in the
        // hand-written benchmark, so the two times cover the same lifetime work. It is
        // heap-allocated because it is given up through release().
        auto* res = new Eff3D::CEffectRes("bench.gfx", false, root);
        engine::CTextTokenReader reader;
        reader.SetData(text.data(), int32_t(text.size()), false);
        benchmark::DoNotOptimize(res->Load(reader, false));
        // Checks the count on each pass, so a load that stops early is reported as an error and
        // not as a fast parse.
        if (res->m_Emitters.size() != size_t(Eff3D::CEffectRes::kMaxEmitters)) state.SkipWithError("emitters lost");
        res->release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseGfx255)->Unit(benchmark::kMicrosecond);

// What a skilled engineer writes for this file: one pass over the bytes with the format's
// separators, keys by the format's name hash, numbers by from_chars, and the engine's records
// made from what was read (the emitter kinds, their actions and key lists, the unsupported
// kind's report), for the keys this file holds; any other key is refused.
class HandGfxReader : private bench::HandTokens {
public:
    explicit HandGfxReader(const std::string& text) : HandTokens(text) {}

    // Reads in file order: version, counted header entries, emitter count, emitters. Values follow
    // their key with no length of their own, so an unknown key cannot be stepped over and the
    // whole read fails.
    bool read(Eff3D::CEffectRes& res) {
        if (number<int>() != 7) return false;
        for (int entries = number<int>(), i = 0; i < entries; ++i) {
            // The cases are compile-time hashes, so two keys of one switch with the same hash
            // would be duplicate labels and fail to compile.
            switch (keyOf(token())) {
                case kNoEffect.hash: break;
                case kDrawLayer.hash: res.m_DrawLayer = uint8_t(std::min(number<int>(), 3)); break;
                case kBox.hash: readBox(res); break;
                default: return false;
            }
        }
        const int count = number<int>();
        if (count > Eff3D::CEffectRes::kMaxEmitters) return false;
        for (int i = 0; i < count; ++i) {
            Eff3D::CEmitterRes* emitter = newKind(res, number<int>());
            if (!emitter) return false;
            // Stored before its fields are read, so an emitter whose record fails halfway is
            // already in the effect's list and not held by this function alone.
            res.m_Emitters.push_back(emitter);
            if (!readEmitter(*emitter)) return false;
            if (emitter->m_Type == Eff3D::CEmitterRes::kOverlay) res.m_HasOverlay = true;
        }
        return true;
    }

private:
    float whole() { return float(number<int>()); }
    engine::Vec3 vec3() {
        // Read into named locals because initialisers in one declaration run left to right,
        // whereas the order of function arguments is unspecified. The same reason is behind the lo
        // locals further down: at most one read is left inside a call.
        const float x = whole(), y = whole(), z = whole();
        return {x, y, z};
    }
    std::string slashed() {
        std::string name(token());
        std::replace(name.begin(), name.end(), '\\', '/');
        return name;
    }
    // Degrees per second to radians per millisecond: 180 gives 180 / 180000 * pi, about 0.00314.
    // The sum is done in double and narrowed once; the tracks are later compared with ==, so a
    // different rounding could make the check against the engine fail.
    static float speed(int degreesPerSecond) { return float(double(degreesPerSecond) / 180000.0 * kPi); }
    static float radians(int degrees) { return float(double(degrees) / 180.0 * kPi); }

    void readBox(Eff3D::CEffectRes& res) {
        // The file gives the full size and then an offset that is subtracted: a size of 10 and an
        // offset of 2 on one axis give a centre of 3 and a half extent of 5.
        const engine::Vec3 size = vec3(), offset = vec3();
        res.m_Bounds.center = {size.x / 2 - offset.x, size.y / 2 - offset.y, size.z / 2 - offset.z};
        res.m_Bounds.extents = {size.x / 2, size.y / 2, size.z / 2};
        res.m_Bounds.xAxis = {1, 0, 0};
        res.m_Bounds.yAxis = {0, 1, 0};
        res.m_Bounds.zAxis = {0, 0, 1};
    }

    static Eff3D::CEmitterRes* newKind(Eff3D::CEffectRes& res, int type) {
        switch (type) {
            case Eff3D::CEmitterRes::kOverlay: return new Eff3D::COverlayEmitterRes(&res, type);
            case Eff3D::CEmitterRes::kGfx: return new Eff3D::CGfxEmitterRes(&res, type);
            case Eff3D::CEmitterRes::kSmear:
                // One emitter in three is of this kind, so a pass over the 255 emitters makes 85
                // of these reports, and their cost is part of the measured time.
                EFFECT_RES_ERROR(Eff3D::source::kEmitterRes, "engine::CEmitterRes::CreateEmitterRes", res.GetName(),
                                 engine::kResOther, "effectRes: Not support Q_SMEAR_EMITTER yet!");
                return new Eff3D::CSmearEmitterRes(&res, type);
            default: return nullptr;
        }
    }

    // Fixed fields come first, then a counted run of emitter keys, then a counted run of unit
    // entries. Unit data is only gathered in lists_ while reading; build() turns it into actions
    // once the whole record is known.
    bool readEmitter(Eff3D::CEmitterRes& res) {
        const std::string& folder = res.m_EffectRes->GetResFolder();
        res.m_TexName = slashed();
        res.m_MinLevel = number<int>();
        const std::string_view style = token();
        // An unknown style name is not an error: the emitter keeps the settings it was made with,
        // and the style is marked ready either way.
        if (const Eff3D::CRenderStyleRes* found = Eff3D::CRenderStyleMgr::getInstance()->GetRenderStyle(std::string(style)))
            res.ApplyRenderStyle(*found);
        res.m_StyleReady = true;
        res.AssignDefaultAsset(res.m_TexName, folder, false);
        // One reader handles all emitters, so the lists must be emptied for each. Otherwise keys
        // would carry over, and emitterVelocity would still point at the previous emitter's
        // action.
        lists_ = Lists();
        for (int count = number<int>(), i = 0; i < count; ++i)
            if (!emitterKey(res, keyOf(token()), folder)) return false;
        // The same object that emitterKey has just written to, so a start colour stands ahead of
        // the colour and alpha keys added from here on.
        Lists& lists = lists_;
        for (int count = number<int>(), i = 0; i < count; ++i) {
            const uint32_t key = keyOf(token());
            const int start = number<int>(), end = number<int>();
            if (!unitKey(res, lists, key, start, end)) return false;
        }
        // Must follow both loops: it needs all the lists, the life read by the emitter keys and
        // the alpha culling flag.
        lists.build(res);
        res.FinishLoad();
        res.m_ResState = res.m_StyleReady && res.m_AssetReady ? 2 : 0;
        return true;
    }

    std::string textureName() {
        std::string name(token());
        // The extension is handled on the name as written, before backslashes are turned into
        // slashes.
        engine::GlobalFunc::AddDefaultTxtExt(name);
        std::replace(name.begin(), name.end(), '\\', '/');
        return name;
    }

    // Each case must consume exactly the tokens its key carries, even those it has no use for,
    // because the next token is taken as the next key. Returning false ends the read of the whole
    // file.
    bool emitterKey(Eff3D::CEmitterRes& res, uint32_t key, const std::string& folder) {
        switch (key) {
            case kLife.hash: res.m_LifeMin = number<int>(), res.m_LifeMax = number<int>(); break;
            case kInterval.hash:
                // Both bounds are raised to at least 1, so an interval of 0 in the file is stored
                // as 1.
                res.m_IntervalMin = std::max(number<int>(), 1), res.m_IntervalMax = std::max(number<int>(), 1);
                break;
            case kEuMax.hash: res.m_EuMax[0] = number<int>(), res.m_EuMax[1] = number<int>(); break;
            case kLoop.hash:
                // A zero leaves m_Loop as the constructor set it; any other number is stored as 1,
                // not as itself.
                if (number<int>() != 0) res.m_Loop = 1;
                break;
            case kShapePoints.hash: {
                engine::Vec3 points[4];
                for (engine::Vec3& p : points) p = vec3();
                res.SetShapePoints(points);
                break;
            }
            case kSelfRotate.hash: {
                const int axes = number<int>(), lo = number<int>();
                res.SetSelfRotate(radians(lo), radians(number<int>()), axes);
                break;
            }
            case kSpawnArea.hash: return spawnArea(res);
            case kSelfRotateXYZ.hash: {
                engine::Vec2 ranges[3];
                for (engine::Vec2& range : ranges) {
                    const int lo = number<int>();
                    range = {radians(lo), radians(number<int>())};
                }
                res.SetSelfRotateXYZ(ranges[0], ranges[1], ranges[2]);
                break;
            }
            case kStartColor.hash: {
                // The file puts alpha first, while the key stores it last. The same key at time 0
                // goes into both lists, giving colour and alpha each a starting point before they
                // are merged.
                const float a1 = whole(), r1 = whole(), g1 = whole(), b1 = whole();
                const float a2 = whole(), r2 = whole(), g2 = whole(), b2 = whole();
                const Eff3D::ColorRangeKey colour{0, {r1, g1, b1, a1}, {r2, g2, b2, a2}};
                lists_.colour.push_back(colour);
                lists_.alpha.push_back(colour);
                break;
            }
            case kVelocityX.hash: {
                // The action is made on the first velocity key and reused by later ones of the
                // same emitter. The emitter's action list holds it; this pointer is just a
                // shortcut to it.
                if (!lists_.emitterVelocity) {
                    lists_.emitterVelocity = new Eff3D::CEmitterVelocityAction();
                    res.m_EmitterActions.push_back(lists_.emitterVelocity);
                }
                lists_.emitterVelocity->m_Velocity.x = whole() / 1000.0f;
                // The second number of the pair is dropped, but it has to be read or it would be
                // taken for the next key.
                token();
                break;
            }
            case kTexGridRandom.hash: {
                const int columns = number<int>(), rows = number<int>();
                res.m_UseTexGrid = true;
                res.SetTexGrid(columns, rows);
                auto* action = new Eff3D::CEmitterTexGridRandomAction();
                // Multiplied in 64 bits and then clamped, because 65536 columns by 65536 rows
                // would overflow an int.
                action->m_FrameCount = int(std::clamp<int64_t>(int64_t(columns) * rows, INT32_MIN, INT32_MAX));
                res.m_EmitterActions.push_back(action);
                break;
            }
            case kRibbonFace.hash:
            case kRibbonSegment.hash:
            case kRibbonBlend.hash: token(); break;
            case kMaskTex.hash: res.AssignMaskTex(textureName(), folder, false); break;
            case kAlphaCullTex.hash: {
                res.AssignAlphaCullingTex(textureName(), folder, false);
                const int a = number<int>();
                // Bytes become fractions, so 51 is stored as 0.2. This list gets its single key at
                // time 0 and is used by build() only if the emitter's alpha culling flag is set.
                lists_.alphaCull.push_back({0, float(a) / 255.0f, float(number<int>()) / 255.0f});
                break;
            }
            case kOverlayOption.hash:
                // The key carries no value, so nothing is read. On an emitter of another kind the
                // cast gives null and the key has no effect.
                if (auto* overlay = dynamic_cast<Eff3D::COverlayEmitterRes*>(&res)) overlay->m_OverlayOption = true;
                break;
            case kOverlayGfx.hash: token(); break;
            case kRemnantSpan.hash: number<float>(); break;
            case kRemnantA.hash: break;
            default: return false;
        }
        return true;
    }

    bool spawnArea(Eff3D::CEmitterRes& res) {
        // The number selects the shape of the area, and the point list, 2, is the one handled
        // here; any other value refuses the file, since its layout is not known to this reader.
        if (number<int>() != 2) return false;
        const int n = number<int>();
        auto* action = new Eff3D::CEmitterArea2Action();
        action->m_Points.reserve(size_t(n));
        for (int i = 0; i < n; ++i) action->m_Points.push_back(vec3());
        res.m_EmitterActions.push_back(action);
        return true;
    }

    // The unit lists of one emitter and the actions made from them.
    struct Lists {
        std::vector<Eff3D::ColorRangeKey> colour, alpha;
        std::vector<Eff3D::Vec3RangeKey> scale;
        std::vector<Eff3D::RangeSegment<float>> rotation, scatter, rotateSpeed;
        std::vector<Eff3D::ValueSegment> rotateRadial;
        std::vector<Eff3D::UVSegment> uv;
        std::vector<Eff3D::RangeKey> alphaCull;
        std::list<Eff3D::KeySegment> velocity[3];
        std::vector<Eff3D::KeyIncrement> increments[3];
        engine::Vec3 rotateAxis, rotateCenter;
        Eff3D::CEmitterVelocityAction* emitterVelocity = nullptr;

        // The order in which actions are added is part of the result: sameActions compares the
        // lists index by index, so moving a block here makes the check against the engine fail.
        void build(Eff3D::CEmitterRes& res) {
            using namespace Eff3D;
            std::vector<RangeKey> keys[3];
            // The velocity segments are moved out, so build() can be run once for a filled Lists
            // object.
            for (int axis = 0; axis < 3; ++axis) keys[axis] = BuildSegmentedKeys(std::move(velocity[axis]), increments[axis]);
            if (!keys[0].empty() || !keys[1].empty() || !keys[2].empty()) {
                auto* action = new CEffectUnitVelocityAction(keys[0], keys[1], keys[2]);
                // When all three axes are constant zero the action is thrown away and
                // m_UseVelocity stays as it was. The test is made on the finished tracks because
                // they are what shows whether an axis came out constant.
                auto zero = [](const CRangeTrack& track) { return track.m_IsConst && track.m_ConstMin == 0; };
                if (zero(action->m_TrackX) && zero(action->m_TrackY) && zero(action->m_TrackZ)) {
                    delete action;
                } else {
                    res.m_UnitActions.push_back(action);
                    res.m_UseVelocity = true;
                }
            }
            // Segment lists are flattened against the shorter bound of the life, which is why the
            // life key has to be read before build() runs.
            const int end = res.m_LifeMin;
            if (!rotation.empty())
                res.m_UnitActions.push_back(new CEffectUnitRotation1Action(FlattenSegments(rotation, end, RangeSegment<float>{})));
            const std::vector<ColorRangeKey> merged = MergeColorAlphaKeys(colour, alpha);
            if (!merged.empty()) {
                res.m_UnitActions.push_back(new CEffectUnitColorAction(merged));
                res.m_UseColor = true;
            }
            if (!scale.empty()) res.m_UnitActions.push_back(new CEffectUnitScaleAction(scale, CValueTrack(BuildUniformKeys(scale))));
            if (!scatter.empty()) {
                // Each segment's factor compounds on the one before, which has already been
                // multiplied: 2, 3, 0.5 become 2, 6, 3. A zero predecessor is skipped, so the
                // chain starts again after it instead of staying at zero: 0, 3 stays 0, 3.
                for (size_t i = 1; i < scatter.size(); ++i) {
                    if (scatter[i - 1].min != 0) scatter[i].min *= scatter[i - 1].min;
                    if (scatter[i - 1].max != 0) scatter[i].max *= scatter[i - 1].max;
                }
                res.m_UnitActions.push_back(new CEffectUnitScatterAction(FlattenSegments(scatter, end, RangeSegment<float>{})));
                res.m_UseDirection = true;
            }
            // The speed and radial lists grow together in unitKey, so testing one is enough.
            if (!rotateSpeed.empty())
                res.m_UnitActions.push_back(new CEffectUnitRotateAction(FlattenSegments(rotateSpeed, end, RangeSegment<float>{}),
                                                                        FlattenSegments(rotateRadial, end, ValueSegment{}),
                                                                        rotateAxis, rotateCenter));
            if (!uv.empty()) res.m_UnitActions.push_back(new CEffectUnitUVIncAction(FlattenSegments(uv, end, UVSegment{})));
            if (!alphaCull.empty() && res.m_UseAlphaCull) res.m_UnitActions.push_back(new CEffectUnitAlphaCullAction(alphaCull));
        }
    };

    // Two kinds of entry share this signature. Colour, alpha and scale become keys placed at the
    // end time and ignore start; the others but the Y increment's own record type are stored as
    // segments that keep both times.
    bool unitKey(Eff3D::CEmitterRes& res, Lists& lists, uint32_t key, int start, int end) {
        switch (key) {
            case kUnitColor.hash: {
                // The low colour comes complete before the high one, unlike the scale below, which
                // gives low and high per axis. Alpha is left at 0 here because it has its own
                // list.
                const float r1 = whole(), g1 = whole(), b1 = whole(), r2 = whole(), g2 = whole(), b2 = whole();
                lists.colour.push_back({end, {r1, g1, b1, 0}, {r2, g2, b2, 0}});
                break;
            }
            case kUnitAlpha.hash: {
                const float a1 = whole();
                res.m_UseColor = true;
                lists.alpha.push_back({end, {0, 0, 0, a1}, {0, 0, 0, whole()}});
                break;
            }
            case kUnitScale.hash: {
                const float x0 = whole(), x1 = whole(), y0 = whole(), y1 = whole(), z0 = whole(), z1 = whole();
                // The file holds percentages, so 150 is stored as 1.5. The six numbers are
                // regrouped from pairs per axis into one low and one high vector.
                lists.scale.push_back({end, engine::Vec3{x0, y0, z0} * 0.01f, engine::Vec3{x1, y1, z1} * 0.01f});
                break;
            }
            case kUnitRotation.hash: {
                const int x = number<int>(), y = number<int>(), z = number<int>();
                res.m_UseRotation = true;
                res.SetRotationAxis(x, y, z);
                const int lo = number<int>();
                lists.rotation.push_back({start, end, speed(lo), speed(number<int>())});
                break;
            }
            case kUnitScatter.hash: {
                const int a = number<int>();
                lists.scatter.push_back({start, end, float(a) * 0.001f, float(number<int>()) * 0.001f});
                break;
            }
            case kUnitUV.hash: {
                const int u = number<int>();
                res.m_UseUVOffset = true;
                // Stored as hundred-thousandths: 1000 in the file is an increment of 0.01.
                lists.uv.push_back({start, end, float(u) / 100000.0f, float(number<int>()) / 100000.0f});
                break;
            }
            case kUnitRotate.hash: {
                // Axis and centre are single values per emitter, so a later entry replaces them
                // for all segments, while the speeds below accumulate. The file's axis may have
                // any length and is normalised here.
                lists.rotateAxis = vec3().normalized();
                lists.rotateCenter = vec3();
                const int lo = number<int>();
                lists.rotateSpeed.push_back({start, end, speed(lo), speed(number<int>())});
                // The file has no radial value for this key, so a zero segment over the same span
                // keeps the two lists in step.
                lists.rotateRadial.push_back({start, end, 0.0f});
                break;
            }
            case kUnitVelocityX.hash: {
                const int lo = number<int>();
                lists.velocity[0].emplace_back(start, end, float(lo) / 1000.0f, float(number<int>()) / 1000.0f);
                break;
            }
            // Increments use a scale of 100000, a hundred times finer than the velocities they go
            // with. Only the Y list is ever filled; the X and Z lists reach BuildSegmentedKeys
            // empty.
            case kUnitVelocityIncY.hash: lists.increments[1].push_back({start, end, float(number<int>()) / 100000.0f}); break;
            default: return false;
        }
        return true;
    }

    static constexpr double kPi = 3.14159265358979323846;
    Lists lists_;
};

template <class Track>
bool sameTrack(const Track& a, const Track& b) {
    // Single-value tracks have m_ConstValue and range tracks have a minimum and maximum, so the
    // branch is picked at compile time by which member exists. Floats are compared exactly: the
    // hand-written reader must do the same arithmetic, not merely come close.
    if constexpr (requires { a.m_ConstValue; }) {
        return a.m_IsConst == b.m_IsConst && a.m_ConstValue == b.m_ConstValue && a.m_Keys == b.m_Keys;
    } else {
        return a.m_IsConst == b.m_IsConst && a.m_ConstMin == b.m_ConstMin && a.m_ConstMax == b.m_ConstMax &&
               a.m_Keys == b.m_Keys;
    }
}

template <class Action, class Same>
bool sameAs(const void* a, const void* b, Same same) {
    return same(*static_cast<const Action*>(a), *static_cast<const Action*>(b));
}

bool sameEmitterAction(const Eff3D::CEmitterAction& a, const Eff3D::CEmitterAction& b) {
    using namespace Eff3D;
    // Equal dynamic types are established first, which is what lets each branch cast b statically
    // after testing a alone.
    if (typeid(a) != typeid(b)) return false;
    if (auto* x = dynamic_cast<const CEmitterArea2Action*>(&a)) return x->m_Points == static_cast<const CEmitterArea2Action&>(b).m_Points;
    if (auto* x = dynamic_cast<const CEmitterVelocityAction*>(&a))
        return x->m_Velocity == static_cast<const CEmitterVelocityAction&>(b).m_Velocity;
    if (auto* x = dynamic_cast<const CEmitterTexGridRandomAction*>(&a))
        return x->m_FrameCount == static_cast<const CEmitterTexGridRandomAction&>(b).m_FrameCount;
    if (auto* x = dynamic_cast<const CEmitterSelfRotateActionXYZ*>(&a)) {
        auto& y = static_cast<const CEmitterSelfRotateActionXYZ&>(b);
        return x->m_AngleMin == y.m_AngleMin && x->m_AngleMax == y.m_AngleMax;
    }
    // This type is accepted on its type alone. An action not listed in this function compares as
    // different, so a new kind must be added here before the check can pass.
    return dynamic_cast<const CEmitterInitOrgTransformAction*>(&a) != nullptr;
}

bool sameUnitAction(const Eff3D::CEffectUnitAction& a, const Eff3D::CEffectUnitAction& b) {
    using namespace Eff3D;
    if (typeid(a) != typeid(b)) return false;
    if (auto* x = dynamic_cast<const CEffectUnitVelocityAction*>(&a)) {
        auto& y = static_cast<const CEffectUnitVelocityAction&>(b);
        return sameTrack(x->m_TrackX, y.m_TrackX) && sameTrack(x->m_TrackY, y.m_TrackY) && sameTrack(x->m_TrackZ, y.m_TrackZ);
    }
    if (auto* x = dynamic_cast<const CEffectUnitScaleAction*>(&a)) {
        auto& y = static_cast<const CEffectUnitScaleAction&>(b);
        return sameTrack(x->m_Track, y.m_Track) && sameTrack(x->m_UniformTrack, y.m_UniformTrack);
    }
    if (auto* x = dynamic_cast<const CEffectUnitRotateAction*>(&a)) {
        auto& y = static_cast<const CEffectUnitRotateAction&>(b);
        return x->m_Axis == y.m_Axis && x->m_Center == y.m_Center && sameTrack(x->m_SpeedTrack, y.m_SpeedTrack) &&
               sameTrack(x->m_RadialTrack, y.m_RadialTrack);
    }
    if (auto* x = dynamic_cast<const CEffectUnitColorAction*>(&a))
        return sameTrack(x->m_Track, static_cast<const CEffectUnitColorAction&>(b).m_Track);
    if (auto* x = dynamic_cast<const CEffectUnitUVIncAction*>(&a))
        return sameTrack(x->m_Track, static_cast<const CEffectUnitUVIncAction&>(b).m_Track);
    // Catches the remaining actions built on a single range track through their shared base, so it
    // needs no branch per type. Anything else falls through to false.
    if (auto* x = dynamic_cast<const CEffectUnitTrackAction<CRangeTrack>*>(&a))
        return sameTrack(x->m_Track, static_cast<const CEffectUnitTrackAction<CRangeTrack>&>(b).m_Track);
    return false;
}

template <class Action, class Same>
bool sameActions(const std::vector<Action*>& a, const std::vector<Action*>& b, Same same) {
    // Checked first so that the loop can index both lists with one counter.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same(*a[i], *b[i])) return false;
    return true;
}

bool sameEmitter(const Eff3D::CEmitterRes& a, const Eff3D::CEmitterRes& b) {
    using namespace Eff3D;
    // The state that both readers set on any kind of emitter is compared here, including the flags
    // that build() raises; what belongs to one kind follows below. A smear emitter has nothing
    // further to compare and ends at the final return.
    if (typeid(a) != typeid(b) || a.m_Type != b.m_Type || a.m_TexName != b.m_TexName || a.m_MinLevel != b.m_MinLevel ||
        a.m_LifeMin != b.m_LifeMin || a.m_LifeMax != b.m_LifeMax || a.m_IntervalMin != b.m_IntervalMin ||
        a.m_IntervalMax != b.m_IntervalMax || a.m_EuMax[0] != b.m_EuMax[0] || a.m_EuMax[1] != b.m_EuMax[1] ||
        a.m_Loop != b.m_Loop || a.m_BlendFunc != b.m_BlendFunc || a.m_CullFace != b.m_CullFace ||
        a.m_Transparent != b.m_Transparent || a.m_DepthTest != b.m_DepthTest || a.m_ResState != b.m_ResState ||
        a.m_UseRotation != b.m_UseRotation || a.m_UseTexGrid != b.m_UseTexGrid || a.m_UseColor != b.m_UseColor ||
        a.m_UseUVOffset != b.m_UseUVOffset || a.m_UseVelocity != b.m_UseVelocity || a.m_UseDirection != b.m_UseDirection ||
        a.m_UseAlphaCull != b.m_UseAlphaCull || !sameActions(a.m_EmitterActions, b.m_EmitterActions, sameEmitterAction) ||
        !sameActions(a.m_UnitActions, b.m_UnitActions, sameUnitAction))
        return false;
    if (auto* x = dynamic_cast<const COverlayEmitterRes*>(&a)) {
        auto& y = static_cast<const COverlayEmitterRes&>(b);
        return x->m_OverlayName == y.m_OverlayName && x->m_TexturePath == y.m_TexturePath &&
               x->m_AlphaCullPath == y.m_AlphaCullPath && x->m_OverlayOption == y.m_OverlayOption &&
               x->m_GridColumns == y.m_GridColumns && x->m_GridRows == y.m_GridRows;
    }
    if (auto* x = dynamic_cast<const CGfxEmitterRes*>(&a)) {
        auto& y = static_cast<const CGfxEmitterRes&>(b);
        return x->m_GfxName == y.m_GfxName && x->m_Folder == y.m_Folder && x->m_HasSelfRotate == y.m_HasSelfRotate;
    }
    return true;
}

bool sameEffect(const Eff3D::CEffectRes& a, const Eff3D::CEffectRes& b) {
    if (a.m_DrawLayer != b.m_DrawLayer || !(a.m_Bounds.center == b.m_Bounds.center) ||
        !(a.m_Bounds.extents == b.m_Bounds.extents) || a.m_HasOverlay != b.m_HasOverlay ||
        a.m_Emitters.size() != b.m_Emitters.size())
        return false;
    for (size_t i = 0; i < a.m_Emitters.size(); ++i)
        if (!sameEmitter(*a.m_Emitters[i], *b.m_Emitters[i])) return false;
    return true;
}

void BM_HandReadGfx255(benchmark::State& state) {
    const std::string& root = folder();
    const std::string& text = gfx255();
    {
        // Both resources live in this inner block, so they are gone before timing starts and the
        // check adds nothing to the result.
        Eff3D::CEffectRes engineRes("bench.gfx", false, root), hand("bench.gfx", false, root);
        engine::CTextTokenReader reader;
        reader.SetData(text.data(), int32_t(text.size()), false);
        // Evaluated left to right: the engine must load the text, the hand-written reader must
        // accept it, and then the two results are compared. Any failure skips the benchmark, so a
        // time is reported only for a reader that makes equal records.
        if (engineRes.Load(reader, false) != 0 || !HandGfxReader(text).read(hand) || !sameEffect(engineRes, hand))
            return state.SkipWithError("the hand-written reader does not make the engine's records");
    }
    for (auto _ : state) {
        auto* res = new Eff3D::CEffectRes("bench.gfx", false, root);
        if (!HandGfxReader(text).read(*res) || res->m_Emitters.size() != size_t(Eff3D::CEffectRes::kMaxEmitters))
            state.SkipWithError("emitters lost");
        res->release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_HandReadGfx255)->Unit(benchmark::kMicrosecond);

void BM_TokenizeGfx255(benchmark::State& state) {
    const std::string& text = gfx255();
    char token[engine::CTextTokenReader::kTextTokenMax + 1];
    for (auto _ : state) {
        // Made anew in each iteration because reading moves it through the text; the text itself
        // is shared and not copied by this loop.
        engine::CTextTokenReader reader;
        reader.SetData(text.data(), int32_t(text.size()), false);
        size_t tokens = 0;
        // The comma makes token[0] alone decide whether to go on. The buffer is emptied before
        // each call, so a call that writes no token leaves it empty and ends the loop.
        for (token[0] = 0; reader.NextToken(token, sizeof token), token[0]; token[0] = 0) ++tokens;
        // Keeps the count in use, so the compiler cannot discard the walk that produced it.
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_TokenizeGfx255)->Unit(benchmark::kMicrosecond);

}  // namespace
