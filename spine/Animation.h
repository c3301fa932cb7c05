#pragma once
// Animations and their timelines.
//
// A timeline keys one property over time. Frames hold the key time followed by the kind's
// values; between two keys the value is interpolated by the earlier key's curve (linear,
// stepped, or a Bezier from (0,0) to (1,1) with control points (cx1,cy1), (cx2,cy2), sampled at
// nine points and read piecewise linearly). Before the first key nothing is applied, except that
// a timeline applied from the setup pose restores the setup value; after the last key the last
// values hold.
//
// Applying with alpha blends the keyed value into the pose: from the setup pose (setupPose set)
// value = setup + (keyed - setup) * alpha, otherwise value += (keyed - value) * alpha. Rotation
// keys are offsets from the setup rotation and blend the shorter way round (or, through
// spAnimation_applyTimeline, the way the last application turned); translation and
// shear keys are offsets from the setup values; scale keys multiply the setup scale; colours,
// constraint mixes and path values are absolute. Attachment and draw-order timelines switch
// rather than blend, and while an entry mixes out (mixingOut) from the setup pose they restore
// the setup attachment and order.
//
// Property ids: kind << 24 plus the bone, slot or constraint index; deform timelines use
// (6 << 27) + the attachment's id + the slot index. Every animation keeps the sorted set of the
// ids of its timelines.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "spine/Color.h"
#include "spine/Event.h"

namespace spine {

struct spSkeleton;
struct spVertexAttachment;

enum spTimelineType {
    SP_TIMELINE_ROTATE,
    SP_TIMELINE_TRANSLATE,
    SP_TIMELINE_SCALE,
    SP_TIMELINE_SHEAR,
    SP_TIMELINE_ATTACHMENT,
    SP_TIMELINE_COLOR,
    SP_TIMELINE_DEFORM,
    SP_TIMELINE_EVENT,
    SP_TIMELINE_DRAWORDER,
    SP_TIMELINE_IKCONSTRAINT,
    SP_TIMELINE_TRANSFORMCONSTRAINT,
    SP_TIMELINE_PATHCONSTRAINTPOSITION,
    SP_TIMELINE_PATHCONSTRAINTSPACING,
    SP_TIMELINE_PATHCONSTRAINTMIX,
    SP_TIMELINE_TWOCOLOR
};

enum { SP_CURVE_LINEAR = 0, SP_CURVE_STEPPED = 1, SP_CURVE_BEZIER = 2, SP_CURVE_SIZE = 19 };

struct spTimeline {
    spTimelineType type;
    int entries;                // floats per frame: the time and the values
    std::vector<float> frames;  // framesCount * entries
    std::vector<float> curves;  // SP_CURVE_SIZE per frame interval; empty for switching kinds
    int index = 0;              // bone, slot or constraint index
    spTimeline(spTimelineType t, int framesCount, int entriesPerFrame, bool curved);
    virtual ~spTimeline() = default;
    int framesCount() const { return (int)frames.size() / entries; }
    float frameTime(int frame) const { return frames[(size_t)frame * entries]; }
    float lastTime() const { return frames.empty() ? 0 : frames[frames.size() - entries]; }
};

struct spAttachmentTimeline : spTimeline {
    std::vector<std::string> attachmentNames;
    std::vector<bool> hasName;
    explicit spAttachmentTimeline(int framesCount);
};

struct spDeformTimeline : spTimeline {
    int frameVerticesCount;
    std::vector<std::vector<float>> frameVertices;
    const spVertexAttachment* attachment = nullptr;
    spDeformTimeline(int framesCount, int verticesCount);
};

struct spEventTimeline : spTimeline {
    std::vector<std::unique_ptr<spEvent>> events;
    explicit spEventTimeline(int framesCount);
};

struct spDrawOrderTimeline : spTimeline {
    std::vector<std::vector<int>> drawOrders;  // an empty order stands for the setup order
    int slotsCount;
    spDrawOrderTimeline(int framesCount, int slotsCount);
};

struct spAnimation {
    std::string name;
    float duration = 0;
    std::vector<std::unique_ptr<spTimeline>> timelines;
    std::set<int> timelineIds;
    int timelinesCount() const { return (int)timelines.size(); }
};

spAnimation* spAnimation_create(const char* name, int timelinesCapacity);
void spAnimation_dispose(spAnimation* self);
// Appends the timeline (the animation owns it) and records its property id.
void spAnimation_addTimeline(spAnimation* self, spTimeline* timeline);
bool spAnimation_hasTimeline(const spAnimation* self, int propertyId);
// Applies every timeline at time; a looping animation wraps both times into its duration.
void spAnimation_apply(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time, bool loop,
                       std::vector<spEvent*>* events, float alpha, bool setupPose, bool mixingOut);

void spTimeline_dispose(spTimeline* self);
int spTimeline_getPropertyId(const spTimeline* self);
// events receives the events the timeline reports (event timelines only; may be none).
void spTimeline_apply(const spTimeline* self, spSkeleton* skeleton, float lastTime, float time,
                      std::vector<spEvent*>* events, float alpha, bool setupPose, bool mixingOut);
// Applies timeline i of the animation remembering rotation turns in turns: a rotate timeline at
// a partial alpha takes the turn closest to turns[i], the turn of its last application (NaN: the
// shorter way), and stores the turn taken there (turns first becoming one NaN per timeline when
// it has another size); at full alpha turns[i] is forgotten (NaN).
void spAnimation_applyTimeline(const spAnimation* self, size_t i, spSkeleton* skeleton, float lastTime, float time,
                               std::vector<spEvent*>* events, float alpha, bool setupPose, bool mixingOut,
                               std::vector<float>& turns);
// spAnimation_applyTimeline for every timeline at one alpha, not mixing out: timeline i from the
// setup pose unless modes[i] is 0. The loop runs here so that each kind's apply is inline in it.
void spAnimation_applyTimelines(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time,
                                std::vector<spEvent*>* events, float alpha, const std::vector<int>& modes,
                                std::vector<float>& turns);

void spCurveTimeline_setLinear(spTimeline* self, int frameIndex);
void spCurveTimeline_setStepped(spTimeline* self, int frameIndex);
void spCurveTimeline_setCurve(spTimeline* self, int frameIndex, float cx1, float cy1, float cx2, float cy2);
float spCurveTimeline_getCurvePercent(const spTimeline* self, int frameIndex, float percent);
int spCurveTimeline_getCurveType(const spTimeline* self, int frameIndex);

spTimeline* spRotateTimeline_create(int framesCount);
void spRotateTimeline_setFrame(spTimeline* self, int frame, float time, float degrees);
spTimeline* spTranslateTimeline_create(int framesCount);
spTimeline* spScaleTimeline_create(int framesCount);
spTimeline* spShearTimeline_create(int framesCount);
void spTranslateTimeline_setFrame(spTimeline* self, int frame, float time, float x, float y);  // also scale, shear
spTimeline* spColorTimeline_create(int framesCount);
void spColorTimeline_setFrame(spTimeline* self, int frame, float time, float r, float g, float b, float a);
spTimeline* spTwoColorTimeline_create(int framesCount);
void spTwoColorTimeline_setFrame(spTimeline* self, int frame, float time, float r, float g, float b, float a, float r2,
                                 float g2, float b2);
spAttachmentTimeline* spAttachmentTimeline_create(int framesCount);
void spAttachmentTimeline_setFrame(spAttachmentTimeline* self, int frame, float time, const char* attachmentName);
spDeformTimeline* spDeformTimeline_create(int framesCount, int frameVerticesCount);
void spDeformTimeline_setFrame(spDeformTimeline* self, int frame, float time, const float* vertices);
spEventTimeline* spEventTimeline_create(int framesCount);
void spEventTimeline_setFrame(spEventTimeline* self, int frame, spEvent* event);  // takes the event
spDrawOrderTimeline* spDrawOrderTimeline_create(int framesCount, int slotsCount);
// drawOrder: slotsCount slot indices, or none for the setup order.
void spDrawOrderTimeline_setFrame(spDrawOrderTimeline* self, int frame, float time, const int* drawOrder);
spTimeline* spIkConstraintTimeline_create(int framesCount);
void spIkConstraintTimeline_setFrame(spTimeline* self, int frame, float time, float mix, int bendDirection);
spTimeline* spTransformConstraintTimeline_create(int framesCount);
void spTransformConstraintTimeline_setFrame(spTimeline* self, int frame, float time, float rotateMix, float translateMix,
                                            float scaleMix, float shearMix);
spTimeline* spPathConstraintPositionTimeline_create(int framesCount);
spTimeline* spPathConstraintSpacingTimeline_create(int framesCount);
void spPathConstraintPositionTimeline_setFrame(spTimeline* self, int frame, float time, float value);  // also spacing
spTimeline* spPathConstraintMixTimeline_create(int framesCount);
void spPathConstraintMixTimeline_setFrame(spTimeline* self, int frame, float time, float rotateMix, float translateMix);

}  // namespace spine
