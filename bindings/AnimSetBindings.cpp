/*
 * Gives scripts the animation set types, a sprite and a delay action that go with them, and
 * class-level functions for the file cache, load limits, configuration object and debugging. Most
 * raw methods parse their arguments, hand a failure to reportParseFailure and answer None or False
 * instead of raising, then forward to the native object. RegisterAnimSetPyTypes has
 * defineAnimSetTypes fill the static type objects once and then adds them to the C_publicEx
 * module. The cache, the limits and the configuration object are reached through the extension
 * namespace and belong to no single set, so a change affects the whole process.
 */
#include "bindings/AnimSetBindings.h"

#include "effects/Effect3D.h"
#include "sprite3d/Sprite3D.h"

#include <cstring>
#include <memory>
#include <set>

#include "animset/AnimFileCache.h"
#include "animsetnode/AnimPicture.h"
#include "animsetnode/AnimSet.h"
#include "animsetnode/AnimSetConfig.h"
#include "animsetnode/AnimSprites.h"
#include "animsetnode/MultiAnimSet.h"
#include "animsetnode/OneAnim.h"
#include "animsetnode/PyDelayTime.h"
#include "bindings/ActionBindings.h"
#include "bindings/CollectedCallables.h"
#include "bindings/NodeBindings.h"
#include "engine/2d/ClippingNode.h"
#include "engine/2d/ScissorNode.h"
#include "engine/2d/SpriteFrameCache.h"
#include "particles2d/ParticleSystem.h"
#include "script/PythonError.h"
#include "spinenode/SpineAnimation.h"
#include "spritex/AdvanceSprite.h"

namespace engine::bindings {

using extension::CAniSprite;
using extension::CAnimSet;
using extension::CMultiAnimSet;
using extension::COneAnim;

// Declared outside the anonymous namespace, so other files can refer to this type; the three below
// are visible in this file only.
PyTypeObject CAnimSetType = blankTypeObject("CAnimSet", 0);

namespace {

// The type's own name is CCMultiAnimSet, while the module attribute scripts import is
// CMultiAnimSet. The same holds for CCAniSprite and CAniSprite, so a type name printed by Python
// differs from the name used in scripts.
PyTypeObject g_multiAnimSet = blankTypeObject("CCMultiAnimSet", 0);
PyTypeObject g_aniSprite = blankTypeObject("CCAniSprite", 0);
PyTypeObject g_pyDelayTime = blankTypeObject("CPyDelayTime", 0);

using S = Methods<CAnimSet, "CAnimSet">;

// Returns a new list the caller owns, or null with the exception set when the list cannot be
// allocated; put relies on being able to receive that null.
PyObject* listOf(const std::vector<std::string>& texts) {
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(texts.size()));
    // PyList_SET_ITEM takes over the reference toPython returns, so nothing is released here. It
    // does not release an old item either, which is why it may only fill the empty slots of a list
    // just created.
    for (std::size_t i = 0; list && i < texts.size(); ++i) PyList_SET_ITEM(list, i, toPython(texts[i]));
    return list;
}

// The flags of the load methods: the number, then the two switches only when given by keyword.
bool keywordGiven(PyObject* kwargs, const char* name) { return kwargs && PyDict_GetItemString(kwargs, name); }
// createAct works in reverse because its bit means no actions: createAct=False sets kAnimNoActions
// and True clears it. The keyword test matters because both switches have defaults: applying the
// default True for createAct would wipe a kAnimNoActions bit the caller passed in extParams. With
// extParams 0 and only bShader=True given, the result is just kAnimShaderSprites.
std::uint32_t loadFlags(unsigned flags, bool createAct, bool shader, PyObject* kwargs) {
    if (keywordGiven(kwargs, "createAct")) flags = createAct ? flags & ~extension::kAnimNoActions : flags | extension::kAnimNoActions;
    if (keywordGiven(kwargs, "bShader")) flags = shader ? flags | extension::kAnimShaderSprites : flags & ~extension::kAnimShaderSprites;
    return flags;
}

PyObject* initWithFile(CAnimSet& set, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    unsigned flags = 0;
    bool createAct = true, shader = false;
    if (!parseArgs(args, kwargs, "s|Ibb", {"", "extParams", "createAct", "bShader"}, &path, &flags, &createAct, &shader)) {
        reportParseFailure("InitWithFile");
        // Bad arguments answer False, the same as a file that fails to load, so a script needs to
        // test only one result.
        return toPython(false);
    }
    return toPython(set.initWithFile(path, loadFlags(flags, createAct, shader, kwargs)));
}

PyObject* parseAnim(CAnimSet& set, PyObject* args, PyObject* kwargs) {
    const char* text = nullptr;
    unsigned position = 0, flags = 0;
    bool createAct = true, shader = false;
    if (!parseArgs(args, kwargs, "sI|Ibb", {"", "", "extParams", "createAct", "bShader"}, &text, &position, &flags,
                   &createAct, &shader)) {
        reportParseFailure("ParseAnim");
        Py_RETURN_NONE;
    }
    // parseAnimations gets a local of the type it works with. The script receives None, so it
    // learns nothing about how far the reading went.
    std::size_t at = position;
    set.parseAnimations(text, at, loadFlags(flags, createAct, shader, kwargs));
    Py_RETURN_NONE;
}

// State methods: a name or an index, then the loop flag.
template <class Key, void (CAnimSet::*Play)(Key, bool), Text Name>
PyObject* playKeyed(CAnimSet& set, PyObject* args, PyObject* kwargs) {
    // One body serves the five methods that play or queue a state. Key selects the branch at
    // compile time: int reads an index, and the other reads text that is converted to a
    // std::string for Play. Name only labels the reports, so it should match the name in the
    // method table.
    bool loop = false;
    if constexpr (std::is_same_v<Key, int>) {
        int index = 0;
        if (!parseArgs(args, kwargs, "i|b", {"", "bIsLoop"}, &index, &loop)) {
            reportParseFailure(Name.value);
            Py_RETURN_NONE;
        }
        (set.*Play)(index, loop);
    } else {
        const char* state = nullptr;
        if (!parseArgs(args, kwargs, "s|b", {"", "bIsLoop"}, &state, &loop)) {
            reportParseFailure(Name.value);
            Py_RETURN_NONE;
        }
        // This comes before the play call and does not replace it: Play runs with the given name
        // whatever the report finds. The index branch has no such check.
        set.reportMissingState(Name.value, state);
        (set.*Play)(state, loop);
    }
    Py_RETURN_NONE;
}

PyObject* playAnim(CAnimSet& set, PyObject* args, PyObject* kwargs) {
    bool overSet = false, loop = false;
    if (!parseArgs(args, kwargs, "|bb", {"bOverSet", "bIsLoop"}, &overSet, &loop)) {
        reportParseFailure("PlayAnim");
        Py_RETURN_NONE;
    }
    set.playAnim(overSet, loop);
    Py_RETURN_NONE;
}

// The arguments are ignored, so a call with extra ones still stops the animations instead of
// raising an error.
PyObject* stopAnim(CAnimSet& set, PyObject*, PyObject*) {
    set.stopAnim();
    Py_RETURN_NONE;
}

// The argument tuple is passed on whole and unparsed, with the callable first and its extra
// arguments after it. SetKeyFrameCb(f, 7) hands over (f, 7), which leads to f(name, 7) at a key
// frame. Keyword arguments are dropped.
template <void (CAnimSet::*Set)(PyObject*)>
PyObject* setCallback(CAnimSet& set, PyObject* args, PyObject*) {
    (set.*Set)(args);
    Py_RETURN_NONE;
}

PyObject* setBlur(CAnimSet& set, PyObject* args, PyObject* kwargs) {
    bool enable = false;
    float radius = 4.0f, samples = 3.0f;
    if (!parseArgs(args, kwargs, "b|ff", {"", "blurRadius", "sampleNum"}, &enable, &radius, &samples)) {
        reportParseFailure("SetBlur");
        Py_RETURN_NONE;
    }
    // Radius and sample count are passed on even when enable is false, so SetBlur(False) sends 4.0
    // and 3.0 along with it.
    set.setBlur(enable, radius, samples);
    Py_RETURN_NONE;
}

PyObject* setHSL(CAnimSet& set, PyObject* args, PyObject* kwargs) {
    // enable is read as a small number, not a bool, and any value other than 0 turns the shift on.
    // setSimplePal reads its switch in the same way.
    unsigned char enable = 0;
    int h = 0, s = 0, l = 0;
    if (!parseArgs(args, kwargs, "B|iii", {"", "h", "s", "l"}, &enable, &h, &s, &l)) {
        reportParseFailure("SetHSL");
        Py_RETURN_NONE;
    }
    set.setHSL(enable != 0, h, s, l);
    Py_RETURN_NONE;
}

// The nine numbers are required even when enable is 0, because the tuple is checked before the
// switch is used.
PyObject* setSimplePal(CAnimSet& set, PyObject* args, PyObject* kwargs) {
    unsigned char enable = 0;
    PyObject* values = nullptr;
    if (!parseArgs(args, kwargs, "B|O", {"", "pyTuple"}, &enable, &values) || !values) {
        reportParseFailure("SetSimplePal");
        Py_RETURN_NONE;
    }
    // PyArg_ParseTuple accepts only a real tuple, so a list is converted first. The other branch
    // takes an extra reference with Py_NewRef so that the PyRef owns one in both cases; without
    // it, the caller's object would be released once too often.
    Python::PyRef tuple = Python::PyRef::steal(PyList_Check(values) ? PyList_AsTuple(values) : Py_NewRef(values));
    std::array<int, 9> v{};
    if (!tuple || !PyTuple_Check(tuple.get()) ||
        !PyArg_ParseTuple(tuple.get(), "iiiiiiiii", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8])) {
        // A value that is neither list nor tuple fails PyTuple_Check, which sets no exception, so
        // one is made here to give reportParseFailure something to describe. A wrong count or item
        // type already has an exception from PyArg_ParseTuple, and that one is kept.
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "SetSimplePal: a tuple of nine integers");
        reportParseFailure("SetSimplePal");
        Py_RETURN_NONE;
    }
    std::array<float, 9> scaled{};
    // Brings the script's 0 to 255 scale to fractions: 255 becomes 1.0, 51 becomes 0.2 and 0 stays
    // 0.
    for (std::size_t i = 0; i < 9; ++i) scaled[i] = static_cast<float>(v[i]) / 255.0f;
    set.setSimplePal(enable != 0, scaled);
    Py_RETURN_NONE;
}

// Keeps one entry per animation in the order of getAnims, so a state name shared by two animations
// appears twice.
PyObject* animNameList(CAnimSet& set) {
    std::vector<std::string> names;
    for (const COneAnim* anim : set.getAnims()) names.push_back(anim->getStateName());
    return listOf(names);
}

PyObject* allPlist(CAnimSet& set) {
    // Sheets are gathered in a std::set first, so one used by several animations is converted to a
    // Python string only once.
    std::set<std::string> sheets;
    for (const COneAnim* anim : set.getAnims()) sheets.insert(anim->getSheets().begin(), anim->getSheets().end());
    PyObject* result = PySet_New(nullptr);
    for (const std::string& sheet : sheets) {
        // PySet_Add takes its own reference, unlike PyList_SET_ITEM, so the PyRef has to release
        // the one toPython created.
        Python::PyRef item = Python::PyRef::steal(toPython(sheet));
        if (result && item) PySet_Add(result, item.get());
    }
    return result;
}

// The C_object type that wraps nodes of an animation type, with the node as that class.
struct WrapperKind {
    PyTypeObject* type;
    // Holds the node's address after the cast to the class that type wraps. The cast has to happen
    // before the pointer becomes a void*, because with multiple inheritance the address of that
    // part can differ from the Node address. Null means the node is not of that class.
    void* typed;
};
// Looks the type up by name when it is needed, so this file does not have to link to the type
// objects of the other bindings. When the module, the name or the kind of object is wrong, it
// falls back to CNodeType, so the result is never null.
PyTypeObject* objectType(const char* name) {
    Python::PyRef module = Python::PyRef::steal(PyImport_ImportModule("C_object"));
    Python::PyRef type = Python::PyRef::steal(module ? PyObject_GetAttrString(module.get(), name) : nullptr);
    if (!type || !PyType_Check(type.get())) {
        // A failed import or lookup leaves an exception pending. The caller carries on with the
        // fallback type, so the error must not stay behind and surface in a later call.
        PyErr_Clear();
        return &CNodeType;
    }
    return reinterpret_cast<PyTypeObject*>(type.get());  // the module keeps it
}
// The number only suggests the class, and dynamic_cast checks it against the real node. A type 7
// animation whose node is not an AdvanceSprite comes back with a null typed pointer, which
// animByName handles.
WrapperKind wrapperKind(int type, Node* node) {
    switch (type) {
    case 1:
    case 4:
    case 5: return {objectType("CSprite"), static_cast<Sprite*>(dynamic_cast<Sprite*>(node))};
    case 2:
    case 3: return {objectType("CParticleSystem"), dynamic_cast<ParticleSystem*>(node)};
    case 6: return {objectType("CSpineAnimation"), dynamic_cast<spine::SpineAnimation*>(node)};
    case 7: return {objectType("CAdvanceSprite"), dynamic_cast<AdvanceSprite*>(node)};
    case 8: return {&CAnimSetType, dynamic_cast<CAnimSet*>(node)};
    case 9: return {objectType("CShaderSprite"), dynamic_cast<ShaderSprite*>(node)};
    case 12: return {objectType("CEffect3D"), dynamic_cast<Eff3D::Effect3D*>(node)};
    case 13: return {objectType("CScissorNode"), dynamic_cast<ScissorNode*>(node)};
    case 14: return {objectType("CClippingNode"), dynamic_cast<ClippingNode*>(node)};
    case 15: return {objectType("CSprite3D"), dynamic_cast<Sprite3D*>(node)};
    // Numbers without a case, such as 10 and 11, are shown to scripts as plain nodes.
    default: return {&CNodeType, node};
    }
}

// The node's own wrapper when it has one (script-made nodes always do); otherwise a new
// entrusted wrapper of the type's class.
PyObject* animByName(CAnimSet& set, std::string name) {
    const COneAnim* anim = set.getAnimByName(name);
    Node* node = anim ? anim->getNode() : nullptr;
    if (!node) Py_RETURN_NONE;
    // The node only lends the pointer to its wrapper, so a new reference is taken for the script.
    // This check also comes before the type range test, so a node that already has a wrapper is
    // returned whatever its type number.
    if (void* existing = node->getPyObject()) return Py_NewRef(static_cast<PyObject*>(existing));
    const int type = anim->getAnimType();
    // Reached only for nodes without a wrapper; for types 100 to 127, both ends included, none is
    // created and the script gets None.
    if (type >= 100 && type <= 127) Py_RETURN_NONE;
    WrapperKind kind = wrapperKind(type, node);
    // When the class did not match the number, both fields are replaced together, since the
    // pointer and the type must describe the same class. The script then gets a wrapper with the
    // general node methods.
    if (!kind.typed) kind = {&CNodeType, node};
    return Python::wrapRef(node, kind.typed, kind.type, true);
}

// A script-owned wrapper of the type around a new copy.
template <class Set>
PyObject* wrapCopy(Set* copy, PyTypeObject* type) {
    // A failed copy is answered with None, while a failed wrapper allocation returns null so that
    // Python raises its error.
    if (!copy) Py_RETURN_NONE;
    PyObject* wrapper = Python::PyRefObject_alloc(type, false);
    if (!wrapper) return nullptr;
    // Linking comes last because it needs both halves, the allocated wrapper and the native copy.
    Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(wrapper), copy);
    return wrapper;
}

PyObject* cloneSet(CAnimSet& set) { return wrapCopy(CAnimSet::createCopy(set), &CAnimSetType); }

// ---- CMultiAnimSet's own ----

using M = Methods<CMultiAnimSet, "CMultiAnimSet">;

// z and tag are optional and start at 0 and -1. The parent is checked before the set is touched,
// so a bad one leaves the current placement alone.
PyObject* setParent(CMultiAnimSet& set, PyObject* args, PyObject* kwargs) {
    PyObject* parent = nullptr;
    int z = 0, tag = -1;
    if (!parseArgs(args, kwargs, "O|ii", {"", "z", "tag"}, &parent, &z, &tag)) {
        reportParseFailure("SetParent");
        Py_RETURN_NONE;
    }
    auto* node = dynamic_cast<Node*>(Python::liveRef(parent));
    if (!node) {
        // The cast gives null without a Python exception, so a TypeError is raised by hand for
        // reportParseFailure. The script still gets None from the call.
        PyErr_SetString(PyExc_TypeError, "SetParent: the parent must be a live node");
        reportParseFailure("SetParent");
        Py_RETURN_NONE;
    }
    set.setParentNode(node, z, tag);
    Py_RETURN_NONE;
}

PyObject* delParent(CMultiAnimSet& set, PyObject* args, PyObject* kwargs) {
    bool cleanup = true;
    if (!parseArgs(args, kwargs, "|b", {"bCleanup"}, &cleanup)) {
        reportParseFailure("DelParent");
        Py_RETURN_NONE;
    }
    set.delParentNode(cleanup);
    Py_RETURN_NONE;
}

// The method table shared by both set types has a Clone as well, which wraps its copy as
// CAnimSetType. This one copies as CMultiAnimSet, so SetParent and DelParent are available on the
// copy.
PyObject* cloneMulti(CMultiAnimSet& set) { return wrapCopy(CMultiAnimSet::createCopy(set), &g_multiAnimSet); }

PyObject* findActionByTag(CAnimSet& set, PyObject* args, PyObject* kwargs) {
    int tag = 0;
    if (!parseArgs(args, kwargs, "i", {""}, &tag)) {
        reportParseFailure("FindActionByTag");
        return toPython(false);
    }
    return toPython(set.getActionByTag(tag) != nullptr);
}

PyObject* stopActionByTag(CAnimSet& set, PyObject* args, PyObject* kwargs) {
    int tag = 0;
    if (!parseArgs(args, kwargs, "i", {""}, &tag)) {
        reportParseFailure("StopActionByTag");
        return toPython(false);
    }
    // The action is looked up first because the answer must say whether there was one. At most one
    // action is stopped per call, so a script with several actions under one tag has to repeat the
    // call until it answers False.
    Action* action = set.getActionByTag(tag);
    if (action) set.stopAction(action);
    return toPython(action != nullptr);
}

// ---- class-level ----

PyObject* getVersion(PyTypeObject*, PyObject*, PyObject*) { return toPython(std::string("1.0.45")); }

PyObject* clearFileCache(PyTypeObject*, PyObject*, PyObject*) {
    extension::AnimFileCache::instance().clear();
    Py_RETURN_NONE;
}

PyObject* limitAnim(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    bool noParticle = false, noBlend = false;
    unsigned capacity = 0;
    if (!parseArgs(args, kwargs, "bbI", {"", "", ""}, &noParticle, &noBlend, &capacity)) {
        reportParseFailure("LimitAnim");
        Py_RETURN_NONE;
    }
    // Both limits are replaced together, so a script cannot change one and keep the other; all
    // three arguments are required for the same reason.
    extension::animSetLimits() = {noParticle, noBlend};
    extension::AnimFileCache::instance().setCapacity(capacity);
    Py_RETURN_NONE;
}

// ---- the maps of the asynchronous pictures, for InnerTest("GetAsynCache") ----

PyObject* nodeId(const Node* node) { return PyLong_FromUnsignedLongLong(reinterpret_cast<std::uintptr_t>(node)); }

// The N codes give the new references of toPython and nodeId to the dict, so they are not released
// here. The casts match the i and k codes, since values passed through variable arguments are not
// converted to the expected width. nodeid is the node's address as a number, the same form as the
// keys of the two maps by sprite, so entries can be matched up.
PyObject* entryDict(const extension::AsynSpriteEntry& entry) {
    return Py_BuildValue("{s:N,s:N,s:i,s:k,s:k,s:N}", "frameName", toPython(entry.frameName), "fullFn",
                         toPython(entry.fullFn), "blendData.equation", static_cast<int>(entry.blendData.equation),
                         "blendData.src", static_cast<unsigned long>(entry.blendData.src), "blendData.des",
                         static_cast<unsigned long>(entry.blendData.des), "nodeid", nodeId(entry.node));
}

// Sets the item (new references for both), answering whether it went in.
bool put(PyObject* dict, PyObject* key, PyObject* value) {
    // Both references are taken over before either is tested, so when one is null the other is
    // still released. Callers can therefore pass freshly made objects straight in and must not use
    // them afterwards.
    Python::PyRef k = Python::PyRef::steal(key), v = Python::PyRef::steal(value);
    return k && v && PyDict_SetItem(dict, k.get(), v.get()) == 0;
}

// Copies the four maps into Python containers, so the script gets a snapshot that later loading
// does not change.
PyObject* asyncCacheDump() {
    const extension::AsyncPictureMaps& maps = extension::asyncPictureMaps();
    Python::PyRef plists = Python::PyRef::steal(PyDict_New()), spr2Plist = Python::PyRef::steal(PyDict_New());
    Python::PyRef tries = Python::PyRef::steal(PyDict_New()), spr2Path = Python::PyRef::steal(PyDict_New());
    if (!plists || !spr2Plist || !tries || !spr2Path) return nullptr;
    for (const auto& [plist, entries] : maps.plistCache) {
        PyObject* list = PyList_New(0);
        for (const auto& entry : entries) {
            Python::PyRef item = Python::PyRef::steal(entryDict(entry));
            if (list && item) PyList_Append(list, item.get());
        }
        // The list is a raw pointer, not a PyRef, because put takes over its reference. Wrapping
        // it as well would release it twice.
        put(plists.get(), toPython(plist), list);
    }
    for (const auto& [node, names] : maps.spr2Plist) put(spr2Plist.get(), nodeId(node), listOf(names));
    for (const auto& [path, loading] : maps.spriteTry) {
        PyObject* list = PyList_New(0);
        auto* wrapper = static_cast<PyObject*>(loading.loader ? loading.loader->getPyObject() : nullptr);
        // The first item of each list is the loader's wrapper, or None, and the entries follow
        // from index 1, so a path with two waiting entries gives a list of three. PyList_Append
        // takes its own reference, so the borrowed wrapper and Py_None can be passed directly.
        if (list) PyList_Append(list, wrapper ? wrapper : Py_None);
        for (const auto& entry : loading.entries) {
            Python::PyRef item = Python::PyRef::steal(entryDict(entry));
            if (list && item) PyList_Append(list, item.get());
        }
        put(tries.get(), toPython(path), list);
    }
    for (const auto& [node, path] : maps.spr2Path) put(spr2Path.get(), nodeId(node), toPython(path));
    // The O codes add a reference for the result, and the four PyRefs then drop theirs on return,
    // which leaves the result as the only owner.
    return Py_BuildValue("{s:O,s:O,s:O,s:O}", "g_AsynPlistCache", plists.get(), "g_AsynSpr2Plist", spr2Plist.get(),
                         "g_AsyncSpriteTry", tries.get(), "g_AsyncSpr2Path", spr2Path.get());
}

PyObject* innerTest(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    const char* command = nullptr;
    PyObject* object = nullptr;
    if (!parseArgs(args, kwargs, "s|O", {"", ""}, &command, &object)) {
        reportParseFailure("InnerTest");
        Py_RETURN_NONE;
    }
    if (std::strcmp(command, "GetAsynCache") == 0) return asyncCacheDump();
    // The texture and sprite details are not given by this engine; other commands answer None.
    Py_RETURN_NONE;
}

PyObject* setPyConfig(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* config = nullptr;
    if (!parseArgs(args, kwargs, "O", {""}, &config)) {
        // A call that does not parse, such as SetPyConfig() without arguments, stores null and so
        // resets the configuration. The exception must be cleared because the method goes on to
        // return None.
        PyErr_Clear();
        config = nullptr;
    }
    extension::setAnimPyConfig(config);
    Py_RETURN_NONE;
}

PyObject* getPyConfig(PyTypeObject*, PyObject*, PyObject*) {
    PyObject* config = extension::animPyConfig();
    // Null stands for no configuration and becomes None. The extra reference belongs to the
    // script, and the stored one stays where it is.
    return Py_NewRef(config ? config : Py_None);
}

// Shared constructor of both set types; Set must be the class the wrapper's type stands for,
// because the methods later use the linked object as that class. Arguments are ignored and the set
// starts without a file.
template <class Set>
int initSet(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, Set::create());
}

// Lets the cycle collector see the callbacks a set holds. A script object that keeps a set and
// gives it one of its own methods as callback forms a cycle that could not be freed otherwise. It
// is a template because the lambdas need the native class of the type they are attached to.
template <class Set>
void collectSetCallbacks(PyTypeObject& type) {
    collectHeldCallables<Set, [](Set& s, visitproc visit, void* arg) { return s.traverseCallbacks(visit, arg); },
                         [](Set& s) { s.dropCallbacks(); }>(type);
}

// ---- CAniSprite ----

PyObject* createWithRes(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    const char* name = nullptr;
    if (!parseArgs(args, kwargs, "s", {""}, &name)) {
        PyErr_Clear();
        Py_RETURN_NONE;
    }
    // Only the frame cache is asked, so the sprite sheet must have been loaded before. An unknown
    // name gives None, the same answer as bad arguments.
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    CAniSprite* sprite = frame ? CAniSprite::createWithSpriteFrame(frame) : nullptr;
    if (!sprite) Py_RETURN_NONE;
    // The wrapper type is fixed, so calling this through a script subclass still returns a plain
    // CCAniSprite.
    PyObject* wrapper = Python::PyRefObject_alloc(&g_aniSprite, false);
    if (!wrapper) return nullptr;
    Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(wrapper), sprite);
    return wrapper;
}

int initAniSprite(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, CAniSprite::create());
}

// ---- CPyDelayTime(duration, callable, extra ...) ----

int initPyDelayTime(PyObject* self, PyObject* args, PyObject*) {
    Python::warnIfInitialised(self);
    if (!args || PyTuple_GET_SIZE(args) < 2) return 0;
    const double duration = PyFloat_AsDouble(PyTuple_GET_ITEM(args, 0));
    // PyFloat_AsDouble reports failure with -1.0, which is also a possible number, so only the
    // pending exception tells the two apart.
    if (PyErr_Occurred()) {
        reportParseFailure("CPyDelayTime");
        return 0;
    }
    auto callable = std::make_shared<extension::AnimSetCallback>();
    // The slice has the same layout as the tuple setCallback passes on: CPyDelayTime(0.5, f, 1, 2)
    // keeps (f, 1, 2), which leads to f(1, 2) when the time is up.
    Python::PyRef rest = Python::PyRef::steal(PyTuple_GetSlice(args, 1, PyTuple_GET_SIZE(args)));
    callable->set(rest.get());
    return linkCreated(self, extension::PyDelayTime::create(std::move(callable), static_cast<float>(duration)));
}

}  // namespace

// Fills the type objects without adding them to a module, so it can also be called on its own
// before registration. The flag makes later calls return at once, because rebuilding a type that
// already has instances would pull its method table from under them.
void defineAnimSetTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // This table is built once and given to both set types, so a method added here appears on
    // CAnimSet and CMultiAnimSet alike. Its functions take a CAnimSet reference and must not count
    // on anything that only one of the two has.
    const PyMethodDef* setMethods = buildTable({
        S::statik<"GetVersion", getVersion>({"-> str", "The version of the animation set reader"}),
        S::statik<"ClearFileCache", clearFileCache>({"-> None", "Empties the cache of read animation set files"}),
        S::statik<"LimitAnim", limitAnim>(
            {"noParticle: bool, noBlend: bool, capacity: int -> None",
             "Leaves particles or blending out of the sets loaded later, and sets how many files the cache keeps"}),
        S::statik<"InnerTest", innerTest>(
            {"command: str, object: object = None -> dict or None",
             "Debugging: 'GetAsynCache' answers the maps of the pictures being loaded; other commands None"}),
        S::statik<"SetPyConfig", setPyConfig>(
            {"config: object -> None",
             "Stores a configuration object GetPyConfig answers"}),
        S::statik<"GetPyConfig", getPyConfig>(
            {"-> object",
             "The configuration object SetPyConfig stored (None at start)"}),
        S::raw<"InitWithFile", initWithFile>(
            {"path: str, extParams: int = 0, createAct: bool = True, bShader: bool = False -> bool",
             "Loads the animation set file; False when it fails or is loaded already"}),
        S::raw<"ParseAnim", parseAnim>(
            {"text: str, position: int, extParams: int = 0, createAct: bool = True, bShader: bool = False -> None",
             "Reads the animation blocks of an animation set text from the position on"}),
        S::raw<"PlayAnim", playAnim>(
            {"bOverSet: bool = False, bIsLoop: bool = False -> None",
             "Plays the first state (or, without states, every animation)"}),
        S::raw<"SetAnim", playKeyed<const std::string&, &CAnimSet::setAnim, "SetAnim">>(
            {"state: str, bIsLoop: bool = False -> None",
             "Plays the state now, emptying the queue of states"}),
        S::raw<"AddAnim", playKeyed<const std::string&, &CAnimSet::addAnim, "AddAnim">>(
            {"state: str, bIsLoop: bool = False -> None",
             "Queues the state to play after the ones queued (at once when none is)"}),
        S::raw<"PlayAnimByState", playKeyed<const std::string&, &CAnimSet::playAnimByState, "PlayAnimByState">>(
            {"state: str, bIsLoop: bool = False -> None",
             "Plays the state on every animation, leaving the queue alone"}),
        S::raw<"SetAnimByIndex", playKeyed<int, &CAnimSet::setAnimByIndex, "SetAnimByIndex">>(
            {"index: int, bIsLoop: bool = False -> None",
             "SetAnim with the state of that index"}),
        S::raw<"AddAnimByIndex", playKeyed<int, &CAnimSet::addAnimByIndex, "AddAnimByIndex">>(
            {"index: int, bIsLoop: bool = False -> None",
             "AddAnim with the state of that index"}),
        S::raw<"StopAnim", stopAnim>({"-> None", "Stops every animation of the set"}),
        S::def<"PauseAnim", [](CAnimSet& s) { s.pauseAnim(); }>({nullptr, "Pauses every animation of the set"}),
        S::def<"ResumeAnim", [](CAnimSet& s) { s.resumeAnim(); }>({nullptr, "Resumes the paused animations"}),
        S::def<"StepAnim", &CAnimSet::stepAnim>({"seconds", "Advances every animation by the seconds"}),
        S::def<"UpdateAnim", &CAnimSet::updateAnim>(
            {"t",
             "Shows every animation's running action at the fraction t (0 to 1)"}),
        S::def<"SetAnimSpeed", &CAnimSet::setAnimSpeed>(
            {"speed",
             "The speed factor of the states played later (1 is normal)"}),
        S::def<"GetAnimSpeed", &CAnimSet::getAnimSpeed>({nullptr, "The speed factor of the states played"}),
        S::def<"GetAnimDuration", &CAnimSet::getAnimDuration>(
            {nullptr,
             "The longest duration of the set's animations, in seconds"}),
        S::def<"EnableSetupToFirstFramePos", &CAnimSet::enableSetupToFirstFramePos>(
            {"on",
             "Whether states start from their first frame's pose"}),
        S::raw<"SetActionEndCb", setCallback<&CAnimSet::setActionEndCallback>>(
            {"callback: object, *extra: object -> None",
             "Calls callback(*extra) when the played state ends (no arguments: off)"}),
        S::raw<"SetKeyFrameCb", setCallback<&CAnimSet::setKeyFrameCallback>>(
            {"callback: object, *extra: object -> None",
             "Calls callback(name, *extra) at each key frame (no arguments: off)"}),
        S::def<"SetLoadPlistFilter", [](CAnimSet& s, std::string f) { s.setLoadPlistFilter(f); }>(
            {"filter",
             "Sets the sprite sheet filter of the sets loaded later"}),
        S::def<"GetLoadPlistFilter", [](CAnimSet& s) { return s.getLoadPlistFilter(); }>(
            {nullptr,
             "The sprite sheet filter of the sets loaded later"}),
        S::def<"Clone", cloneSet>(
            {nullptr,
             "A copy of the set with the same animations, states, speed and callbacks"}),
        S::def<"GetName", [](CAnimSet& s) { return s.getAnimSetName(); }>({nullptr, "The set's name from its file"}),
        S::def<"GetPath", [](CAnimSet& s) { return s.getPath(); }>({nullptr, "The path of the set's file"}),
        S::def<"GetValuableRect", [](CAnimSet& s) { return s.getValuableRect(); }>(
            {nullptr,
             "The rectangle the file gives for the set"}),
        S::def<"GetKeyPoint", [](CAnimSet& s) { return s.getKeyPoint(); }>(
            {nullptr,
             "The key point the file gives for the set"}),
        S::def<"GetRowCol", [](CAnimSet& s) {
            // The pair is stored as a vector with the rows in x and the columns in y; the casts
            // drop the fraction so that scripts get integers.
            return Py_BuildValue("(ii)", static_cast<int>(s.getRowCol().x), static_cast<int>(s.getRowCol().y));
        }>({nullptr, "The (rows, columns) the file gives for the set"}),
        S::def<"GetStateName", [](CAnimSet& s) { return s.getStateName(); }>(
            {nullptr,
             "The name of the state played"}),
        S::def<"GetAllStates", [](CAnimSet& s) { return listOf(s.getAllStates()); }>(
            {nullptr,
             "The names of the set's states"}),
        S::def<"GetAnimNameList", animNameList>({nullptr, "The state name of each animation of the set"}),
        S::def<"GetAllPlist", allPlist>({nullptr, "The set of sprite sheets the animations use"}),
        S::def<"GetAnimByName", animByName>({"name", "The node of the animation of that name, or None"}),
        S::raw<"FindActionByTag", findActionByTag>({"tag: int -> bool", "Whether the set runs an action of the tag"}),
        S::raw<"StopActionByTag", stopActionByTag>(
            {"tag: int -> bool",
             "Stops the set's action of the tag; False when there is none"}),
        S::def<"GetGrey", [](CAnimSet& s) { return s.isGrey(); }>({nullptr, "Whether the set is drawn grey"}),
        S::def<"SetGrey", &CAnimSet::setGrey>({"grey", "Draws the set grey"}),
        S::def<"SetLight", &CAnimSet::setLight>({"light", "Sets the brightness of the set's animations"}),
        S::raw<"SetBlur", setBlur>(
            {"enable: bool, blurRadius: float = 4.0, sampleNum: float = 3.0 -> None",
             "Blurs the set's animations"}),
        S::raw<"SetHSL", setHSL>(
            {"enable: int, h: int = 0, s: int = 0, l: int = 0 -> None",
             "Shifts the hue, saturation and lightness of the set's animations"}),
        S::raw<"SetSimplePal", setSimplePal>(
            {"enable: int, pyTuple: tuple = None -> None",
             "Recolours the set's animations with a 3 x 3 table of nine values 0 to 255"}),
        S::def<"SetGlobalZ", [](CAnimSet& s, float z) { s.setGlobalZOrderRecursive(z); }>(
            {"z",
             "Sets the global z order of the set and all its children"}),
        S::def<"SetSpritesGZ", &CAnimSet::setSpritesGlobalZ>({"z", "Sets the global z order of the set's sprites"}),
        S::def<"SetParticlesGZ", &CAnimSet::setParticlesGlobalZ>(
            {"z",
             "Sets the global z order of the set's particles"}),
        S::raw<"SetCustomEffect", [](CAnimSet&, PyObject*, PyObject*) -> PyObject* { Py_RETURN_NONE; }>(
            {"*args: object -> None",
             "Does nothing"}),
    });
    // CAnimSet has no methods beyond the shared table and the node set, hence the empty first
    // list.
    defineType(CAnimSetType, "CAnimSet", buildTable({}, {setMethods, nodeSet()}), initSet<CAnimSet>, false, false,
               "CAnimSet()\nA node showing the animations of an animation set file (InitWithFile loads one)");
    collectSetCallbacks<CAnimSet>(CAnimSetType);
    PyMethodDef* multiMethods = buildTable(
        {M::raw<"SetParent", setParent>(
             {"parent: CNode, z: int = 0, tag: int = -1 -> None", "Adds the set's animations to the parent node"}),
         M::raw<"DelParent", delParent>({"bCleanup: bool = True -> None", "Takes the set's animations off their parent"}),
         M::def<"Clone", cloneMulti>(
             {nullptr, "A copy of the multi set with the same animations, states, speed and callbacks"})},
        {setMethods, nodeSet()});
    defineType(g_multiAnimSet, "CCMultiAnimSet", multiMethods, initSet<CMultiAnimSet>, false, false,
               "CMultiAnimSet()\nAn animation set whose animations are placed under a parent node of their own");
    collectSetCallbacks<CMultiAnimSet>(g_multiAnimSet);

    // The type gets the node methods but not the sprite set, so a script can place and move such a
    // sprite but does not find the methods of spriteSet on it.
    PyMethodDef* aniMethods =
        buildTable({Methods<Sprite, "CAniSprite">::statik<"CreateWithRes", createWithRes>(
                       {"frameName: str -> CAniSprite or None", "A sprite showing the cached sprite frame of the name"})},
                   {nodeSet()});
    defineType(g_aniSprite, "CCAniSprite", aniMethods, initAniSprite, false, false,
               "CAniSprite()\nA sprite of the animation sets (CreateWithRes makes one from a cached frame)");
    // This is an action and not a node, so it takes the base action methods in place of the node
    // set.
    defineType(g_pyDelayTime, "CPyDelayTime", buildTable({}, {actionBaseSet()}), initPyDelayTime, true, false,
               "CPyDelayTime(duration: float, callable: object, *extra: object)\nAn action that waits the seconds, "
               "then "
               "calls callable(*extra)");
}

void RegisterAnimSetPyTypes() {
    // The types must be filled before they are added to the module, since until then they are
    // blank objects.
    defineAnimSetTypes();
    addTypesToModule("C_publicEx", {{"CAnimSet", &CAnimSetType},
                                    {"CMultiAnimSet", &g_multiAnimSet},
                                    {"CAniSprite", &g_aniSprite},
                                    {"CPyDelayTime", &g_pyDelayTime}});
    // Runs on every call, even when the types were defined earlier, so GetPyConfig answers None
    // after each registration until a script stores an object.
    extension::setAnimPyConfig(nullptr);
}

}  // namespace engine::bindings
