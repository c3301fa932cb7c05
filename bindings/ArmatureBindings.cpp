/*
 * Gives scripts armatures, their bones and the loader of armature files. Calls from scripts go
 * through method tables to small functions or lambdas that parse arguments, reach the armature's
 * animation or the bone's display manager, and turn the result into a Python object. Calls the
 * other way start from a script callable, which holdCallable wraps so that the engine can keep it
 * inside a handler and let it go later. Loading comes first: a script adds a file through the data
 * manager, then makes the armature by name. RegisterArmaturePyTypes defines the three types and
 * adds them to the module.
 */
#include "bindings/ArmatureBindings.h"

#include <memory>
#include <string>
#include <vector>

#include "armature/ArmatureDataManager.h"
#include "armaturenode/Armature.h"
#include "armaturenode/ArmatureAnimation.h"
#include "armaturenode/Bone.h"
#include "armaturenode/DisplayManager.h"
#include "bindings/NodeBindings.h"
#include "bindings/ParticleBindings.h"
#include "bindings/ShaderSpriteBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/base/Log.h"
#include "files/FileMistake.h"
#include "script/PythonError.h"
#include "script/Callable.h"
#include "script/PyRef.h"
#include "script/StackTrace.h"
#include "particles2d/ParticleSystemQuad.h"
#include "spritex/ShaderSprite.h"

namespace engine::bindings {

// CArmatureType and CBoneType stand outside the unnamed namespace, so other bindings can wrap or
// check these objects; the data manager's type stays private to this one.
PyTypeObject CArmatureType = blankTypeObject("CArmature", 0);
PyTypeObject CBoneType = blankTypeObject("CBone", 0);

namespace {

using armature::Armature;
using armature::ArmatureAnimation;
using armature::ArmatureDataManager;
using armature::Bone;

PyTypeObject g_dataManager = blankTypeObject("CArmatureDataManager", 0);

// The registry is a plain singleton; scripts reach it through this one counted stand-in.
class DataManagerRef : public Ref {
public:
    static DataManagerRef* get() {
        static DataManagerRef* stand = new DataManagerRef();  // never released to zero
        return stand;
    }
    ArmatureDataManager* manager() const { return ArmatureDataManager::getInstance(); }
};

using A = Methods<Armature, "Armature">;
using B = Methods<Bone, "Bone">;
using M = Methods<DataManagerRef, "ArmatureDataManager">;

// A script callable held by an engine callback; released under the interpreter lock, since
// the callback may end with its engine object outside the script's frame.
class HeldCallable {
public:
    explicit HeldCallable(PyObject* callable) : callable_(std::make_unique<Python::CallableObject>(callable)) {}
    // Copying is ruled out because one object owns the callable; handlers share it through a
    // shared_ptr instead.
    HeldCallable(const HeldCallable&) = delete;
    HeldCallable& operator=(const HeldCallable&) = delete;
    ~HeldCallable() {
        // This has to come first, because the interpreter lock cannot be taken once Python has
        // shut down.
        if (!Py_IsInitialized()) {
            (void)callable_.release();  // the interpreter is gone: nothing left to release
            return;
        }
        PyGILState_STATE state = PyGILState_Ensure();
        // Reset by hand while the lock is held. Left to the member's own destructor, the release
        // would run after the body, when the lock has already been given back.
        callable_.reset();
        PyGILState_Release(state);
    }
    Python::CallableObject& operator*() const { return *callable_; }

private:
    std::unique_ptr<Python::CallableObject> callable_;
};

// A callable value, or null for None and anything that cannot be called.
std::shared_ptr<HeldCallable> holdCallable(PyObject* value) {
    // Null tells the callers to install no handler, which is how a script passing None clears a
    // callback. An object that cannot be called is treated the same way and raises no error.
    if (!value || value == Py_None || !PyCallable_Check(value)) return nullptr;
    // Shared, because the handlers are copyable function objects: copies of a handler then refer
    // to one callable, which is released with the last of them.
    return std::make_shared<HeldCallable>(value);
}

// Common frame of the event handlers: it wraps the engine object, lets build make the call with
// the arguments that suit the event, and drops the wrapper reference on return. If wrapping fails,
// the script is not called.
template <class T>
void callWithWrapper(const HeldCallable& held, T* object, PyTypeObject* type, auto build) {
    Python::PyRef wrapper = Python::PyRef::steal(toPython(found(object, type)));
    if (wrapper) build(*held, wrapper.get());
    // The caller is engine code that cannot take a Python exception, so an error from the wrapping
    // or from the script is dealt with here and does not linger into later Python calls.
    Debug::printPythonError();
}

// Turns a script value into a movement handler, or an empty one when holdCallable gives null. The
// script receives the armature, the event type as an int and the movement's name.
ArmatureAnimation::MovementEventHandler movementHandler(PyObject* value) {
    std::shared_ptr<HeldCallable> held = holdCallable(value);
    if (!held) return nullptr;
    // The capture is by value, so the callable lives as long as the handler does, even after the
    // script has dropped its own reference.
    return [held](Armature* armature, int type, const std::string& id) {
        callWithWrapper(*held, armature, &CArmatureType, [&](Python::CallableObject& call, PyObject* wrapper) {
            call.call(nullptr, nullptr, "(Ois)", wrapper, type, id.c_str());
        });
    };
}

// The same for frame events, with four arguments in the order bone, event name, origin frame and
// current frame. The format letters and the values must change together.
ArmatureAnimation::FrameEventHandler frameHandler(PyObject* value) {
    std::shared_ptr<HeldCallable> held = holdCallable(value);
    if (!held) return nullptr;
    return [held](Bone* bone, const std::string& event, int origin, int current) {
        callWithWrapper(*held, bone, &CBoneType, [&](Python::CallableObject& call, PyObject* wrapper) {
            call.call(nullptr, nullptr, "(Osii)", wrapper, event.c_str(), origin, current);
        });
    };
}

// The constructors: an optional name; bad arguments are printed under the type's name.
template <class T, Text Label>
T* createNamed(PyObject* args, PyObject* kwargs) {
    // Without a name, T::create gets an empty string. The template serves CArmature and CBone,
    // with Label naming the type in the failure report.
    const char* name = "";
    if (!parseArgs(args, kwargs, "|s", {"name"}, &name)) {
        reportParseFailure(Label.value);
        return nullptr;
    }
    return T::create(name);
}

// Returns a new reference to True or False, so the table entries that use it give scripts a bool
// and not an int.
PyObject* toBool(bool value) { return PyBool_FromLong(value ? 1 : 0); }

// Makes a new Python list in the order of names. On failure it returns null with the Python error
// set, and the half-filled list is released on the way out.
PyObject* stringList(const std::vector<std::string>& names) {
    Python::PyRef list = Python::PyRef::steal(PyList_New(0));
    for (const std::string& name : names) {
        Python::PyRef item = Python::PyRef::steal(toPython(name));
        // PyList_Append takes a reference of its own, so item can release its one at the end of
        // the pass.
        if (!list || !item || PyList_Append(list.get(), item.get()) != 0) return nullptr;
    }
    return list.release();
}

// A node wrapper argument that is not None and has its engine object; null otherwise.
template <class T>
T* givenObject(PyObject* value) {
    // None is sorted out before engineObject sees the value. AddBone, RemoveBone and AddDisplay do
    // nothing on null, whereas setCustomEffect passes the null on as no effect.
    return value && value != Py_None ? engineObject<T>(value) : nullptr;
}

// --- CArmature ---

// A movement the armature lacks plays nothing: the line names the armature's file, the name
// asked for, the movements there are and the script line.
void reportMissingMovement(Armature& armature, const char* name) {
    const armature::AnimationData* data = armature.getAnimation()->getAnimationData();
    // Without animation data there are no movements to list, so nothing is logged; PlayAnimation
    // still returns what play gave.
    if (!data) return;
    const std::string known = joinedNames(data->movementNames);
    const std::string file = ArmatureDataManager::getInstance()->fileOfAnimation(data->name);
    // When no file is known for the animation data, the data's own name takes its place at the
    // head of the line.
    logError("%s, PlayAnimation: found movement '%s', expected a movement of %s (%s), py stack:\n: %s",
             file.empty() ? data->name.c_str() : file.c_str(), name, data->name.c_str(), known.c_str(),
             Python::GetCurStackTrace().c_str());
}

// Shared by the plays by name and by index. The first letter of format must suit Index: 's' fills
// a const char*, 'i' an int, and a mismatch would store a value of the wrong size.
template <class Index>
PyObject* playWith(Armature& armature, PyObject* args, PyObject* kwargs, const char* format) {
    Index index{};
    // Both default to -1, which the armature code receives unchanged; the script documentation
    // gives it as 'as made'.
    int durationTo = -1, loop = -1;
    if (!parseArgs(args, kwargs, format, {"", "durationTo", "Loop"}, &index, &durationTo, &loop)) return nullptr;
    ArmatureAnimation* animation = armature.getAnimation();
    // The name version alone logs a failed play, since the report needs a name to set against the
    // known ones. A failed play by index shows in the False result only.
    if constexpr (std::is_same_v<Index, const char*>) {
        const bool played = animation->play(index, durationTo, loop);
        if (!played) reportMissingMovement(armature, index);
        return toBool(played);
    } else
        return toBool(animation->playWithIndex(index, durationTo, loop));
}
PyObject* playAnimation(Armature& a, PyObject* args, PyObject* kwargs) { return playWith<const char*>(a, args, kwargs, "s|ii"); }
PyObject* playAnimationWithIndex(Armature& a, PyObject* args, PyObject* kwargs) { return playWith<int>(a, args, kwargs, "i|ii"); }

// Every item converted by the item format; the call fails with the first conversion error.
template <class Item>
PyObject* playList(Armature& armature, PyObject* args, PyObject* kwargs) {
    PyObject* list = nullptr;
    int durationTo = -1;
    // The 'B' code stores a single byte, so the int must start at 0 or its other bytes would hold
    // rubbish. It is then tested against 0 and not used as a number.
    int loop = 0;
    if (!parseArgs(args, kwargs, "O|iB", {"", "durationTo", "Loop"}, &list, &durationTo, &loop)) return nullptr;
    // Gives back a list or tuple as it is and copies other iterables into a new list. A value that
    // cannot be iterated raises TypeError with this text.
    Python::PyRef items = Python::PyRef::steal(PySequence_Fast(list, "a list of movements"));
    if (!items) return nullptr;
    std::vector<Item> values;
    // The whole list is converted before anything plays, so a bad item raises its error and leaves
    // the current movement running. The items are borrowed from the sequence.
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.get()); ++i) {
        PyObject* item = PySequence_Fast_GET_ITEM(items.get(), i);
        if constexpr (std::is_same_v<Item, std::string>) {
            const char* text = nullptr;
            if (!PyArg_Parse(item, "s", &text)) return nullptr;
            // The text belongs to the Python string, so it is copied into a std::string that stays
            // good on its own.
            values.emplace_back(text);
        } else {
            int index = 0;
            if (!PyArg_Parse(item, "i", &index)) return nullptr;
            values.push_back(index);
        }
    }
    if constexpr (std::is_same_v<Item, std::string>)
        armature.getAnimation()->playWithNames(values, durationTo, loop != 0);
    else
        armature.getAnimation()->playWithIndexes(values, durationTo, loop != 0);
    Py_RETURN_NONE;
}

PyObject* setHSL(Armature& armature, PyObject* args, PyObject* kwargs) {
    // Starts at 0 for the single byte that 'B' stores in enabled, and for the three shifts, which
    // a script may leave out: SetHSL(True, 30) shifts the hue by 30 and nothing else.
    int enabled = 0, hue = 0, saturation = 0, bright = 0;
    if (!parseArgs(args, kwargs, "B|iii", {"", "hue", "saturation", "bright"}, &enabled, &hue, &saturation, &bright))
        return nullptr;
    armature.setHSL(enabled != 0, hue, saturation, bright);
    Py_RETURN_NONE;
}

PyObject* setCustomEffect(Armature& armature, PyObject* args, PyObject* kwargs) {
    int enabled = 0, batch = 0;
    PyObject* effect = nullptr;
    if (!parseArgs(args, kwargs, "BO|B", {"", "", "enableBatchDraw"}, &enabled, &effect, &batch)) return nullptr;
    // With None, or a value without an engine object, the effect is null; a script can therefore
    // switch the effect off with SetCustomEffect(False, None).
    armature.setCustomEffect(enabled != 0, givenObject<Ref>(effect), batch != 0);
    Py_RETURN_NONE;
}

// Starts with the current movement and looks in the movement table only when a name is given.
float originalFPS(Armature& armature, std::string name) {
    const ArmatureAnimation* animation = armature.getAnimation();
    const armature::MovementData* movement = animation->getMovementData();
    if (!name.empty()) {
        // Cleared so that an unknown name ends at the default below and does not answer with the
        // rate of the movement now playing.
        movement = nullptr;
        if (const armature::AnimationData* data = animation->getAnimationData()) {
            auto found = data->movementDataDic.find(name);
            if (found != data->movementDataDic.end()) movement = found->second.get();
        }
    }
    // A scale of 0.5 gives 30 and a scale of 1 gives 60. With no movement found the answer is 60
    // as well, so it does not tell a script whether the movement exists.
    return movement ? 60 * movement->scale : 60;
}

PyObject* boneNames(Armature& armature) {
    // An armature without bones gives None and not an empty list, so scripts must test the result
    // before looping over it. The names otherwise come in the order of the bone table.
    if (armature.getBoneDic().empty()) Py_RETURN_NONE;
    std::vector<std::string> names;
    for (const auto& [name, bone] : armature.getBoneDic()) names.push_back(name);
    return stringList(names);
}

PyObject* movementNames(Armature& armature) {
    const armature::AnimationData* data = armature.getAnimation()->getAnimationData();
    // None means that there is no animation data; data without movements gives an empty list.
    if (!data) Py_RETURN_NONE;
    return stringList(data->movementNames);
}

// --- CBone ---

// The node of a display: its wrapper, or a new one by the display type (image displays as
// shader sprites or sprites, particle displays as quad particle systems); None for the others.
PyObject* displayWrapper(Node* node, int type) {
    if (!node) Py_RETURN_NONE;
    // A node that a script already knows comes back as its existing wrapper whatever its display
    // type, so this test has to stand before the choice by type.
    if (node->getPyObject()) return toPython(found(node, &CNodeType));
    if (type == armature::CS_DISPLAY_SPRITE || type == armature::CS_DISPLAY_SPRITE_SLOT ||
        type == armature::CS_DISPLAY_SHADER_SPRITE_SLOT) {
        // Tried before Sprite, so that a node which is both gets the shader sprite type.
        if (auto* shader = dynamic_cast<ShaderSprite*>(node)) return toPython(found(shader, &CShaderSpriteType));
        if (auto* sprite = dynamic_cast<Sprite*>(node)) return toPython(found(sprite, &CSpriteType));
    }
    // A particle display whose node is not a quad system falls through to None.
    if (type == armature::CS_DISPLAY_PARTICLE)
        if (auto* particles = dynamic_cast<ParticleSystemQuad*>(node)) return toPython(found(particles, &CParticleSystemQuadType));
    Py_RETURN_NONE;
}

// Runs the change first and the refresh second, so the refresh works on the display just chosen.
// Both ChangeDisplay methods go through here.
template <class Change>
void changeAndRefresh(Bone& bone, Change change) {
    change();
    bone.refreshDisplayNow();
}

// An index past the bone's displays shows none (the bone vanishes): a script's slip, so the
// line names the bone, its displays and the script line.
void reportDisplayIndexOutside(Bone& bone, int index) {
    // Cast to int so that the comparison below is signed; against an unsigned size, -1 would turn
    // into a huge number and count as outside.
    const int count = static_cast<int>(bone.getDisplayManager()->getDecorativeDisplayList().size());
    // With three displays, -1 to 2 return silently and 3 or -2 are logged. With none, -1 is the
    // one index accepted.
    if (index >= -1 && index < count) return;
    logError("ChangeDisplayWithIndex: found index %d, expected -1 to %d (bone '%s' has %d displays): the bone "
             "shows none, py stack:\n: %s",
             index, count - 1, bone.getName().c_str(), count, Python::GetCurStackTrace().c_str());
}

PyObject* decoDisplayNames(Bone& bone) {
    std::vector<std::string> names;
    for (const auto& display : bone.getDisplayManager()->getDecorativeDisplayList())
        names.push_back(display->displayData ? display->displayData->displayName : std::string());
    return stringList(names);
}

// --- CArmatureDataManager ---

PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) { return toPython(found(DataManagerRef::get(), &g_dataManager)); }

PyObject* destroyNothing(PyTypeObject*, PyObject*, PyObject*) {
    Python::checkAlive(nullptr, "ArmatureDataManager", "Destroy");
    Py_RETURN_NONE;
}

void addFileInfoAsync(DataManagerRef& m, std::string path, PyObject* callback, int tag) {
    // Without a usable callback progress stays empty, and the file is loaded all the same.
    std::shared_ptr<HeldCallable> held = holdCallable(callback);
    armature::LoadProgress progress;
    if (held)
        progress = [held](int t, float fraction) {
            (**held).call(nullptr, nullptr, "(if)", t, static_cast<double>(fraction));
        };
    // The loader takes over progress, and with it the hold on the callable, so the script need not
    // keep its function alive while loading runs.
    m.manager()->addArmatureFileInfoAsync(path, std::move(progress), tag);
}

}  // namespace

void defineArmatureTypes() {
    // Lets the function be called from several places or again later: the first call builds the
    // tables and further calls return at once, leaving the finished types untouched.
    static bool done = false;
    if (done) return;
    done = true;
    // The lambdas in the table forward to the armature's animation object, since play, pause and
    // frame control belong there and not to the armature. The armature's own entries precede the
    // node set.
    PyMethodDef* armatureMethods = buildTable(
        {
            A::def<"InitWithName", [](Armature& a, std::string name) { a.init(name); }>(
                {"name", "Loads the armature of that name (added with CArmatureDataManager)"}),
            A::def<"GetName", [](Armature& a) { return a.getName(); }, "getName">({nullptr, "The armature's name"}),
            A::raw<"PlayAnimation", playAnimation>(
                {"name: str, durationTo: int = -1, Loop: int = -1 -> bool",
                 "Plays the named movement, blending over durationTo frames (-1: as made), looping when Loop is 1 "
                 "(-1: as made); False for a movement the armature lacks, with the line '<file>, PlayAnimation: "
                 "found movement ..., expected a movement of <armature> (<its movements>)' and the script line"}),
            A::raw<"PlayAnimationWithIndex", playAnimationWithIndex>(
                {"index: int, durationTo: int = -1, Loop: int = -1 -> bool",
                 "Plays the movement at index, as PlayAnimation does"}),
            A::raw<"PlayAnimationWithNamesList", playList<std::string>>(
                {"names: list, durationTo: int = -1, Loop: bool = False -> None",
                 "Plays the named movements one after the other, the whole list over again with Loop"}),
            A::raw<"PlayAnimationWithIndexList", playList<int>>(
                {"indexes: list, durationTo: int = -1, Loop: bool = False -> None",
                 "Plays the movements at the indexes one after the other, the whole list over again with Loop"}),
            A::def<"GoToFrameIndexAndPlay", [](Armature& a, int i) { a.getAnimation()->gotoAndPlay(i); }>(
                {"frame", "Jumps to a frame of the current movement and plays on"}),
            A::def<"GoToFrameIndexAndPause", [](Armature& a, int i) { a.getAnimation()->gotoAndPause(i); }>(
                {"frame", "Jumps to a frame of the current movement and pauses there"}),
            A::def<"GetCurrentFrameIndex", [](Armature& a) { return a.getAnimation()->getCurrentFrameIndex(); }>(
                {nullptr, "The frame of the current movement being shown"}),
            A::def<"HasAnimation", [](Armature& a, std::string name) {
                const armature::AnimationData* data = a.getAnimation()->getAnimationData();
                // Before there is animation data the answer is False, not an error.
                return toBool(data && data->movementDataDic.count(name) != 0);
            }>({"name", "Whether the armature has a movement of that name (True or False)"}),
            A::def<"PauseAnimation", [](Armature& a) { a.getAnimation()->pause(); }>({nullptr, "Pauses the movement"}),
            A::def<"ResumeAnimation", [](Armature& a) { a.getAnimation()->resume(); }>(
                {nullptr, "Resumes a paused movement"}),
            A::def<"StopAnimation", [](Armature& a) { a.getAnimation()->stop(); }>({nullptr, "Stops the movement"}),
            A::def<"GetAnimationsCount", [](Armature& a) { return a.getAnimation()->getMovementCount(); }>(
                {nullptr, "The number of movements"}),
            A::def<"GetCurrentAnimationID", [](Armature& a) { return a.getAnimation()->getCurrentMovementID(); }>(
                {nullptr, "The name of the current movement"}),
            A::def<"SetAnimationEventCallFunc", [](Armature& a, PyObject* callback) {
                // Replaces the handler set before; None yields an empty handler and so ends the
                // callbacks.
                a.getAnimation()->setMovementEventCallFunc(movementHandler(callback));
            }>(
                {"callback",
                 "Calls callback(armature, eventType, movementName) when a movement starts, completes or loops "
                 "(None: no callback)"}),
            A::def<"SetFrameEventCallFunc", [](Armature& a, PyObject* callback) {
                a.getAnimation()->setFrameEventCallFunc(frameHandler(callback));
            }>(
                {"callback",
                 "Calls callback(bone, event, originFrame, currentFrame) on each frame event (None: no callback)"}),
            A::def<"AddBone", [](Armature& a, PyObject* bone, std::string parent) {
                // A value that is None or has no engine object is passed over without an error,
                // and the script gets no sign of it. RemoveBone behaves the same way.
                if (Bone* b = givenObject<Bone>(bone)) a.addBone(b, parent);
            }>({"bone, parent", "Adds a CBone under the bone named parent ('': at the top)"}),
            A::def<"RemoveBone", [](Armature& a, PyObject* bone, bool recursive) {
                if (Bone* b = givenObject<Bone>(bone)) a.removeBone(b, recursive);
            }>({"bone, recursive", "Removes a CBone, with its child bones when recursive"}),
            A::def<"GetBone", [](Armature& a, std::string name) { return toPython(found(a.getBone(name), &CBoneType)); }>(
                {"name", "The CBone of that name, or None"}),
            A::def<"GetBoneAtPoint", [](Armature& a, float x, float y) {
                return toPython(found(a.getBoneAtPoint(x, y), &CBoneType));
            }>({"x, y", "The CBone under the point, or None"}),
            A::def<"SetBlendFunc", [](Armature& a, unsigned src, unsigned dst) { a.setBlendFunc({src, dst}); }>(
                {"source, destination", "Sets the GL blend factors the bones draw with"}),
            A::def<"GetBlendFunc", [](Armature& a) {
                // The factors are unsigned GL constants, hence 'I' and not 'i'.
                return Py_BuildValue("(II)", a.getBlendFunc().src, a.getBlendFunc().dst);
            }, "getBlendFunc">({nullptr, "The GL blend factors (source, destination)"}),
            A::def<"SetSpeedScale", [](Armature& a, float s) { a.getAnimation()->setSpeedScale(s); }>(
                {"scale", "Plays movements scale times as fast"}),
            A::def<"GetSpeedScale", [](Armature& a) { return a.getAnimation()->getSpeedScale(); }>(
                {nullptr, "The movement speed factor"}),
            A::def<"SetLight", [](Armature& a, int level) { a.setLight(level); }>(
                {"level", "Sets the brightness level of the whole armature"}),
            A::raw<"SetHSL", setHSL>(
                {"enabled: bool, hue: int = 0, saturation: int = 0, bright: int = 0 -> None",
                 "Shifts the hue, saturation and brightness of the armature, or stops shifting"}),
            A::raw<"SetCustomEffect", setCustomEffect>(
                {"enabled: bool, effect: engine object or None, enableBatchDraw: bool = False -> None",
                 "Draws the armature with a custom effect, or stops"}),
            A::def<"GetAnimFrameCountByName", [](Armature& a, std::string name) {
                return a.getAnimation()->getFrameCountByName(name);
            }>({"name", "The number of frames of the named movement"}),
            A::def<"GetAnimFrameCountByIndex", [](Armature& a, int index) {
                return a.getAnimation()->getFrameCountByIndex(index);
            }>({"index", "The number of frames of the movement at index"}),
            A::def<"GetAnimationNameList", movementNames>(
                {nullptr, "The movement names (a list), or None before the armature is loaded"}),
            A::def<"GetBoneNameList", boneNames>({nullptr, "The bone names (a list), or None without bones"}),
            A::def<"GetOriginalFPSByName", originalFPS>(
                {"name", "The frames per second the movement was made at ('': the current one)"}),
        },
        {nodeSet()});
    defineType(CArmatureType, "CArmature", armatureMethods, initWith<createNamed<Armature, "CArmature">>, false, false,
               "CArmature(name: str = '')\nThe armature of the name, added before with CArmatureDataManager");

    PyMethodDef* boneMethods = buildTable(
        {
            B::def<"InitWithName", [](Bone& b, std::string name) { return toBool(b.init(name)); }>(
                {"name", "Makes the bone of that name; True when done"}),
            B::def<"GetName", [](Bone& b) { return b.getName(); }, "getName">({nullptr, "The bone's name"}),
            B::def<"AddDisplay", [](Bone& b, PyObject* node, int index) {
                Node* display = givenObject<Node>(node);
                // Returns before the flag below is touched, so a call without a node leaves the
                // bone following its movement data.
                if (!display) return;
                b.addDisplay(display, index);
                // Set on adding a display, and RemoveDisplay does not clear it again.
                b.setIgnoreMovementBoneData(true);
            }>(
                {"display, index",
                 "Adds a node to show at the display index (its movement data then no longer changes it)"}),
            B::def<"RemoveDisplay", [](Bone& b, int index) { b.removeDisplay(index); }>(
                {"index", "Removes the display at index"}),
            B::def<"ChangeDisplayWithIndex", [](Bone& b, int index, bool force) {
                // Comes before the change and does not stop it: an index outside the range is
                // logged and still passed on.
                reportDisplayIndexOutside(b, index);
                changeAndRefresh(b, [&] { b.changeDisplayWithIndex(index, force); });
            }>({"index, force",
                "Shows the display at index (-1: none); with force it stays whatever the movements say; an index "
                "outside -1 to the last display shows none and logs the line 'ChangeDisplayWithIndex: found index ..."
                ", expected -1 to ...' with the script line"}),
            B::def<"ChangeDisplayWithName", [](Bone& b, std::string name, bool force) {
                changeAndRefresh(b, [&] { b.changeDisplayWithName(name, force); });
            }>({"name, force", "Shows the display of that name; with force it stays whatever the movements say"}),
            B::def<"SetVisibleRecursively", [](Bone& b, bool visible) { b.setVisibleRecursively(visible); }>(
                {"visible", "Shows or hides the bone and its child bones"}),
            B::def<"CheckPointIsInBoneRecursively", [](Bone& b, float x, float y) {
                return toBool(b.isPointInBoneRecursively(x, y));
            }>({"x, y", "Whether the point is in the bone or one of its child bones (True or False)"}),
            B::def<"GetDisplayRenderNode", [](Bone& b) {
                // The type is that of the display shown now. It decides which wrapper the node
                // gets when it has none yet.
                return displayWrapper(b.getDisplayRenderNode(), b.getDisplayManager()->getDisplayRenderNodeType());
            }, "getDisplayRenderNode">({nullptr, "The node of the display shown, or None"}),
            B::def<"GetDisplayRenderNodeType", [](Bone& b) {
                return b.getDisplayManager()->getDisplayRenderNodeType();
            }, "getDisplayRenderNodeType">(
                {nullptr, "The kind of display shown (0 sprite, 1 armature, 2 particles, 3 and 4 sprite slots)"}),
            B::def<"GetDisplayWithIndex", [](Bone& b, int index) {
                const armature::DecorativeDisplay* slot = b.getDisplayManager()->getDecorativeDisplayByIndex(index);
                // The script receives a reference of its own, so None has to be counted here as
                // well.
                if (!slot) return Py_NewRef(Py_None);
                // A display without data is passed as kDisplayNone; a node that already has a
                // wrapper is still found that way.
                return displayWrapper(slot->display, slot->displayData ? slot->displayData->displayType : armature::kDisplayNone);
            }>({"index", "The node of the display at index, or None"}),
            B::def<"GetDecoDisplayCount", [](Bone& b) {
                return static_cast<int>(b.getDisplayManager()->getDecorativeDisplayList().size());
            }>({nullptr, "The number of displays of the bone"}),
            B::def<"GetDecoDisplayNameList", decoDisplayNames>({nullptr, "The names of the bone's displays (a list)"}),
        },
        {nodeSet()});
    defineType(CBoneType, "CBone", boneMethods, initWith<createNamed<Bone, "CBone">>, false, false,
               "CBone(name: str = '')\nA bone to add to an armature");

    PyMethodDef* managerMethods = buildTable(
        {
            M::statik<"GetInstance", getInstance>({"-> CArmatureDataManager", "The armature data manager"}),
            M::statik<"Destroy", destroyNothing>({"-> None", "Does nothing (the manager lives as long as the game)"}),
            M::def<"AddArmatureFileInfo", [](DataManagerRef& m, std::string path) {
                // The one-argument form works from the export file alone; AddArmatureXmlFileInfo
                // below calls the overload that also takes an image and a plist.
                m.manager()->addArmatureFileInfo(path);
            }>({"path", "Loads an armature export file of Resources/"}),
            M::def<"AddArmatureFileInfoAsync", addFileInfoAsync>(
                {"path, callback, tag",
                 "Loads an armature export file in the background, calling callback(tag, fraction) as it goes"}),
            M::def<"AddArmatureXmlFileInfo", [](DataManagerRef& m, std::string image, std::string plist, std::string path) {
                m.manager()->addArmatureFileInfo(image, plist, path);
            }>({"image, plist, path", "Loads an armature export file with its image and plist"}),
            M::def<"RemoveArmatureFileInfo", [](DataManagerRef& m, std::string path) {
                m.manager()->removeArmatureFileInfo(path);
            }>({"path", "Forgets what an armature export file added"}),
        },
        {baseSet()});
    // Made with emptyInit, because the object scripts should hold is the one from GetInstance,
    // which carries the DataManagerRef these methods work on.
    defineType(g_dataManager, "CArmatureDataManager", managerMethods, emptyInit, false, false,
               "CArmatureDataManager.GetInstance()\n"
               "Loads armature export files");
}

void RegisterArmaturePyTypes() {
    // Must come first, so that the types are complete when the module gets them. It does nothing
    // on a repeated call, while the adding below is done again.
    defineArmatureTypes();
    addTypesToModule("C_object", {{"CArmatureDataManager", &g_dataManager}, {"CArmature", &CArmatureType},
                                  {"CBone", &CBoneType}});
}

}  // namespace engine::bindings
