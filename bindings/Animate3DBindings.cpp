/*
 * Gives scripts the CAnimate3D type, whose objects play the clip of a model file or one filled
 * from script. The constructor goes through createAnimate and the two static makers end in
 * newWrapper, but the order is the same: clip first, then an action over it, then its settings.
 * AddBlendShapeKeys works the other way round: it takes the clip out of an existing action, writes
 * curves into it and starts the action afresh over the new length. defineAnimate3DType ties these
 * functions to the type object.
 */
#include "bindings/Animate3DBindings.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "bindings/ActionBindings.h"
#include "bindings/BindingTypes.h"
#include "script/ExtendObjectTypes.h"
#include "sprite3d/Animate3D.h"
#include "sprite3d/Animation3D.h"

namespace engine::bindings {
namespace {

PyTypeObject g_animate3D = blankTypeObject("CAnimate3D", 0);

using A = Methods<Animate3D, "Animate3D">;

// Entrusted: the wrapper's death does not destroy the action; it holds its own reference.
PyObject* newWrapper(Animate3D* action) { return toPython(found(action, &g_animate3D)); }

// Runs as the constructor through initWith, so it returns the bare action and leaves the wrapping
// to the caller. A null result means bad arguments, reported here, or a file that gave no clip.
Animate3D* createAnimate(PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    const char* root = "";
    float fromTime = 0, duration = 0, weight = 1.0f;
    // The blank first keyword makes path positional only. The pointers must follow the order of
    // the format letters, not that of the declarations above.
    if (!parseArgs(args, kwargs, "s|fffs", {"", "fromTime", "duration", "weight", "subBoneRoot"}, &path, &fromTime,
                   &duration, &weight, &root)) {
        reportParseFailure("Animate3D");
        return nullptr;
    }
    Animation3D* clip = Animation3D::create(path, "");
    if (!clip) return nullptr;
    // One non-zero time is enough to choose the range: fromTime 0 with duration 2 plays a range,
    // while 0 and 0 play the whole clip.
    Animate3D* action = fromTime != 0 || duration != 0 ? Animate3D::createWithTimeRange(clip, fromTime, duration)
                                                       : Animate3D::create(clip);
    action->setSubBoneRoot(root);
    action->setWeight(weight);
    return action;
}

PyObject* createWithFrames(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    const char* root = "";
    int startFrame = 0, endFrame = -1;
    float frameRate = 30.0f, weight = 1.0f;
    if (!parseArgs(args, kwargs, "s|iiffs", {"", "startFrame", "endFrame", "frameRate", "weight", "subBoneRoot"}, &path,
                   &startFrame, &endFrame, &frameRate, &weight, &root))
        return nullptr;
    Animation3D* clip = Animation3D::create(path, "");
    // A missing clip leaves the action null; that is no script error, and the null goes on to
    // newWrapper below.
    Animate3D* action = clip ? Animate3D::createWithFrames(clip, startFrame, endFrame, frameRate) : nullptr;
    if (action) {
        action->setSubBoneRoot(root);
        action->setWeight(weight);
    }
    return newWrapper(action);
}

PyObject* createEmpty(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    float frameRate = 30.0f, weight = 1.0f;
    if (!parseArgs(args, kwargs, "|ff", {"frameRate", "weight"}, &frameRate, &weight)) return nullptr;
    // The clip has no frames yet, so 0 to -1 is just the default range; AddBlendShapeKeys later
    // sets the real length.
    Animate3D* action = Animate3D::createWithFrames(Animation3D::createEmpty(), 0, -1, frameRate);
    if (action) action->setWeight(weight);
    return newWrapper(action);
}

// One key frame of a blend-shape target: its time and the weight per blend-shape index.
struct BlendShapeFrame {
    float time = 0;
    std::map<int, float> weights;
};

// {time: {index: weight}} into frames in rising time (curves need rising key times); false
// with the parser's error when a key or value is of the wrong kind.
bool readBlendShapeFrames(PyObject* keys, std::vector<BlendShapeFrame>& frames) {
    // PyDict_Next yields nothing for an object that is not a dict, so without this test a list
    // would pass for an empty set of keys.
    if (!PyDict_Check(keys)) {
        PyErr_SetString(PyExc_TypeError, "AddBlendShapeKeys: keys must be a dict of {time: {index: weight}}");
        return false;
    }
    // PyDict_Next lends these references, so they are not released, and the dict must not change
    // size during the loop.
    PyObject *time = nullptr, *inner = nullptr;
    for (Py_ssize_t at = 0; PyDict_Next(keys, &at, &time, &inner);) {
        // The reference holds until the next emplace_back may move the vector, so it is used
        // within this pass alone.
        BlendShapeFrame& frame = frames.emplace_back();
        if (!PyArg_Parse(time, "f", &frame.time)) return false;
        if (!PyDict_Check(inner)) {
            PyErr_SetString(PyExc_TypeError, "AddBlendShapeKeys: each key frame must be a dict of {index: weight}");
            return false;
        }
        PyObject *index = nullptr, *weight = nullptr;
        for (Py_ssize_t in = 0; PyDict_Next(inner, &in, &index, &weight);) {
            int i = 0;
            float w = 0;
            if (!PyArg_Parse(index, "i", &i) || !PyArg_Parse(weight, "f", &w)) return false;
            frame.weights[i] = w;
        }
    }
    // A dict keeps insertion order, so {1: ..., 0: ...} arrives as 1, 0 and leaves as 0, 1. Two
    // keys that round to the same float keep their dict order.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const BlendShapeFrame& a, const BlendShapeFrame& b) { return a.time < b.time; });
    return true;
}

// Stores the curve under the index, releasing one it replaces.
void storeWeightCurve(Animation3D::BlendShapeCurves& curves, int index, AnimationCurve<1>* curve) {
    std::unique_ptr<Animation3D::Curve>& slot = curves[index];
    if (!slot) slot = std::make_unique<Animation3D::Curve>();
    // Retained before the old curve is released, so storing the curve already in the slot cannot
    // drop its last reference.
    curve->retain();
    if (slot->weightCurve) slot->weightCurve->release();
    slot->weightCurve = curve;
}

// Gives each blend-shape index met in the frames one curve over the frames, times scaled to
// 0..1 by the last time, values in percent (0 where a frame lacks the index); the clip then
// lasts that last time and the action plays it whole.
PyObject* addBlendShapeKeys(Animate3D& action, PyObject* args, PyObject* kwargs) {
    const char* name = nullptr;
    PyObject* keys = nullptr;
    if (!parseArgs(args, kwargs, "sO", {"", ""}, &name, &keys)) return nullptr;
    Animation3D* clip = action.getAnimation();
    if (!clip) Py_RETURN_NONE;
    std::vector<BlendShapeFrame> frames;
    // The keys are read in full before the clip is touched, so bad input raises its error and
    // leaves the curves as they were.
    if (!readBlendShapeFrames(keys, frames)) return nullptr;
    Animation3D::BlendShapeCurves& curves = clip->getBlendShapeCurves().getOrAdd(name);
    float last = frames.empty() ? 0 : frames.back().time;
    // With no frames, or a last time of 0 or less, the length becomes 1, which keeps the division
    // below from dividing by zero. Otherwise times 0, 0.5 and 2 become 0, 0.25 and 1.
    if (!(last > 0)) last = 1;
    std::vector<float> times;
    for (const BlendShapeFrame& frame : frames) times.push_back(frame.time / last);
    std::map<int, std::vector<float>> values;
    for (std::size_t d = 0; d < frames.size(); ++d)
        for (const auto& [index, weight] : frames[d].weights) {
            std::vector<float>& row = values[index];
            // The row gets its full length when its index is first met, and later calls change
            // nothing. Frames {0: 0.5} and {0: 1, 3: 0.2} give row 0 as 50, 100 and row 3 as 0,
            // 20.
            row.resize(frames.size(), 0.0f);
            row[d] = weight * 100;
        }
    // Every row is as long as times, so one count serves both arrays. Curves of indexes that this
    // call does not mention stay in the clip.
    for (const auto& [index, row] : values)
        storeWeightCurve(curves, index, AnimationCurve<1>::create(times.data(), row.data(), static_cast<int>(row.size())));
    clip->setDuration(last);
    // Run after the curves and the duration are in place, so that the action starts over with the
    // finished clip.
    action.initWithAnimation(clip, 0, last);
    Py_RETURN_NONE;
}

}  // namespace

void defineAnimate3DType() {
    PyMethodDef* methods = buildTable(
        {
            A::statik<"CreateWithFrames", createWithFrames>(
                {"path: str, startFrame: int = 0, endFrame: int = -1, frameRate: float = 30, weight: float = 1, subBoneRoot: str = '' -> CAnimate3D",
                 "A new 3D animation of the model file's frames startFrame to endFrame (-1: the last), or None when "
                 "the file has no animation"}),
            A::statik<"CreateEmpty", createEmpty>(
                {"frameRate: float = 30, weight: float = 1 -> CAnimate3D",
                 "A new 3D animation without frames, to fill with AddBlendShapeKeys"}),
            A::def<"GetSpeed", &Animate3D::getSpeed>({nullptr, "The playing speed factor"}),
            A::def<"SetSpeed", &Animate3D::setSpeed>({"speed", "Sets the playing speed factor (1: as made)"}),
            A::def<"GetOriginalInterval", &Animate3D::getOriginInterval>(
                {nullptr, "The animation's length in seconds at speed 1"}),
            A::def<"SetWeight", &Animate3D::setWeight>(
                {"weight", "Sets how much this animation counts when blended with others"}),
            A::raw<"AddBlendShapeKeys", addBlendShapeKeys>(
                {"name: str, keys: dict -> None",
                 "Sets the blend-shape weights of the named mesh over time from {time: {index: weight (0 to 1)}}; "
                 "the animation then plays them"}),
        },
        {actionBaseSet()});
    defineType(g_animate3D, "CAnimate3D", methods, initWith<createAnimate>, true, false,
               "CAnimate3D(path: str, fromTime: float = 0, duration: float = 0, weight: float = 1, subBoneRoot: str "
               "= '')\n"
               "Plays the animation of a 3D model file on a CSprite3D (from fromTime for duration seconds when "
               "given)");
    // The type is passed on by address, which stays good because g_animate3D has static storage.
    Python::registerExtendObjectType(&g_animate3D);
}

}  // namespace engine::bindings
