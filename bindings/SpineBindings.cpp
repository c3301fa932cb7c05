/*
 * Exposes the Spine animation engine to Python as five script types: the manager, the animation
 * node, its track entries, its bones and its IK constraints. A script gets an animation from the
 * manager or by constructing one, and once a skeleton is loaded it reaches entries, bones and
 * constraints through that animation. Each call parses its arguments, works on the engine object
 * and turns the result into a Python object, with None for most things that are absent. Features
 * that need an extended animation pass through one cast and do nothing or answer None on a plain
 * one. defineSpineTypes fills in the type objects, so it has to run before a script can use them.
 */
#include "bindings/SpineBindings.h"

#include <map>

#include "bindings/NodeBindings.h"
#include "bindings/ShaderSpriteBindings.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "script/PyText.h"
#include "spinenode/AttachmentSprite.h"
#include "spinenode/SpineAnimationExtend.h"
#include "spinenode/SpineAnimationManager.h"
#include "spinenode/SpineBone.h"
#include "spinenode/SpineData.h"
#include "spinenode/SpineExtEvents.h"
#include "spinenode/SpineIKConstraint.h"

namespace engine::bindings {
namespace {

using spine::SpineAnimation;
using spine::SpineAnimationExtend;
using spine::SpineAnimationManager;
using spine::SpineBone;
using spine::SpineConstraintBone;
using spine::SpineIKConstraint;
using spine::SpineTrackEntry;

// These five objects hold little until defineSpineTypes completes them. The wrapping helpers below
// pass their addresses along to say which script type an engine object gets, so each has to remain
// one fixed object and not be copied.
PyTypeObject g_manager = blankTypeObject("CSpineAnimationManager", 0);
PyTypeObject g_animation = blankTypeObject("CSpineAnimation", 0);
PyTypeObject g_trackEntry = blankTypeObject("CSpineTrackEntry", 0);
PyTypeObject g_bone = blankTypeObject("CSpineBone", 0);
PyTypeObject g_ik = blankTypeObject("CSpineIKConstraint", 0);

using M = Methods<SpineAnimationManager, "SpineAnimationManager">;
using A = Methods<SpineAnimation, "SpineAnimation">;
using E = Methods<SpineTrackEntry, "SpineTrackEntry">;
using B = Methods<SpineBone, "SpineBone">;
using K = Methods<SpineIKConstraint, "SpineIKConstraint">;

// --- results ---

PyObject* text(const std::string& value) { return Python::textResult(value); }

// An empty vector gives an empty list or tuple, not None, so callers that want None for "nothing"
// test for it before they call. A null result means a Python error is pending and has to be
// returned to the script as it is.
PyObject* textList(const std::vector<std::string>& names, bool tuple = false) {
    PyObject* out = tuple ? PyTuple_New(Py_ssize_t(names.size())) : PyList_New(Py_ssize_t(names.size()));
    // The loop condition also covers a failed allocation: with out null the body never runs and
    // null is returned.
    for (std::size_t i = 0; out && i < names.size(); ++i) {
        PyObject* item = text(names[i]);
        if (!item) {
            // Releasing the half-filled container is enough. Say three names are given and the
            // second fails to convert: the container owns the first string, its other two slots
            // are still null, and Python's own clean-up copes with null slots.
            Py_DECREF(out);
            return nullptr;
        }
        // SET_ITEM takes over the reference to item, so there is no Py_DECREF here. It is valid
        // only because the container is new, has the exact size and has not been seen by any other
        // code.
        if (tuple) PyTuple_SET_ITEM(out, Py_ssize_t(i), item);
        else PyList_SET_ITEM(out, Py_ssize_t(i), item);
    }
    return out;
}

// Sets key -> value in the dict, taking the value's reference; false on failure.
bool setItem(PyObject* dict, PyObject* key, PyObject* value) {
    // The key's reference is consumed too, which lets callers pass freshly made objects for both
    // without keeping them. PyDict_SetItem adds references of its own, so the two held here are
    // dropped whether or not it worked. If just one of the conversions failed, the other object is
    // still released.
    const bool ok = key && value && PyDict_SetItem(dict, key, value) == 0;
    Py_XDECREF(key);
    Py_XDECREF(value);
    return ok;
}

// Takes over the caller's reference: an empty container is released and None is returned in its
// place. A null container passes through untouched, so an earlier Python failure still reaches the
// script as an exception and does not turn into None.
PyObject* noneIfEmpty(PyObject* container) {
    if (container && PyObject_Length(container) == 0) {
        Py_DECREF(container);
        Py_RETURN_NONE;
    }
    return container;
}

// These three helpers tie each engine class to its script type in one place. The methods below go
// through them for objects that the engine already holds, while createLoaded uses made for a node
// it has just had created.
PyObject* entryObject(SpineTrackEntry* wrapper) { return toPython(found(wrapper, &g_trackEntry)); }
PyObject* boneObject(SpineBone* bone) { return toPython(found(bone, &g_bone)); }
PyObject* ikObject(SpineIKConstraint* ik) { return toPython(found(ik, &g_ik)); }

// The gate for everything that only an extended animation can do. It tests the object's real
// class, not its kind number, and answers null for a plain node, so each caller has to check the
// result before using it.
SpineAnimationExtend* extended(SpineAnimation& animation) { return dynamic_cast<SpineAnimationExtend*>(&animation); }

// Null stands for "no skeleton loaded yet", as on a node that was constructed but not initialised
// or whose background load has not finished. Callers use it to tell that state from a skeleton
// whose lists are merely empty.
const spine::spSkeletonData* dataOf(const SpineAnimation& animation) {
    return animation.getSkeleton() ? animation.getSkeleton()->data : nullptr;
}

// --- CSpineAnimationManager ---

SpineAnimationManager* managerInstance(PyObject*, PyObject*) {
    // The two unnamed parameters only accept what initManager forwards; arguments given to the
    // script's constructor have no effect here.
    SpineAnimationManager* manager = SpineAnimationManager::getInstance();
    if (!manager) {
        logError("ERROR:CSpineAnimationManager create failed!");
        return nullptr;
    }
    return manager;
}

// Constructing the script type does not build a manager. The wrapper is linked to whatever
// getInstance answers, so this type needs its own initialiser where CSpineAnimation can use
// initWith with a factory.
int initManager(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    return linkCreated(self, managerInstance(args, kwargs));
}

// Unlike construction, a missing manager is not logged here: the script just receives None and has
// to test for it.
PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    SpineAnimationManager* manager = SpineAnimationManager::getInstance();
    return manager ? toPython(found(manager, &g_manager)) : Py_NewRef(Py_None);
}

// The only work asked for is removeUnused, so data that animations still use is not the target.
// hasInstance is asked first, which makes the call a no-op when there is no manager.
PyObject* destroyInstance(PyTypeObject*, PyObject*, PyObject*) {
    if (SpineAnimationManager::hasInstance()) SpineAnimationManager::getInstance()->removeUnused();
    Py_RETURN_NONE;
}

// One call fetches both texts and the flag picks which to return, so GetSpineVersion and
// GetSpineHash share this code. The strings start out empty, so a lookup that writes nothing into
// them yields an empty result and not an error.
std::string versionOrHash(SpineAnimationManager& manager, const std::string& file, bool hash) {
    std::string version, hashText;
    manager.getSpineVersionHash(file, &version, &hashText);
    return hash ? hashText : version;
}

// The loading arguments: "ss|fB" (at once) or "ss|fOOB" (asynchronous).
struct LoadArgs {
    // The text pointers and the two object pointers are borrowed from the script's arguments. They
    // are good only while that call is running, so a LoadArgs should not be kept beyond it.
    const char* skeleton = nullptr;
    const char* atlas = nullptr;
    float scale = 1;
    PyObject* callback = Py_None;
    PyObject* param = Py_None;
    unsigned char cache = 0;

    // The format, the keyword list and the addresses have to agree in order and number; a mismatch
    // writes a value into the wrong field. The two forms also differ by position: a fourth
    // positional argument is enableCache when loading at once but callback when loading
    // asynchronously. Fields for omitted optional arguments keep their defaults, such as a scale
    // of 1.
    bool parse(PyObject* args, PyObject* kwargs, bool async) {
        if (async)
            return parseArgs(args, kwargs, "ss|fOOB", {"skeleton", "atlas", "scale", "callback", "param", "enableCache"},
                             &skeleton, &atlas, &scale, &callback, &param, &cache);
        // Format code B stores an integer in one byte without a range check. True arrives as 1,
        // but 256 arrives as 0 and so reads as False in the later test against zero.
        return parseArgs(args, kwargs, "ss|fB", {"skeleton", "atlas", "scale", "enableCache"}, &skeleton, &atlas, &scale,
                         &cache);
    }
    // Loads into the node, or into a new node of the kind when there is none.
    SpineAnimation* load(SpineAnimation* node, int kind, bool async) const {
        SpineAnimationManager* manager = SpineAnimationManager::getInstance();
        // Only the creating calls arrive with a null node. The Init calls pass their own node, and
        // then kind goes unused because the node already has one.
        if (!node) node = manager->createAnimation(kind, cache != 0);
        // The asynchronous branch returns to the caller without waiting for the files, so the node
        // handed back may still have no skeleton. Queries made before loading ends take their "no
        // data" paths, and that is why the callback exists.
        if (async) manager->initWithFileAsync(node, skeleton, atlas, scale, cache != 0, callback, param);
        else manager->initWithFile(node, skeleton, atlas, scale, cache != 0);
        return node;
    }
};

// Async and Kind are template arguments because a Python method table entry carries only a
// function pointer, with no room for extra data. Each combination therefore becomes a function of
// its own. CSpineAnimation and the manager both list these same functions, so a change here
// affects the two script types together.
template <bool Async, int Kind>
PyObject* createLoaded(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    LoadArgs load;
    if (!load.parse(args, kwargs, Async)) return nullptr;
    SpineAnimation* node = load.load(nullptr, Kind, Async);
    return node ? toPython(made(node, &g_animation)) : Py_NewRef(Py_None);
}

// Loads into an existing node and keeps the kind it was constructed with. That is why InitWithFile
// and InitFromSpriteFrame can share one function: what differs is the node, not the call.
template <bool Async>
PyObject* initLoaded(SpineAnimation& node, PyObject* args, PyObject* kwargs) {
    LoadArgs load;
    if (!load.parse(args, kwargs, Async)) return nullptr;
    load.load(&node, node.getKind(), Async);
    Py_RETURN_NONE;
}

// These rows are static: they take no animation but make one. animationTable puts them in front of
// the instance methods.
std::vector<PyMethodDef> loaderMethods() {
    return {
        A::statik<"CreateWithFile", createLoaded<false, SpineAnimation::kPlain>>(
            {"skeleton: str, atlas: str, scale: float = 1.0, enableCache: bool = False -> CSpineAnimation or None",
             "Makes an animation from a skeleton file (.skel or .json) and its atlas, loaded at once"}),
        A::statik<"CreateWithFileAsync", createLoaded<true, SpineAnimation::kPlain>>(
            {"skeleton: str, atlas: str, scale: float = 1.0, callback: object = None, param: object = None, "
             "enableCache: bool = False -> CSpineAnimation or None",
             "Makes an animation at once and loads its files in the background; callback(param) runs when loaded, "
             "never for a load that fails (its state is then 3)"}),
        A::statik<"CreateFromSpriteFrame", createLoaded<false, SpineAnimation::kExtended>>(
            {"skeleton: str, atlas: str, scale: float = 1.0, enableCache: bool = False -> CSpineAnimation or None",
             "Makes an extended animation (bones, attachments, grey and blur) loaded at once"}),
        A::statik<"CreateFromSpriteFrameAsync", createLoaded<true, SpineAnimation::kExtended>>(
            {"skeleton: str, atlas: str, scale: float = 1.0, callback: object = None, param: object = None, "
             "enableCache: bool = False -> CSpineAnimation or None",
             "Makes an extended animation at once and loads its files in the background"}),
    };
}

// --- CSpineAnimation: tracks ---

SpineAnimation* createAnimation(PyObject* args, PyObject* kwargs) {
    // Mode 0, used when the script gives no SpineMode, asks the manager for the extended kind,
    // while the loaders name their kind explicitly. Caching is off because there are no files to
    // load at this point.
    int mode = 0;
    if (!parseArgs(args, kwargs, "|i", {"SpineMode"}, &mode)) {
        reportParseFailure("CSpineAnimation");
        return nullptr;
    }
    return SpineAnimationManager::getInstance()->createAnimation(mode, false);
}

// Starts the named animation with looping on unless the script turns it off. A null entry from the
// engine becomes None, so a script that chains calls on the result has to check it first.
PyObject* setAnimation(SpineAnimation& a, PyObject* args, PyObject* kwargs) {
    int track = 0;
    const char* name = nullptr;
    unsigned char loop = 1;
    if (!parseArgs(args, kwargs, "is|B", {"trackIndex", "name", "loop"}, &track, &name, &loop)) return nullptr;
    SpineTrackEntry* entry = a.setAnimation(track, name, loop != 0);
    return entry ? entryObject(entry) : Py_NewRef(Py_None);
}

// The optional arguments are ordered loop, then delay, so a delay given by position needs loop
// before it. For example (0, "run", True, 0.5) queues a looping "run" on track 0 with a delay of
// 0.5.
PyObject* addAnimation(SpineAnimation& a, PyObject* args, PyObject* kwargs) {
    int track = 0;
    const char* name = nullptr;
    unsigned char loop = 1;
    float delay = 0;
    if (!parseArgs(args, kwargs, "is|Bf", {"trackIndex", "name", "loop", "delay"}, &track, &name, &loop, &delay))
        return nullptr;
    SpineTrackEntry* entry = a.addAnimation(track, name, loop != 0, delay);
    return entry ? entryObject(entry) : Py_NewRef(Py_None);
}

// The entry is not placed on a track by this call. The script passes it on to SetSpineTrackEntry
// or AddSpineTrackEntry, and can attach entry listeners before doing so.
PyObject* createTrackEntry(SpineAnimation& a, const std::string& name) {
    SpineTrackEntry* entry = a.createSpineTrackEntry(name);
    return entry ? entryObject(entry) : Py_NewRef(Py_None);
}

// All three arguments are optional to the parser, so a missing name gets as far as the check below
// and ends in a log line and None. Only arguments of the wrong type or number go to argumentError.
PyObject* setMix(SpineAnimation& a, PyObject* args, PyObject* kwargs) {
    const char* from = nullptr;
    const char* to = nullptr;
    float duration = 0;
    if (!parseArgs(args, kwargs, "|ssf", {"fromAnimaiton", "toAnimation", "duration"}, &from, &to, &duration))
        return Python::argumentError("CSpineAnimation");
    // Both names are needed: a mix with one missing changes nothing.
    if (!from || !to) {
        logError("ERROR: CSpineAnimation SetMix needs both animation names!");
        Py_RETURN_NONE;
    }
    a.setMix(from, to, duration);
    Py_RETURN_NONE;
}

// The listener kind is fixed at compile time, which gives every event its own function for the
// method table. The listener is handed on untouched, None included, and None is how a script
// removes one.
template <SpineAnimation::ListenerKind Kind>
void setListener(SpineAnimation& a, PyObject* listener) {
    a.setScriptListener(Kind, listener);
}

// Same scheme as setListener, but bound to a single entry, so it hears only that entry's events
// and not those of everything played on the animation.
template <SpineAnimation::ListenerKind Kind>
void setTrackListener(SpineAnimation& a, Opt<SpineTrackEntry*> entry, PyObject* listener) {
    a.setTrackScriptListener(entry.value, Kind, listener);
}

// The shape of the result depends on the argument. With tracks holding "walk", nothing and
// "shoot", the default of -1 gives {0: "walk", 2: "shoot"}, while track 2 gives the one-element
// list ["shoot"]. An animation without state gives None in both cases.
PyObject* runningAnimation(SpineAnimation& a, PyObject* args, PyObject* kwargs) {
    int track = -1;
    if (!parseArgs(args, kwargs, "|i", {"trackIndex"}, &track)) return nullptr;
    if (!a.getState()) Py_RETURN_NONE;
    if (track == -1) {
        PyObject* dict = PyDict_New();
        // A track slot may be null, for example between two used tracks, and is left out of the
        // dict. The keys keep the real track numbers, so gaps in them are normal.
        for (int i = 0; dict && i < a.getState()->tracksCount(); ++i)
            if (const spine::spTrackEntry* entry = a.getState()->tracks[std::size_t(i)])
                setItem(dict, PyLong_FromLong(i), text(entry->animation->name));
        return noneIfEmpty(dict);
    }
    // The front of the chain is the entry playing now and the rest are queued behind it, so only
    // the first name is reported.
    const std::vector<spine::spTrackEntry*> chain = a.trackChain(track);
    if (chain.empty()) Py_RETURN_NONE;
    return textList({chain.front()->animation->name});
}

// Two kinds of "nothing" are kept apart here: an invalid track number gives None, while a valid
// track with an empty chain gives an empty list.
PyObject* chainNames(SpineAnimation& a, int track) {
    if (!a.isValidTrack(track)) Py_RETURN_NONE;
    std::vector<std::string> names;
    for (const spine::spTrackEntry* entry : a.trackChain(track)) names.push_back(entry->animation->name);
    return textList(names);
}

// Same walk as chainNames but with entry wrappers, and without the validity check, so an empty
// chain gives an empty list and never None.
PyObject* chainEntries(SpineAnimation& a, int track) {
    const std::vector<spine::spTrackEntry*> chain = a.trackChain(track);
    PyObject* list = PyList_New(0);
    for (spine::spTrackEntry* entry : chain) {
        // SpineTrackEntry::of is reached only for an entry that getListeners answers for;
        // otherwise a null wrapper goes to entryObject. Keep that test in front of the lookup.
        PyObject* item = entryObject(a.getListeners(entry) ? SpineTrackEntry::of(entry) : nullptr);
        if (!item || PyList_Append(list, item) < 0) {
            Py_XDECREF(item);
            Py_DECREF(list);
            return nullptr;
        }
        // PyList_Append takes a reference of its own, unlike the SET_ITEM calls in textList, so
        // the one held here has to be dropped or each entry's wrapper would leak.
        Py_DECREF(item);
    }
    return list;
}

// Searches the chain from the front, so if the same animation is queued twice the first match
// answers. The comparison is exact, and an animation that the skeleton has but this track does not
// gives None; GetAnimationDurationDict covers that case.
PyObject* durationOnTrack(SpineAnimation& a, int track, const std::string& name) {
    for (const spine::spTrackEntry* entry : a.trackChain(track))
        if (entry->animation->name == name) return toPython(entry->animation->duration);
    Py_RETURN_NONE;
}

// The keys are text here, "0" and "2", whereas GetRunningAnimation uses integers, so the two dicts
// cannot be looked up with the same key. With track slots present but all of them null the result
// is an empty dict, not None.
PyObject* currentTimeDict(SpineAnimation& a) {
    if (!a.getState() || a.getState()->tracksCount() == 0) Py_RETURN_NONE;
    PyObject* dict = PyDict_New();
    for (int i = 0; dict && i < a.getState()->tracksCount(); ++i)
        if (const spine::spTrackEntry* entry = a.getState()->tracks[std::size_t(i)])
            setItem(dict, text(std::to_string(i)), toPython(a.currentTimeOf(entry)));
    return dict;
}

// Reports the playing entry only; queued entries behind it are ignored. An empty chain gives None,
// which a script can tell from a time of 0.
PyObject* currentTimeOnTrack(SpineAnimation& a, int track) {
    const std::vector<spine::spTrackEntry*> chain = a.trackChain(track);
    return chain.empty() ? Py_NewRef(Py_None) : toPython(a.currentTimeOf(chain.front()));
}

// With a name the answer is always a number: an unknown name, or an animation with no skeleton
// yet, gives 0.0 and not None. Without a name the answer is a dict, or None when there is no
// skeleton or it has no animations.
PyObject* durations(SpineAnimation& a, PyObject* args, PyObject* kwargs) {
    const char* name = nullptr;
    if (!parseArgs(args, kwargs, "|s", {"name"}, &name)) return nullptr;
    const spine::spSkeletonData* data = dataOf(a);
    if (name) {
        const spine::spAnimation* animation = data ? spine::spSkeletonData_findAnimation(data, name) : nullptr;
        return toPython(animation ? animation->duration : 0.0f);
    }
    if (!data) Py_RETURN_NONE;
    PyObject* dict = PyDict_New();
    for (const auto& animation : data->animations) setItem(dict, text(animation->name), toPython(animation->duration));
    return noneIfEmpty(dict);
}

// Shared by GotoPlay and GotoPause, which differ only in the flag. Bad arguments are reported and
// the script still gets None, so a wrong call leaves the animation where it was.
PyObject* gotoTime(SpineAnimation& a, PyObject* args, bool play) {
    float time = 0;
    if (!PyArg_ParseTuple(args, "f", &time)) {
        reportParseFailure("CSpineAnimation");
        Py_RETURN_NONE;
    }
    play ? a.gotoPlay(time) : a.gotoPause(time);
    Py_RETURN_NONE;
}

// --- CSpineAnimation: skeleton ---

PyObject* animationNames(SpineAnimation& a) {
    const spine::spSkeletonData* data = dataOf(a);
    if (!data) Py_RETURN_NONE;
    std::vector<std::string> names;
    for (const auto& animation : data->animations) names.push_back(animation->name);
    return textList(names);
}

// A skeleton without skins gives None here, while animationNames gives an empty list for a
// skeleton without animations. Scripts may rely on either form, so keep the difference.
PyObject* skinNames(SpineAnimation& a) {
    const spine::spSkeletonData* data = dataOf(a);
    if (!data || data->skins.empty()) Py_RETURN_NONE;
    std::vector<std::string> names;
    for (const auto& skin : data->skins) names.push_back(skin->name);
    return textList(names);
}

// An empty name stands for "no skin set", and it becomes None so that a script can test the result
// directly.
PyObject* currentSkinName(SpineAnimation& a) {
    const std::string name = a.getCurrentSkinName();
    return name.empty() ? Py_NewRef(Py_None) : text(name);
}

// Width decides whether the size counts as known. A width of 120.7 with a height of 80.2 gives
// (120, 80), since the conversion cuts off fractions; a width of 0 gives (0, 0) even if the height
// is positive, and a negative height is reported as 0.
PyObject* skeletonSize(SpineAnimation& a) {
    const spine::spSkeletonData* data = dataOf(a);
    int width = 0, height = 0;
    if (data && data->width > 0) {
        width = int(data->width);
        height = data->height > 0 ? int(data->height) : 0;
    }
    return Py_BuildValue("(ii)", width, height);
}

// An empty targetBoneName switches the filter off and lists every slot. A bone with no slots and a
// bone name the skeleton lacks both end as None, so the result cannot tell a misspelt name from a
// bare bone.
PyObject* slotsTuple(SpineAnimation& a, PyObject* args, PyObject* kwargs) {
    const char* bone = "";
    if (!parseArgs(args, kwargs, "|s", {"targetBoneName"}, &bone)) return nullptr;
    if (!a.getSkeleton()) Py_RETURN_NONE;
    std::vector<std::string> names;
    for (const auto& slot : a.getSkeleton()->slots)
        if (!*bone || slot->bone->data->name == bone) names.push_back(slot->data->name);
    if (names.empty()) Py_RETURN_NONE;
    return textList(names, true);
}

// Answers which attachment names can be shown in a slot, taking them from the current skin first.
// An unloaded skeleton and an unknown slot both lead to index -1 and so to None.
PyObject* placeholders(SpineAnimation& a, PyObject* args, PyObject* kwargs) {
    const char* slotName = nullptr;
    unsigned char withSkin = 0;
    if (!parseArgs(args, kwargs, "s|B", {"slotName", "hasSkinInfo"}, &slotName, &withSkin)) return nullptr;
    const spine::spSkeleton* skeleton = a.getSkeleton();
    const int slot = skeleton ? spine::spSkeleton_findSlotIndex(skeleton, slotName) : -1;
    if (slot < 0) Py_RETURN_NONE;
    // This local map hides the found helper used elsewhere, so nothing can be wrapped through that
    // helper within this function. Being ordered, it gives the names sorted and not in skin order.
    std::map<std::string, std::string> found;  // placeholder -> skin, in name order
    // The cast gives both list elements the same type, which the braces need. Order matters: the
    // default skin is a fallback, not an addition. If the current skin "red" has "hand" in the
    // slot and the default skin has "hand" and "glove", the answer holds "hand" from "red" alone.
    for (const spine::spSkin* skin : {skeleton->skin, static_cast<const spine::spSkin*>(skeleton->data->defaultSkin)}) {
        if (!skin) continue;
        // emplace keeps the first entry for a name, so a repeated name does not change the result.
        for (const spine::spSkinEntry& entry : skin->entries)
            if (entry.slotIndex == slot) found.emplace(entry.name, skin->name);
        if (!found.empty()) break;
    }
    if (found.empty()) Py_RETURN_NONE;
    if (!withSkin) {
        std::vector<std::string> names;
        for (const auto& [name, skin] : found) names.push_back(name);
        return textList(names);
    }
    PyObject* dict = PyDict_New();
    for (const auto& [name, skin] : found) setItem(dict, text(name), text(skin));
    return dict;
}

// A skin that is not found is an ordinary False result; only wrong arguments go to argumentError.
PyObject* setSkin(SpineAnimation& a, PyObject* args, PyObject*) {
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "s", &name)) return Python::argumentError("CSpineAnimation");
    return toPython(a.setSkin(name));
}

// --- CSpineAnimation: the extended node's structure (None or nothing on a plain node) ---

PyObject* bonesNamesDict(SpineAnimation& a) {
    // The data would exist for a plain animation too, but the extended check comes first, so a
    // plain node gives None. Keys are the bone indices as text, such as "0".
    const spine::spSkeletonData* data = dataOf(a);
    if (!extended(a) || !data || data->bones.empty()) Py_RETURN_NONE;
    PyObject* dict = PyDict_New();
    for (const auto& bone : data->bones) setItem(dict, text(std::to_string(bone->index)), text(bone->name));
    return dict;
}

PyObject* boneIndexByName(SpineAnimation& a, const std::string& name) {
    const spine::spSkeletonData* data = dataOf(a);
    // Both conditions have to hold before the search, since dataOf is null until a skeleton is
    // loaded. Any failure is folded into -1, which the next line turns into None.
    const int index = extended(a) && data ? spine::spSkeletonData_findBoneIndex(data, name.c_str()) : -1;
    return index < 0 ? Py_NewRef(Py_None) : toPython(index);
}

PyObject* boneByName(SpineAnimation& a, PyObject* args, PyObject* kwargs) {
    const char* name = nullptr;
    unsigned char cover = 1, disableCoverParam = 0;
    // The third flag is worded the opposite way to the engine's parameter, hence the comparison
    // with 0 below. GetBoneByName("hand") becomes getBoneByName("hand", true, true), and passing
    // disableCoverParam=True makes the last one false.
    if (!parseArgs(args, kwargs, "s|BB", {"name", "cover", "disableCoverParam"}, &name, &cover, &disableCoverParam))
        return nullptr;
    SpineAnimationExtend* node = extended(a);
    SpineBone* bone = node ? node->getBoneByName(name, cover != 0, disableCoverParam == 0) : nullptr;
    // The script should keep this wrapper as long as it needs the node: when the wrapper is
    // destroyed, deallocBone takes the bone's node out of the animation along with whatever hangs
    // on it.
    return bone ? boneObject(bone) : Py_NewRef(Py_None);
}

PyObject* ikByName(SpineAnimation& a, const std::string& name) {
    SpineAnimationExtend* node = extended(a);
    SpineIKConstraint* ik = node ? node->getIKConstraintByName(name) : nullptr;
    return ik ? ikObject(ik) : Py_NewRef(Py_None);
}

// A plain node and a skeleton without constraints both give None, so a script never sees an empty
// dict from here.
PyObject* ikDict(SpineAnimation& a) {
    SpineAnimationExtend* node = extended(a);
    if (!node) Py_RETURN_NONE;
    PyObject* dict = PyDict_New();
    for (const auto& [name, ik] : node->getIKConstraintMap()) setItem(dict, text(name), ikObject(ik));
    return noneIfEmpty(dict);
}

PyObject* attachment(SpineAnimation& a, PyObject* args, PyObject*) {
    const char* slot = nullptr;
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "ss", &slot, &name)) return Python::argumentError("SpineAnimation_GetAttachment");
    SpineAnimationExtend* node = extended(a);
    spine::AttachmentSprite* sprite = node ? node->getAttachment(slot, name) : nullptr;
    // The sprite goes out as its base class with the shader sprite type, so scripts get that
    // type's methods and not ones specific to attachments.
    return sprite ? toPython(found(static_cast<ShaderSprite*>(sprite), &CShaderSpriteType)) : Py_NewRef(Py_None);
}

// None means the animation is plain; an extended animation with nothing in the slot gives an empty
// list.
PyObject* attachmentsInSlot(SpineAnimation& a, const std::string& slot) {
    SpineAnimationExtend* node = extended(a);
    if (!node) Py_RETURN_NONE;
    PyObject* list = PyList_New(0);
    for (spine::AttachmentSprite* sprite : node->getAttachmentsInSlot(slot)) {
        PyObject* item = toPython(found(static_cast<ShaderSprite*>(sprite), &CShaderSpriteType));
        if (item) PyList_Append(list, item);
        Py_XDECREF(item);
    }
    return list;
}

// The arguments are parsed before the node's class is looked at, so a malformed call fails on a
// plain animation as well. With correct arguments a plain animation ignores the call. Radius and
// sample number fall back to 4 and 3.
PyObject* setBlur(SpineAnimation& a, PyObject* args, PyObject* kwargs) {
    unsigned char on = 0;
    float radius = 4, samples = 3;
    if (!parseArgs(args, kwargs, "B|ff", {"b", "blurRadius", "sampleNum"}, &on, &radius, &samples)) return nullptr;
    if (SpineAnimationExtend* node = extended(a)) node->setBlur(on != 0, radius, samples);
    Py_RETURN_NONE;
}

// Needs both coordinates by position, as no keywords are read. A bad call is reported, answers
// None and leaves the offset unchanged.
PyObject* setRootOffset(SpineAnimation& a, PyObject* args, PyObject*) {
    float x = 0, y = 0;
    if (!PyArg_ParseTuple(args, "ff", &x, &y)) {
        reportParseFailure("CSpineAnimation");
        Py_RETURN_NONE;
    }
    a.setRootOffset(x, y);
    Py_RETURN_NONE;
}

// The event is registered with the manager and not only on the node: the manager receives the
// node, the animation's name and the event itself.
PyObject* addExtEvent(SpineAnimation& a, PyObject* args, PyObject* kwargs) {
    const char* animation = nullptr;
    const char* name = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    const char* stringValue = "";
    unsigned char shouldUpdate = 0;
    if (!parseArgs(args, kwargs, "ssf|ifsB",
                   {"animationName", "eventName", "time", "intValue", "floatValue", "stringValue", "shouldUpdate"},
                   &animation, &name, &time, &intValue, &floatValue, &stringValue, &shouldUpdate))
        return nullptr;
    // The event is built by position, so this order has to follow the field order of
    // SpineExtEvent. Ownership passes to the manager with the unique_ptr, and nothing here may use
    // the event afterwards.
    SpineAnimationManager::getInstance()->addEvent(
        &a, animation, std::make_unique<spine::SpineExtEvent>(spine::SpineExtEvent{name, time, intValue, floatValue, stringValue}),
        shouldUpdate != 0);
    Py_RETURN_NONE;
}

// Joins the static loaders and the instance methods into one table and adds the Node set, so a
// script can treat an animation like any other node.
PyMethodDef* animationTable() {
    std::vector<PyMethodDef> own = loaderMethods();
    std::vector<PyMethodDef> rest = {
        A::raw<"InitWithFile", initLoaded<false>>(
            {"skeleton: str, atlas: str, scale: float = 1.0, enableCache: bool = False -> None",
             "Loads a skeleton file and its atlas into this animation"}),
        A::raw<"InitWithFileAsync", initLoaded<true>>(
            {"skeleton: str, atlas: str, scale: float = 1.0, callback: object = None, param: object = None, "
             "enableCache: bool = False -> None",
             "Loads the files in the background; callback(param) runs when loaded, never for a load that fails (its "
             "state is then 3)"}),
        A::raw<"InitFromSpriteFrame", initLoaded<false>>(
            {"skeleton: str, atlas: str, scale: float = 1.0, enableCache: bool = False -> None",
             "The same as InitWithFile (the animation's kind decides the rest)"}),
        A::raw<"InitFromSpriteFrameAsync", initLoaded<true>>(
            {"skeleton: str, atlas: str, scale: float = 1.0, callback: object = None, param: object = None, "
             "enableCache: bool = False -> None",
             "The same as InitWithFileAsync"}),
        A::raw<"SetAnimation", setAnimation>(
            {"trackIndex: int, name: str, loop: bool = True -> CSpineTrackEntry or None",
             "Plays the animation on the track at once, in place of the current one; for a name the skeleton "
             "lacks, None and an error line naming the skeleton file, the animations it has and the script line"}),
        A::raw<"AddAnimation", addAnimation>(
            {"trackIndex: int, name: str, loop: bool = True, delay: float = 0 -> CSpineTrackEntry or None",
             "Queues the animation on the track after its last entry; a name the skeleton lacks is logged as "
             "SetAnimation logs it"}),
        A::def<"CreateSpineTrackEntry", createTrackEntry>(
            {"name",
             "A new entry for the animation, on no track yet (for SetSpineTrackEntry or AddSpineTrackEntry)"}),
        A::def<"SetSpineTrackEntry", [](SpineAnimation& a, int track, Opt<SpineTrackEntry*> e) { a.setSpineTrackEntry(track, e.value); }>(
            {"trackIndex, entry",
             "Makes a prepared entry the track's current one"}),
        A::def<"AddSpineTrackEntry", [](SpineAnimation& a, int track, Opt<SpineTrackEntry*> e) { a.addSpineTrackEntry(track, e.value); }>(
            {"trackIndex, entry",
             "Queues a prepared entry after the track's last one"}),
        A::def<"ClearTrack", [](SpineAnimation& a, int track) { a.clearTrack(track); }>(
            {"trackIndex",
             "Stops and empties one track"}),
        A::def<"ClearTracks", [](SpineAnimation& a) { a.clearTracks(); }>({nullptr, "Stops and empties every track"}),
        A::def<"SetStartListener", setListener<SpineAnimation::kStart>>(
            {"listener",
             "Calls listener(trackIndex) when an animation starts (None removes it)"}),
        A::def<"SetInterruptListener", setListener<SpineAnimation::kInterrupt>>(
            {"listener",
             "Calls listener(trackIndex) when an animation is interrupted"}),
        A::def<"SetEndListener", setListener<SpineAnimation::kEnd>>(
            {"listener",
             "Calls listener(trackIndex) when an animation ends"}),
        A::def<"SetCompleteListener", setListener<SpineAnimation::kComplete>>(
            {"listener",
             "Calls listener(trackIndex, loopCount) each time an animation completes a loop"}),
        A::def<"SetEventListener", setListener<SpineAnimation::kEvent>>(
            {"listener",
             "Calls listener(trackIndex, name, intValue, floatValue, stringValue) on a user event"}),
        A::def<"SetEventWithTimeListener", setListener<SpineAnimation::kEventWithTime>>(
            {"listener",
             "As SetEventListener, with the event's time as a sixth argument (shares its slot)"}),
        A::raw<"SetMix", setMix>(
            {"fromAnimaiton: str = None, toAnimation: str = None, duration: float = 0 -> None",
             "Sets the blend time from one animation to another (both names are needed)"}),
        A::def<"SetTrackStartListener", setTrackListener<SpineAnimation::kStart>>(
            {"entry, listener",
             "Calls listener(trackIndex) when that entry starts"}),
        A::def<"SetTrackInterruptListener", setTrackListener<SpineAnimation::kInterrupt>>(
            {"entry, listener",
             "Calls listener(trackIndex) when that entry is interrupted"}),
        A::def<"SetTrackEndListener", setTrackListener<SpineAnimation::kEnd>>(
            {"entry, listener",
             "Calls listener(trackIndex) when that entry ends"}),
        A::def<"SetTrackCompleteListener", setTrackListener<SpineAnimation::kComplete>>(
            {"entry, listener",
             "Calls listener(trackIndex, loopCount) when that entry completes a loop"}),
        A::def<"SetTrackEventListener", setTrackListener<SpineAnimation::kEvent>>(
            {"entry, listener",
             "Calls listener(trackIndex, name, intValue, floatValue, stringValue) on that entry's user events"}),
        A::def<"GetSkinNames", skinNames>({nullptr, "The skin names (a list), or None"}),
        A::raw<"SetSkin", setSkin>({"name: str -> bool", "Switches to the skin; whether it was found"}),
        A::def<"SetTimeScale", [](SpineAnimation& a, float scale) { a.setTimeScale(scale); }>(
            {"scale",
             "Sets the playing speed (1 is normal)"}),
        A::def<"GetTimeScale", [](SpineAnimation& a) { return Py_BuildValue("(f)", a.getTimeScale()); }>(
            {nullptr,
             "The playing speed, as a one-element tuple"}),
        A::def<"SetFPS", [](SpineAnimation& a, float fps) { a.setFPS(fps); }>(
            {"fps",
             "Sets how many steps per second the animation advances (30 unless set)"}),
        A::def<"GetFPS", [](SpineAnimation& a) { return a.getFPS(); }>({nullptr, "The steps per second"}),
        A::def<"GetSkeletonSize", skeletonSize>(
            {nullptr,
             "The skeleton's (width, height) from its data, (0, 0) when unknown"}),
        A::def<"GetAnimationNames", animationNames>({nullptr, "The animation names (a list), or None"}),
        A::def<"GetRunningTrackEntryAnimationNames", chainNames>(
            {"trackIndex",
             "The names of the track's current and queued animations, or None"}),
        A::def<"GetRunningTrackEntryAnimations", chainEntries>(
            {"trackIndex",
             "The track's current and queued entries (a list)"}),
        A::raw<"GetRunningAnimation", runningAnimation>(
            {"trackIndex: int = -1 -> dict or list or None",
             "The current animation's name on the track (a list), or {track: name} for every track with -1"}),
        A::def<"GetTrackEntryAnimationDurationByName", durationOnTrack>(
            {"trackIndex, name",
             "The duration of the named animation on the track's chain, or None"}),
        A::raw<"GotoPlay", [](SpineAnimation& a, PyObject* args, PyObject*) { return gotoTime(a, args, true); }>(
            {"time: float -> None",
             "Advances the animation by time seconds and keeps playing"}),
        A::raw<"GotoPause", [](SpineAnimation& a, PyObject* args, PyObject*) { return gotoTime(a, args, false); }>(
            {"time: float -> None",
             "Advances the animation by time seconds and pauses it"}),
        A::def<"EnableForceUpdate", [](SpineAnimation& a, bool on) { a.setForceUpdate(on); }>(
            {"enabled",
             "Advances by the whole elapsed time each frame instead of whole steps"}),
        A::def<"IsForceUpdate", [](SpineAnimation& a) { return PyBool_FromLong(a.isForceUpdate()); }>(
            {nullptr,
             "Whether force update is on"}),
        A::def<"GetCurrentTimeDict", currentTimeDict>(
            {nullptr,
             "{track as text: current time} for every playing track, or None"}),
        A::def<"GetCurrentTimeOnTrackIndex", currentTimeOnTrack>(
            {"trackIndex",
             "The current time on the track, or None"}),
        A::raw<"GetAnimationDurationDict", durations>(
            {"name: str = None -> float or dict or None",
             "The named animation's duration, or {name: duration} for all"}),
        A::def<"SetForward", [](SpineAnimation& a, bool on) { a.setForward(on); }>(
            {"forward",
             "Plays forward (True) or backward"}),
        A::def<"GetBonesNamesDict", bonesNamesDict>(
            {nullptr,
             "{index as text: bone name} of an extended animation, or None"}),
        A::def<"GetBoneIndexByName", boneIndexByName>({"name", "The bone's index, or None"}),
        A::raw<"GetBoneByName", boneByName>(
            {"name: str, cover: bool = True, disableCoverParam: bool = False -> CSpineBone or None",
             "A node that follows the bone, to attach nodes to (extended animations)"}),
        A::def<"IsGrey", [](SpineAnimation& a) { return extended(a) && extended(a)->isGrey(); }>(
            {nullptr,
             "Whether the animation is drawn grey"}),
        A::def<"SetGrey", [](SpineAnimation& a, bool on) {
            if (SpineAnimationExtend* node = extended(a)) node->setGrey(on);
        }>({"grey", "Draws the animation grey (extended animations)"}),
        A::raw<"SetBlur", setBlur>(
            {"b: bool, blurRadius: float = 4, sampleNum: float = 3 -> None",
             "Blurs the animation (extended animations)"}),
        A::def<"GetCurrentSkinName", currentSkinName>({nullptr, "The current skin's name, or None"}),
        A::raw<"GetSlotsTuple", slotsTuple>(
            {"targetBoneName: str = '' -> tuple or None",
             "The slot names, or only those on the bone"}),
        A::raw<"GetPlaceholdersOnSlot", placeholders>(
            {"slotName: str, hasSkinInfo: bool = False -> list or dict or None",
             "The attachment names of the slot, or {name: skin} with hasSkinInfo"}),
        A::def<"ReplaceAttachment", [](SpineAnimation& a, const std::string& slot, const std::string& name, const std::string& frame) {
            if (SpineAnimationExtend* node = extended(a)) node->replaceAttachment(slot, name, frame);
        }>({"slot, name, frame", "Draws the attachment with a sprite frame instead (extended animations)"}),
        A::def<"EnableSetupToFirstFramePose", [](SpineAnimation& a, bool on) { a.setSetupToFirstFramePose(on); }>(
            {"enabled",
             "Holds the setup pose until the animation's time starts"}),
        A::raw<"GetAttachment", attachment>(
            {"slot: str, name: str -> CShaderSprite or None",
             "The sprite drawing an attachment (extended animations)"}),
        A::def<"GetAttachmentsInSlot", attachmentsInSlot>(
            {"slot",
             "The sprites of a slot's attachments (a list), or None"}),
        A::def<"GetRootOffset", [](SpineAnimation& a) { return a.getRootOffset(); }>(
            {nullptr,
             "The (x, y) offset of the root bone"}),
        A::raw<"SetRootOffset", setRootOffset>({"x: float, y: float -> None", "Moves the root bone by (x, y)"}),
        A::def<"GetIKConstraintByName", ikByName>({"name", "The IK constraint with the name, or None"}),
        A::def<"GetIKConstraintDict", ikDict>({nullptr, "{name: IK constraint}, or None"}),
        A::def<"EnableRenderAttachmentSlave", [](SpineAnimation& a, bool on) {
            if (SpineAnimationExtend* node = extended(a)) node->enableRenderAttachmentSlave(on);
        }>({"enabled", "Draws the attachments' attached nodes too (extended animations)"}),
        A::def<"GetSpineHash", [](SpineAnimation& a) { return a.getSpineHash(); }>(
            {nullptr,
             "The skeleton data's hash (\"\" without skeleton)"}),
        A::raw<"AddExtEvent", addExtEvent>(
            {"animationName: str, eventName: str, time: float, intValue: int = 0, floatValue: float = 0, stringValue: "
             "str = '', shouldUpdate: bool = False -> None",
             "Adds a user event to an animation at time"}),
    };
    // The loaders stay in front of the other rows, and the shared Node methods are supplied
    // separately in the call below.
    own.insert(own.end(), rest.begin(), rest.end());
    return buildTable(std::move(own), {nodeSet()});
}

// --- CSpineTrackEntry ---

PyObject* setEntryLoop(SpineTrackEntry& e, PyObject* flag) {
    // Only a real bool changes the setting. 1, 0 and None are ignored without an error, so a
    // script that passes 1 sees no effect. Comparing with Py_True is sound because True is a
    // single object in Python.
    if (PyBool_Check(flag)) e.setLoop(flag == Py_True);
    Py_RETURN_NONE;
}

PyMethodDef* trackEntryTable() {
    return buildTable(
        {
            E::def<"GetLoop", [](SpineTrackEntry& e) { return PyBool_FromLong(e.getLoop()); }>(
                {nullptr,
                 "Whether the entry loops"}),
            E::def<"SetLoop", setEntryLoop>(
                {"loop",
                 "Sets whether the entry loops (a bool; other values are ignored)"}),
            E::def<"GetDelay", [](SpineTrackEntry& e) { return e.getDelay(); }>(
                {nullptr,
                 "The delay before the entry starts"}),
            E::def<"SetDelay", [](SpineTrackEntry& e, float v) { e.setDelay(v); }>(
                {"seconds",
                 "Sets the delay before the entry starts"}),
            E::def<"GetTime", [](SpineTrackEntry& e) { return e.getTime(); }>({nullptr, "The entry's track time"}),
            E::def<"SetTime", [](SpineTrackEntry& e, float v) { e.setTime(v); }>(
                {"seconds",
                 "Sets the entry's track time"}),
            E::def<"GetLastTime", [](SpineTrackEntry& e) { return e.getLastTime(); }>(
                {nullptr,
                 "The track time of the last update"}),
            E::def<"SetLastTime", [](SpineTrackEntry& e, float v) { e.setLastTime(v); }>(
                {"seconds",
                 "Sets the track time of the last update"}),
            E::def<"GetEndTime", [](SpineTrackEntry& e) { return e.getEndTime(); }>(
                {nullptr,
                 "The time the entry ends"}),
            E::def<"SetEndTime", [](SpineTrackEntry& e, float v) { e.setEndTime(v); }>(
                {"seconds",
                 "Sets the time the entry ends"}),
            E::def<"GetTimeScale", [](SpineTrackEntry& e) { return e.getTimeScale(); }>(
                {nullptr,
                 "The entry's playing speed"}),
            E::def<"SetTimeScale", [](SpineTrackEntry& e, float v) { e.setTimeScale(v); }>(
                {"scale",
                 "Sets the entry's playing speed"}),
            E::def<"GetAlpha", [](SpineTrackEntry& e) { return e.getAlpha(); }, "Alpha">(
                {nullptr,
                 "The entry's mix weight, 0 to 1"}),
            E::def<"SetAlpha", [](SpineTrackEntry& e, float v) { e.setAlpha(v); }>(
                {"alpha",
                 "Sets the entry's mix weight, 0 to 1"}),
            E::def<"GetTrackIndex", [](SpineTrackEntry& e) { return e.getTrackIndex(); }>(
                {nullptr,
                 "The entry's track"}),
            E::def<"Clear", [](SpineTrackEntry& e) { e.clear(); }>({nullptr, "Empties the entry"}),
        },
        {baseSet()});
}

// --- CSpineBone ---

void setCoverStatus(SpineBone& bone, PyObject* args, PyObject* kwargs, PyObject** result) {
    // A failed parse leaves result null and the bone untouched, which the table's function passes
    // on as a Python failure. immediate defaults to 1, so the change is made before the call
    // returns unless the script asks otherwise.
    unsigned char status = 0, immediate = 1;
    if (!parseArgs(args, kwargs, "B|B", {"status", "immediate"}, &status, &immediate)) {
        *result = nullptr;
        return;
    }
    if (immediate) {
        // This path needs no extra retain, since the bone is used only while the script's call is
        // running.
        bone.setCoverStatus(status != 0);
    } else {
        // The queued change holds the node until it has run.
        bone.retain();
        // Capturing the reference binds to the bone object itself, not to this function's
        // parameter, so it stays usable after the return as long as the retain above holds. status
        // is copied because it is a local. The release has to come last, as it may destroy the
        // bone.
        Director::getInstance()->getScheduler()->performFunctionInGameThread([&bone, status] {
            bone.setCoverStatus(status != 0);
            bone.release();
        });
    }
    *result = Py_NewRef(Py_None);
}

// The names come as a tuple, like those of GetSlotsTuple, and a bone without slots gives None.
PyObject* attachedSlots(SpineBone& bone) {
    const std::vector<std::string> names = bone.getAttachedSlotNames();
    return names.empty() ? Py_NewRef(Py_None) : textList(names, true);
}

PyMethodDef* boneTable() {
    return buildTable(
        {
            B::def<"GetBoneName", [](SpineBone& b) { return b.getBoneName(); }>({nullptr, "The bone's name"}),
            B::def<"GetBoneIndex", [](SpineBone& b) { return b.getBoneIndex(); }>({nullptr, "The bone's index"}),
            B::def<"GetCoverStatus", [](SpineBone& b) { return b.getCoverStatus(); }>(
                {nullptr,
                 "Whether the bone's node overrides the bone"}),
            B::raw<"SetCoverStatus", [](SpineBone& b, PyObject* args, PyObject* kwargs) {
                // Turns the out-parameter form of setCoverStatus into the returned pointer a table
                // row needs. It starts as null so that it reads as a failure until a result is
                // written.
                PyObject* result = nullptr;
                setCoverStatus(b, args, kwargs, &result);
                return result;
            }>(
                {"status: bool, immediate: bool = True -> None",
                 "Whether the bone's node overrides the bone (at the next frame unless immediate)"}),
            B::def<"EnableCoverParam", [](SpineBone& b, bool on) { b.setCoverParam(on); }>(
                {"enabled",
                 "Whether cover also takes the node's other parameters"}),
            B::def<"IsEnableCoverParam", [](SpineBone& b) { return b.isCoverParamEnabled(); }>(
                {nullptr,
                 "Whether cover takes the node's other parameters"}),
            B::def<"GetAttachedSlotsTuple", attachedSlots>({nullptr, "The names of the slots on the bone, or None"}),
            B::def<"GetBoneLength", [](SpineBone& b) { return b.getBoneLength(); }>({nullptr, "The bone's length"}),
            // The Node set's transform queries answer the bone's world transform, not the
            // node's fields: these come first, so they take the names.
            B::def<"GetPos", [](SpineBone& b) { return b.getBonePosition(); }, "getPosition">(
                {nullptr,
                 "The bone's (x, y) position"}),
            B::raw<"GetScale", [](SpineBone& b, PyObject* args, PyObject* kwargs) {
                return scaleResult(b.getBoneScale(), args, kwargs);
            }>({"withZ: bool = False -> (float, float)", "The bone's (x, y) scale, or (x, y, z) with withZ"}),
            B::def<"GetRotation", [](SpineBone& b) { return b.getBoneRotation(); }, "getRotation">(
                {nullptr,
                 "The bone's rotation in degrees"}),
            B::def<"GetRotation3D", [](SpineBone& b) { return b.getBoneRotation3D(); }, "getRotation3D">(
                {nullptr,
                 "The bone's rotation about each axis"}),
        },
        {nodeSet()});
}

// Dropping the script's bone node removes it (and what the script attached to it).
void deallocBone(PyObject* self) {
    // A wrapper may have no engine object behind it, for instance one made by calling CSpineBone()
    // directly; then only the Python side is freed.
    if (auto* bone = engineObject<SpineBone>(self)) {
        // The steps below can drop the last engine reference to the bone. Holding one here keeps
        // it alive for the calls that follow, and the matching release may then destroy it.
        bone->retain();
        // The owner is told first, while the parent link needed to find it still exists. A parent
        // of another class, or no parent at all, makes the cast null and skips this step.
        if (auto* owner = dynamic_cast<SpineAnimationExtend*>(bone->getParent())) owner->removeBoneNode(bone->getBoneIndex());
        bone->removeFromParent();
        bone->release();
    }
    // Runs last because it frees the wrapper from which the engine object was read.
    Python::PyRefObject_dealloc(self);
}

// --- CSpineIKConstraint ---

PyObject* bendDirection(SpineIKConstraint& ik) {
    // Maps 1 to True and -1 to False. Any other value gives None, so a script should compare the
    // result with False explicitly and not just test whether it is true.
    const int direction = ik.getBendDirection();
    if (direction == 1) Py_RETURN_TRUE;
    if (direction == -1) Py_RETURN_FALSE;
    Py_RETURN_NONE;
}

void setBendDirection(SpineIKConstraint& ik, PyObject* flag) {
    // The reverse of bendDirection: True becomes 1 and False becomes -1. Numbers are ignored, so
    // passing -1 from a script does not set a negative direction.
    if (PyBool_Check(flag)) ik.setBendDirection(flag == Py_True ? 1 : -1);
}

// The keys are integer bone indices, while GetBonesNamesDict on the animation uses indices as
// text. A script that combines the two dicts has to convert one of them.
PyObject* constrainedBones(SpineIKConstraint& ik) {
    PyObject* dict = PyDict_New();
    for (SpineBone* bone : ik.getConstrainedBones()) setItem(dict, PyLong_FromLong(bone->getBoneIndex()), text(bone->getBoneName()));
    return dict;
}

// One body serves six table rows: two flag bits, each with set, clear and test. The action is a
// template argument, so each row is a plain function without script arguments.
template <std::uint8_t Bit, int Action>  // 0 set, 1 clear, 2 test
PyObject* targetFlag(SpineIKConstraint& ik) {
    SpineConstraintBone* target = ik.getTargetBone();
    if constexpr (Action == 2) return PyBool_FromLong(target && (target->constraintFlags & Bit));
    // Only the chosen bit changes, so the setup pose and animation flags can be switched
    // independently. With flags of 3 and a Bit of 2, clearing leaves 1 and setting again gives 3.
    // Without a target bone the set and clear forms do nothing, and the test above gives False.
    if (target) target->constraintFlags = Action == 0 ? (target->constraintFlags | Bit) : (target->constraintFlags & ~Bit);
    Py_RETURN_NONE;
}

PyMethodDef* ikTable() {
    using CB = SpineConstraintBone;
    return buildTable(
        {
            K::def<"GetName", [](SpineIKConstraint& ik) { return ik.getName(); }>({nullptr, "The constraint's name"}),
            K::def<"GetBlendDirection", bendDirection>({nullptr, "True or False for the bend direction, or None"}),
            K::def<"SetBlendDirection", setBendDirection>(
                {"positive",
                 "Sets the bend direction (a bool; other values are ignored)"}),
            K::def<"GetIKFKMix", [](SpineIKConstraint& ik) { return ik.getMix(); }>(
                {nullptr,
                 "The mix between IK and the bones' own pose, 0 to 1"}),
            K::def<"SetIKFKMix", [](SpineIKConstraint& ik, float mix) { ik.setMix(mix); }>(
                {"mix",
                 "Sets the mix between IK and the bones' own pose, 0 to 1"}),
            K::def<"GetBonesCount", [](SpineIKConstraint& ik) { return ik.getBonesCount(); }>(
                {nullptr,
                 "The number of constrained bones"}),
            K::def<"GetBonesNamesDict", constrainedBones>(
                {nullptr,
                 "{bone index: bone name} of the constrained bones"}),
            K::def<"GetTarget", [](SpineIKConstraint& ik) {
                // The target goes out as a CSpineBone, so deallocBone also runs for this wrapper
                // when the script lets go of it.
                SpineBone* target = ik.getTargetBone();
                return target ? boneObject(target) : Py_NewRef(Py_None);
            }>({nullptr, "The target bone, or None"}),
            K::def<"EnableTPos", targetFlag<CB::kSetupPose, 0>>({nullptr, "Moving the target node changes the bone's setup pose"}),
            K::def<"DisableTPos", targetFlag<CB::kSetupPose, 1>>(
                {nullptr,
                 "Moving the target node no longer changes the bone's setup pose"}),
            K::def<"TestTPos", targetFlag<CB::kSetupPose, 2>>(
                {nullptr,
                 "Whether moving the target node changes the bone's setup pose"}),
            K::def<"EnableAnimation", targetFlag<CB::kAnimation, 0>>(
                {nullptr,
                 "Moving the target node changes the bone's current pose"}),
            K::def<"DisableAnimation", targetFlag<CB::kAnimation, 1>>(
                {nullptr,
                 "Moving the target node no longer changes the bone's current pose"}),
            K::def<"TestAnimation", targetFlag<CB::kAnimation, 2>>(
                {nullptr,
                 "Whether moving the target node changes the bone's current pose"}),
        },
        {baseSet()});
}

}  // namespace

// Completes the type objects declared at the top, each with its method table, initialiser and help
// text. The manager and the animation can be constructed from a script; the other three use
// emptyInit, so useful objects of those types come only from an animation's methods.
void defineSpineTypes() {
    defineType(g_manager, "CSpineAnimationManager",
               buildTable(
                   {
                       M::statik<"GetInstance", getInstance>(
                           {"-> CSpineAnimationManager or None",
                            "The one manager of Spine data"}),
                       M::statik<"DestroyInstance", destroyInstance>(
                           {"-> None",
                            "Drops the cached skeleton and atlas data no animation uses"}),
                       M::def<"GetSpineVersion", [](SpineAnimationManager& m, const std::string& f) { return versionOrHash(m, f, false); }>(
                           {"skeleton",
                            "The Spine version written in a skeleton file (\"\" when none)"}),
                       M::def<"GetSpineHash", [](SpineAnimationManager& m, const std::string& f) { return versionOrHash(m, f, true); }>(
                           {"skeleton",
                            "The hash written in a skeleton file (\"\" when none)"}),
                       M::statik<"CreateWithFile", createLoaded<false, SpineAnimation::kPlain>>(
                           {"skeleton: str, atlas: str, scale: float = 1.0, enableCache: bool = False -> "
                            "CSpineAnimation or None",
                            "Makes an animation from a skeleton file (.skel or .json) and its atlas, loaded at once"}),
                       M::statik<"CreateFromSpriteFrame", createLoaded<false, SpineAnimation::kExtended>>(
                           {"skeleton: str, atlas: str, scale: float = 1.0, enableCache: bool = False -> "
                            "CSpineAnimation or None",
                            "Makes an extended animation (bones, attachments, grey and blur) loaded at once"}),
                       M::statik<"CreateWithFileAsync", createLoaded<true, SpineAnimation::kPlain>>(
                           {"skeleton: str, atlas: str, scale: float = 1.0, callback: object = None, param: object = "
                            "None, enableCache: bool = False -> CSpineAnimation or None",
                            "Makes an animation at once and loads its files in the background; callback(param) runs "
                            "when loaded"}),
                       M::statik<"CreateFromSpriteFrameAsync", createLoaded<true, SpineAnimation::kExtended>>(
                           {"skeleton: str, atlas: str, scale: float = 1.0, callback: object = None, param: object = "
                            "None, enableCache: bool = False -> CSpineAnimation or None",
                            "Makes an extended animation at once and loads its files in the background"}),
                       M::def<"RemoveUnused", [](SpineAnimationManager&) { Director::getInstance()->requestRemoveUnused(3); }>(
                           {nullptr,
                            "Drops unused frames, textures and Spine data at the end of the frame"}),
                       M::def<"PrintCache", [](SpineAnimationManager& m) { m.printCache(); }>(
                           {nullptr,
                            "Logs the cached skeleton data"}),
                   },
                   {baseSet()}),
               initManager, false, true,
               "CSpineAnimationManager.GetInstance()\nLoads Spine skeletons and their atlases into "
               "CSpineAnimation nodes");
    defineType(g_animation, "CSpineAnimation", animationTable(), initWith<createAnimation>, false, true,
               "CSpineAnimation(SpineMode: int = 0)\nA Spine skeleton's node, empty until InitWithFile loads a "
               "skeleton and its atlas into it (or use CSpineAnimationManager.GetInstance().CreateWithFile); "
               "SpineMode 0 (a script subclass's default) is the extended animation, whose attachments take the "
               "sprite frame named after their region with \".png\" when the frame cache has one and the region "
               "on its atlas page otherwise, 1 the plain animation, drawn from the atlas pages");
    defineType(g_trackEntry, "CSpineTrackEntry", trackEntryTable(), emptyInit, false, true,
               "animation.SetAnimation(trackIndex, name)\nAn animation playing on a track of a "
               "CSpineAnimation, as its SetAnimation and AddAnimation answer; CSpineTrackEntry() makes none");
    // The base type has to be in place before defineType sets the type up, since Python works out
    // inheritance at that point. It makes a bone's wrapper count as a node, so it can be passed
    // where a node is expected.
    g_bone.tp_base = &CNodeType;
    defineType(g_bone, "CSpineBone", boneTable(), emptyInit, false, true,
               "animation.GetBoneByName(name)\nA bone of a CSpineAnimation's skeleton; CSpineBone() makes none");
    // Assigned after defineType so that this destructor is the one left in place. Without it,
    // dropping a bone's wrapper would free the Python object but skip the removal of the bone's
    // node from its animation.
    g_bone.tp_dealloc = deallocBone;
    defineType(g_ik, "CSpineIKConstraint", ikTable(), emptyInit, false, true,
               "animation.GetIKConstraintByName(name)\nAn IK constraint of a CSpineAnimation's skeleton; "
               "CSpineIKConstraint() makes none");
}

}  // namespace engine::bindings
