/*
 * Builds the Python module C_map, which gives scripts a tile map node and the manager that shows
 * maps. A script call passes from a method table entry to a small function that parses the
 * arguments, turns node wrappers into engine nodes, calls the map or the manager and converts the
 * answer back. Two error styles stand side by side: some methods raise on bad arguments, others
 * print the error and answer a fallback value. PyInit_C_map defines both types once, creates the
 * module and adds them to it. Defining them also installs the hooks through which the map code
 * calls back into scripts.
 */
#include "bindings/MapModule.h"

#include <bit>

#include "bindings/BindingTypes.h"
#include "bindings/NodeBindings.h"
#include "bindings/TouchBindings.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "script/PythonError.h"
#include "tilemap/CCMoveObjProxy.h"
#include "tilemap/MapHold.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapJump.h"
#include "tilemap/CCSwMapLayerManager.h"
#include "tilemap/CCSwMapMap.h"
#include "tilemap/CCSwMapSceneManager.h"

namespace engine::bindings {

// Both type objects stand outside the unnamed namespace, so other source files can link to them.
// Scripts reach them as CMapObject and CMapSceneManager, the names under which the module adds
// them.
PyTypeObject CMapObjectType = blankTypeObject("CCCSwMap", 0);
PyTypeObject CMapSceneManagerType = blankTypeObject("CCCSwMapSceneManager", 0);

namespace {

using Map = CCSwMap;
using Manager = CCSwMapSceneManager;
using M = Methods<Map, "CCSwMap">;
using S = Methods<Manager, "CCSwMapSceneManager">;

// Serves methods called on a map, such as loadGrid, which need the manager's paths and units but
// are not handed the manager.
CCSwMapSceneManager& settings() { return *CCSwMapSceneManager::getInstance(); }

// The "printed" rule: a bad argument list is printed and the method answers its fallback.
template <class... P>
bool parsed(PyObject* args, const char* format, P*... out) {
    // The error is dealt with here, so a caller that gets false must return a real object as its
    // fallback, not null. The format and the pointer types have to agree, and the compiler does
    // not check this: "f" needs a float, "B" a single byte, "i" an int.
    if (PyArg_ParseTuple(args, format, out...)) return true;
    Debug::printPythonError();
    return false;
}

// A node argument: the engine node of a live wrapper, null for None or anything else.
Node* nodeOf(PyObject* object) { return engineObject<Node>(object); }

// Callers pass null when the map has no hero or no such layer, and their documented answer None
// depends on this call turning null into it.
PyObject* wrapNode(Node* node) { return Python::wrapEngineObject(node, &CNodeType, true); }

// Turns cells into a list of pairs: {3, 4} and {5, 4} give [(3, 4), (5, 4)], and no cells give an
// empty list. If the list cannot be allocated, the loop is skipped and null goes back with
// Python's exception set.
PyObject* cellList(const std::vector<MapCell>& cells) {
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(cells.size()));
    // PyList_SET_ITEM takes over the new tuple's reference, so nothing is released here. It suits
    // only the empty slots of a list just made.
    for (std::size_t i = 0; list && i < cells.size(); ++i)
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), Py_BuildValue("(ii)", cells[i].first, cells[i].second));
    return list;
}

// ---- CMapObject: hero, movers and walking ----

PyObject* setMapHero(Map& map, PyObject* args, PyObject*) {
    PyObject* node;
    if (!PyArg_ParseTuple(args, "O", &node)) return nullptr;
    // Something that is not a live node wrapper does not raise here: it reaches setHero as null,
    // just as None does. Only a wrong number of arguments raises.
    map.setHero(nodeOf(node));
    Py_RETURN_NONE;
}

// "raises" methods taking one node: the node (or null) to the operation.
template <void (*Apply)(Map&, Node*)>
PyObject* withNode(Map& map, PyObject* args, PyObject*) {
    // Apply is a template argument, so each script method gets its own plain function for the
    // table. A null node is passed on, and the operation has to cope with it: notifyPosChange
    // tests for it, the others hand it to the map.
    PyObject* node;
    if (!PyArg_ParseTuple(args, "O", &node)) return nullptr;
    Apply(map, nodeOf(node));
    Py_RETURN_NONE;
}
// The method still parses its argument, so AddMoveObj() without a node raises TypeError although
// the operation itself does nothing.
void addMoveObj(Map&, Node*) {}  // movers are made when a node first walks or is placed
void removeMoveObj(Map& map, Node* node) { map.removeMover(node); }
void notifyPosChange(Map& map, Node* node) {
    if (node) map.notifyPosChange(node);
}
// A node without a mover on this map is left alone, and the script gets None either way.
void stopWalk(Map& map, Node* node) {
    if (CCMoveObjProxy* mover = map.findMover(node)) {
        // The hold lasts to the end of the block, so it covers both stop and the onMoveEnd call
        // after it.
        MapHold hold(mover);
        // A walk that has arrived has had its MoveEnd.
        const bool walking = mover->getWalkAction() != nullptr;
        // walking is read before this call because the question is whether a walk was under way
        // when the script asked. Read afterwards, it would describe the mover already stopped, and
        // the choice whether to report the end of the walk would rest on the wrong state.
        mover->stop();
        if (walking) mover->onMoveEnd();
    }
}

PyObject* setMoveSpeed(Map& map, PyObject* args, PyObject*) {
    PyObject* node;
    float speed;
    // Bad arguments answer -1, which keeps them apart from 0, the answer for a node that has no
    // walk here to speed up.
    if (!parsed(args, "Of", &node, &speed)) return PyLong_FromLong(-1);
    return PyLong_FromLong(map.setMoveSpeed(nodeOf(node), speed) ? 1 : 0);
}

PyObject* notifyCharSpriteOffset(Map& map, PyObject* args, PyObject*) {
    PyObject* node;
    int cells;
    if (parsed(args, "Oi", &node, &cells)) map.notifyCharSpriteOffset(nodeOf(node), cells);
    Py_RETURN_NONE;
}

PyObject* goTo(Map& map, PyObject* args, PyObject*) {
    float x, y;
    if (!PyArg_ParseTuple(args, "ff", &x, &y)) return nullptr;
    // The route is emptied before the hero is looked up, so cells of an earlier searched walk do
    // not linger behind this straight one. That happens even when there is no hero and the answer
    // is 0.
    map.getHeroRoute().clear();
    CCMoveObjProxy* hero = map.getHero();
    if (hero) hero->goTo({x, y});
    return PyLong_FromLong(hero ? 1 : 0);
}

// The keyword arguments with the keyword from, when given without to, under to instead: the
// copy made (left empty when there is nothing to rename). False on failure.
bool renameKeyword(PyObject* kwargs, const char* from, const char* to, Python::PyRef& copy) {
    // The value is a borrowed reference. It stays valid while the entry is moved, because kwargs
    // itself is not changed and goes on holding it.
    PyObject* value = kwargs ? PyDict_GetItemString(kwargs, from) : nullptr;
    // Nothing is renamed when from is absent or when the caller gave both spellings; in the second
    // case the parser gets the dictionary as it was passed.
    if (!value || PyDict_GetItemString(kwargs, to)) return true;
    // The work is done on a copy because the dictionary belongs to the caller. With from
    // "blockIdx" and to "blockIdx ", {"force": 1, "blockIdx": 2} yields a copy holding "force" and
    // "blockIdx ". A failed copy or update answers false with Python's exception set, ready to be
    // printed by the caller.
    copy = Python::PyRef::steal(PyDict_Copy(kwargs));
    return copy && PyDict_SetItemString(copy.get(), to, value) == 0 && PyDict_DelItemString(copy.get(), from) == 0;
}

// What a walk answers: kPlain gives 1 or 0, kTrack the list of route cells.
enum WalkForm { kPlain, kTrack };
// Global: the unbounded search; Ex: force set, grid 0 and bad arguments raise.
template <WalkForm Form, bool Global, bool Ex, bool ByteIndex = false>
PyObject* walk(Map& map, PyObject* args, PyObject* kwargs) {
    // One body for the eight walking methods; the template flags choose the argument format, the
    // search and the kind of answer. After parsing, the forms differ only in the engine call and
    // its conversion. node and tracked are borrowed from the argument tuple and are not released
    // here.
    PyObject *node, *tracked;
    float x, y, speed, stop;
    // A single byte, because the B format writes exactly one. True arrives as 1.
    unsigned char force = 0;
    int index = 0;
    unsigned char byteIndex = 0;
    bool ok;
    // These forms take six positional arguments and leave the exception standing by returning
    // null, unlike the forms below, which print it.
    if constexpr (Ex) {
        ok = PyArg_ParseTuple(args, "OfffOf", &node, &x, &y, &speed, &tracked, &stop) != 0;
        if (!ok) return nullptr;
        // index keeps its initial 0, so these forms work on block grid 0.
        force = 1;
    } else if constexpr (ByteIndex) {
        // The index is parsed into a byte of its own and then widened, as B written straight into
        // an int would fill only one of its bytes. It therefore wraps at 256: 257 means grid 1.
        // The empty names at the front mark arguments that can be given by position only.
        ok = parseArgs(args, kwargs, "OfffOf|BB", {"", "", "", "", "", "", "force", "blockIdx"}, &node, &x, &y, &speed,
                       &tracked, &stop, &force, &byteIndex);
        index = byteIndex;
    } else if constexpr (Form == kPlain && !Global) {
        // WalkTo's keyword has always been "blockIdx " with its blank; it takes the other
        // forms' spelling too.
        Python::PyRef renamed;
        // If the renaming fails, && skips the parse, so the parser does not run with an exception
        // already pending. The copy is passed only when one was made; otherwise the caller's own
        // dictionary is used. renamed may go out of scope after this branch, since the two node
        // pointers come from positional arguments and the other values are copied.
        ok = renameKeyword(kwargs, "blockIdx", "blockIdx ", renamed) &&
             parseArgs(args, renamed ? renamed.get() : kwargs, "OfffOf|Bi", {"", "", "", "", "", "", "force", "blockIdx "},
                       &node, &x, &y, &speed, &tracked, &stop, &force, &index);
    } else {
        // Reached by WalkToGlobal and WalkToTrack. force and blockIdx are optional, and when
        // omitted they keep the zeros set above.
        ok = parseArgs(args, kwargs, "OfffOf|Bi", {"", "", "", "", "", "", "force", "blockIdx"}, &node, &x, &y, &speed,
                       &tracked, &stop, &force, &index);
    }
    // The fallback follows the form: 0 for a plain walk, None for a track. A script can thus tell
    // bad arguments, which give None, from a walk without a route, which gives a list.
    if (!ok) {
        Debug::printPythonError();
        if constexpr (Form == kPlain) return PyLong_FromLong(0);
        Py_RETURN_NONE;
    }
    Node* walker = nodeOf(node);
    // A null target stands for no tracked node. None gives it, and so does an object that is not a
    // live node wrapper.
    Node* target = tracked == Py_None ? nullptr : nodeOf(tracked);
    if constexpr (Form == kPlain) {
        // Without a live walker the map is not asked at all and the answer is 0. Global picks the
        // unbounded search and is fixed per script method, while force and index come from the
        // call.
        const bool walked = walker && map.walkTo(walker, {x, y}, speed, target, stop, Global, force != 0, index);
        return PyLong_FromLong(walked ? 1 : 0);
    } else {
        // A walker that is not a live node gives an empty list here, not None.
        return cellList(walker ? map.walkToTrack(walker, {x, y}, speed, target, stop, Global, force != 0, index)
                               : std::vector<MapCell>{});
    }
}

// ---- CMapObject: grids ----

using GridOf = CCSwMapBlock* (Map::*)() const;

PyObject* initBlockData(Map& map, PyObject* args, PyObject*) {
    Py_buffer data{};
    int width, height, cellWidth, cellHeight;
    // y* fills a buffer view that pins the script's data until it is released. When parsing fails
    // there is no view to release, so the early return is right at this point and at no later one.
    if (!parsed(args, "y*iiii", &data, &width, &height, &cellWidth, &cellHeight)) return PyLong_FromLong(0);
    bool done = false;
    CCSwMapBlock* grid = map.getBlockGrid();
    // Width x height bytes are copied: shorter data is refused rather than read past its end.
    const long long cells = static_cast<long long>(width) * height;
    // The product is formed in 64 bits because 70000 x 70000 does not fit in an int. Both sides
    // are tested for negative values on their own, since two negative ones would multiply to a
    // positive count. A 4 x 3 grid needs 12 bytes: 11 are refused, while 20 are accepted.
    if (grid && width >= 0 && height >= 0 && cells <= data.len)
        done = grid->initWithData(static_cast<const std::uint8_t*>(data.buf), width, height, cellWidth, cellHeight);
    // Reached on success and refusal alike. A return added between the parse and this line would
    // leave the script's buffer locked.
    PyBuffer_Release(&data);
    return PyLong_FromLong(done ? 1 : 0);
}

template <int Kind>  // 0 extra block grid, 1 shadow grid, 2 name-shelter grid
PyObject* loadGrid(Map& map, PyObject* args, PyObject*) {
    const char* path;
    if (!parsed(args, "s", &path)) return PyLong_FromLong(0);
    // The two parts are joined as they are, so a separator has to come from the setting or the
    // argument: "map/" and "a.dat" give "map/a.dat". The string is a copy and does not depend on
    // the argument's memory.
    const std::string file = settings().getMapResPath() + path;
    const int unit = settings().getMapUnit();
    bool done = false;
    if constexpr (Kind == 0) {
        // An extra grid goes into the block grid the map already has and is given no cell size.
        // Without a block grid there is nothing to add to, and the answer is 0.
        if (map.getBlockGrid()) done = map.getBlockGrid()->addExtraGrid(file);
    } else {
        CCSwMapBlock* grid = Kind == 1 ? map.getShadowGrid() : map.getNameShelterGrid();
        // The map unit is passed as both width and height, so the cells are square. It is read at
        // load time, so a script that changes the unit has to do so before loading.
        if (grid) done = grid->loadFile(file, unit, unit);
    }
    return PyLong_FromLong(done ? 1 : 0);
}

template <GridOf Grid, void (CCSwMapBlock::*Edit)(int, int, int)>
PyObject* editCell(Map& map, PyObject* args, PyObject*) {
    int x, y;
    if (!parsed(args, "ii", &x, &y)) Py_RETURN_NONE;
    // Grid picks which of the map's grids is edited and Edit whether the value goes up or down, so
    // AddShadow is getShadowGrid with addValue. The current index is asked of the very grid being
    // edited, not of the block grid. A map without that grid is left as it is.
    if (CCSwMapBlock* grid = (map.*Grid)()) (grid->*Edit)(x, y, grid->getCurrentGrid());
    Py_RETURN_NONE;
}

template <void (CCSwMapBlock::*Edit)(int, int, int)>
PyObject* editBlockByIndex(Map& map, PyObject* args, PyObject*) {
    int x, y, index;
    if (!parsed(args, "iii", &x, &y, &index)) Py_RETURN_NONE;
    // The index is handed on as the script gave it, without regard to which block grid is current.
    if (CCSwMapBlock* grid = map.getBlockGrid()) (grid->*Edit)(x, y, index);
    Py_RETURN_NONE;
}

template <GridOf Grid, Text Error>
PyObject* addCells(Map& map, PyObject* args, PyObject*) {
    PyObject* list;
    // The O format accepts any object, so the list test below is what decides.
    if (!parsed(args, "O", &list)) Py_RETURN_NONE;
    CCSwMapBlock* grid = (map.*Grid)();
    // Anything but a list, a tuple of cells included, changes nothing and answers None without a
    // message.
    if (!grid || !PyList_Check(list)) Py_RETURN_NONE;
    // The size is read again on every turn, so a list that becomes shorter while its items are
    // being parsed ends the loop in time.
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
        int x, y;
        PyObject* item = PyList_GET_ITEM(list, i);
        if (!PyTuple_Check(item) || !PyArg_ParseTuple(item, "ii", &x, &y)) {
            // The pending exception is dropped so that the remaining items can be handled; when
            // the item was no tuple there is none, and the call does nothing. [(1, 2), "x", (3,
            // 4)] adds two cells and logs one message.
            PyErr_Clear();
            logError("%s", Error.value);
            continue;
        }
        // Called once per entry, so a cell listed twice is added twice.
        grid->addValue(x, y, grid->getCurrentGrid());
    }
    Py_RETURN_NONE;
}

template <GridOf Grid>
PyObject* clearCells(Map& map, PyObject*, PyObject*) {
    // Empties just the grid that is current; any others in the same block object stay.
    if (CCSwMapBlock* grid = (map.*Grid)()) grid->clearCurrentGrid();
    Py_RETURN_NONE;
}

PyObject* clearBlocksByIndex(Map& map, PyObject* args, PyObject*) {
    int index;
    // The parse comes first in the condition, because index has no value until it succeeds.
    if (parsed(args, "i", &index) && map.getBlockGrid()) map.getBlockGrid()->clearGrid(index);
    Py_RETURN_NONE;
}

template <GridOf Grid, bool ByIndex = false>
PyObject* getCell(Map& map, PyObject* args, PyObject*) {
    int x, y, index = 0;
    // Reading raises on bad arguments, where the editing methods print and carry on. In the form
    // without an index the variable stays 0 and is not used: the current grid is asked instead.
    if (!(ByIndex ? PyArg_ParseTuple(args, "iii", &x, &y, &index) : PyArg_ParseTuple(args, "ii", &x, &y))) return nullptr;
    CCSwMapBlock* grid = (map.*Grid)();
    // -2 means the map has no such grid, which keeps it apart from the grid's own answers, where 0
    // is a free cell and -1 one outside.
    if (!grid) return PyLong_FromLong(-2);
    return PyLong_FromLong(grid->getValue(x, y, ByIndex ? index : grid->getCurrentGrid()));
}

// ---- CMapObject: layers, jumps, sizes, values ----

PyObject* layerStatusByPos(Map& map, PyObject* args, PyObject*) {
    int x, y;
    if (!PyArg_ParseTuple(args, "ii", &x, &y)) return nullptr;
    const CCSwMapMap* front = map.getFrontLayer();
    // Two lookups in a row: the cell gives the tile's image name, and the name gives the
    // description. The text for a missing layer is used only when the map has no front layer.
    // Python copies the characters before the temporary string goes away.
    return PyUnicode_FromString(front ? front->getTileStatus(front->getTileNameAt(x, y)).c_str() : "can not find layer");
}

PyObject* layerStatusByName(Map& map, PyObject* args, PyObject*) {
    const char* name;
    if (!PyArg_ParseTuple(args, "s", &name)) return nullptr;
    const CCSwMapMap* front = map.getFrontLayer();
    return PyUnicode_FromString(front ? front->getTileStatus(name).c_str() : "can not find layer");
}

PyObject* layerNameByPos(Map& map, PyObject* args, PyObject*) {
    int x, y;
    if (!PyArg_ParseTuple(args, "ii", &x, &y)) return nullptr;
    const CCSwMapMap* front = map.getFrontLayer();
    // An empty answer can mean either that no tile covers the cell or that the map has no front
    // layer.
    return PyUnicode_FromString(front ? front->getTileNameAt(x, y).c_str() : "");
}

// The texture's object id: stable while the layer manager holds it, 0 for none.
PyObject* textureByLayerName(Map&, PyObject* args, PyObject*) {
    const char* name;
    if (!PyArg_ParseTuple(args, "s", &name)) return nullptr;
    // The map itself is not consulted: the lookup goes to the shared layer manager, so the answer
    // for a name does not depend on which map is asked.
    const Texture2D* texture = CCSwMapLayerManager::getInstance()->getTexture(name);
    return PyLong_FromLong(texture ? texture->getID() : 0);
}

PyObject* getJump(Map& map, PyObject* args, PyObject*) {
    int x, y;
    if (!PyArg_ParseTuple(args, "ii", &x, &y)) return nullptr;
    return PyLong_FromLong(map.getJumpNode() ? map.getJumpNode()->getJump(x, y) : -2);
}

PyObject* allJumps(Map& map, PyObject*, PyObject*) {
    // The map is asked for its jumps only when it has a jump node; otherwise an empty vector takes
    // their place and the script gets an empty list, not None.
    const auto jumps = map.getJumpNode() ? map.getAllJumps() : std::vector<std::tuple<int, int, int>>{};
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(jumps.size()));
    for (std::size_t i = 0; list && i < jumps.size(); ++i) {
        const auto& [x, y, value] = jumps[i];
        // Each entry becomes a tuple such as (12, 7, 3) for jump point 3 in column 12, row 7. The
        // list takes over the tuple's reference.
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), Py_BuildValue("(iii)", x, y, value));
    }
    return list;
}

PyObject* setCanVisit(Map& map, PyObject* args, PyObject*) {
    unsigned char on;
    // The front layer is looked up at the call, so the flag goes to the layer the map has now;
    // without one the call has no effect. Any nonzero byte counts as on.
    if (parsed(args, "B", &on) && map.getFrontLayer()) map.getFrontLayer()->setVisitFlag(on != 0);
    Py_RETURN_NONE;
}

// The casts cut off the fraction rather than rounding, so a width of 1023.9 is answered as 1023.
PyObject* sizeOf(Size size) { return Py_BuildValue("(ii)", static_cast<int>(size.width), static_cast<int>(size.height)); }

PyObject* convertToMapPos(Map& map, PyObject* args, PyObject*) {
    float x, y;
    if (!PyArg_ParseTuple(args, "ff", &x, &y)) return nullptr;
    // The order of the two conversions is fixed: the window point first becomes a GL point, and
    // only that can be taken into the map's node space. The components are copied one by one
    // because the director and the node use different vector types.
    const dmath::Vec2 gl = Director::getInstance()->convertToGL({x, y});
    const Vec2 p = map.convertToNodeSpace({gl.x, gl.y});
    return Py_BuildValue("(ff)", static_cast<double>(p.x), static_cast<double>(p.y));
}

// The lowest set bit among bits 0..8 of a camera mask, 9 when none is.
int cameraIndex(std::uint32_t mask) {
    // Only the low nine bits count. Mask 12 has bits 2 and 3 set and gives 2; a mask with none of
    // the nine set leaves zero, for which countr_zero answers 32, reported as 9. Camera numbers 0
    // to 8 come back from cameraMask unchanged.
    const int bit = std::countr_zero(mask & 0x1FFu);
    return bit > 8 ? 9 : bit;
}
// The number is made unsigned and taken modulo 32 before shifting, which keeps the shift defined
// for any int: 33 gives bit 1 and -1 gives bit 31.
std::uint32_t cameraMask(int n) { return 1u << (static_cast<unsigned>(n) & 31u); }

// CMapObject's own pair of values: stored and read back only.
float g_objectGlobalZ = 0.0f;
// Starts as the mask of camera 0. The manager's methods of the same names use mapGlobals()
// instead, and those are the values documented as governing how tiles are drawn; do not merge the
// two pairs.
std::uint32_t g_objectCameraMask = 1;

// The variable's address is a template argument, so it must have static storage. Each variable
// gets its own function, with no map involved.
template <float* Value>
PyObject* setFloat(Map&, PyObject* args, PyObject*) {
    float v;
    if (parsed(args, "f", &v)) *Value = v;
    Py_RETURN_NONE;
}

PyObject* setObjectCameraMask(Map&, PyObject* args, PyObject*) {
    int n;
    if (parsed(args, "i", &n)) g_objectCameraMask = cameraMask(n);
    Py_RETURN_NONE;
}

PyObject* setBackgroundSpeed(Map&, PyObject* args, PyObject*) {
    float speed;
    // The speed is not kept in the map object the method is called on, so setting it through one
    // map sets it for the others too.
    if (parsed(args, "f", &speed)) setMapBackgroundSpeed(speed);
    Py_RETURN_NONE;
}

int initMapObject(PyObject* self, PyObject*, PyObject*) {
    // The check runs before the wrapper is linked to the new map, while a link from an earlier
    // initialisation can still be seen.
    Python::warnIfInitialised(self);
    return linkCreated(self, CCSwMap::create());
}

// ---- CMapSceneManager ----

// Methods without a warning name: a dead wrapper answers None silently. Failures and printed
// errors name the method, as in every binding method.
template <Text Name, auto F>
PyObject* quietMethod(PyObject* self, PyObject* args) {
    // The engine object is fetched before anything else, so a dead wrapper does not even get its
    // arguments checked.
    auto* manager = engineObject<Manager>(self);
    if (!manager) Py_RETURN_NONE;
    const Python::BindingCall call(Name.value);
    PyObject* result = F(*manager, args);
    // Null from F means a Python exception is pending, as when EnterScene is given the wrong kind
    // of map, and nameFailure receives it with the method's name. Functions that print their
    // errors return a real object and pass straight through.
    return result ? result : Python::nameFailure(Name.value);
}
template <Text Name, auto F>
PyMethodDef quiet(const Doc& doc = {}) {
    // METH_VARARGS alone makes Python refuse keyword arguments for these methods. Name is a
    // template argument with static storage, so the table can keep a pointer to its characters.
    return {Name.value, asMethod(&quietMethod<Name, F>), METH_VARARGS, detail::rawDoc(Name.value, doc)};
}

// A "printed" setter of one value: unchanged when the argument does not parse.
template <class V, auto Set>
PyObject* setValue(Manager& manager, PyObject* args) {
    // The format is derived from V, and anything that is neither float nor unsigned char is read
    // as an int. V must therefore be one of these three, or the parser would write a value of the
    // wrong size.
    V value{};
    const char* format = std::is_same_v<V, float> ? "f" : std::is_same_v<V, unsigned char> ? "B" : "i";
    if (parsed(args, format, &value)) Set(manager, value);
    Py_RETURN_NONE;
}
template <class V, auto Set>
PyObject* setValueLoud(Manager& manager, PyObject* args, PyObject*) {
    // The same setter with the unused keyword parameter that S::raw expects. Entries made that way
    // carry a warning name, which quiet ones do without.
    return setValue<V, Set>(manager, args);
}

PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    return Python::wrapEngineObject(CCSwMapSceneManager::getInstance(), &CMapSceneManagerType, true);
}

PyObject* destroyManager(PyTypeObject*, PyObject*, PyObject*) {
    CCSwMapSceneManager::destroyInstance();
    Py_RETURN_NONE;
}

PyObject* currentMap(Manager& manager, PyObject*, PyObject*) {
    // The manager has no current map until one is entered; the null it then gives is what scripts
    // see as None.
    return Python::wrapEngineObject(manager.getCurrentMap(), &CMapObjectType, true);
}

PyObject* text(const std::string& value) { return PyUnicode_FromString(value.c_str()); }

template <void (Manager::*Set)(const std::string&)>
PyObject* setPath(Manager& manager, PyObject* args, PyObject*) {
    const char* path;
    if (parsed(args, "s", &path)) (manager.*Set)(path);
    Py_RETURN_NONE;
}

// The second argument: a map name, or (width, height) of an empty map.
template <bool ByPosition>
PyObject* enter(Manager& manager, PyObject* args) {
    // The two script methods share this body. EnterScene takes a hero as its third argument;
    // EnterSceneByPos takes two coordinates instead and leaves the hero null.
    PyObject *parent, *what, *hero = nullptr;
    float x = 0, y = 0;
    const bool ok = ByPosition ? PyArg_ParseTuple(args, "OOff", &parent, &what, &x, &y)
                               : PyArg_ParseTuple(args, "OOO", &parent, &what, &hero);
    if (!ok) return nullptr;
    Node* parentNode = nodeOf(parent);
    // A hero that is not a live node is handed on as null, like None, and does not raise here.
    Node* heroNode = ByPosition ? nullptr : nodeOf(hero);
    bool entered;
    // The type of the second argument decides what is shown: "city" is looked up as a map name,
    // (40, 30) makes an empty map of 40 columns and 30 rows.
    if (PyUnicode_Check(what)) {
        const char* name = PyUnicode_AsUTF8(what);
        // The conversion fails for text that cannot be encoded, such as a lone surrogate, and then
        // has its exception set. Otherwise the characters belong to the string object, which the
        // argument tuple keeps alive through the call.
        if (!name) return nullptr;
        entered = ByPosition ? manager.enterSceneByPos(parentNode, name, x, y) : manager.enterScene(parentNode, name, heroNode);
    } else if (PyTuple_Check(what)) {
        int width, height;
        // The tuple test above is needed because this function parses nothing else. A list of two
        // numbers therefore goes to the TypeError below.
        if (!PyArg_ParseTuple(what, "ii", &width, &height)) return nullptr;
        entered = ByPosition ? manager.enterEmptySceneByPos(parentNode, width, height, x, y)
                             : manager.enterEmptyScene(parentNode, width, height, heroNode);
    } else {
        // A wrong kind of map raises rather than answering 0, which is kept for a map that could
        // not be entered.
        PyErr_SetString(PyExc_TypeError, ByPosition ? "EnterSceneByPos: the map is neither a name nor (width, height)"
                                                    : "EnterScene: the map is neither a name nor (width, height)");
        return nullptr;
    }
    return PyLong_FromLong(entered ? 1 : 0);
}

template <bool ToServer>
PyObject* convert(Manager& manager, PyObject* args) {
    int x, y, a = 0, b = 0;
    // No cell for what does not parse: (0, 0) would be a real one.
    if (!parsed(args, "ii", &x, &y)) Py_RETURN_NONE;
    // Both directions parse two ints, but a map point goes to the manager as floats and a cell as
    // ints. The results come back through a and b.
    if (ToServer) manager.clientToServer(static_cast<float>(x), static_cast<float>(y), a, b);
    else manager.serverToClient(x, y, a, b);
    return Py_BuildValue("(ii)", a, b);
}

PyObject* doMapScale(Manager& manager, PyObject* args) {
    float scale = 1.0f;
    // The bar makes the scale optional: without an argument the format leaves the variable alone
    // and 1.0 is used. The manager's integer answer is passed on unchanged, while bad arguments
    // give 0.
    if (!parsed(args, "|f", &scale)) return PyLong_FromLong(0);
    return PyLong_FromLong(manager.doMapScale(scale));
}

PyObject* handleScaleZ(Manager& manager, PyObject* args, PyObject*) {
    int value;
    if (!parsed(args, "i", &value)) return PyLong_FromLong(0);
    // Read before the new value is stored, so a script can put the old one back later. When the
    // argument does not parse, the stored value stays and the answer is 0.
    const int previous = manager.getScaleZHandling();
    manager.setScaleZHandling(value);
    return PyLong_FromLong(previous);
}

template <auto Set>
PyObject* setPair(Manager& manager, PyObject* args, PyObject*) {
    float x, y;
    // The braces build the vector that the setter lambda takes. SetMapSize turns it into a size
    // there, SetMapPos passes it on as an offset.
    if (parsed(args, "ff", &x, &y)) Set(manager, {x, y});
    Py_RETURN_NONE;
}

PyObject* setLogRank(Manager&, PyObject* args) {
    int rank;
    // Unlike the other printed setters, this one changes the value even when parsing fails: the
    // rank becomes 1.
    mapGlobals().logRank = parsed(args, "i", &rank) ? rank : 1;
    Py_RETURN_NONE;
}

// These two give the lambdas in the tables one return type, PyObject*, whatever the getter behind
// them answers.
PyObject* newInt(long value) { return PyLong_FromLong(value); }
PyObject* newFloat(float value) { return PyFloat_FromDouble(value); }

// Calls a touch handler of a script module and tells the map code whether the script claimed the
// touch. The caller must hold the interpreter lock, as nothing here takes it.
bool callTouch(PyObject* module, const char* function, Touch* touch, Event* event) {
    PyObject* callable = PyObject_GetAttrString(module, function);
    if (!callable) {
        // A module without this handler is no error: the exception from the lookup is dropped and
        // the touch counts as not claimed. Scripts need to define only the handlers they use.
        PyErr_Clear();
        return false;
    }
    PyObject* touchWrapper = wrapTouch(touch);
    PyObject* eventWrapper = wrapEvent(event);
    // If either wrapper could not be made, the handler is not called and the null result leads to
    // the printing below.
    PyObject* result = touchWrapper && eventWrapper ? PyObject_CallFunction(callable, "OO", touchWrapper, eventWrapper) : nullptr;
    // PyObject_IsTrue answers -1 when the test itself fails, so only a value above 0 claims the
    // touch. A handler that returns nothing gives None and claims nothing.
    const bool claimed = result && PyObject_IsTrue(result) > 0;
    // The error is printed here because the caller is engine code and takes only a bool, so an
    // exception could not travel further.
    if (!result) Debug::printPythonError();
    // The first three may be null after a failure and need the X form; callable was checked at the
    // top.
    Py_XDECREF(result);
    Py_XDECREF(touchWrapper);
    Py_XDECREF(eventWrapper);
    Py_DECREF(callable);
    return claimed;
}

void defineMapTypes() {
    static bool defined = false;
    // The type objects are static and are to be filled once, so a second initialisation of the
    // module in the same process stops here.
    if (defined) return;
    defined = true;
    // Entries made with M::raw get the argument tuple and parse it themselves, while M::def wraps
    // a typed lambda. The string after the function is the name used in warnings, not one that
    // scripts call, which is why WalkTo and WalkToGlobal can share it. Adding nodeSet gives a map
    // the ordinary node methods as well.
    PyMethodDef* mapMethods = buildTable(
        {
            M::def<"GetMapHero", [](Map& m) { return wrapNode(m.getHero() ? m.getHero()->getTarget() : nullptr); },
                   "getMapHero">({nullptr, "The hero node, or None"}),
            M::raw<"SetMapHero", setMapHero, "setMapHero">({"hero: CNode -> None", "Makes the node the map's hero"}),
            M::raw<"RemoveMapHero", [](Map& m, PyObject*, PyObject*) -> PyObject* {
                // Only the hero is dropped here; the method does not stop a walk as StopWalk does.
                m.removeHero();
                Py_RETURN_NONE;
            }, "removeMapHero">({"-> None", "The map has no hero any more"}),
            M::raw<"AddMoveObj", withNode<addMoveObj>, "addMoveObj">(
                {"node: CNode -> None",
                 "Lets the node walk on the map"}),
            M::raw<"RemoveMoveObj", withNode<removeMoveObj>, "removeMoveObjEx">(
                {"node: CNode -> None",
                 "The node no longer walks on the map"}),
            M::raw<"RemoveAllMoveObjs", [](Map&, PyObject*, PyObject*) -> PyObject* { Py_RETURN_NONE; },
                   "removeAllMoveObjs">({"-> None", "Does nothing (each mover goes with its node)"}),
            M::raw<"StopWalk", withNode<stopWalk>, "stopWalk">(
                {"node: CNode -> None",
                 "Stops the node's walk; a walk still under way ends with the node's MoveEnd, one that has "
                 "arrived had its MoveEnd then and gets no second"}),
            {"SetMoveObjPosition", asMethod(+[](PyObject*, PyObject*) -> PyObject* { Py_RETURN_NONE; }), METH_VARARGS,
             "SetMoveObjPosition(*args: object) -> None\nDoes nothing (movers follow their nodes)"},
            M::raw<"NotifyPosChange", withNode<notifyPosChange>, "notifyPosChange">(
                {"node: CNode -> None",
                 "Tells the map the node was moved by hand, so its walk starts from there"}),
            M::raw<"SetMoveSpeed", setMoveSpeed, "setMoveSpeed">(
                {"node: CNode, speed: float -> int",
                 "Sets a walking node's speed, a factor as WalkTo's, for the rest of its walk (1 when it walks on "
                 "its map, 0 when not, -1 on bad arguments)"}),
            M::raw<"NotifyCharSpriteOffset", notifyCharSpriteOffset, "notifyCharSpriteOffset">(
                {"node: CNode, cells: int -> None",
                 "Shifts the cell the walking node counts as standing on by cells rows"}),
            M::raw<"GoTo", goTo, "goTo">(
                {"x: float, y: float -> int",
                 "Walks the hero straight to the map point (1, or 0 without a hero)"}),
            M::raw<"GetHeroRoute", [](Map& m, PyObject*, PyObject*) { return cellList(m.getHeroRoute()); },
                   "getHeroRoute">(
                       {"-> list",
                        "The cells (column, row) of the hero's last walk: its start cell, then every route point's"}),
            M::raw<"WalkTo", walk<kPlain, false, false>, "walkTo">(
                {"node: CNode, x: float, y: float, speed: float, tracked: CNode or None, stopDistance: float, force: "
                 "bool = False, blockIdx: int = 0 -> int",
                 "Walks the node to the map point along the route search's path (1 when a route was found; 0 "
                 "when none was, or when the goal is within 50 points of one asked less than a second before and "
                 "force is false). speed is a factor: 1 covers about 214 points a second at the map scale 1.5 "
                 "(143 picture pixels). The hero's search keeps to the part of the map the window shows, another "
                 "walker's covers the whole map, as WalkToGlobal's does. A goal in a blocked cell first moves to "
                 "the nearest free cell, counting a column or a row as one step: at most 30 steps away and among "
                 "the cells the window shows (so the answer depends on where the view stands), or for "
                 "WalkToGlobal at most 100 anywhere. Without one the route search tries cells 1 to 4 columns or "
                 "rows from the goal, wherever they lie: the hero does not reach one outside the window and "
                 "answers 0, as any walk does for a goal in the walker's own cell. The index keyword is blockIdx, "
                 "also spelled 'blockIdx ' with a trailing blank"}),
            M::raw<"WalkToGlobal", walk<kPlain, true, false>, "walkTo">(
                {"node: CNode, x: float, y: float, speed: float, tracked: CNode or None, stopDistance: float, force: "
                 "bool = False, blockIdx: int = 0 -> int",
                 "WalkTo with the unbounded search"}),
            M::raw<"WalkToTrack", walk<kTrack, false, false>, "walkToTrack">(
                {"node: CNode, x: float, y: float, speed: float, tracked: CNode or None, stopDistance: float, force: "
                 "bool = False, blockIdx: int = 0 -> list",
                 "WalkTo answering the route's cells"}),
            M::raw<"WalkToGlobalTrack", walk<kTrack, true, false, true>, "walkToTrack">(
                {"node: CNode, x: float, y: float, speed: float, tracked: CNode or None, stopDistance: float, force: "
                 "bool = False, blockIdx: int = 0 -> list",
                 "WalkToTrack with the unbounded search"}),
            M::raw<"WalkToEx", walk<kPlain, false, true>, "walkTo">(
                {"node: CNode, x: float, y: float, speed: float, tracked: CNode or None, stopDistance: float -> int",
                 "WalkTo forced, on grid 0, raising on bad arguments"}),
            M::raw<"WalkToGlobalEx", walk<kPlain, true, true>, "walkTo">(
                {"node: CNode, x: float, y: float, speed: float, tracked: CNode or None, stopDistance: float -> int",
                 "WalkToGlobal forced, on grid 0, raising on bad arguments"}),
            M::raw<"WalkToTrackEx", walk<kTrack, false, true>, "walkToTrack">(
                {"node: CNode, x: float, y: float, speed: float, tracked: CNode or None, stopDistance: float -> list",
                 "WalkToTrack forced, on grid 0, raising on bad arguments"}),
            M::raw<"WalkToGlobalTrackEx", walk<kTrack, true, true>, "walkToTrack">(
                {"node: CNode, x: float, y: float, speed: float, tracked: CNode or None, stopDistance: float -> list",
                 "WalkToGlobalTrack forced, on grid 0, raising on bad arguments"}),
            M::raw<"InitBlockData", initBlockData, "initWithData">(
                {"data: bytes, width: int, height: int, cellWidth: int, cellHeight: int -> int",
                 "Fills the block grid from width x height bytes, one per cell (1 when done)"}),
            M::raw<"LoadMultiBlock", loadGrid<0>, "loadMultiBlock">(
                {"path: str -> int",
                 "Adds an extra block grid read from a file under the map path: the block grid's width x height "
                 "cells after the file's first four bytes, those the file lacks free (1 when read)"}),
            M::raw<"InitShadowWithFile", loadGrid<1>, "initShadowWithFile">(
                {"path: str -> int",
                 "Reads the shadow grid from a file under the map path (1 when read)"}),
            M::raw<"InitNameShelterWithFile", loadGrid<2>, "initNameShelterWithFile">(
                {"path: str -> int",
                 "Reads the name-shelter grid from a file under the map path (1 when read)"}),
            M::raw<"AddBlock", editCell<&Map::getBlockGrid, &CCSwMapBlock::addValue>, "addBlock">(
                {"column: int, row: int -> None",
                 "Blocks the cell one step more on the current block grid"}),
            M::raw<"AddShelter", editCell<&Map::getShelterGrid, &CCSwMapBlock::addValue>, "addShelter">(
                {"column: int, row: int -> None",
                 "Marks the cell one step more on the shelter grid"}),
            M::raw<"AddShadow", editCell<&Map::getShadowGrid, &CCSwMapBlock::addValue>, "addShadow">(
                {"column: int, row: int -> None",
                 "Marks the cell one step more on the shadow grid"}),
            M::raw<"AddNameShelter", editCell<&Map::getNameShelterGrid, &CCSwMapBlock::addValue>, "addNameShelter">(
                {"column: int, row: int -> None",
                 "Marks the cell one step more on the name-shelter grid"}),
            M::raw<"AddBlockByIdx", editBlockByIndex<&CCSwMapBlock::addValue>, "addBlockByIdx">(
                {"column: int, row: int, index: int -> None",
                 "Blocks the cell one step more on the block grid of the index"}),
            M::raw<"SetBlocks", addCells<&Map::getBlockGrid, "SetBlocks param errors!">, "SetBlocks">(
                {"cells: list -> None",
                 "Blocks every (column, row) of the list"}),
            M::raw<"SetShelters", addCells<&Map::getShelterGrid, "SetShelters param errors!">, "SetShelters">(
                {"cells: list -> None",
                 "Marks every (column, row) of the list on the shelter grid"}),
            M::raw<"RemoveBlock", editCell<&Map::getBlockGrid, &CCSwMapBlock::removeValue>, "removeBlock">(
                {"column: int, row: int -> None",
                 "Blocks the cell one step less"}),
            M::raw<"RemoveShelter", editCell<&Map::getShelterGrid, &CCSwMapBlock::removeValue>, "removeShelter">(
                {"column: int, row: int -> None",
                 "Marks the cell one step less on the shelter grid"}),
            M::raw<"RemoveShadow", editCell<&Map::getShadowGrid, &CCSwMapBlock::removeValue>, "removeShadow">(
                {"column: int, row: int -> None",
                 "Marks the cell one step less on the shadow grid"}),
            M::raw<"RemoveNameShelter", editCell<&Map::getNameShelterGrid, &CCSwMapBlock::removeValue>,
                   "removeNameShelter">(
                {"column: int, row: int -> None",
                 "Marks the cell one step less on the name-shelter grid"}),
            M::raw<"RemoveBlockByIdx", editBlockByIndex<&CCSwMapBlock::removeValue>, "removeBlockByIdx">(
                {"column: int, row: int, index: int -> None",
                 "Blocks the cell one step less on the block grid of the index"}),
            M::raw<"RemoveAllBlocks", clearCells<&Map::getBlockGrid>, "removeAllBlocks">(
                {"-> None",
                 "Clears every cell of the current block grid"}),
            M::raw<"RemoveAllShelters", clearCells<&Map::getShelterGrid>, "removeAllShelters">(
                {"-> None",
                 "Clears every cell of the shelter grid"}),
            M::raw<"RemoveAllShadows", clearCells<&Map::getShadowGrid>, "removeAllShadows">(
                {"-> None",
                 "Clears every cell of the shadow grid"}),
            M::raw<"RemoveAllNameShelters", clearCells<&Map::getNameShelterGrid>, "removeAllNameShelters">(
                {"-> None",
                 "Clears every cell of the name-shelter grid"}),
            M::raw<"RemoveAllBlocksByIdx", clearBlocksByIndex, "removeAllBlocksByIdx">(
                {"index: int -> None",
                 "Clears every cell of the block grid of the index"}),
            M::raw<"GetBlock", getCell<&Map::getBlockGrid>, "getBlock">(
                {"column: int, row: int -> int",
                 "The cell's value on the current block grid (0 free, -1 outside, -2 no grid)"}),
            M::raw<"GetShelter", getCell<&Map::getShelterGrid>, "getShelter">(
                {"column: int, row: int -> int",
                 "The cell's value on the shelter grid"}),
            M::raw<"GetShadow", getCell<&Map::getShadowGrid>, "getShadow">(
                {"column: int, row: int -> int",
                 "The cell's value on the shadow grid"}),
            M::raw<"GetNameShelter", getCell<&Map::getNameShelterGrid>, "getNameShelter">(
                {"column: int, row: int -> int",
                 "The cell's value on the name-shelter grid"}),
            M::raw<"GetBlockByIdx", getCell<&Map::getBlockGrid, true>, "getBlockByIdx">(
                {"column: int, row: int, index: int -> int",
                 "The cell's value on the block grid of the index"}),
            M::raw<"GetLayerStatusByPos", layerStatusByPos, "getLayerStatus">(
                {"column: int, row: int -> str",
                 "A description of the map tile covering the cell, for debugging"}),
            M::raw<"GetLayerStatusByName", layerStatusByName, "getLayerStatus">(
                {"name: str -> str",
                 "A description of the map tile of that image name, or 'can not find layer'"}),
            M::raw<"GetLayerNameByPos", layerNameByPos, "getLayerNameByPos">(
                {"column: int, row: int -> str",
                 "The image name of the map tile covering the cell ('' for none)"}),
            M::raw<"GetTextureByLayerName", textureByLayerName, "getTextureByLayerName">(
                {"name: str -> int",
                 "The id of the texture loaded for the tile image name (0 when not loaded)"}),
            M::raw<"GetJump", getJump, "getJump">(
                {"column: int, row: int -> int",
                 "The number of the cell's jump point (-1 none, -2 no jump points)"}),
            M::raw<"GetAllJumps", allJumps, "getAllJumps">(
                {"-> list",
                 "The (column, row, number) of every jump point of the map"}),
            M::raw<"GetVisibleLayerCount", [](Map& m, PyObject*, PyObject*) {
                // A map without a front layer counts as having no tiles, so scripts can ask before
                // anything is loaded.
                return newInt(m.getFrontLayer() ? m.getFrontLayer()->countLoadedTiles() : 0);
            }, "getVisibleLayerCount">({"-> int", "The number of map tiles loaded"}),
            M::raw<"GetRenderLayerCount", [](Map& m, PyObject*, PyObject*) {
                return newInt(m.getFrontLayer() ? m.getFrontLayer()->countDrawnTiles() : 0);
            }, "getRenderLayerCount">({"-> int", "The number of map tiles drawn in the last frame"}),
            M::raw<"SetCanVisit", setCanVisit, "setCanVisit">(
                {"on: bool -> None",
                 "Whether the map's tiles are drawn"}),
            M::raw<"GetMapSize", [](Map& m, PyObject*, PyObject*) {
                // Without a front layer an empty Size stands in and the map is not asked.
                return sizeOf(m.getFrontLayer() ? m.getMapSize() : Size{});
            }, "getMapSize">({"-> (int, int)", "The map's (width, height) in points"}),
            M::raw<"GetBgMapSize", [](Map& m, PyObject*, PyObject*) {
                // The test is on the background layer, not the front one, since a map can have
                // tiles and no background.
                return sizeOf(m.getBackgroundLayer() ? m.getBgMapSize() : Size{});
            }, "getBgMapSize">({"-> (int, int)", "The background layer's scaled (width, height), (0, 0) without one"}),
            M::raw<"GetBackGroundMap", [](Map& m, PyObject*, PyObject*) { return wrapNode(m.getBackgroundLayer()); },
                   "getBGLayer">({"-> CNode or None", "The background layer node"}),
            M::raw<"GetFrontGroundMap", [](Map& m, PyObject*, PyObject*) { return wrapNode(m.getFrontLayer()); },
                   "getMapLayer">({"-> CNode or None", "The map's tile layer node"}),
            M::raw<"ConvertToMapPos", convertToMapPos, "convertToNodeSpace">(
                {"x: float, y: float -> (float, float)",
                 "A window point (origin top left) in the map's coordinates"}),
            M::raw<"SetMapGlobalZOrder", setFloat<&g_objectGlobalZ>, "SetMapGlobalZOrder">(
                {"z: float -> None",
                 "Stores a value GetMapGlobalZOrder answers (shared by every map)"}),
            M::raw<"GetMapGlobalZOrder", [](Map&, PyObject*, PyObject*) { return newFloat(g_objectGlobalZ); },
                   "GetMapGlobalZOrder">({"-> float", "The value SetMapGlobalZOrder stored"}),
            M::raw<"SetMapCameraMask", setObjectCameraMask, "SetMapCameraMask">(
                {"camera: int -> None",
                 "Stores a camera number GetMapCameraMask answers (shared by every map)"}),
            M::raw<"GetMapCameraMask", [](Map&, PyObject*, PyObject*) { return newInt(cameraIndex(g_objectCameraMask)); },
                   "GetMapCameraMask">({"-> int", "The camera number SetMapCameraMask stored"}),
            M::raw<"SetMapBGSpeed", setBackgroundSpeed, "SetMapBGSpeed">(
                {"speed: float -> None",
                 "How fast the background layer follows the map as it scrolls (0.1 at start)"}),
            M::raw<"GetMapBGSpeed", [](Map&, PyObject*, PyObject*) { return newFloat(getMapBackgroundSpeed()); },
                   "GetMapBGSpeed">({"-> float", "How fast the background layer follows the map as it scrolls"}),
        },
        {nodeSet()});
    // initMapObject lets scripts construct a map of their own; the map on show is obtained from
    // the manager instead.
    defineType(CMapObjectType, "CCCSwMap", mapMethods, initMapObject, false, false,
               "CMapObject()\nA tile map node with its grids and walkers (CMapSceneManager.EnterScene makes the shown one)");

    // The manager is not a node, so its table is chained to baseSet and not to nodeSet. quiet
    // entries answer None without a warning on a dead wrapper, the S::raw ones have a warning
    // name; choose between them when adding a method.
    PyMethodDef* managerMethods = buildTable(
        {
            S::statik<"GetInstance", getInstance>({"-> CMapSceneManager", "The map manager"}),
            S::statik<"Destroy", destroyManager>({"-> None", "Empties the manager (it stays usable)"}),
            S::raw<"LeaveScene", [](Manager& m, PyObject*, PyObject*) { return newInt(m.leaveScene() ? 1 : 0); },
                   "leaveScene">({"-> int", "Takes the shown map off the screen (EnterScene does so first); the nodes "
                                             "on it stay its children"}),
            S::raw<"GetCurrentMap", currentMap, "getCurrentMap">({"-> CMapObject or None", "The shown map"}),
            S::raw<"SetSceneScale", setValueLoud<float, [](Manager& m, float v) { m.setSceneScale(v); }>, "setSceneScale">(
                {"scale: float -> None",
                 "Sets the scene scale, once (later calls are refused)"}),
            S::raw<"GetIsBlkDisplay", [](Manager& m, PyObject*, PyObject*) { return newInt(m.getBlockDisplay()); },
                   "getIsBlkDisplay">({"-> int", "The flag SetIsBlkDisplay stored (1 at start)"}),
            S::raw<"SetIsBlkDisplay",
                   setValueLoud<unsigned char, [](Manager& m, unsigned char v) { m.setBlockDisplay(v != 0); }>,
                   "setIsBlkDisplay">({"display: bool -> None",
                                       "Stores a flag that GetIsBlkDisplay answers; nothing is drawn for it"}),
            S::raw<"GetMapResPath", [](Manager& m, PyObject*, PyObject*) { return text(m.getMapResPath()); },
                   "getMapResPath">({"-> str", "The folder of the map files"}),
            S::raw<"SetMapResPath", setPath<&Manager::setMapResPath>, "setMapResPath">(
                {"path: str -> None",
                 "Sets the folder of the map files (under Resources/)"}),
            S::raw<"GetMapImgPath", [](Manager& m, PyObject*, PyObject*) { return text(m.getMapImgPath()); },
                   "getMapImgPath">({"-> str", "The folder of the map images"}),
            S::raw<"SetMapImgPath", setPath<&Manager::setMapImgPath>, "setMapImgPath">(
                {"path: str -> None",
                 "Sets the folder of the map images"}),
            S::raw<"TestVBO", [](Manager& m, PyObject*, PyObject*) -> PyObject* {
                m.testVBO();
                Py_RETURN_NONE;
            }, "testVBO">({"-> None", "Makes and frees a large vertex buffer, to check the driver"}),
            quiet<"SetLogRank", setLogRank>({"rank: int -> None", "Sets how much the map code logs (4 at start)"}),
            quiet<"EnterScene", enter<false>>(
                {"parent: CNode, map: str or (int, int), hero: CNode -> int",
                 "Shows the map of the name (its files under the map path) or an empty grid of (columns, rows) "
                 "under parent, with the hero on it; the empty grid is placed, scrolled and walked as a loaded "
                 "map of those cells (map scale x map unit points each); entering the map already shown keeps it "
                 "loaded, stops every walker where its node now stands (SetPos since its walk) and centres the view "
                 "on the hero"}),
            quiet<"EnterSceneByPos", enter<true>>(
                {"parent: CNode, map: str or (int, int), x: float, y: float -> int",
                 "Shows a map without a hero, centred on the point"}),
            quiet<"ClientPos2ServerPos", convert<true>>(
                {"x: int, y: int -> (int, int) or None",
                 "The cell (column, row) of a map point; for anything but two ints (floats, as GetPos() answers, "
                 "included: give int(x), int(y)) the error is printed and the answer is None"}),
            quiet<"ServerPos2ClientPos", convert<false>>(
                {"column: int, row: int -> (int, int) or None",
                 "The map point at the centre of a cell; for anything but two ints the error is printed and the "
                 "answer is None"}),
            S::raw<"GetOptimizeRoute", [](Manager& m, PyObject*, PyObject*) { return newInt(m.getOptimizeRoute()); },
                   "getOptimizeRoute">({"-> int", "Whether found routes are straightened"}),
            S::raw<"SetOptimizeRoute",
                   setValueLoud<unsigned char, [](Manager& m, unsigned char v) { m.setOptimizeRoute(v != 0); }>,
                   "setOptimizeRoute">({"on: bool -> None", "Whether found routes are straightened (fewer turns)"}),
            quiet<"GetRouteTimeout", [](Manager&, PyObject*) { return newInt(static_cast<long>(mapGlobals().routeTimeout)); }>(
                {"-> int",
                 "The number of search steps after which a route search gives up"}),
            quiet<"SetRouteTimeout",
                  setValue<int, [](Manager&, int v) { mapGlobals().routeTimeout = static_cast<std::uint32_t>(v); }>>(
                {"steps: int -> None",
                 "Sets the number of search steps after which a route search gives up (5000 at start)"}),
            quiet<"GetMapPixelFormat", [](Manager& m, PyObject*) { return newInt(m.getMapPixelFormat()); }>(
                {"-> int",
                 "The pixel format of the map tile textures"}),
            quiet<"SetMapPixelFormat", setValue<int, [](Manager& m, int v) { m.setMapPixelFormat(v); }>>(
                {"format: int -> None",
                 "Sets the pixel format of the map tile textures"}),
            quiet<"GetDisplayScope", [](Manager& m, PyObject*) { return newInt(m.getDisplayScope()); }>(
                {"-> int",
                 "The stored display scope value"}),
            quiet<"SetDisplayScope", setValue<int, [](Manager& m, int v) { m.setDisplayScope(v); }>>(
                {"scope: int -> None",
                 "Stores a display scope value"}),
            quiet<"GetMapScale", [](Manager& m, PyObject*) { return newFloat(m.getMapScale()); }>(
                {"-> float",
                 "The map scale (a cell is the map unit times it)"}),
            quiet<"GetMapScaleEx", [](Manager& m, PyObject*) { return newFloat(m.getMapScale()); }>(
                {"-> float",
                 "The map scale"}),
            quiet<"SetMapScale", setValue<float, [](Manager& m, float v) { m.setMapScale(v); }>>(
                {"scale: float -> None",
                 "Sets the map scale"}),
            quiet<"DoMapScale", doMapScale>(
                {"scale: float = 1.0, / -> int",
                 "Rescales the shown map (0 when there is none or it would be smaller than the window)"}),
            quiet<"GetMapUnit", [](Manager& m, PyObject*) { return newInt(m.getMapUnit()); }>(
                {"-> int",
                 "The size of a cell in points"}),
            quiet<"SetMapUnit", setValue<int, [](Manager& m, int v) { m.setMapUnit(v); }>>(
                {"unit: int -> None",
                 "Sets the size of a cell in points"}),
            quiet<"SetMapGlobalZOrder", setValue<float, [](Manager&, float v) { mapGlobals().layerGlobalZOrder = v; }>>(
                {"z: float -> None",
                 "The global z order the map tiles are drawn with"}),
            quiet<"GetMapGlobalZOrder", [](Manager&, PyObject*) { return newFloat(mapGlobals().layerGlobalZOrder); }>(
                {"-> float",
                 "The global z order the map tiles are drawn with"}),
            quiet<"SetMapCameraMask", setValue<int, [](Manager&, int v) { mapGlobals().layerCameraMask = cameraMask(v); }>>(
                {"camera: int -> None",
                 "The camera number the map tiles are drawn for"}),
            quiet<"GetMapCameraMask", [](Manager&, PyObject*) { return newInt(cameraIndex(mapGlobals().layerCameraMask)); }>(
                {"-> int",
                 "The camera number the map tiles are drawn for"}),
            S::raw<"GetLoadAllLayers", [](Manager& m, PyObject*, PyObject*) { return newInt(m.getLoadAllLayers()); },
                   "getLoadAllLayers">({"-> int", "The stored load-all-layers value"}),
            S::raw<"SetLoadAllLayers", setValueLoud<int, [](Manager& m, int v) { m.setLoadAllLayers(v); }>,
                   "setLoadAllLayers">({"value: int -> None", "Stores a load-all-layers value"}),
            S::raw<"CMC", [](Manager& m, PyObject*, PyObject*) { return newInt(m.checkMapChildPos()); },
                   "checkMapChildPos">({"-> int", "Always 0"}),
            S::raw<"HandleScaleZ", handleScaleZ, "handleScaleZ">(
                {"value: int -> int",
                 "Sets the scale-z handling value and answers the one before"}),
            S::raw<"SetMapSize", setPair<[](Manager& m, Vec2 v) { m.setWindowSize({v.x, v.y}); }>, "setMapSize">(
                {"width: float, height: float -> None",
                 "Sets the size of the view onto the map"}),
            S::raw<"SetMapPos", setPair<[](Manager& m, Vec2 v) { m.setMapOffset(v); }>, "setMapPos">(
                {"x: float, y: float -> None",
                 "Sets the offset of the view onto the map: from the next EnterScene on (of the map shown too) "
                 "the view stands (x, y) points from where it centres on the hero; the map shown does not move "
                 "at the call"}),
            quiet<"GetLayerLoadCategory", [](Manager& m, PyObject*) { return newInt(m.getLayerLoadCategory()); }>(
                {"-> int",
                 "The stored layer load category"}),
            quiet<"SetLayerLoadCategory", setValue<int, [](Manager& m, int v) { m.setLayerLoadCategory(v); }>>(
                {"category: int -> None",
                 "Stores a layer load category"}),
            S::raw<"GetImagePosAdjust", [](Manager& m, PyObject*, PyObject*) { return newInt(m.getImagePositionAdjust()); },
                   "GetImagePosAdjust">({"-> int", "The stored image position adjust flag"}),
            S::raw<"SetImagePosAdjust",
                   setValueLoud<unsigned char, [](Manager& m, unsigned char v) { m.setImagePositionAdjust(v != 0); }>,
                   "SetImagePosAdjust">({"on: bool -> None", "Stores the image position adjust flag"}),
        },
        {baseSet()});
    // The init slot makes no engine object, unlike that of the map type. A wrapper bound to the
    // shared manager comes from GetInstance.
    defineType(CMapSceneManagerType, "CCCSwMapSceneManager", managerMethods, emptyInit, true, false,
               "CMapSceneManager.GetInstance()\nThe map manager: shows one map at a time and holds the map settings");

    // The map code reaches scripts through these two functions: one calls a touch handler, the
    // other gives the Python object for a map. They are installed last because the second wraps
    // with CMapObjectType, which has to be defined by then.
    setMapScriptHooks({&callTouch, [](CCSwMap* map) {
                           return Python::wrapEngineObject(map, &CMapObjectType, true);
                       }});
}

// The state size of -1 says that the module keeps its state in globals, which fits the static
// types and values above. There is no method table, since the module offers types and no
// functions.
PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "C_map", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace engine::bindings

// The import machinery finds this function by name, so the part after PyInit_ has to match the
// module name C_map. That is also why it stands outside the namespace.
PyObject* PyInit_C_map() {
    using namespace engine::bindings;
    // Has to come before the loop below, because PyType_Ready works from the fields and method
    // tables filled in here.
    defineMapTypes();
    // The second argument is the C API version the module states it was built for; Python warns at
    // import when it differs from the interpreter's own.
    PyObject* module = PyModule_Create2(&kModule, 1013);
    if (!module) {
        engine::Debug::printPythonError();
        return nullptr;
    }
    const std::pair<const char*, PyTypeObject*> types[] = {{"CMapObject", &CMapObjectType},
                                                           {"CMapSceneManager", &CMapSceneManagerType}};
    for (const auto& [name, type] : types) {
        // A type must be ready before it is put in the module, and || skips the adding when that
        // fails; for a type already made ready the call returns at once. PyModule_AddObjectRef
        // takes a reference of its own, so the static type's count needs no adjusting. After a
        // failure the loop ends, and the module goes back with the types added so far.
        if (PyType_Ready(type) < 0 || PyModule_AddObjectRef(module, name, reinterpret_cast<PyObject*>(type)) < 0) {
            engine::Debug::printPythonError();
            break;
        }
    }
    return module;
}
