/*
 * Lets Python scripts use the engine's sprite frames and the cache that stores them. The method
 * tables pair script names with small functions that read the Python arguments, unwrap the engine
 * object, call the engine and turn the answer into a Python value. Frames get their script wrapper
 * from the constructor, CreateWithPolyData or wrapSpriteFrame, while the cache is one shared
 * engine object reached through GetInstance. Polygon data from scripts passes through
 * readPolygonLists before it reaches the engine, for new and existing frames alike.
 * defineSpriteFrameTypes has to run before scripts can use either type.
 */
#include "bindings/SpriteFrameBindings.h"

#include <memory>

#include "bindings/HeldTarget.h"
#include "bindings/SpriteBindings.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::bindings {

PyTypeObject CSpriteFrameType = blankTypeObject("CSpriteFrame", 0);
PyTypeObject CSpriteFrameCacheType = blankTypeObject("CSpriteFrameCache", 0);

namespace {

using F = Methods<SpriteFrame, "SpriteFrame">;
using C = Methods<SpriteFrameCache, "SpriteFrameCache">;
using Python::PyRef;

// Copies the first count items of a list into out. The item access checks neither type nor bounds,
// so the caller must already know that list is a Python list with at least count items. When an
// item cannot be converted it returns false with the Python error set, and out holds the values
// read so far.
bool readInts(PyObject* list, Py_ssize_t count, std::vector<int>& out) {
    out.clear();
    out.reserve(static_cast<std::size_t>(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
        const long value = PyLong_AsLong(PyList_GET_ITEM(list, i));
        // PyLong_AsLong answers -1 both for an error and for a real -1, so the pending error
        // decides: a list holding -1 is read normally, while a string in it stops the loop.
        if (value == -1 && PyErr_Occurred()) return false;
        out.push_back(static_cast<int>(value));
    }
    return true;
}

PyObject* newFrame(SpriteFrame* frame) { return wrapLruRetained(frame, &CSpriteFrameType, false); }

// A failure here does not raise: bad arguments are reported and 0, Python's success code for an
// initialiser, is still returned, so the script gets an object with no frame behind it. The
// texture and the four numbers can be given by position only, because their keyword names are
// empty; isRotated may also be named.
int initFrame(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    PyObject* textureArg = nullptr;
    Rect rect;
    unsigned char rotated = 0;
    if (!parseArgs(args, kwargs, "Offff|B", {"", "", "", "", "", "isRotated"}, &textureArg, &rect.origin.x,
                   &rect.origin.y, &rect.size.width, &rect.size.height, &rotated)) {
        reportParseFailure("SpriteFrame");
        return 0;
    }
    // Without a usable texture the wrapper stays empty: every later call warns.
    Texture2D* texture = engineObject<Texture2D>(textureArg);
    if (!texture) return 0;
    // The zero offset and the rectangle's own size as original size describe a frame from which
    // nothing was trimmed: a rectangle of 32 by 16 gives an original size of 32 by 16.
    SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated != 0, Vec2(), rect.size);
    // The reference is taken before the wrapper is linked, so the frame is already held when the
    // script object starts to point at it.
    frame->lruRetain();
    Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(self), frame, false);
    return 0;
}

// Points an existing frame at a texture. Unlike in the constructor, bad arguments raise, since
// null goes back to Python with the parser's error set. Otherwise the answer is a bool: False
// stands for the missing texture below or for a refusal by the engine.
PyObject* initWithTextureAndRect(SpriteFrame& frame, PyObject* args, PyObject* kwargs) {
    PyObject* textureArg = nullptr;
    Rect rect;
    unsigned char rotated = 0;
    if (!parseArgs(args, kwargs, "O|ffffB", {"", "x", "y", "width", "height", "rotated"}, &textureArg, &rect.origin.x,
                   &rect.origin.y, &rect.size.width, &rect.size.height, &rotated))
        return nullptr;
    Texture2D* texture = engineObject<Texture2D>(textureArg);
    // Copied before the rectangle may be widened below, so a call without a rectangle hands the
    // engine 0 by 0 as the original size and not the texture's size. With a 256 by 128 texture the
    // engine gets the rectangle (0, 0, 256, 128) and the original size (0, 0).
    const Size original = rect.size;
    // Just the all-zero rectangle counts as not given. A call with x = 5 and nothing else keeps
    // the rectangle (5, 0, 0, 0).
    if (rect == Rect()) {
        // The whole texture; without one there is nothing to cover.
        if (!texture) return toPython(false);
        const TextureSize content = texture->getContentSize();
        rect.size = Size(content.width, content.height);
    }
    return toPython(frame.initWithTexture(texture, rect, rotated != 0, Vec2(), original));
}

// The texture is looked at before the lists, so a call without a live texture logs a line and
// answers None even when its lists are malformed; with a texture, malformed lists raise. The
// rectangle's size and origin go to the engine as separate arguments, both zero when left out.
PyObject* createWithPolyData(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject *textureArg = nullptr, *vertices = nullptr, *coords = nullptr, *indices = nullptr;
    Rect rect;
    if (!parseArgs(args, kwargs, "OOOO|ffff", {"", "", "", "", "x", "y", "width", "height"}, &textureArg, &vertices,
                   &coords, &indices, &rect.origin.x, &rect.origin.y, &rect.size.width, &rect.size.height))
        return nullptr;
    Texture2D* texture = engineObject<Texture2D>(textureArg);
    if (!texture) {
        logErrorDebug("Texture should not empty");
        Py_RETURN_NONE;
    }
    PolygonLists lists;
    if (!readPolygonLists(vertices, coords, indices, "CreateWithPolyData", lists)) return nullptr;
    return newFrame(SpriteFrame::createWithPolyData(texture, rect.size, lists.vertices, lists.coords, lists.indices,
                                                    rect.origin));
}

// Flattens the polygon into three Python lists. A vertex adds two numbers to vertex and two to
// coord, so 4 vertices with 6 indices give lists of 8, 8 and 6 items. A frame without a polygon
// answers None, not empty lists.
PyObject* getPolyData(SpriteFrame& frame) {
    if (!frame.hasPolygonInfo()) Py_RETURN_NONE;
    const PolygonInfo copy = frame.getPolygonInfo();
    PyRef vertex = PyRef::steal(PyList_New(0)), coord = PyRef::steal(PyList_New(0)), index = PyRef::steal(PyList_New(0));
    if (!vertex || !coord || !index) return nullptr;
    auto append = [](PyObject* list, PyObject* item) {
        // PyList_Append takes a reference of its own, so the one that came with the new number has
        // to be dropped here, or the number would leak.
        PyList_Append(list, item);
        Py_XDECREF(item);
    };
    for (int i = 0; i < copy.vertCount; ++i) {
        append(vertex.get(), PyFloat_FromDouble(copy.verts[i].x));
        append(vertex.get(), PyFloat_FromDouble(copy.verts[i].y));
        append(coord.get(), PyFloat_FromDouble(copy.verts[i].u));
        append(coord.get(), PyFloat_FromDouble(copy.verts[i].v));
    }
    for (int i = 0; i < copy.indexCount; ++i) append(index.get(), PyLong_FromLong(copy.indices[i]));
    // The O codes add references for the dictionary, so the three PyRef holders can let go of
    // theirs on return and the lists live on in the result.
    return Py_BuildValue("{sOsOsO}", "vertex", vertex.get(), "coord", coord.get(), "index", index.get());
}

// Success answers None and a refusal False. Both are falsy, so a script must compare with False to
// notice a refusal. The lists are checked before the texture, the other way round from
// CreateWithPolyData, so malformed lists raise even on a frame that has no texture.
PyObject* setPolyData(SpriteFrame& frame, PyObject* args, PyObject* kwargs) {
    PyObject *vertices = nullptr, *coords = nullptr, *indices = nullptr;
    if (!parseArgs(args, kwargs, "OOO", {"vertex", "coord", "index"}, &vertices, &coords, &indices)) return nullptr;
    PolygonLists lists;
    if (!readPolygonLists(vertices, coords, indices, "SetPolyData", lists)) return nullptr;
    Texture2D* texture = frame.getTexture();
    if (!texture) return toPython(false);  // no texture size to map the coordinates by
    const TextureSize content = texture->getContentSize();
    // Built in a local first: when the engine turns the data down, the frame keeps the polygon it
    // had. The move at the end is the step that changes the frame.
    PolygonInfo polygon;
    if (!initializePolygonInfo(Size(content.width, content.height), frame.getRect(), frame.getOriginalSize(),
                               lists.vertices, lists.coords, lists.indices, polygon, texture->isETC()))
        return toPython(false);
    frame.polygonInfo().moveFrom(&polygon);
    Py_RETURN_NONE;
}

// ---- the cache ----

PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    return toPython(found(SpriteFrameCache::getInstance(), &CSpriteFrameCacheType));
}

// Success is learned by asking the cache afterwards whether the sheet counts as loaded. A failed
// load writes an error line and still answers None, so the script sees no difference in the
// result. An empty name returns before the engine is called.
PyObject* addSpriteFramesWithFile(SpriteFrameCache& cache, PyObject* args, PyObject* kwargs) {
    const char* sheet = nullptr;
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "s|i", {"", "pixelFormat"}, &sheet, &pixelFormat)) return nullptr;
    if (!*sheet) Py_RETURN_NONE;
    // withPixelFormat keeps the call's result in a variable, which cannot be void, so the lambda
    // ends in a dummy 0. With pixelFormat left at -1 the default format is not touched.
    withPixelFormat(pixelFormat, [&] { return cache.addSpriteFramesWithFile(sheet), 0; });
    if (!cache.isSpriteFramesWithFileLoaded(sheet)) logFileCreationFailed("SpriteFrameCache_AddSpriteFramesWithFile", sheet);
    Py_RETURN_NONE;
}

// The script's completion: called with its param on the game thread; a bound method is held
// weakly and called only while its instance lives. The param cell goes with the completion.
class SheetCallback {
public:
    explicit SheetCallback(PyObject* callback) : target_(callback) {}
    void operator()(int* param) const {
        PyGILState_STATE state = PyGILState_Ensure();
        PyRef function = target_.callable();
        // The call that starts the load does not test the callback, so an object that cannot be
        // called is skipped silently here, once the load is done.
        if (function && PyCallable_Check(function.get())) {
            // A null param reaches the script as -1; otherwise the script gets the number itself
            // as its one argument.
            PyRef result = PyRef::steal(PyObject_CallFunction(function.get(), "(i)", param ? *param : -1));
            // An exception from the callback has no Python caller to travel to, so it is reported
            // on the spot.
            Debug::printPythonError();
        }
        PyGILState_Release(state);
    }

private:
    HeldTarget target_;
};

// Answers None once the engine has taken the request. Unlike the blocking form it has no loaded
// check and no error line, because the outcome is not known yet when it returns.
PyObject* addSpriteFramesWithFileAsync(SpriteFrameCache& cache, PyObject* args, PyObject* kwargs) {
    const char* sheet = nullptr;
    PyObject* callback = nullptr;
    int param = 0, pixelFormat = -1;
    if (!parseArgs(args, kwargs, "sOi|i", {"", "", "", "pixelFormat"}, &sheet, &callback, &param, &pixelFormat))
        return nullptr;
    // The completion and the param sit in shared pointers that the lambda captures by value. The
    // engine gets a raw pointer to the param, so the cell has to live as long as the completion
    // does; a local int would be gone when this function returns. Copies of the lambda share the
    // one held target.
    auto completion = std::make_shared<SheetCallback>(callback);
    auto cell = std::make_shared<int>(param);
    withPixelFormat(pixelFormat, [&] {
        cache.addSpriteFramesWithFileAsync(sheet, [completion, cell](int* value) { (*completion)(value); }, cell.get());
        return 0;
    });
    Py_RETURN_NONE;
}

PyObject* listOrNone(const std::vector<std::string>& names) {
    if (names.empty()) Py_RETURN_NONE;
    PyObject* list = PyList_New(0);
    for (const std::string& name : names) {
        // toPython gives a new reference and the list takes another, so the PyRef drops the first
        // one after the append.
        PyRef item = PyRef::steal(toPython(name));
        PyList_Append(list, item.get());
    }
    return list;
}

// Sheet or frame names as the reference shows them: a list, None when there are none.
struct NamesOrNone {
    static constexpr const char* kScriptName = "list[str] or None";
    std::vector<std::string> names;
};

using bindings::toPython;
// A struct of its own lets the empty-to-None rule be chosen by type. The using line above is
// needed because a toPython declared in this unnamed namespace would otherwise hide the outer ones
// from calls further down, such as the one that answers a stored name.
PyObject* toPython(const NamesOrNone& value) { return listOrNone(value.names); }

NamesOrNone getPlistPaths(SpriteFrameCache& cache) {
    NamesOrNone paths;
    cache.getPlistPaths(paths.names);
    return paths;
}

// The cache fills the vector passed to it. When it adds nothing, the empty vector becomes None on
// the way out, so a script cannot tell an unknown sheet from one without frames.
NamesOrNone getFrameNamesOfPlist(SpriteFrameCache& cache, std::string sheet) {
    NamesOrNone names;
    cache.getFrameNamesOfPlist(sheet, names.names);
    return names;
}

// Hands a request to the Director and removes nothing itself, so a script should not count on a
// smaller cache right after the call.
PyObject* removeUnusedSpriteFrames(PyTypeObject*, PyObject*, PyObject*) {
    Director::getInstance()->requestRemoveUnused(1);
    Py_RETURN_NONE;
}

// Answers the name the frame was stored under, or None when nothing was stored: no live frame, or
// neither a name nor a texture to take one from. A frame whose texture has the path ui/icon.png,
// added without a name, is stored as ui/icon.png and that string is returned. An empty string
// counts as a given name.
PyObject* addSpriteFrameWithName(SpriteFrameCache& cache, PyObject* args, PyObject* kwargs) {
    PyObject* frameArg = nullptr;
    const char* given = nullptr;
    if (!parseArgs(args, kwargs, "O|s", {"", "name"}, &frameArg, &given)) return nullptr;
    SpriteFrame* frame = engineObject<SpriteFrame>(frameArg);
    if (!frame) Py_RETURN_NONE;
    std::string name = given ? given : "";
    if (!given) {
        // Named after its texture's file; a frame without texture has no name to go by.
        Texture2D* texture = frame->getTexture();
        if (!texture) Py_RETURN_NONE;
        name = texture->getPath();
    }
    // The frame already under the name is removed first, so that the new one takes its place as
    // the method's help text promises.
    cache.removeSpriteFrameByName(name);
    cache.addSpriteFrameWithName(frame, name);
    return toPython(name);
}

PyObject* addResMapMethod(SpriteFrameCache& cache, PyObject* args, PyObject* kwargs) {
    const char *key = nullptr, *value = nullptr;
    // Parsed with the B code, which writes an unsigned char, so the variable must keep that type.
    // True arrives as 1 and False as 0.
    unsigned char useSpriteFrame = 1;
    if (!parseArgs(args, kwargs, "ss|B", {"", "", "useSpriteFrame"}, &key, &value, &useSpriteFrame)) return nullptr;
    cache.addResMap(key, value, useSpriteFrame != 0);
    Py_RETURN_NONE;
}

}  // namespace

// Later checks lean on earlier ones: the list type is settled before sizes are read without
// checks, the sizes before items are copied, and the indices are copied before they are compared
// with the vertex count. A false return leaves a Python error set and perhaps a half filled out,
// which the caller must not use. Three empty lists pass.
bool readPolygonLists(PyObject* vertices, PyObject* coords, PyObject* indices, const char* method, PolygonLists& out) {
    if (!PyList_Check(vertices) || !PyList_Check(coords) || !PyList_Check(indices)) {
        PyErr_Format(PyExc_TypeError, "%s: polygon data must be lists", method);
        return false;
    }
    const Py_ssize_t n = PyList_GET_SIZE(vertices);
    const char* fault = nullptr;
    if (n % 2) fault = "the vertex list must hold x, y pairs";
    else if (PyList_GET_SIZE(coords) < n) fault = "the coordinate list is shorter than the vertex list";
    else if (PyList_GET_SIZE(indices) % 3) fault = "the index list must hold whole triangles";
    if (fault) {
        PyErr_Format(PyExc_TypeError, "%s: %s", method, fault);
        return false;
    }
    // Reads just n coordinates, so surplus ones at the end are ignored: with 8 vertex numbers and
    // 10 coordinates the last 2 are not looked at.
    if (!readInts(vertices, n, out.vertices) || !readInts(coords, n, out.coords) ||
        !readInts(indices, PyList_GET_SIZE(indices), out.indices))
        return false;
    // n counts numbers and a vertex takes two, so valid indices run from 0 to n / 2 - 1. With 8
    // vertex numbers index 3 is the last one accepted and index 4 raises; with no vertices no
    // index is valid.
    for (int index : out.indices)
        if (index < 0 || index >= n / 2) {
            PyErr_Format(PyExc_TypeError, "%s: index %d names no vertex", method, index);
            return false;
        }
    return true;
}

PyObject* wrapSpriteFrame(SpriteFrame* frame) { return wrapLruRetained(frame, &CSpriteFrameType); }

// The table is built on the first call and kept in a function static, so later callers get the
// same pointer. Functions registered with raw parse their own arguments, which allows optional and
// named ones; those registered with def take C++ parameter types, so a Vec2 parameter stands for
// the two script numbers x and y.
const PyMethodDef* spriteFrameSet() {
    static const PyMethodDef* table = buildTable({
        F::raw<"InitWithTextureAndRect", initWithTextureAndRect>(
            {"texture: CTexture2D, x: float = 0, y: float = 0, width: float = 0, height: float = 0, rotated: bool = "
             "False -> bool",
             "Makes the frame show the rectangle of a texture (no rectangle: the whole texture)"}),
        F::def<"IsRotated", &SpriteFrame::isRotated>({nullptr, "Whether the frame is stored turned in its sheet"}),
        F::def<"GetRect", [](SpriteFrame& f) { return f.getRect(); }>(
            {nullptr,
             "The frame's (x, y, width, height) in its texture"}),
        F::def<"GetOriginalSize", [](SpriteFrame& f) { return f.getOriginalSize(); }>(
            {nullptr,
             "The (width, height) before trimming"}),
        F::def<"GetTexture", [](SpriteFrame& f) { return wrapTexture(f.getTexture()); }>(
            {nullptr,
             "The texture the frame is in"}),
        F::def<"GetOffset", [](SpriteFrame& f) { return f.getOffset(); }>({nullptr, "The offset of the trimmed frame"}),
        F::def<"SetOffset", [](SpriteFrame& f, Vec2 offset) { f.setOffset(offset); }>(
            {"x, y",
             "Sets the offset of the trimmed frame"}),
        F::def<"SetAnchorPoint", [](SpriteFrame& f, Vec2 anchor) { f.setAnchorPoint(anchor); }>(
            {"x, y",
             "Sets the frame's anchor point"}),
        F::def<"GetAnchorPoint", [](SpriteFrame& f) { return f.getAnchorPoint(); }>(
            {nullptr,
             "The frame's anchor point"}),
        F::statik<"CreateWithPolyData", createWithPolyData>(
            {"texture: CTexture2D, vertex: list, coord: list, index: list, x: float = 0, y: float = 0, width: float = "
             "0, height: float = 0 -> CSpriteFrame or None",
             "A frame drawn as triangles: vertex and coord hold x, y pairs, index whole triangles"}),
        F::def<"GetPolyData", getPolyData>(
            {nullptr,
             "{'vertex': [...], 'coord': [...], 'index': [...]} of a polygon frame, or None"}),
        F::raw<"SetPolyData", setPolyData>(
            {"vertex: list, coord: list, index: list -> None",
             "Makes the frame draw as the triangles given (False when it cannot)"}),
    }, {baseSet()});
    return table;
}

// A null return comes with a Python error set, so the caller can pass null on to Python straight
// away. The parser refuses a wrong number of arguments; the second test covers objects of another
// kind and wrappers with no frame behind them.
SpriteFrame* spriteFrameArgument(PyObject* args) {
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "O", &object)) return nullptr;
    SpriteFrame* frame = engineObject<SpriteFrame>(object);
    if (!frame) PyErr_SetString(PyExc_TypeError, "CreateWithSpriteFrame: the argument is not a live CSpriteFrame");
    return frame;
}

// Python keeps pointers into a type's method table and does not copy the entries, so both tables
// must stay in memory as long as the types do. The frame's table comes from spriteFrameSet, which
// other bindings can call too; the cache's table is built and used here alone.
void defineSpriteFrameTypes() {
    PyMethodDef* cacheTable = buildTable(
        {
            C::statik<"GetInstance", getInstance>({"-> CSpriteFrameCache", "The sprite-frame cache"}),
            C::raw<"AddSpriteFramesWithFile", addSpriteFramesWithFile, "addSpriteFramesWithFile">(
                {"sheet: str, pixelFormat: int = -1 -> None",
                 "Loads the frames of a sprite-sheet plist of Resources/ (and its image); a sheet that does not "
                 "load (its XML broken, at the line and column its line names) is followed by an error line "
                 "with the script line of the call"}),
            C::def<"AddPlistInfoToCache", [](SpriteFrameCache& c, std::string sheet) {
                // An empty name is dropped here, before the engine sees it.
                if (!sheet.empty()) c.addPlistInfoToCache(sheet);
            }>({"sheet",
                "Reads a sheet plist's frame list into the cache, where GetPlistPaths and GetFrameNamesOfPlist "
                "find it, and makes its frames at once with its image; nothing for '' or a sheet loaded already "
                "(by AddSpriteFramesWithFile or another AddPlistInfoToCache), and for a sheet it cannot read only "
                "the line 'Preload plist info failed!'"}),
            C::raw<"AddSpriteFramesWithFileAsync", addSpriteFramesWithFileAsync, "addSpriteFramesWithFileAsync">(
                {"sheet: str, callback: object, param: int, pixelFormat: int = -1 -> None",
                 "Loads a sheet in the background; callback(param) when done"}),
            C::def<"AddEmptyFrameIfNotExist", [](SpriteFrameCache& c, std::string name, float w, float h) {
                c.addEmptyFrameIfNotExist(name, Size(w, h));
            }>({"name, width, height", "Adds an empty frame of the size under the name unless one is there"}),
            C::def<"GetSpriteFrameByName",
                   [](SpriteFrameCache& c, std::string name) { return wrapSpriteFrame(c.getSpriteFrameByName(name)); },
                   "getSpriteFrameByName">({"name", "The frame of the name, or None"}),
            C::def<"GetPlistPaths", getPlistPaths>(
                {nullptr,
                 "The sheets whose frame lists the cache keeps, in no set order: those put in with "
                 "AddPlistInfoToCache before they were loaded, and those loaded with AddSpriteFramesWithFileAsync; "
                 "None when there are none. A sheet loaded with AddSpriteFramesWithFile is never among them, not "
                 "even when AddPlistInfoToCache comes after it"}),
            C::def<"GetFrameNamesOfPlist", getFrameNamesOfPlist>(
                {"sheet",
                 "The frame names of a sheet whose frame list the cache keeps (as GetPlistPaths names it), in the "
                 "order of its file; None for any other sheet (one loaded with AddSpriteFramesWithFile among "
                 "them), for '' and for a sheet of no frames"}),
            C::def<"RemoveSpriteFramesFromFile", &SpriteFrameCache::removeSpriteFramesFromFile,
                   "removeSpriteFramesFromFile">({"sheet", "Forgets the frames of a sheet"}),
            C::statik<"RemoveUnusedSpriteFrames", removeUnusedSpriteFrames>(
                {"-> None",
                 "Forgets the frames nothing uses, at the end of the frame"}),
            C::def<"RemovePlistInfoCache", &SpriteFrameCache::removePlistInfoCache>(
                {nullptr,
                 "Forgets the frame lists read ahead"}),
            C::def<"EnableUsingLowRes", &SpriteFrameCache::setUsingLowRes>(
                {"enabled",
                 "Later sheets load their textures at half resolution"}),
            C::raw<"AddSpriteFrameWithName", addSpriteFrameWithName>(
                {"frame: CSpriteFrame, name: str = <the texture's file> -> str or None",
                 "Adds a frame under the name, in place of one there; answers the name"}),
            C::def<"RemoveSpriteFrameWithName", &SpriteFrameCache::removeSpriteFrameByName>(
                {"name",
                 "Forgets a frame"}),
            C::raw<"AddResMap", addResMapMethod>(
                {"name: str, target: str, useSpriteFrame: bool = True -> None",
                 "Makes loading the name load target instead"}),
            C::def<"RemoveResMap", &SpriteFrameCache::removeResMap>({"name", "Removes a name's redirection"}),
        },
        {baseSet()});
    // The cast is needed because defineType takes a table that is not const, while the shared one
    // is handed out as const.
    defineType(CSpriteFrameType, "CSpriteFrame", const_cast<PyMethodDef*>(spriteFrameSet()), initFrame, false, true,
               "CSpriteFrame(texture: CTexture2D, x: float, y: float, width: float, height: float, /, isRotated: bool = False)\nThe part (x, y, width, height) of a texture, in its pixels, that a sprite shows");
    defineType(CSpriteFrameCacheType, "CSpriteFrameCache", cacheTable, emptyInit, false, true,
               "CSpriteFrameCache.GetInstance()\nThe one cache of sprite frames, read from sprite sheet plists");
}

}  // namespace engine::bindings
