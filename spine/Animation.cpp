/*
 * Poses a skeleton from keyed timelines. Keys lie flat in frames, a time followed by its values,
 * with one curve block per interval; the create and setFrame functions fill them. applyKind picks
 * the apply function by type, which finds the interval holding the time and blends the sampled
 * values by alpha, from the setup pose or from the current one. Attachments, draw order and events
 * take whole keys instead. Before the first key, setupPose restores setup values and otherwise the
 * pose is left alone. Partial rotations also need the caller to keep a turns array between calls.
 */
#include "spine/Animation.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "spine/Skeleton.h"

namespace spine {
namespace {

// Brings an angle into -180 to 180, both ends included, so that a rotation takes the shorter way
// round: 270 becomes -90, and 540 is first cut to 180 and stays there.
float wrapDegrees(float degrees) {
    // fmod leaves a value inside a turn as it is; only a larger one pays for it.
    if (std::fabs(degrees) >= 360) degrees = std::fmod(degrees, 360.f);
    // Selects rather than branches: which side an angle falls on follows the keys, not a pattern.
    const float below = degrees < -180 ? degrees + 360 : degrees;
    return degrees > 180 ? degrees - 360 : below;
}

// The key search, curve and sampling are inlined into each kind's apply: called apart, the
// sampled values went back through memory and their reload waited on the separate stores.
[[gnu::always_inline]] inline float curvePercent(const spTimeline* self, int frameIndex, float percent) {
    // Turns the share of the interval's time into the share of its change. The clamp keeps the
    // search below between the curve's two ends.
    percent = std::clamp(percent, 0.f, 1.f);
    size_t at = (size_t)frameIndex * SP_CURVE_SIZE;
    // Timelines made without curves, and the last frame of a curved one, have no block and count
    // as linear.
    if (at >= self->curves.size()) return percent;
    const float* c = &self->curves[at];
    if ((int)c[0] == SP_CURVE_LINEAR) return percent;
    // Stepped holds the interval's first key until the next key's time is reached.
    if ((int)c[0] == SP_CURVE_STEPPED) return 0;
    // The block holds nine x, y points after its kind; the ends (0, 0) and (1, 1) are not stored.
    // This is the start, and px, py trail one point behind the loop.
    float px = 0, py = 0;
    for (int i = 1; i <= 9; ++i) {
        float x = c[2 * i - 1], y = c[2 * i];
        // Straight line between two neighbouring points. With (0.2, 0.1) and (0.4, 0.6), a percent
        // of 0.3 gives 0.1 + 0.5 * 0.5 = 0.35. Two points at the same x would divide by zero, so
        // the later y is taken.
        if (x >= percent) return x == px ? y : py + (y - py) * (percent - px) / (x - px);
        px = x, py = y;
    }
    // Past the ninth point the curve runs straight to (1, 1), unless that point already lies at x
    // = 1.
    return px == 1 ? py : py + (1 - py) * (percent - px) / (1 - px);
}

// The frames of a timeline whose frames are `entries` floats each. Kinds of a fixed count pass
// it as a constant: counting the frames then takes no division.
struct Keys {
    const float* frames;
    int count, entries;
    float time(int frame) const { return frames[(size_t)frame * entries]; }
};
[[gnu::always_inline]] inline Keys keysOf(const spTimeline* self, int entries) {
    // Points into the timeline's own frames, so it holds only while that vector is not resized.
    return {self->frames.data(), (int)self->frames.size() / entries, entries};
}

// Index of the first frame whose time is greater than time (the frame count when none is).
[[gnu::always_inline]] inline int frameAfter(const Keys& keys, float time) {
    // Binary search for the upper bound, so the frames must be sorted by time. Keys of equal time
    // are all passed: with times 0, 1, 1, 2 and time 1 the answer is 3.
    int low = 0, high = keys.count;
    while (low < high) {
        int mid = (low + high) / 2;
        if (keys.time(mid) <= time) low = mid + 1;
        else high = mid;
    }
    return low;
}

// The frame ending the interval that holds time, at least 1 (time at or after the first frame).
[[gnu::always_inline]] inline int intervalEnd(const Keys& keys, float time) { return std::max(1, frameAfter(keys, time)); }

// Interpolated values of a curved timeline at time (time at or after the first frame): the
// key's `values` values after its time. Kinds of a fixed count pass it as a constant, so the
// values stay in registers.
[[gnu::always_inline]] inline void sampleValues(const spTimeline* self, const Keys& keys, float time, float* out, int values) {
    int frame = intervalEnd(keys, time);
    // At or after the last key its values are held, without a curve.
    if (frame >= keys.count) {
        // The last key starts `entries` floats before the end, and one more skips its time: with
        // 12 floats of 3 each the copy starts at index 10.
        std::copy_n(&self->frames[self->frames.size() - keys.entries + 1], values, out);
        return;
    }
    const float* prev = &keys.frames[(size_t)(frame - 1) * keys.entries];
    const float* next = prev + keys.entries;
    // A curve belongs to the frame that starts its interval. The division is sound because the
    // next key's time is greater than time and the previous one's is not.
    float percent = curvePercent(self, frame - 1, (time - prev[0]) / (next[0] - prev[0]));
    for (int i = 0; i < values; ++i) out[i] = prev[1 + i] + (next[1 + i] - prev[1 + i]) * percent;
}

// Index of the last frame at or before time (time at or after the first frame).
int frameAtOrBefore(const Keys& keys, float time) { return intervalEnd(keys, time) - 1; }

// Moves from the chosen starting value towards the keyed one. With setup 10, current 20, keyed 30
// and alpha 0.5 the result is 20 from setup and 25 from current. Starting from current is what
// layers one animation over another.
float blend(float setup, float current, float keyed, float alpha, bool setupPose) {
    return setupPose ? setup + (keyed - setup) * alpha : current + (keyed - current) * alpha;
}

void blendColor(spColor& color, const spColor& setup, float r, float g, float b, float a, float alpha, bool setupPose) {
    // The full colour is written directly, since neither starting point has a share in it.
    if (alpha == 1) {
        color = {r, g, b, a};
        return;
    }
    // Starting again from setup drops whatever colour an earlier application left.
    if (setupPose) color = setup;
    color.r += (r - color.r) * alpha;
    color.g += (g - color.g) * alpha;
    color.b += (b - color.b) * alpha;
    color.a += (a - color.a) * alpha;
}

void setSetupAttachment(spSkeleton* skeleton, spSlot* slot) {
    const spSlotData* data = slot->data;
    // A slot whose data names no attachment is set to null.
    spSlot_setAttachment(slot, data->hasAttachmentName
                                   ? spSkeleton_getAttachmentForSlotIndex(skeleton, data->index, data->attachmentName.c_str())
                                   : nullptr);
}

// total, when given, is the turn of the last partial application (NaN for none): the turn taken
// is the one of its equivalents closest to it, and is stored back.
[[gnu::always_inline]] inline void applyRotate(const spTimeline* self, spSkeleton* skeleton, float time, float alpha, bool setupPose,
                                               float* total = nullptr) {
    spBone* bone = skeleton->bones[self->index].get();
    // Keyed degrees are relative to this setup rotation, not absolute.
    float setup = bone->data->rotation;
    if (time < self->frameTime(0)) {
        if (setupPose) bone->rotation = setup;
        return;
    }
    float r;
    const Keys keys = keysOf(self, 2);
    int frame = intervalEnd(keys, time);
    if (frame >= keys.count) {
        // The last float of the frames is the last key's angle.
        r = self->frames[self->frames.size() - 1];
    } else {
        const float* prev = &self->frames[(size_t)(frame - 1) * 2];
        float percent = curvePercent(self, frame - 1, (time - prev[0]) / (prev[2] - prev[0]));
        // Goes the shorter way between two keys: from 170 to -170 the difference of -340 wraps to
        // 20, so halfway is 180 and not 0.
        r = prev[1] + wrapDegrees(prev[3] - prev[1]) * percent;
    }
    // With setupPose the bone's present rotation plays no part; otherwise the turn starts from it.
    float from = setupPose ? setup : bone->rotation;
    float turn = wrapDegrees(setup + r - from);
    if (total) {
        // Keeps a partial turn from flipping sides as it passes 180. After a turn of 170, a new
        // one of -175 becomes 170 + 15 = 185, so at alpha 0.5 the bone turns 92.5 instead of
        // jumping to -87.5.
        if (!std::isnan(*total)) turn = *total + wrapDegrees(turn - *total);
        *total = turn;
    }
    bone->rotation = from + turn * alpha;
}

[[gnu::always_inline]] inline void applyBoneValues(const spTimeline* self, spSkeleton* skeleton, float time, float alpha, bool setupPose) {
    spBone* bone = skeleton->bones[self->index].get();
    const spBoneData* d = bone->data;
    float *px, *py, sx, sy;
    // Picks the two bone fields to write and their setup values; the rest of the function is the
    // same for the three kinds.
    switch (self->type) {
        case SP_TIMELINE_TRANSLATE: px = &bone->x, py = &bone->y, sx = d->x, sy = d->y; break;
        case SP_TIMELINE_SCALE: px = &bone->scaleX, py = &bone->scaleY, sx = d->scaleX, sy = d->scaleY; break;
        // Shear is the remaining kind that applyKind sends here.
        default: px = &bone->shearX, py = &bone->shearY, sx = d->shearX, sy = d->shearY; break;
    }
    if (time < self->frameTime(0)) {
        if (setupPose) *px = sx, *py = sy;
        return;
    }
    float v[2];
    sampleValues(self, keysOf(self, 3), time, v, 2);
    // Scale keys multiply the setup value, translate and shear keys are added to it: a setup scale
    // of 2 with key 1.5 gives 3, a setup x of 10 with key 5 gives 15.
    if (self->type == SP_TIMELINE_SCALE) v[0] *= sx, v[1] *= sy;
    else v[0] += sx, v[1] += sy;
    *px = blend(sx, *px, v[0], alpha, setupPose);
    *py = blend(sy, *py, v[1], alpha, setupPose);
}

void applyColor(const spTimeline* self, spSkeleton* skeleton, float time, float alpha, bool setupPose) {
    spSlot* slot = skeleton->slots[self->index].get();
    bool two = self->type == SP_TIMELINE_TWOCOLOR;
    if (time < self->frameTime(0)) {
        if (setupPose) {
            slot->color = slot->data->color;
            // Both sides are tested because the slot and its data may each be without a dark
            // colour.
            if (two && slot->darkColor && slot->data->darkColor) *slot->darkColor = *slot->data->darkColor;
        }
        return;
    }
    // Room for the larger kind: a two-colour key has four light and three dark values, a plain
    // colour key fills only the first four.
    float v[7];
    sampleValues(self, keysOf(self, self->entries), time, v, self->entries - 1);
    blendColor(slot->color, slot->data->color, v[0], v[1], v[2], v[3], alpha, setupPose);
    if (two && slot->darkColor) {
        // A slot whose data has no dark colour blends from black.
        spColor setup = slot->data->darkColor ? *slot->data->darkColor : spColor{0, 0, 0, 1};
        // Dark keys carry no alpha, so 1 is passed for it.
        blendColor(*slot->darkColor, setup, v[4], v[5], v[6], 1, alpha, setupPose);
    }
}

void applyAttachment(const spAttachmentTimeline* self, spSkeleton* skeleton, float time, bool setupPose, bool mixingOut) {
    spSlot* slot = skeleton->slots[self->index].get();
    // While mixing out over the setup pose the keys are ignored and the setup attachment returns
    // at once, as an attachment cannot fade. Without setupPose the key still applies.
    if ((mixingOut && setupPose) || time < self->frameTime(0)) {
        if (setupPose) setSetupAttachment(skeleton, slot);
        return;
    }
    int frame = frameAtOrBefore(keysOf(self, 1), time);
    // hasName separates a key that clears the slot from a key whose name is the empty text.
    spSlot_setAttachment(slot, self->hasName[frame] ? spSkeleton_getAttachmentForSlotIndex(
                                                          skeleton, self->index, self->attachmentNames[frame].c_str())
                                                    : nullptr);
}

void applyDeform(const spDeformTimeline* self, spSkeleton* skeleton, float time, float alpha, bool setupPose) {
    spSlot* slot = skeleton->slots[self->index].get();
    // Vertices fit one shape only, so nothing happens unless the slot's present attachment accepts
    // this timeline's deform. An attachment key applied earlier in the same pass therefore decides
    // whether this one takes effect.
    if (!slot->attachment || !spVertexAttachment_applyDeform(slot->attachment, self->attachment)) return;
    std::vector<float>& vertices = slot->attachmentVertices;
    if (time < self->frameTime(0)) {
        // An empty list is what the code below takes as undeformed: it refills it from the setup
        // values.
        if (setupPose) vertices.clear();
        return;
    }
    size_t n = (size_t)self->frameVerticesCount;
    bool weighted = !self->attachment->bones.empty();
    // The pose a blend starts from: the setup vertices of an unweighted attachment, no offsets of a weighted one.
    auto setupValue = [&](size_t i) { return weighted || i >= self->attachment->vertices.size() ? 0.f : self->attachment->vertices[i]; };
    // A list of another size holds no usable pose, so blending from the current vertices starts at
    // the setup shape.
    if (vertices.size() != n) {
        vertices.resize(n);
        for (size_t i = 0; i < n; ++i) vertices[i] = setupValue(i);
    }
    const Keys keys = keysOf(self, 1);
    int frame = intervalEnd(keys, time);
    const float* prev;
    const float* next = nullptr;
    float percent = 0;
    if (frame >= keys.count) {
        // Past the last key only prev is set; the null next tells the loop below to hold it.
        prev = self->frameVertices.back().data();
    } else {
        prev = self->frameVertices[frame - 1].data();
        next = self->frameVertices[frame].data();
        float t0 = self->frameTime(frame - 1), t1 = self->frameTime(frame);
        percent = curvePercent(self, frame - 1, (time - t0) / (t1 - t0));
    }
    for (size_t i = 0; i < n; ++i) {
        float keyed = next ? prev[i] + (next[i] - prev[i]) * percent : prev[i];
        // At full alpha neither the setup nor the current vertices matter, so the blend is
        // skipped.
        vertices[i] = alpha == 1 ? keyed : blend(setupValue(i), vertices[i], keyed, alpha, setupPose);
    }
}

void applyEvents(const spEventTimeline* self, float lastTime, float time, std::vector<spEvent*>* events) {
    // Fires the keys after lastTime up to and including time, so consecutive calls that pass on
    // the previous time fire a key once. Without a list to collect them there is nothing to do.
    if (!events || self->events.empty()) return;
    int count = self->framesCount();
    if (lastTime > time) {
        // The animation looped: first the events of the pass that just ended.
        applyEvents(self, lastTime, (float)INT_MAX, events);
        // Lies before a key at 0, so that key fires in the new pass. With keys at 0, 0.5 and 0.9,
        // a step from 0.8 round to 0.1 gives the event at 0.9 and then the one at 0.
        lastTime = -1;
    } else if (lastTime >= self->frameTime(count - 1)) {
        // The last key was already reached by an earlier call.
        return;
    }
    if (time < self->frameTime(0)) return;
    int frame;
    if (lastTime < self->frameTime(0)) {
        // Nothing has fired yet, so the search is not needed.
        frame = 0;
    } else {
        frame = frameAfter(keysOf(self, 1), lastTime);
        float frameTime = frame < count ? self->frameTime(frame) : 0;
        while (frame > 0 && frame < count && self->frameTime(frame - 1) == frameTime) --frame;
    }
    for (; frame < count && time >= self->frameTime(frame); ++frame) {
        // The timeline goes on owning the event: the list gets a plain pointer that must not be
        // deleted and must not outlive the animation. fireTime is overwritten each time the same
        // key fires.
        spEvent* event = self->events[frame].get();
        event->fireTime = time;
        events->push_back(event);
    }
}

void applyDrawOrder(const spDrawOrderTimeline* self, spSkeleton* skeleton, float time, bool setupPose, bool mixingOut) {
    // Null stands for the setup order, the order of the skeleton's slots.
    const std::vector<int>* order = nullptr;
    if ((mixingOut && setupPose) || time < self->frameTime(0)) {
        // Without setupPose, a time before the first key leaves the present order in place.
        if (!setupPose) return;
    } else {
        order = &self->drawOrders[frameAtOrBefore(keysOf(self, 1), time)];
    }
    size_t n = skeleton->slots.size();
    // Entry i of a key is the index of the slot drawn at place i. A key whose size differs from
    // the slot count, such as the empty one stored for null, gives the setup order.
    for (size_t i = 0; i < n; ++i)
        skeleton->drawOrder[i] = skeleton->slots[order && order->size() == n ? (*order)[i] : i].get();
}

void applyIk(const spTimeline* self, spSkeleton* skeleton, float time, float alpha, bool setupPose, bool mixingOut) {
    spIkConstraint* c = skeleton->ikConstraints[self->index].get();
    if (time < self->frameTime(0)) {
        // Both parts of the constraint go back to setup together.
        if (setupPose) c->mix = c->data->mix, c->bendDirection = c->data->bendDirection;
        return;
    }
    const Keys keys = keysOf(self, 3);
    float v[2];
    sampleValues(self, keys, time, v, 2);
    // The bend direction switches at each key rather than blending.
    int bend = (int)self->frames[(size_t)frameAtOrBefore(keys, time) * 3 + 2];
    c->mix = blend(c->data->mix, c->mix, v[0], alpha, setupPose);
    // While mixing out the key's direction is not taken: it returns to setup with setupPose and
    // otherwise stays as it is.
    if (mixingOut) {
        if (setupPose) c->bendDirection = c->data->bendDirection;
    } else {
        c->bendDirection = bend;
    }
}

void applyTransformConstraint(const spTimeline* self, spSkeleton* skeleton, float time, float alpha, bool setupPose) {
    spTransformConstraint* c = skeleton->transformConstraints[self->index].get();
    const spTransformConstraintData* d = c->data;
    if (time < self->frameTime(0)) {
        if (setupPose) c->rotateMix = d->rotateMix, c->translateMix = d->translateMix, c->scaleMix = d->scaleMix, c->shearMix = d->shearMix;
        return;
    }
    // The four mixes in key order: rotate, translate, scale, shear.
    float v[4];
    sampleValues(self, keysOf(self, 5), time, v, 4);
    // Each mix blends by itself, so a key that leaves one equal to its setup value does not
    // disturb the others.
    c->rotateMix = blend(d->rotateMix, c->rotateMix, v[0], alpha, setupPose);
    c->translateMix = blend(d->translateMix, c->translateMix, v[1], alpha, setupPose);
    c->scaleMix = blend(d->scaleMix, c->scaleMix, v[2], alpha, setupPose);
    c->shearMix = blend(d->shearMix, c->shearMix, v[3], alpha, setupPose);
}

void applyPath(const spTimeline* self, spSkeleton* skeleton, float time, float alpha, bool setupPose) {
    spPathConstraint* c = skeleton->pathConstraints[self->index].get();
    const spPathConstraintData* d = c->data;
    // Position and spacing drive one field, the mix kind two; gathering pointers lets one reset
    // and one blend loop serve them all.
    float* targets[2];
    float setups[2];
    int n = 1;
    switch (self->type) {
        case SP_TIMELINE_PATHCONSTRAINTPOSITION: targets[0] = &c->position, setups[0] = d->position; break;
        case SP_TIMELINE_PATHCONSTRAINTSPACING: targets[0] = &c->spacing, setups[0] = d->spacing; break;
        default:
            targets[0] = &c->rotateMix, setups[0] = d->rotateMix;
            targets[1] = &c->translateMix, setups[1] = d->translateMix;
            n = 2;
    }
    if (time < self->frameTime(0)) {
        if (setupPose)
            for (int i = 0; i < n; ++i) *targets[i] = setups[i];
        return;
    }
    float v[2];
    // A key has one value fewer than its entries: one for position and spacing, two for mix.
    sampleValues(self, keysOf(self, self->entries), time, v, self->entries - 1);
    for (int i = 0; i < n; ++i) *targets[i] = blend(setups[i], *targets[i], v[i], alpha, setupPose);
}

// One timeline of any kind with keys, at a time that is a number.
[[gnu::always_inline]] inline void applyKind(const spTimeline* self, spSkeleton* skeleton, float lastTime, float time,
                                             std::vector<spEvent*>* events, float alpha, bool setupPose, bool mixingOut) {
    // The casts below rely on the type alone. The attachment, deform, event and draw order
    // constructors set it themselves, so a plain spTimeline must not be given one of those types.
    switch (self->type) {
        case SP_TIMELINE_ROTATE: applyRotate(self, skeleton, time, alpha, setupPose); break;
        case SP_TIMELINE_TRANSLATE:
        case SP_TIMELINE_SCALE:
        case SP_TIMELINE_SHEAR: applyBoneValues(self, skeleton, time, alpha, setupPose); break;
        case SP_TIMELINE_COLOR:
        case SP_TIMELINE_TWOCOLOR: applyColor(self, skeleton, time, alpha, setupPose); break;
        case SP_TIMELINE_ATTACHMENT:
            applyAttachment(static_cast<const spAttachmentTimeline*>(self), skeleton, time, setupPose, mixingOut);
            break;
        case SP_TIMELINE_DEFORM: applyDeform(static_cast<const spDeformTimeline*>(self), skeleton, time, alpha, setupPose); break;
        case SP_TIMELINE_EVENT: applyEvents(static_cast<const spEventTimeline*>(self), lastTime, time, events); break;
        case SP_TIMELINE_DRAWORDER:
            applyDrawOrder(static_cast<const spDrawOrderTimeline*>(self), skeleton, time, setupPose, mixingOut);
            break;
        case SP_TIMELINE_IKCONSTRAINT: applyIk(self, skeleton, time, alpha, setupPose, mixingOut); break;
        case SP_TIMELINE_TRANSFORMCONSTRAINT: applyTransformConstraint(self, skeleton, time, alpha, setupPose); break;
        case SP_TIMELINE_PATHCONSTRAINTPOSITION:
        case SP_TIMELINE_PATHCONSTRAINTSPACING:
        case SP_TIMELINE_PATHCONSTRAINTMIX: applyPath(self, skeleton, time, alpha, setupPose); break;
    }
}

// Timeline i of the animation, remembering rotation turns (see spAnimation_applyTimeline).
[[gnu::always_inline]] inline void applyRemembering(const spAnimation* animation, size_t i, spSkeleton* skeleton, float lastTime,
                                                    float time, std::vector<spEvent*>* events, float alpha, bool setupPose,
                                                    bool mixingOut, std::vector<float>& turns) {
    const auto& timelines = animation->timelines;
    const spTimeline* self = timelines[i].get();
    // Only a partial rotation depends on which way round it went; at full alpha both ways end at
    // the same angle.
    if (alpha < 1 && self->type == SP_TIMELINE_ROTATE) {
        // A size that differs means these turns do not belong to this animation's list, so all of
        // them start as unknown.
        if (turns.size() != timelines.size()) turns.assign(timelines.size(), NAN);
        if (self->frames.empty() || std::isnan(time)) return;
        applyRotate(self, skeleton, time, alpha, setupPose, &turns[i]);
        return;
    }
    // Another kind of application breaks the run, so the next partial rotation picks its way
    // afresh.
    if (i < turns.size()) turns[i] = NAN;
    if (self->frames.empty() || std::isnan(time)) return;
    applyKind(self, skeleton, lastTime, time, events, alpha, setupPose, mixingOut);
}

// The caller owns the new timeline until spAnimation_addTimeline takes it over.
spTimeline* makeCurved(spTimelineType type, int framesCount, int entries) {
    return new spTimeline(type, framesCount, entries, true);
}

void setFrameValues(spTimeline* self, int frame, std::initializer_list<float> values) {
    // The list must have exactly `entries` values: a longer one would run into the next key. The
    // frame number is not checked.
    std::copy(values.begin(), values.end(), self->frames.begin() + (size_t)frame * self->entries);
}

}  // namespace

spTimeline::spTimeline(spTimelineType t, int framesCount, int entriesPerFrame, bool curved)
    : type(t), entries(entriesPerFrame), frames((size_t)std::max(framesCount, 0) * entriesPerFrame) {
    // One block per interval between keys, so 4 keys get 3 blocks and a single key gets none.
    if (curved && framesCount > 1) curves.assign((size_t)(framesCount - 1) * SP_CURVE_SIZE, 0.f);
}

// In this kind and the next three a frame is only its time; the keyed data lies in a list beside
// it under the same frame index.
spAttachmentTimeline::spAttachmentTimeline(int n)
    : spTimeline(SP_TIMELINE_ATTACHMENT, n, 1, false), attachmentNames((size_t)std::max(n, 0)), hasName((size_t)std::max(n, 0)) {}
// Each frame's vertex list starts empty and must be filled by spDeformTimeline_setFrame before the
// timeline is applied.
spDeformTimeline::spDeformTimeline(int n, int verticesCount)
    : spTimeline(SP_TIMELINE_DEFORM, n, 1, true), frameVerticesCount(verticesCount), frameVertices((size_t)std::max(n, 0)) {}
spEventTimeline::spEventTimeline(int n) : spTimeline(SP_TIMELINE_EVENT, n, 1, false), events((size_t)std::max(n, 0)) {}
spDrawOrderTimeline::spDrawOrderTimeline(int n, int slots)
    : spTimeline(SP_TIMELINE_DRAWORDER, n, 1, false), drawOrders((size_t)std::max(n, 0)), slotsCount(slots) {}

spAnimation* spAnimation_create(const char* name, int timelinesCapacity) {
    auto* animation = new spAnimation();
    animation->name = name ? name : "";
    // Room only: more timelines than this may be added.
    animation->timelines.reserve((size_t)std::max(timelinesCapacity, 0));
    return animation;
}

void spAnimation_dispose(spAnimation* self) { delete self; }

void spAnimation_addTimeline(spAnimation* self, spTimeline* timeline) {
    // The animation now owns the timeline and deletes it along with itself.
    self->timelines.emplace_back(timeline);
    // The id is worked out here once, so the index, and for a deform timeline the attachment, must
    // be set before the timeline is added.
    self->timelineIds.insert(spTimeline_getPropertyId(timeline));
}

bool spAnimation_hasTimeline(const spAnimation* self, int propertyId) { return self->timelineIds.count(propertyId) != 0; }

void spAnimation_apply(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time, bool loop,
                       std::vector<spEvent*>* events, float alpha, bool setupPose, bool mixingOut) {
    // A duration of 0 would make fmod give NaN, so such an animation is applied at the time passed
    // in.
    if (loop && self->duration != 0) {
        time = std::fmod(time, self->duration);
        // A negative lastTime stays negative, so keys at 0 still fire on the first step. After
        // wrapping, lastTime may exceed time, 0.9 against 0.1 for instance, and applyEvents reads
        // that as a loop.
        if (lastTime > 0) lastTime = std::fmod(lastTime, self->duration);
    }
    for (auto& timeline : self->timelines) spTimeline_apply(timeline.get(), skeleton, lastTime, time, events, alpha, setupPose, mixingOut);
}

void spTimeline_dispose(spTimeline* self) { delete self; }

int spTimeline_getPropertyId(const spTimeline* self) {
    // Names what a timeline changes: the kind in the high bits, the bone, slot or constraint index
    // in the low ones. Two timelines with the same id drive the same property.
    switch (self->type) {
        case SP_TIMELINE_DEFORM:
            // Deforms of one slot differ by attachment, so the attachment's id takes part as well.
            return (SP_TIMELINE_DEFORM << 27) + static_cast<const spDeformTimeline*>(self)->attachment->id + self->index;
        case SP_TIMELINE_EVENT:
        // These concern the whole skeleton, so there is no index to add.
        case SP_TIMELINE_DRAWORDER: return self->type << 24;
        default: return (self->type << 24) + self->index;
    }
}

void spTimeline_apply(const spTimeline* self, spSkeleton* skeleton, float lastTime, float time, std::vector<spEvent*>* events,
                      float alpha, bool setupPose, bool mixingOut) {
    // NaN compares false with every key time and would slip past the check for the first key, so
    // it is stopped here.
    if (self->frames.empty() || std::isnan(time)) return;
    applyKind(self, skeleton, lastTime, time, events, alpha, setupPose, mixingOut);
}

void spAnimation_applyTimeline(const spAnimation* self, size_t i, spSkeleton* skeleton, float lastTime, float time,
                               std::vector<spEvent*>* events, float alpha, bool setupPose, bool mixingOut,
                               std::vector<float>& turns) {
    // turns has one entry per timeline of this animation, so a caller needs a separate array for
    // each playback and hands the same one back every time.
    applyRemembering(self, i, skeleton, lastTime, time, events, alpha, setupPose, mixingOut, turns);
}

void spAnimation_applyTimelines(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time,
                                std::vector<spEvent*>* events, float alpha, const std::vector<int>& modes,
                                std::vector<float>& turns) {
    // A nonzero mode means blending from the setup pose. Timelines beyond the end of modes are
    // treated the same way.
    const size_t n = self->timelines.size(), known = std::min(n, modes.size());
    // Partial alpha takes the slower path that keeps rotation turns; neither path mixes out.
    if (alpha < 1) {
        for (size_t i = 0; i < n; ++i)
            applyRemembering(self, i, skeleton, lastTime, time, events, alpha, i >= known || modes[i] != 0, false, turns);
        return;
    }
    // At full alpha every turn is forgotten and none is read.
    std::fill_n(turns.begin(), std::min(n, turns.size()), NAN);
    // Comes after the turns are cleared, so they are forgotten even when nothing is applied.
    if (std::isnan(time)) return;
    const std::unique_ptr<spTimeline>* timelines = self->timelines.data();
    for (size_t i = 0; i < n; ++i) {
        const spTimeline* timeline = timelines[i].get();
        if (timeline->frames.empty()) continue;
        const bool setupPose = i >= known || modes[i] != 0;
        // The bone kinds first: nearly every timeline is one.
        if (timeline->type == SP_TIMELINE_ROTATE) applyRotate(timeline, skeleton, time, alpha, setupPose);
        else if (timeline->type == SP_TIMELINE_TRANSLATE) applyBoneValues(timeline, skeleton, time, alpha, setupPose);
        else applyKind(timeline, skeleton, lastTime, time, events, alpha, setupPose, false);
    }
}

void spCurveTimeline_setLinear(spTimeline* self, int frameIndex) {
    // Only the kind changes. Points of an earlier Bezier curve stay in the block but are not read.
    // A frame without a block is ignored.
    if ((size_t)frameIndex * SP_CURVE_SIZE < self->curves.size()) self->curves[(size_t)frameIndex * SP_CURVE_SIZE] = SP_CURVE_LINEAR;
}

void spCurveTimeline_setStepped(spTimeline* self, int frameIndex) {
    // The same guard: the last frame starts no interval and cannot be stepped.
    if ((size_t)frameIndex * SP_CURVE_SIZE < self->curves.size()) self->curves[(size_t)frameIndex * SP_CURVE_SIZE] = SP_CURVE_STEPPED;
}

void spCurveTimeline_setCurve(spTimeline* self, int frameIndex, float cx1, float cy1, float cx2, float cy2) {
    if ((size_t)frameIndex * SP_CURVE_SIZE >= self->curves.size()) return;  // the last frame has no interval
    float* c = &self->curves[(size_t)frameIndex * SP_CURVE_SIZE];
    c[0] = SP_CURVE_BEZIER;
    for (int i = 1; i <= 9; ++i) {
        // Points at t = 0.1 to 0.9 on a cubic from (0, 0) to (1, 1). The start adds nothing and
        // the end adds the t * t * t term. For i = 5 with cx1 = 0 and cx2 = 1, x is 0.375 + 0.125
        // = 0.5, stored in c[9]. The x values must not fall from point to point, because
        // curvePercent stops at the first one that is large enough.
        float t = i / 10.f, u = 1 - t;
        c[2 * i - 1] = 3 * u * u * t * cx1 + 3 * u * t * t * cx2 + t * t * t;
        c[2 * i] = 3 * u * u * t * cy1 + 3 * u * t * t * cy2 + t * t * t;
    }
}

int spCurveTimeline_getCurveType(const spTimeline* self, int frameIndex) {
    size_t at = (size_t)frameIndex * SP_CURVE_SIZE;
    // Agrees with curvePercent, which also treats a frame without a block as linear.
    return at < self->curves.size() ? (int)self->curves[at] : SP_CURVE_LINEAR;
}

float spCurveTimeline_getCurvePercent(const spTimeline* self, int frameIndex, float percent) {
    return curvePercent(self, frameIndex, percent);
}

// The last argument of each of these create functions counts the time as well: 2 is a time and an
// angle.
spTimeline* spRotateTimeline_create(int n) { return makeCurved(SP_TIMELINE_ROTATE, n, 2); }
void spRotateTimeline_setFrame(spTimeline* self, int frame, float time, float degrees) { setFrameValues(self, frame, {time, degrees}); }
spTimeline* spTranslateTimeline_create(int n) { return makeCurved(SP_TIMELINE_TRANSLATE, n, 3); }
spTimeline* spScaleTimeline_create(int n) { return makeCurved(SP_TIMELINE_SCALE, n, 3); }
spTimeline* spShearTimeline_create(int n) { return makeCurved(SP_TIMELINE_SHEAR, n, 3); }
// Serves translate, scale and shear alike, since all three store a time and two values.
void spTranslateTimeline_setFrame(spTimeline* self, int frame, float time, float x, float y) { setFrameValues(self, frame, {time, x, y}); }
spTimeline* spColorTimeline_create(int n) { return makeCurved(SP_TIMELINE_COLOR, n, 5); }
void spColorTimeline_setFrame(spTimeline* self, int frame, float time, float r, float g, float b, float a) {
    setFrameValues(self, frame, {time, r, g, b, a});
}
// Time, four light components and three dark ones, the layout applyColor samples.
spTimeline* spTwoColorTimeline_create(int n) { return makeCurved(SP_TIMELINE_TWOCOLOR, n, 8); }
void spTwoColorTimeline_setFrame(spTimeline* self, int frame, float time, float r, float g, float b, float a, float r2, float g2, float b2) {
    setFrameValues(self, frame, {time, r, g, b, a, r2, g2, b2});
}

spAttachmentTimeline* spAttachmentTimeline_create(int n) { return new spAttachmentTimeline(n); }
void spAttachmentTimeline_setFrame(spAttachmentTimeline* self, int frame, float time, const char* name) {
    self->frames[frame] = time;
    // The stored name is empty for null, so this flag is what keeps the two cases apart.
    self->hasName[frame] = name != nullptr;
    self->attachmentNames[frame] = name ? name : "";
}

spDeformTimeline* spDeformTimeline_create(int n, int verticesCount) { return new spDeformTimeline(n, verticesCount); }
void spDeformTimeline_setFrame(spDeformTimeline* self, int frame, float time, const float* vertices) {
    self->frames[frame] = time;
    // Copies exactly frameVerticesCount floats, so the array must hold that many and stays the
    // caller's. For an unweighted attachment they are full positions, for a weighted one offsets,
    // as applyDeform blends them from those bases.
    self->frameVertices[frame].assign(vertices, vertices + self->frameVerticesCount);
}

spEventTimeline* spEventTimeline_create(int n) { return new spEventTimeline(n); }
void spEventTimeline_setFrame(spEventTimeline* self, int frame, spEvent* event) {
    // The key's time is copied from the event, so the event's time must be set beforehand;
    // changing it later does not move the key.
    self->frames[frame] = event->time;
    // Takes ownership and deletes an event set earlier for the same frame.
    self->events[frame].reset(event);
}

spDrawOrderTimeline* spDrawOrderTimeline_create(int n, int slotsCount) { return new spDrawOrderTimeline(n, slotsCount); }
void spDrawOrderTimeline_setFrame(spDrawOrderTimeline* self, int frame, float time, const int* drawOrder) {
    self->frames[frame] = time;
    // Reads slotsCount slot indices. That count must equal the skeleton's number of slots, or
    // applyDrawOrder falls back to the setup order.
    if (drawOrder) self->drawOrders[frame].assign(drawOrder, drawOrder + self->slotsCount);
    else self->drawOrders[frame].clear();
}

spTimeline* spIkConstraintTimeline_create(int n) { return makeCurved(SP_TIMELINE_IKCONSTRAINT, n, 3); }
void spIkConstraintTimeline_setFrame(spTimeline* self, int frame, float time, float mix, int bendDirection) {
    // The direction is kept as a float among the other values, and applyIk casts it back to int.
    setFrameValues(self, frame, {time, mix, (float)bendDirection});
}
spTimeline* spTransformConstraintTimeline_create(int n) { return makeCurved(SP_TIMELINE_TRANSFORMCONSTRAINT, n, 5); }
void spTransformConstraintTimeline_setFrame(spTimeline* self, int frame, float time, float r, float t, float s, float sh) {
    // The order rotate, translate, scale, shear is the one applyTransformConstraint reads back.
    setFrameValues(self, frame, {time, r, t, s, sh});
}
spTimeline* spPathConstraintPositionTimeline_create(int n) { return makeCurved(SP_TIMELINE_PATHCONSTRAINTPOSITION, n, 2); }
// Spacing has the same time and value layout as position, so
// spPathConstraintPositionTimeline_setFrame fills both.
spTimeline* spPathConstraintSpacingTimeline_create(int n) { return makeCurved(SP_TIMELINE_PATHCONSTRAINTSPACING, n, 2); }
void spPathConstraintPositionTimeline_setFrame(spTimeline* self, int frame, float time, float value) {
    setFrameValues(self, frame, {time, value});
}
spTimeline* spPathConstraintMixTimeline_create(int n) { return makeCurved(SP_TIMELINE_PATHCONSTRAINTMIX, n, 3); }
void spPathConstraintMixTimeline_setFrame(spTimeline* self, int frame, float time, float rotateMix, float translateMix) {
    // Rotate comes before translate, matching the order of targets in applyPath.
    setFrameValues(self, frame, {time, rotateMix, translateMix});
}

}  // namespace spine
