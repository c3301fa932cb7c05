// Bone timelines applied through the animation state, over many random skeletons and keys:
// every bone's pose equals the keys sampled here (interval by a plain scan, the curve's share,
// the shorter turn), and the world transforms equal those of each bone updated on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "SpineTestSupport.h"
#include "spine/AnimationState.h"

namespace spine::test {
namespace {

// A linear congruential generator whose state wraps in 32 bits, so a fixed seed repeats its
// sequence. The low 8 bits are dropped because in such generators they repeat after few steps,
// which the small moduli used below would show.
struct Random {
    std::uint32_t state;
    std::uint32_t next() { return (state = state * 1103515245u + 12345u) >> 8; }
    // Picks one of 10001 evenly spaced values, both ends included: in(-2, 2) gives 0 when the
    // remainder is 5000.
    float in(float lo, float hi) { return lo + (hi - lo) * float(next() % 10001) / 10000; }
};

// The result lies in [-180, 180]. The fmod comes first because one added or subtracted turn only
// mends angles short of 360: 350 becomes -10, and 900 is first cut to 180, which stays as it is.
float shorterTurn(float degrees) {
    if (std::fabs(degrees) >= 360) degrees = std::fmod(degrees, 360.f);
    if (degrees > 180) return degrees - 360;
    if (degrees < -180) return degrees + 360;
    return degrees;
}

// The keyed value at time of a timeline whose frames are the time and `values` values, value
// `v` (time at or after the first key); rotate keys take the shorter way between keys.
float sampled(const spTimeline* t, float time, int v) {
    // entries is the stride from one key to the next in the flat frame array: the time and then
    // the values.
    const int entries = t->entries, count = t->framesCount();
    int after = 0;
    while (after < count && t->frames[(size_t)after * entries] <= time) ++after;
    // At or past the last key its value holds, which also covers a timeline of one key.
    const float* last = &t->frames[(size_t)(count - 1) * entries];
    if (after == count) return last[1 + v];
    // The scan passes keys at equal times together, so prev is the last of them and next is
    // strictly later, which keeps the division below from being by zero. With keys at 0.1, 0.1 and
    // 0.4 and time 0.1, after is 2 and prev is the second key.
    const float* prev = &t->frames[(size_t)(after - 1) * entries];
    const float* next = prev + entries;
    // The curve belongs to the key that opens the interval, so its index is after - 1.
    const float share = spCurveTimeline_getCurvePercent(t, after - 1, (time - prev[0]) / (next[0] - prev[0]));
    // From 170 to -170 the difference of -340 becomes 20, so half way gives 180 and not 0.
    if (t->type == SP_TIMELINE_ROTATE) return prev[1] + shorterTurn(next[1] - prev[1]) * share;
    return prev[1 + v] + (next[1 + v] - prev[1 + v]) * share;
}

// Sets the curve of the interval that starts at frame. The Bezier control points stay in [0, 1]
// along time but may overshoot in value, so shares below 0 or above 1 occur.
void randomCurve(Random& r, spTimeline* t, int frame) {
    switch (r.next() % 3) {
        case 0: spCurveTimeline_setLinear(t, frame); break;
        case 1: spCurveTimeline_setStepped(t, frame); break;
        default: spCurveTimeline_setCurve(t, frame, r.in(0, 1), r.in(-1, 2), r.in(0, 1), r.in(-1, 2));
    }
}

// Bones in every transform mode, some sheared; one looping animation with at most one timeline
// of each bone kind per bone, 1 to 6 keys (some at equal times), every curve type.
spSkeletonData* randomSkeleton(Random& r) {
    // The caller owns the result; the test hands it to a DataPtr.
    spSkeletonData* d = spSkeletonData_create();
    for (int i = 0; i < 16; ++i) {
        // A parent is picked among the bones already made, so parents precede their children. Bone
        // 0 has none, which also avoids a remainder by zero.
        spBoneData* parent = i == 0 ? nullptr : d->bones[r.next() % (std::uint32_t)i].get();
        auto b = std::make_unique<spBoneData>(i, "b" + std::to_string(i), parent);
        b->x = r.in(-20, 20), b->y = r.in(-20, 20), b->rotation = r.in(-400, 400);
        b->scaleX = r.in(-2, 2), b->scaleY = r.in(-2, 2);
        if (r.next() % 3 == 0) b->shearX = r.in(-30, 30), b->shearY = r.in(-30, 30);
        b->transformMode = spTransformMode(r.next() % 5);
        d->bones.push_back(std::move(b));
    }
    const float duration = r.in(0.2f, 3);
    spAnimation* a = spAnimation_create("random", 64);
    for (int bone = 0; bone < 16; ++bone)
        for (int kind = 0; kind < 4; ++kind) {
            // About a quarter of the bone and kind pairs get no timeline, and expectKeyedPose
            // checks nothing for those.
            if (r.next() % 4 == 0) continue;
            const int n = 1 + int(r.next() % 6);
            spTimeline* t = kind == 0   ? spRotateTimeline_create(n)
                            : kind == 1 ? spTranslateTimeline_create(n)
                            : kind == 2 ? spScaleTimeline_create(n)
                                        : spShearTimeline_create(n);
            t->index = bone;
            // The first key may lie before or after zero, so some poses fall before any key.
            float time = r.in(-0.1f, 0.3f);
            for (int f = 0; f < n; ++f) {
                // Rotate keys span two turns either way to exercise the wrapping. Scale and shear
                // keys go through the translate setter, as all three hold a time and two values.
                if (kind == 0) spRotateTimeline_setFrame(t, f, time, r.in(-720, 720));
                else spTranslateTimeline_setFrame(t, f, time, r.in(-3, 3), r.in(-3, 3));
                // The last key opens no interval and so gets no curve.
                if (f + 1 < n) randomCurve(r, t, f);
                // One key in five repeats the time before it; the steps are never negative, so key
                // times stay in order.
                if (r.next() % 5) time += r.in(0, duration / float(n));
            }
            spAnimation_addTimeline(a, t);
        }
    a->duration = duration;
    spSkeletonData_addAnimation(d, a);
    return d;
}

// The pose the animation keys at time over the setup pose, every timeline at full alpha.
void expectKeyedPose(const spSkeleton* s, const spAnimation* a, float time) {
    for (const auto& timeline : a->timelines) {
        const spTimeline* t = timeline.get();
        const spBone& bone = *s->bones[(size_t)t->index];
        const spBoneData& d = *bone.data;
        // sampled() needs a key at or before time, so the setup value stands in until the first
        // key.
        const bool before = time < t->frames[0];
        switch (t->type) {
            case SP_TIMELINE_ROTATE: {
                const float keyed = before ? 0 : sampled(t, time, 0);
                // EXPECT_EQ compares floats exactly, so d.rotation is added and subtracted again
                // on purpose: cancelling it would round differently. The scale and default cases
                // keep such terms for the same reason.
                const float expected = before ? d.rotation : d.rotation + shorterTurn(d.rotation + keyed - d.rotation);
                EXPECT_EQ(bone.rotation, expected) << "rotate " << t->index;
                break;
            }
            case SP_TIMELINE_SCALE: {
                // Scale keys multiply the setup scale, where the other kinds add to theirs: a
                // setup of -1.5 keyed with 2 gives -3.
                const float x = d.scaleX * (before ? 1 : sampled(t, time, 0)), y = d.scaleY * (before ? 1 : sampled(t, time, 1));
                EXPECT_EQ(bone.scaleX, before ? d.scaleX : d.scaleX + (x - d.scaleX)) << "scale " << t->index;
                EXPECT_EQ(bone.scaleY, before ? d.scaleY : d.scaleY + (y - d.scaleY)) << "scale " << t->index;
                break;
            }
            default: {
                const bool translate = t->type == SP_TIMELINE_TRANSLATE;
                const float sx = translate ? d.x : d.shearX, sy = translate ? d.y : d.shearY;
                const float x = before ? sx : sx + (sampled(t, time, 0) + sx - sx), y = before ? sy : sy + (sampled(t, time, 1) + sy - sy);
                EXPECT_EQ(translate ? bone.x : bone.shearX, x) << "x " << t->type << " " << t->index;
                EXPECT_EQ(translate ? bone.y : bone.shearY, y) << "y " << t->type << " " << t->index;
            }
        }
    }
}

TEST(SpineTimelineSampling, RandomBoneTimelinesPoseAsTheirKeysSay) {
    Random r{2024};
    int poses = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        DataPtr data(randomSkeleton(r));
        spAnimationStateData* stateData = spAnimationStateData_create(data.get());
        spSkeleton* skeleton = spSkeleton_create(data.get());
        // The reference skeleton: it only receives local poses and is updated bone by bone.
        spSkeleton* single = spSkeleton_create(data.get());
        spAnimationState* state = spAnimationState_create(stateData);
        spTrackEntry* entry = spAnimationState_setAnimation(state, 0, data->animations[0].get(), true);
        // Every twelve rounds cover all four flip combinations; round 10, for one, flips both
        // axes.
        skeleton->flipX = round % 3 == 1, skeleton->flipY = round % 4 == 2;
        single->flipX = skeleton->flipX, single->flipY = skeleton->flipY;
        for (int frame = 0; frame < 60; ++frame) {
            spAnimationState_update(state, r.in(0, 0.08f));
            // Read between update and apply, so it is the looped time that the apply poses with.
            const float time = spTrackEntry_getAnimationTime(entry);
            spAnimationState_apply(state, skeleton);
            expectKeyedPose(skeleton, data->animations[0].get(), time);
            spSkeleton_updateWorldTransform(skeleton);
            // Each bone updated on its own, in the skeleton's order, from the same local pose.
            for (size_t i = 0; i < skeleton->bones.size(); ++i) {
                const spBone& from = *skeleton->bones[i];
                spBone& to = *single->bones[i];
                to.x = from.x, to.y = from.y, to.rotation = from.rotation, to.scaleX = from.scaleX, to.scaleY = from.scaleY;
                to.shearX = from.shearX, to.shearY = from.shearY;
            }
            // The cast holds because randomSkeleton makes bones and no constraints.
            for (const spUpdate& u : single->updateCache) spBone_updateWorldTransform(static_cast<spBone*>(u.object));
            for (size_t i = 0; i < skeleton->bones.size(); ++i) {
                const spBone &a = *skeleton->bones[i], &b = *single->bones[i];
                // Compared as bytes, which is stricter than float equality: 0 and -0 count as
                // different.
                const float ours[6] = {a.a, a.b, a.c, a.d, a.worldX, a.worldY}, alone[6] = {b.a, b.b, b.c, b.d, b.worldX, b.worldY};
                EXPECT_EQ(std::memcmp(ours, alone, sizeof ours), 0) << "bone " << i;
            }
            ++poses;
        }
        // All of these refer to the skeleton data, so they go before data frees it at the end of
        // the round.
        spAnimationState_dispose(state);
        _spAnimationState_disposeTrackEntry(entry);
        spSkeleton_dispose(single);
        spSkeleton_dispose(skeleton);
        spAnimationStateData_dispose(stateData);
    }
    EXPECT_EQ(poses, 40 * 60);
}

}  // namespace
}  // namespace spine::test
