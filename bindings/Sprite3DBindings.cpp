/*
 * Gives Python scripts the type CSprite3D, a wrapper around Sprite3D. The functions here parse a
 * script's arguments, turn its lists into vectors and pass them to the sprite or to its
 * Sprite3DClipState. A nullptr result stands for a Python error that is already set, while a load
 * that merely fails answers False or 0. Script callbacks pass through codeCallback, which ties the
 * callable to its user argument. sprite3DSet gathers the wrappers into one method table, and
 * defineSprite3DType joins that table with the node methods, fills in the type and registers it.
 */
#include "bindings/Sprite3DBindings.h"

#include <memory>
#include <set>

#include "bindings/BindingTypes.h"
#include "bindings/HeldTarget.h"
#include "bindings/MathTypes.h"
#include "bindings/NodeBindings.h"
#include "bindings/Sprite3DEffectBindings.h"
#include "bindings/SpriteBindings.h"
#include "bindings/Sprite3DSwitchBindings.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "script/Call.h"
#include "script/ExtendObjectTypes.h"
#include "script/RefObject.h"
#include "script/StackTrace.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/AttachNode.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3D.h"

namespace engine::bindings {

// Starts out blank and is filled in by defineSprite3DType, which therefore has to run before
// nodeOut hands an object of this type to a script.
PyTypeObject CSprite3DType = blankTypeObject("CSprite3D", 0);

// Has the same signature as logFailedInit, so that either can serve as the failure handler of a
// creation; the file name is not used here.
void reportFailedCreation(const char* label, const char*) { reportParseFailure(label); }

// The handler that createSprite passes on. Both label and file are printed with %s, so neither may
// be null.
void logFailedInit(const char* label, const char* file) {
    logError("%s init failed!: %s, py stack:\n: %s", label, file, Python::GetCurStackTrace().c_str());
}

// Wraps a script callable as a function of one int. The HeldTarget sits in a shared_ptr, so copies
// of the returned function share a single one instead of holding the callable several times. A
// null param becomes None, which keeps the "(iO)" call below supplied with a real object.
std::function<void(int)> codeCallback(PyObject* callback, PyObject* param) {
    auto held = std::make_shared<HeldTarget>(callback);
    return [held, param = Python::PyRef::borrow(param ? param : Py_None)](int code) {
        // The target is asked for at call time, not when the callback was set, because it may have
        // gone away in between. In that case the code is dropped without an error.
        const Python::PyRef target = held->callable();
        if (target) Python::callObject(target.get(), nullptr, nullptr, "(iO)", code, param.get());
    };
}

namespace {

using S = Methods<Sprite3D, "Sprite3D">;

// Used by defineSprite3DType as the constructor. The text "CSprite3D" is the label that ends up in
// the line of logFailedInit.
Sprite3D* createSprite(PyObject* args, PyObject* kwargs) {
    return createSprite3DOfType<Sprite3D>(args, kwargs, "CSprite3D", logFailedInit);
}

// A file method of the form "s|i": path, pixelFormat.
template <bool (Sprite3D::*Load)(const std::string&)>
PyObject* loadFile(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    int pixelFormat = -1;
    // The names, the format units and the pointers must keep the same order. An empty name makes
    // an argument positional only, so path cannot be given by keyword while pixelFormat can.
    if (!parseArgs(args, kwargs, "s|i", {"", "pixelFormat"}, &path, &pixelFormat)) return nullptr;
    // The load runs inside this call and its result is what withPixelFormat returns. That matters
    // for path, which points into the script's string and is good only while the arguments live.
    return toPython(withPixelFormat(pixelFormat, [&] { return (sprite.*Load)(path); }));
}

// The load callback of a script, given (1 or 0, userArg); None or a non-callable calls nothing.
Sprite3D::AsyncLoadCallback loadCallback(PyObject* callback, PyObject* userArg) {
    // PyCallable_Check answers 0 for a null pointer as well as for None, so one test covers both.
    // The loader then gets an empty function.
    if (!PyCallable_Check(callback)) return nullptr;
    return [call = codeCallback(callback, userArg)](bool loaded) { call(loaded ? 1 : 0); };
}

// AddSkin(path, skinId, pixelFormat = -1): 1 or 0.
PyObject* addSkin(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    // The format "b" writes one unsigned char and checks the range: 0 to 255 pass, while 256 or -1
    // raises OverflowError. A wider variable here would need another format letter.
    unsigned char skinId = 0;
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "sb|i", {"", "", "pixelFormat"}, &path, &skinId, &pixelFormat)) return nullptr;
    return PyLong_FromLong(withPixelFormat(pixelFormat, [&] { return sprite.addExtraSkin(path, skinId); }) ? 1 : 0);
}

// AddSkinAsync(path, skinId, callback, userArg, pixelFormat = -1).
PyObject* addSkinAsync(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    unsigned char skinId = 0;
    PyObject* callback = nullptr;
    PyObject* userArg = nullptr;
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "sbOO|i", {"", "", "", "", "pixelFormat"}, &path, &skinId, &callback, &userArg,
                   &pixelFormat))
        return nullptr;
    // The lambda makes the request, and the outcome of the load reaches the script through the
    // callback instead of a return value. The 0 merely gives withPixelFormat something to return
    // and is ignored.
    withPixelFormat(pixelFormat, [&] {
        sprite.addSkinAsync(path, skinId, loadCallback(callback, userArg));
        return 0;
    });
    Py_RETURN_NONE;
}

// The texts of a list argument; None or a missing list gives none. A list item that is no
// text fails with the parser's error.
bool textList(PyObject* list, std::vector<std::string>& out) {
    // Succeeds without touching out, so an optional argument that was left out (null) acts like
    // None and like an empty list.
    if (!list || list == Py_None) return true;
    if (!PyList_Check(list)) {
        PyErr_SetString(PyExc_TypeError, "a list of texts is expected");
        return false;
    }
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
        const char* text = nullptr;
        // Stops at the first bad item with the parse error set. Names read before it stay in out,
        // so callers have to give up on false, as they do here.
        if (!PyArg_Parse(PyList_GET_ITEM(list, i), "s", &text)) return false;
        // Makes a std::string copy of the text, so the names no longer depend on the Python list
        // or its items.
        out.emplace_back(text);
    }
    return true;
}

// InitWithFileAsync / ReloadWithFileAsync(path, clipList, imageList, callback, userArg,
// pixelFormat = -1). Only the first takes None for a list.
template <bool Reload>
PyObject* loadFileAsync(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    PyObject* clipList = nullptr;
    PyObject* imageList = nullptr;
    PyObject* callback = nullptr;
    PyObject* userArg = nullptr;
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "sOOOO|i", {"", "", "", "", "", "pixelFormat"}, &path, &clipList, &imageList,
                   &callback, &userArg, &pixelFormat))
        return nullptr;
    std::vector<std::string> clips;
    std::vector<std::string> images;
    // The check is needed because textList would accept None as an empty list. With Reload false
    // the condition fails at once and the loop has no effect.
    for (PyObject* list : {clipList, imageList})
        if (Reload && !PyList_Check(list)) {
            PyErr_SetString(PyExc_TypeError, "a list of texts is expected");
            return nullptr;
        }
    if (!textList(clipList, clips) || !textList(imageList, images)) return nullptr;
    withPixelFormat(pixelFormat, [&] {
        // Both script methods end in this one call; the last argument alone tells a reload from a
        // first load.
        sprite.initWithFileAsync(path, clips, images, loadCallback(callback, userArg), Reload);
        return 0;
    });
    Py_RETURN_NONE;
}

// The files without empty names and the matrices without None entries (nor the matrix of a
// left-out name when the lists pair up); one identity per kept name when no list is given.
// False with the count line when the two still differ, or with a Python error.
bool combineLists(PyObject* fileList, PyObject* matrixList, const char* countMessage, std::vector<std::string>& files,
                  std::vector<Mat4>& matrices) {
    if (!PyList_Check(fileList)) {
        PyErr_SetString(PyExc_TypeError, "a list of texts is expected");
        return false;
    }
    // A matrix list that was left out and one that is None count as the same: not given.
    const bool given = matrixList && matrixList != Py_None;
    if (given && !PyList_Check(matrixList)) {
        PyErr_SetString(PyExc_TypeError, "a list of matrices is expected");
        return false;
    }
    const Py_ssize_t count = PyList_GET_SIZE(fileList);
    // Pairing is decided on the raw lengths, before anything is dropped. For files ["a", "", "b"]
    // and matrices [M0, M1, M2] both are 3, so M1 goes with the empty name, leaving "a" with M0
    // and "b" with M2.
    const bool paired = given && PyList_GET_SIZE(matrixList) == count;
    // Different lengths are logged but do not end the call, since the kept entries may still
    // match. Files ["a", "", "b"] with [M0, M1] come here with 3 against 2, then keep two names
    // and two matrices and succeed.
    if (given && !paired) logErrorDebug("ERROR: InitWithCombineFiles matrix list size not match file list size!");
    std::vector<bool> leftOut;
    for (Py_ssize_t i = 0; i < count; ++i) {
        const char* text = nullptr;
        if (!PyArg_Parse(PyList_GET_ITEM(fileList, i), "s", &text)) return false;
        // Gets an entry for empty names too, so its positions match those of fileList and not
        // those of files, which has the gaps closed.
        leftOut.push_back(!*text);
        if (*text) files.emplace_back(text);
    }
    // Runs after the loop over the names because it needs the final number of kept files. With
    // "a", "" and "b" that makes two identities, and the count check below holds.
    if (!given) matrices.assign(files.size(), Mat4());
    for (Py_ssize_t i = 0; given && i < PyList_GET_SIZE(matrixList); ++i) {
        PyObject* item = PyList_GET_ITEM(matrixList, i);
        // The test of paired must stay ahead of the lookup: in lists of different length i can run
        // past the end of leftOut. A None beside a kept name is dropped as well, so ["a", "b"]
        // with [M0, None] ends with 2 names against 1 matrix and fails below.
        if (item == Py_None || (paired && leftOut[std::size_t(i)])) continue;
        Matrix* matrix = requiredMatrix(item, "CSprite3D.InitWithCombineFiles", "matrixs");
        if (!matrix) return false;
        matrices.push_back(matrix->value);
    }
    // From here on files[i] belongs to matrices[i], which is what the two combine methods hand to
    // the sprite.
    if (files.size() == matrices.size()) return true;
    logErrorDebug("%s", countMessage);
    return false;
}

// InitWithCombineFiles(fileList, matrixs = None, combineMeshName = "none"): 1 or 0.
PyObject* initWithCombineFiles(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    PyObject* fileList = nullptr;
    PyObject* matrixList = nullptr;
    const char* name = "none";
    if (!parseArgs(args, kwargs, "O|Os", {"", "matrixs", "combineMeshName"}, &fileList, &matrixList, &name))
        return nullptr;
    std::vector<std::string> files;
    std::vector<Mat4> matrices;
    // A false result has two meanings. If a Python error is set, nullptr lets it be raised in the
    // script; if the counts just differ, the line has been logged and the script gets 0.
    if (!combineLists(fileList, matrixList, "Sprite3D::InitWithCombineFiles: files size not match matrix size!", files,
                      matrices))
        return PyErr_Occurred() ? nullptr : PyLong_FromLong(0);
    return PyLong_FromLong(sprite.initWithCombineFiles(files, matrices, name) ? 1 : 0);
}

// InitWithCombineFilesAsync(fileList, callback, userArg, matrixs = None, combineMeshName = "none"):
// 1 when the request was made.
PyObject* initWithCombineFilesAsync(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    PyObject* fileList = nullptr;
    PyObject* callback = nullptr;
    PyObject* userArg = nullptr;
    PyObject* matrixList = nullptr;
    const char* name = "none";
    if (!parseArgs(args, kwargs, "OOO|Os", {"", "", "", "matrixs", "combineMeshName"}, &fileList, &callback, &userArg,
                   &matrixList, &name))
        return nullptr;
    std::vector<std::string> files;
    std::vector<Mat4> matrices;
    if (!combineLists(fileList, matrixList, "Sprite3D::InitWithCombineFilesAsync: files size not match matrix size!",
                      files, matrices))
        return PyErr_Occurred() ? nullptr : PyLong_FromLong(0);
    // Nothing about the load itself is known yet at this point, so the 1 returned below says
    // nothing about its success; that arrives as the callback's first argument.
    sprite.initWithCombineFilesAsync(files, matrices, name, loadCallback(callback, userArg));
    return PyLong_FromLong(1);
}

// Both arguments are optional and may be given by keyword, so a script can pass excludeList alone.
// The result is a flat tuple of six floats, the minimum corner first.
PyObject* getAABB(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    PyObject *include = nullptr, *exclude = nullptr;
    if (!parseArgs(args, kwargs, "|OO", {"includeList", "excludeList"}, &include, &exclude)) return nullptr;
    std::vector<std::string> includeNames, excludeNames;
    if (!textList(include, includeNames) || !textList(exclude, excludeNames)) return nullptr;
    // Empty lists, None and missing arguments all end as empty vectors and give the box of the
    // whole sprite. One name in either list is enough to choose the filtered form.
    const AABB box = includeNames.empty() && excludeNames.empty() ? sprite.getAABB()
                                                                 : sprite.getAABB(includeNames, excludeNames);
    return Py_BuildValue("ffffff", box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z);
}

// The float items of a list, or false with the parser's error.
bool floatItems(PyObject* list, std::vector<float>& out) {
    // Uses the unchecked list macros, so list must be a real Python list. initWithMeshData ensures
    // this through "O!" with PyList_Type.
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
        float value = 0;
        // The format "f" takes Python ints as well as floats and narrows them to a C float; a text
        // or None fails with the parser's error.
        if (!PyArg_Parse(PyList_GET_ITEM(list, i), "f", &value)) return false;
        out.push_back(value);
    }
    return true;
}

// Mesh data with one array per kind of value, as initWithMeshData of the sprite takes it. A vertex
// has 3 entries in positions and 2 in uvs; normals has 3 per vertex, or is empty when no normals
// were asked for.
struct MeshArrays {
    std::vector<float> positions, normals, uvs;
    std::vector<std::uint16_t> indices;
};

// Vertex records of 3 position floats, 3 normal floats when asked, 2 coordinates and 2 second
// coordinates when asked; a list that is no whole number of records is refused, and so is an
// index outside 0..65535 or past the vertices.
bool splitMeshData(const std::vector<float>& flat, bool useNormal, bool useSecondUV, PyObject* indexList,
                   MeshArrays& out) {
    // The number of floats per vertex: 3 + 2 = 5 for the plain form, 8 with normals, 10 with
    // normals and second coordinates.
    const std::size_t record = 3 + (useNormal ? 3 : 0) + 2 + (useSecondUV ? 2 : 0);
    // An empty list is refused along with a broken one. With normals a record is 8 floats, so 24
    // floats make 3 vertices while 20 are refused. No Python error is set on this path.
    if (flat.empty() || flat.size() % record != 0) return false;
    const std::size_t vertices = flat.size() / record;
    for (std::size_t v = 0; v < vertices; ++v) {
        const float* at = flat.data() + v * record;
        out.positions.insert(out.positions.end(), at, at + 3);
        at += 3;
        // The comma keeps the copy and the step forward under the same condition. If the step ran
        // without normals, the coordinates would be read 3 floats too far on.
        if (useNormal) out.normals.insert(out.normals.end(), at, at + 3), at += 3;
        out.uvs.insert(out.uvs.end(), at, at + 2);
    }
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(indexList); ++i) {
        const long index = PyLong_AsLong(PyList_GET_ITEM(indexList, i));
        // PyLong_AsLong returns -1 both for a failure and for a real -1. The error state tells
        // them apart: an item that is no int raises, while a genuine -1 goes on to the range
        // check.
        if (index == -1 && PyErr_Occurred()) return false;
        if (index < 0 || static_cast<std::size_t>(index) >= vertices) return false;
        out.indices.push_back(static_cast<std::uint16_t>(index));
    }
    return true;
}

// Answers in two ways when the input is bad: wrong types raise a Python error, while data of the
// right type that does not fit together gives False. The arrays are complete before the sprite is
// touched, so a refused call leaves it as it was.
PyObject* initWithMeshData(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    PyObject *vertexList = nullptr, *indexList = nullptr, *textureObject = nullptr;
    // The format "B" writes one unsigned char without a range check, so the flags are held in that
    // type and compared with 0 later. Because just the low byte is kept, 256 would read as off.
    unsigned char useNormal = 0, useSecondUV = 0;
    const char* meshName = "";
    if (!parseArgs(args, kwargs, "O!O!O|BsB", {"", "", "", "useNormal", "meshName", "useSecondUV"}, &PyList_Type,
                   &vertexList, &PyList_Type, &indexList, &textureObject, &useNormal, &meshName, &useSecondUV))
        return nullptr;
    Texture2D* texture = nullptr;
    if (!objectOrNone(textureObject, "InitWithMeshData", texture)) return nullptr;
    std::vector<float> flat;
    if (!floatItems(vertexList, flat)) return nullptr;
    MeshArrays arrays;
    // splitMeshData fails with a Python error for an index that is no int, and without one for a
    // bad record size or index. The check of PyErr_Occurred keeps the two answers apart.
    if (!splitMeshData(flat, useNormal != 0, useSecondUV != 0, indexList, arrays)) {
        if (PyErr_Occurred()) return nullptr;
        return toPython(false);
    }
    // Counts the indices, not the triangles or vertices. A list of exactly the limit passes; one
    // more is logged with the script's stack and answered with False.
    if (arrays.indices.size() > std::size_t(MeshVertexDataProxy::kMaxIndicesPerBuffer)) {
        logError("CSprite3D.InitWithMeshData: found %zu indices, expected at most %d (one mesh's index buffer), "
                 "py stack:\n: %s",
                 arrays.indices.size(), MeshVertexDataProxy::kMaxIndicesPerBuffer, Python::GetCurStackTrace().c_str());
        return toPython(false);
    }
    return toPython(
        sprite.initWithMeshData(arrays.positions, arrays.normals, arrays.uvs, arrays.indices, texture, meshName));
}

// The set has already put the names in order and removed duplicates, so the list is built in one
// pass.
PyObject* sortedNames(const std::set<std::string>& names) {
    PyObject* list = PyList_New(0);
    for (const std::string& name : names) {
        // PyList_Append takes a reference of its own. The PyRef owns the one that toPython
        // returned and drops it at the end of the loop body; without it each name would leak.
        Python::PyRef item = Python::PyRef::steal(toPython(name));
        PyList_Append(list, item.get());
    }
    return list;
}

// Unlike the mesh lists, the names come in the order of the bone map and are neither sorted nor
// freed of duplicates. A sprite without a skeleton gives an empty list, not None.
PyObject* getBoneNameList(Sprite3D& sprite) {
    PyObject* list = PyList_New(0);
    if (const Skeleton3D* skeleton = sprite.getSkeleton())
        for (const Bone3D* bone : skeleton->getBoneMap().bones()) {
            Python::PyRef item = Python::PyRef::steal(toPython(bone->getName()));
            PyList_Append(list, item.get());
        }
    return list;
}

// Meshes that share a name show up once, because the names pass through a set. The list can thus
// be shorter than the number of meshes.
PyObject* getMeshList(Sprite3D& sprite) {
    std::vector<Mesh*> meshes;
    Sprite3D::getMeshArrayByName(&sprite, "", meshes, false);
    std::set<std::string> names;
    for (const Mesh* mesh : meshes) names.insert(mesh->getName());
    return sortedNames(names);
}

// Goes through the sprite's own getMeshes, not the collected array of getMeshList, and keeps those
// that have a skin. A model without skinned meshes gives an empty list.
PyObject* getSkeletonMeshList(Sprite3D& sprite) {
    std::set<std::string> names;
    for (const Mesh* mesh : sprite.getMeshes())
        if (mesh->getSkin()) names.insert(mesh->getName());
    return sortedNames(names);
}

// Picks the Python type from the C++ class of the node, so a child that is a Sprite3D gets the
// CSprite3D methods and other nodes the plain CNode ones. A null node is fine for the cast, which
// then yields null and selects CNodeType.
Out nodeOut(Node* node) {
    return found(node, dynamic_cast<Sprite3D*>(node) ? &CSprite3DType : &CNodeType);
}

PyObject* getChildByName(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* name = nullptr;
    unsigned char recursive = 0;
    if (!parseArgs(args, kwargs, "s|B", {"", "recursive"}, &name, &recursive)) return nullptr;
    // Without recursive a deeper descendant is not looked for, so the same name can give None in
    // one mode and a node in the other.
    return toPython(nodeOut(recursive ? sprite.getChildByNameRecursive(name) : sprite.getChildByName(name)));
}

PyObject* enableSphereCheck(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    unsigned char enable = 0, effectChild = 0;
    float radius = -1.0f;
    if (!parseArgs(args, kwargs, "B|fB", {"", "radius", "effectChild"}, &enable, &radius, &effectChild))
        return nullptr;
    // The radius goes through unchanged, including the default of -1.
    sprite.enableCheckBoundingSphereVisible(enable != 0, radius, effectChild != 0);
    Py_RETURN_NONE;
}

PyObject* enableBoxCheck(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    unsigned char enable = 0, effectChild = 0;
    if (!parseArgs(args, kwargs, "B|B", {"", "effectChild"}, &enable, &effectChild)) return nullptr;
    sprite.enableCheckAABBVisible(enable != 0, effectChild != 0);
    Py_RETURN_NONE;
}

PyObject* setBlendShapes(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    PyObject* weights = nullptr;
    const char* meshName = "";
    if (!parseArgs(args, kwargs, "O!|s", {"", "meshName"}, &PyDict_Type, &weights, &meshName)) return nullptr;
    // The pairs are gathered here first and applied in one call at the end. If the third pair does
    // not parse, the sprite's weights have not been changed by the first two.
    std::map<int, float> values;
    PyObject *key = nullptr, *value = nullptr;
    // PyDict_Next uses at as its cursor, which must start at 0 and must not be altered in the
    // loop. The key and value it gives are borrowed, so they are not released here.
    for (Py_ssize_t at = 0; PyDict_Next(weights, &at, &key, &value);) {
        int index = 0;
        float weight = 0;
        if (!PyArg_Parse(key, "i", &index) || !PyArg_Parse(value, "f", &weight)) return nullptr;
        values[index] = weight;
    }
    sprite.setBlendShapes(meshName, values);
    Py_RETURN_NONE;
}

// startTime, duration, loop, transTime, firstStartTime: how PlayAnim, SetAnims and PlayAnimEx
// play what they were given.
struct PlayRange {
    float start = 0, duration = -1.0f, transTime = 0, firstStart = 0;
    unsigned char loop = 0;
    // True for the defaults too, since a start of 0 is enough. With start -1 and duration -1 it is
    // false and the clip is played without a range; start -1 with duration 2 is ranged again.
    bool ranged() const { return start >= 0 || duration >= 0; }
};

PyObject* playAnim(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    PlayRange r;
    if (!parseArgs(args, kwargs, "s|ffBff", {"", "startTime", "duration", "loop", "transTime", "firstStartTime"}, &path,
                   &r.start, &r.duration, &r.loop, &r.transTime, &r.firstStart))
        return nullptr;
    Animation3D* clip = Animation3D::create(path, "");
    // A path that gives no clip is passed over quietly: the script gets None and whatever was
    // playing is left alone.
    if (!clip) Py_RETURN_NONE;
    Sprite3DClipState& clips = sprite.ensureClipState();
    // firstStart is handed on in the ranged branch alone, so a script's firstStartTime has no
    // effect when start and duration are both negative.
    if (r.ranged())
        clips.playAnimRange(clip, r.start, r.duration, r.loop != 0, r.transTime, r.firstStart);
    else
        clips.playAnim(clip, r.loop != 0, r.transTime);
    Py_RETURN_NONE;
}

PyObject* playAnimWithFrames(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    int startFrame = 0, endFrame = -1, firstStartFrame = 0;
    float frameRate = 30.0f, transTime = 0;
    unsigned char loop = 0;
    if (!parseArgs(args, kwargs, "s|iifBfi",
                   {"", "startFrame", "endFrame", "frameRate", "loop", "transTime", "firstStartFrame"}, &path,
                   &startFrame, &endFrame, &frameRate, &loop, &transTime, &firstStartFrame))
        return nullptr;
    // As in playAnim, a path without a clip returns None without an error and leaves the current
    // playback as it is.
    if (Animation3D* clip = Animation3D::create(path, ""))
        sprite.ensureClipState().playAnimWithFrames(clip, startFrame, endFrame, frameRate, loop != 0, transTime,
                                                    firstStartFrame);
    Py_RETURN_NONE;
}

// Runs a clip action beside the sprite's own playback; a path without a clip is an argument
// error.
PyObject* playSubAnim(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    const char* root = "";
    float weight = 1.0f;
    if (!parseArgs(args, kwargs, "s|fs", {"", "weight", "subBoneRoot"}, &path, &weight, &root)) return nullptr;
    Animation3D* clip = Animation3D::create(path, "");
    if (!clip) return Python::argumentError("Animation3D");
    // Goes to the sprite directly and not through ensureClipState, where playAnim puts the main
    // clip.
    sprite.playSubAnim(clip, weight, root);
    Py_RETURN_NONE;
}

// Installs the listed clips; false with the parse error set when the arguments do not parse.
bool setAnims(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    PyObject* list = nullptr;
    PlayRange r;
    if (!parseArgs(args, kwargs, "O|ffBff", {"", "startTime", "duration", "loop", "transTime", "firstStartTime"}, &list,
                   &r.start, &r.duration, &r.loop, &r.transTime, &r.firstStart))
        return false;
    std::vector<Animation3D*> clips;
    // An argument that is no list is not refused; it leaves clips empty, and the empty set is
    // still passed to the state below.
    if (PyList_Check(list))
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
            PyObject* item = PyList_GET_ITEM(list, i);
            // Items that are no text are skipped here, and paths without a clip are dropped on the
            // next line. A list of one good path, the number 5 and one missing file therefore
            // installs a single clip and reports nothing.
            if (!PyUnicode_Check(item)) continue;
            if (Animation3D* clip = Animation3D::create(PyUnicode_AsUTF8(item), "")) clips.push_back(clip);
        }
    Sprite3DClipState& state = sprite.ensureClipState();
    if (r.ranged())
        state.setAnimationsRange(clips, r.start, r.duration, r.loop != 0, r.transTime, r.firstStart);
    else
        state.setAnimations(clips, r.loop != 0, r.transTime);
    return true;
}

// Turns the bool of setAnims into what Python expects: nullptr with the parse error set, or None.
// The split lets playAnimEx share the same parsing.
PyObject* setAnimsMethod(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    if (!setAnims(sprite, args, kwargs)) return nullptr;
    Py_RETURN_NONE;
}

PyObject* playAnimEx(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    if (!setAnims(sprite, args, kwargs)) return nullptr;
    // Has to follow setAnims, so that the restart applies to the clips just installed and not to
    // the earlier ones. It is skipped when the arguments did not parse.
    sprite.ensureClipState().restartAnim();
    Py_RETURN_NONE;
}

// Takes the sprite off its update schedule as well as stopping the clip state.
void stopAnim(Sprite3D& sprite) {
    sprite.unscheduleUpdate();
    sprite.ensureClipState().stopAnim();
}

// A bound method is held through a weak reference to its instance; None (or anything not
// callable) clears the callback. It is called with (code, param).
void setAnimCallback(Sprite3D& sprite, PyObject* callback, PyObject* param) {
    Sprite3DClipState& clips = sprite.ensureClipState();
    // Also true for a null pointer, since PyCallable_Check answers 0 for it. The param is ignored
    // when the callback is cleared.
    if (!PyCallable_Check(callback)) return clips.setAnimCallback(nullptr);
    clips.setAnimCallback(codeCallback(callback, param));
}

// With a path the sprite is not consulted or changed: the duration is read from the file's clip.
PyObject* getAnimOriginalInterval(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* path = "";
    if (!parseArgs(args, kwargs, "|s", {"animPath"}, &path)) return nullptr;
    if (!*path) return toPython(sprite.ensureClipState().getAnimOriginalInterval());
    const Animation3D* clip = Animation3D::create(path, "");
    // A file without a clip gives 0 and no error, so a script cannot tell it from a clip of zero
    // length.
    return toPython(clip ? clip->getDuration() : 0.0f);
}

}  // namespace

// Builds the table on the first call and returns the same one afterwards. Entries made with S::raw
// name functions that take args and kwargs and parse them themselves, which optional or keyword
// arguments need here; S::def entries name functions with typed parameters. The text pair holds
// the signature, or nullptr where there are no arguments, and then the description. The effect and
// switch methods are joined in from their own sets.
const PyMethodDef* sprite3DSet() {
    static const PyMethodDef* table = buildTable(
        {
            S::raw<"InitWithFile", loadFile<&Sprite3D::initWithFile>>(
                {"path: str, pixelFormat: int = -1 -> bool",
                 "Loads a model file (.c3b, .c3t, .obj) into the sprite; pixelFormat -1 keeps the usual texture format"}),
            S::raw<"InitWithMeshData", initWithMeshData>(
                {"vertices: list, indices: list, texture: CTexture2D or None, useNormal: bool = False, meshName: str "
                 "= '', useSecondUV: bool = False -> bool",
                 "Builds a mesh from flat vertex records (x, y, z, [nx, ny, nz,] u, v, [u2, v2]) and triangle indices, at "
                 "most 65535 of them (one index buffer): a longer list answers False with a line"}),
            S::raw<"GetAABB", getAABB>(
                {"includeList: list = None, excludeList: list = None -> (float, float, float, float, float, float)",
                 "The bounding box (minX, minY, minZ, maxX, maxY, maxZ), of the listed meshes when given"}),
            S::def<"SetCustomLocalAABB",
                   [](Sprite3D& s, float x0, float y0, float z0, float x1, float y1, float z1) {
                       // The first three numbers form the minimum corner and the last three the
                       // maximum, the same order in which GetAABB returns them.
                       s.setCustomLocalAABB(AABB({x0, y0, z0}, {x1, y1, z1}));
                   }>(
                       {"minX, minY, minZ, maxX, maxY, maxZ",
                        "Uses this box in the sprite's coordinates instead of the meshes' own"}),
            S::def<"GetAttachNode", [](Sprite3D& s, const std::string& bone) { return found<Node>(s.getAttachNode(bone), &CNodeType); }>(
                {"bone",
                 "A node that follows the bone, to attach nodes to, or None"}),
            S::def<"GetBoneNameList", getBoneNameList>({nullptr, "The skeleton's bone names (a list)"}),
            S::raw<"GetChildByName", getChildByName>(
                {"name: str, recursive: bool = False -> CSprite3D or CNode or None",
                 "The child with the name, searched through all descendants with recursive"}),
            S::def<"GetLightMask", &Sprite3D::getLightMask>({nullptr, "The mask of light flags that light the sprite (0, lit by no light, until SetLightMask)"}),
            S::raw<"PlayAnim", playAnim>(
                {"path: str, startTime: float = 0, duration: float = -1, loop: bool = False, transTime: float = 0, "
                 "firstStartTime: float = 0 -> None",
                 "Plays the animation of a file, or the part from startTime for duration; transTime blends from the "
                 "last one"}),
            S::raw<"PlayAnimWithFrames", playAnimWithFrames>(
                {"path: str, startFrame: int = 0, endFrame: int = -1, frameRate: float = 30, loop: bool = False, "
                 "transTime: float = 0, firstStartFrame: int = 0 -> None",
                 "Plays frames startFrame to endFrame (-1 the last) of a file's animation"}),
            S::raw<"PlayAnimEx", playAnimEx>(
                {"paths: list, startTime: float = 0, duration: float = -1, loop: bool = False, transTime: float = 0, "
                 "firstStartTime: float = 0 -> None",
                 "As SetAnims, then starts them from the beginning"}),
            S::raw<"PlaySubAnim", playSubAnim>(
                {"path: str, weight: float = 1, subBoneRoot: str = '' -> None",
                 "Plays a file's animation on top of the current one, on the bones under subBoneRoot when given"}),
            S::raw<"SetAnims", setAnimsMethod>(
                {"paths: list, startTime: float = 0, duration: float = -1, loop: bool = False, transTime: float = 0, "
                 "firstStartTime: float = 0 -> None",
                 "Sets animations of several files to play one after the other"}),
            S::def<"StartAnim", [](Sprite3D& s) { s.ensureClipState().restartAnim(); }>(
                {nullptr,
                 "Plays the animation from the beginning"}),
            S::def<"StopAnim", stopAnim>({nullptr, "Stops the animation"}),
            S::def<"PauseAnim", &Sprite3D::pauseAnim>({nullptr, "Pauses the animation"}),
            S::def<"ResumeAnim", &Sprite3D::resumeAnim>({nullptr, "Resumes the animation"}),
            S::def<"GoToAnimTime", [](Sprite3D& s, float t) { s.ensureClipState().goToAnimTime(t); }>(
                {"seconds",
                 "Moves the animation to the time"}),
            S::def<"SetAnimCallback", setAnimCallback, "SetAnimEndCallback">(
                {"callback, param",
                 "Calls callback(code, param) when a clip ends: code 1 each time a looping clip wraps, 0 when a clip that does "
                 "not loop ends (None removes it)"}),
            S::def<"SetAnimQuality", [](Sprite3D& s, std::uint8_t q) { s.ensureClipState().setAnimQuality(q); }>(
                {"quality",
                 "Sets the animation quality, 0 to 255"}),
            S::def<"SetAnimSpeed", [](Sprite3D& s, float speed) { s.ensureClipState().setAnimSpeed(speed); }>(
                {"speed",
                 "Sets the animation speed (1 is normal)"}),
            S::def<"SetAnimFps", [](Sprite3D& s, int fps) { s.ensureClipState().setAnimFps(fps); }>(
                {"fps",
                 "Sets the animation's frames per second"}),
            S::def<"GetAnimSpeed", [](Sprite3D& s) { return s.ensureClipState().getAnimSpeed(); }>(
                {nullptr,
                 "The animation speed"}),
            S::raw<"GetAnimOriginalInterval", getAnimOriginalInterval>(
                {"animPath: str = '' -> float",
                 "The duration of the current animation, or of a file's animation (0 when none)"}),
            S::def<"GetCurAnimTime", [](Sprite3D& s) { return s.ensureClipState().getCurAnimTime(); }>(
                {nullptr,
                 "The current animation time"}),
            S::def<"GetMeshList", getMeshList>({nullptr, "The names of the meshes (a sorted list)"}),
            S::def<"GetSkeletonMeshList", getSkeletonMeshList>(
                {nullptr,
                 "The names of the skinned meshes (a sorted list)"}),
            S::raw<"EnableCheckBoundingSphereVisible", enableSphereCheck>(
                {"enable: bool, radius: float = -1, effectChild: bool = False -> None",
                 "Skips drawing when the bounding sphere is off screen (radius -1 takes the meshes')"}),
            S::raw<"EnableCheckAABBVisible", enableBoxCheck>(
                {"enable: bool, effectChild: bool = False -> None",
                 "Skips drawing when the bounding box is off screen"}),
            S::def<"IsCastShadow", &Sprite3D::isCastShadow>({nullptr, "Whether the sprite casts a shadow"}),
            S::def<"IsReceiveShadow", &Sprite3D::isReceiveShadow>({nullptr, "Whether shadows fall on the sprite"}),
            S::def<"SetSingleMeshBeChild", [](Sprite3D& s, bool on) { s.setSingleMeshBeChild(on); }>(
                {"enabled",
                 "Lets a one-mesh model stand as a child node"}),
            S::raw<"SetBlendShapes", setBlendShapes>(
                {"weights: dict, meshName: str = '' -> None",
                 "Sets blend shape weights {index: weight}, of one mesh when named"}),
            S::raw<"ReloadWithFile", loadFile<&Sprite3D::reloadWithFile>>(
                {"path: str, pixelFormat: int = -1 -> bool",
                 "Replaces the model with another file's"}),
            S::raw<"AddSkin", addSkin>(
                {"path: str, skinId: int, pixelFormat: int = -1 -> int",
                 "Adds the meshes of a file as skin skinId; 1 when loaded, else 0"}),
            S::raw<"AddSkinAsync", addSkinAsync>(
                {"path: str, skinId: int, callback: object, userArg: object, pixelFormat: int = -1 -> None",
                 "Adds a skin in the background; callback(1 or 0, userArg) when done"}),
            S::raw<"InitWithCombineFiles", initWithCombineFiles>(
                {"files: list, matrixs: list = None, combineMeshName: str = 'none' -> int",
                 "Loads several files into one model, each placed by its matrix; 1 when loaded, else 0"}),
            S::raw<"InitWithCombineFilesAsync", initWithCombineFilesAsync>(
                {"files: list, callback: object, userArg: object, matrixs: list = None, combineMeshName: str = 'none' "
                 "-> int",
                 "As InitWithCombineFiles in the background; callback(1 or 0, userArg) when done; 1 when asked"}),
            S::raw<"InitWithFileAsync", loadFileAsync<false>>(
                {"path: str, clips: list or None, images: list or None, callback: object, userArg: object, "
                 "pixelFormat: int = -1 -> None",
                 "Loads a model file with its animation clips and images in the background; callback(1 or 0, userArg) "
                 "when done"}),
            S::raw<"ReloadWithFileAsync", loadFileAsync<true>>(
                {"path: str, clips: list, images: list, callback: object, userArg: object, pixelFormat: int = -1 -> "
                 "None",
                 "Replaces the model in the background, as InitWithFileAsync"}),
            S::def<"RemoveSkin", [](Sprite3D& s, std::uint8_t skinId) { s.removeSkin(skinId); }>(
                {"skinId",
                 "Removes the skin with the id"}),
            S::def<"RemoveAllSkins", &Sprite3D::removeAllSkins>({nullptr, "Removes every added skin"}),
        },
        {sprite3DEffectSet(), sprite3DSwitchSet()});
    return table;
}

// Completes CSprite3DType. It adds no methods of its own, hence the empty first list: they come
// from sprite3DSet and nodeSet, so a new sprite method belongs in the former.
void defineSprite3DType() {
    PyMethodDef* methods = buildTable({}, {sprite3DSet(), nodeSet()});
    defineType(CSprite3DType, "CSprite3D", methods, initWith<createSprite>, false, false,
               "CSprite3D(filename: str = '', pixelFormat: int = -1)\n"
               "A 3D model, read from a model file of Resources/ (.c3b, .c3t, .obj) when one is named, else empty "
               "until InitWithFile. An .obj takes its texture from the map_Kd image of its mtllib material file, "
               "both beside it; without them its meshes are white (with the line 'not find diffuse texture, use "
               "default texture instead!' naming the model and the material). A file that is missing or does not "
               "read gives a dead object, after the line 'CSprite3D init failed!: <path>' and the script line");
    // Comes after defineType so that the registry receives a type that is already filled in.
    Python::registerExtendObjectType(&CSprite3DType);
}

}  // namespace engine::bindings
