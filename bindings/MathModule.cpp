/*
 * Exposes node transforms, vector maths, ray tests and a region allocator to Python as the module
 * C_math. A call arrives through kFunctions, has its tuples and nodes unpacked by the small
 * helpers here, asks the engine's node, ray or matrix code for the answer and returns plain
 * tuples, a number or None. A missing or dead node is no error: nodeArgument then succeeds with a
 * null node, and the callers test for it and answer a neutral value. PyInit_C_math has to run
 * before scripts use the types, as it fills in type objects that start out blank.
 */
#include "bindings/MathModule.h"

#include <algorithm>

#include "bindings/BindingTypes.h"
#include "bindings/MathTypes.h"
#include "engine/2d/Node.h"
#include "engine/base/Log.h"
#include "engine/kit/AABB.h"
#include "script/PythonError.h"
#include "script/StackTrace.h"
#include "text/RegionQuadtree.h"

namespace engine::bindings {
namespace {

// A blank until PyInit_C_math passes it to defineType, which gives it its methods, its __init__
// and its doc text.
PyTypeObject g_regionQuadtree = blankTypeObject("CRegionQuadtree", 0);

using Q = Methods<RegionQuadtree, "RegionQuadtree">;

// Runs as the type's __init__, so failure is -1 with an exception set. The two empty names make
// size and depth positional only, while padding may also be given by keyword. The tree is created
// after the arguments have parsed, so a refused call leaves no tree behind.
int initRegionQuadtree(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    int size = 0, depth = 0, padding = 1;
    if (!parseArgs(args, kwargs, "ii|i", {"", "", "padding"}, &size, &depth, &padding)) return -1;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires: size 1 gives the bounds 1 and 1. With size 256 a padding of 200 becomes 128 and a
    // padding of 0 becomes 1. The minimum of 1 also matters to GetRegion, where a corner of (0, 0)
    // means failure.
    padding = std::clamp(padding, 1, std::max(1, size / 2));
    RegionQuadtree* tree = RegionQuadtree::create();
    tree->initQuadtree(static_cast<std::uint16_t>(size), static_cast<std::uint16_t>(depth),
                       static_cast<std::uint8_t>(padding));
    return linkCreated(self, tree);
}

// Built on the first call and kept in a static, since the type's methods go on pointing into the
// table; later calls answer the same pointer.
const PyMethodDef* regionSet() {
    static const PyMethodDef* table = buildTable({
        Q::def<"GetRegion", [](RegionQuadtree& tree, int id, int width, int height) {
            // A region's corner lies inside a padding of at least 1, so (0, 0) cannot be a real
            // one. After logging, the call still returns (0, 0) and raises nothing, so a script
            // has to test for it.
            const Vec2 corner = tree.getRegion(id, width, height);
            if (corner.x == 0 && corner.y == 0)
                logError("ERROR:RegionQuadtree_GetRegion: found no free region of %d x %d for id %d, py stack:\n: %s",
                         width, height, id, Python::GetCurStackTrace().c_str());
            return Py_BuildValue("(i,i)", static_cast<int>(corner.x), static_cast<int>(corner.y));
        }>(
            {"id, width, height",
             "The (x, y) corner of the region held by the id (its smallest x and y, inside the padding), reserving "
             "one of width x height when it holds none: the first free block, from the far corner (size, size) on, "
             "whose side is the next power of two of the larger of width and height plus twice the padding; (0, 0) when none can be had (larger than the area, which "
             "logs an ERROR_BUDDY line first, or no block free), with an ERROR line naming the size, the id and the "
             "script line: a region held never starts there"}),
        Q::def<"RemoveRegion", [](RegionQuadtree& tree, int id) { tree.removeRegion(id); }>(
            {"id",
             "Frees the region held by the id"}),
    }, {baseSet()});
    return table;
}

// ---- node arguments ----

// None, or a wrapper whose object is gone, is no node: the function answers its neutral value.
// A live node is the node; anything else raises TypeError naming the function and argument.
bool nodeArgument(PyObject* object, const char* function, const char* argument, Node** out) {
    *out = nullptr;
    if (object == Py_None) return true;
    // The cast below is valid only for wrapper objects, so this test has to come first.
    if (Python::isRefObject(object)) {
        auto* wrapper = reinterpret_cast<Python::PyRefObject*>(object);
        // A wrapper can outlive its engine object. Its ref is then null, which counts as no node
        // and leaves *out null.
        if (!wrapper->ref) return true;
        // The cast is checked at run time: a live engine object of another kind gives null and
        // falls through to the TypeError.
        if ((*out = dynamic_cast<Node*>(wrapper->ref))) return true;
    }
    PyErr_Format(PyExc_TypeError, "C_math.%s: %s must be a node or None", function, argument);
    return false;
}

// The node of a call whose only argument is a node.
bool soleNode(PyObject* args, const char* function, Node** node) {
    PyObject* object = nullptr;
    // The parsed reference is borrowed, so nothing is released here. Whichever half fails has set
    // the exception; the caller returns null and must not read node.
    return PyArg_ParseTuple(args, "O", &object) && nodeArgument(object, function, "node", node);
}

// A node and a vector "O(fff)".
bool nodeAndVector(PyObject* args, const char* function, Node** node, Vec3* v) {
    PyObject* object = nullptr;
    // The vector is parsed before the node is looked at, so a malformed vector raises even when
    // the node is None or dead.
    return PyArg_ParseTuple(args, "O(fff)", &object, &v->x, &v->y, &v->z) &&
           nodeArgument(object, function, "node", node);
}

// Shared by the Vec3 and Point3 names, which both treat the input as a point, translation
// included. With an unturned, unscaled node at world (10, 0, 0), the input (1, 0, 0) gives (-9, 0,
// 0). The function parameter serves for the text of a TypeError.
PyObject* toNodeSpace(PyObject*, PyObject* args, const char* function) {
    Node* node;
    Vec3 p;
    if (!nodeAndVector(args, function, &node, &p)) return nullptr;
    return toPython(node ? node->getWorldToNodeTransform().transformPoint(p) : p);
}

PyObject* vec3ConvertToNodeSpace(PyObject* self, PyObject* args) {
    return toNodeSpace(self, args, "Vec3ConvertToNodeSpace");
}
PyObject* point3ConvertToNodeSpace(PyObject* self, PyObject* args) {
    return toNodeSpace(self, args, "Point3ConvertToNodeSpace");
}

// Uses transformVector, so the node's position plays no part: with an unturned, unscaled node at
// (10, 0, 0), the input (1, 0, 0) stays (1, 0, 0). It therefore does not undo
// Vec3ConvertToNodeSpace, which does apply the position.
PyObject* vec3ConvertToWorldSpace(PyObject*, PyObject* args) {
    Node* node;
    Vec3 v;
    if (!nodeAndVector(args, "Vec3ConvertToWorldSpace", &node, &v)) return nullptr;
    return toPython(node ? node->getNodeToWorldTransform().transformVector(v) : v);
}

// Undoes Point3ConvertToNodeSpace: with an unturned, unscaled node at (10, 0, 0), the point (-9,
// 0, 0) comes back as (1, 0, 0).
PyObject* point3ConvertToWorldSpace(PyObject*, PyObject* args) {
    Node* node;
    Vec3 p;
    if (!nodeAndVector(args, "Point3ConvertToWorldSpace", &node, &p)) return nullptr;
    return toPython(node ? node->getNodeToWorldTransform().transformPoint(p) : p);
}

// One column of the node-to-world transform, scaled by sign; (0, 0, 1) without a node.
template <int Column, int Sign>
PyObject* worldAxis(PyObject*, PyObject* args, const char* function) {
    Node* node;
    if (!soleNode(args, function, &node)) return nullptr;
    if (!node) return toPython(Vec3(0, 0, 1));
    const Mat4 m = node->getNodeToWorldTransform();
    // A column is four floats, so column 2 starts at element 8; its fourth float is left out. The
    // axis is not normalised here, so a node scaled by 2 gives a vector of length 2.
    const float* c = m.m + 4 * Column;
    return toPython(Vec3(Sign * c[0], Sign * c[1], Sign * c[2]));
}
// The three wrappers fix the column and the sign. Forward is column 2 negated, so a node with the
// identity transform looks along z = -1, while the answer without a node has z = +1.
PyObject* forwardVec(PyObject* self, PyObject* args) { return worldAxis<2, -1>(self, args, "GetNodeWorldForwardVec"); }
PyObject* rightVec(PyObject* self, PyObject* args) { return worldAxis<0, 1>(self, args, "GetNodeWorldRightVec"); }
PyObject* upVec(PyObject* self, PyObject* args) { return worldAxis<1, 1>(self, args, "GetNodeWorldUpVec"); }

// Parses two tuples of three numbers and applies an operation fixed at compile time. The
// operation's result type picks the toPython overload, so the cross product comes back as a tuple
// and the dot product as a number.
template <auto Operation>
PyObject* twoVectors(PyObject*, PyObject* args) {
    Vec3 a, b;
    if (!PyArg_ParseTuple(args, "(fff)(fff)", &a.x, &a.y, &a.z, &b.x, &b.y, &b.z)) return nullptr;
    return toPython(Operation(a, b));
}
// The order of the arguments counts: (1, 0, 0) and (0, 1, 0) give (0, 0, 1), and swapped they give
// z = -1.
constexpr auto vec3Cross = twoVectors<[](Vec3 a, Vec3 b) { return a.cross(b); }>;
constexpr auto vec3Dot = twoVectors<[](Vec3 a, Vec3 b) { return a.dot(b); }>;

// Takes three loose numbers, not a tuple as Vec3Cross and Vec3Dot do: the format has no inner
// parentheses.
PyObject* vec3Normalize(PyObject*, PyObject* args) {
    Vec3 v;
    if (!PyArg_ParseTuple(args, "fff", &v.x, &v.y, &v.z)) return nullptr;
    return toPython(normalizedVector(v));
}

PyObject* getRotationQuat(PyObject*, PyObject* args) {
    Node* node;
    if (!soleNode(args, "GetNodeRotationQuat", &node)) return nullptr;
    const Quaternion q = node ? node->getRotationQuat() : Quaternion();
    return Py_BuildValue("(ffff)", q.x, q.y, q.z, q.w);
}

// The four numbers are loose arguments in the order x, y, z, w, the order GetNodeRotationQuat
// returns. They are handed to the node as given, without being normalised here.
PyObject* setRotationQuat(PyObject*, PyObject* args) {
    PyObject* object = nullptr;
    Quaternion q;
    Node* node;
    if (!PyArg_ParseTuple(args, "Offff", &object, &q.x, &q.y, &q.z, &q.w) ||
        !nodeArgument(object, "SetNodeRotationQuat", "node", &node))
        return nullptr;
    if (node) node->setRotationQuat(q);
    Py_RETURN_NONE;
}

PyObject* nodeToParent(PyObject*, PyObject* args) {
    Node* node;
    if (!soleNode(args, "GetNodeToParentTransform", &node)) return nullptr;
    return matrixTuple(node ? node->getNodeToParentTransform() : Mat4());
}

// Both arguments are checked before the node is touched, so a wrong matrix raises even when the
// node is None or dead. None as the matrix has a branch of its own, which also logs; other wrong
// values are reported by requiredMatrix.
PyObject* setNodeToParent(PyObject*, PyObject* args) {
    PyObject *object = nullptr, *matrixObject = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &object, &matrixObject)) return nullptr;
    Node* node;
    if (!nodeArgument(object, "SetNodeToParentTransform", "node", &node)) return nullptr;
    if (matrixObject == Py_None) {
        logErrorDebug("C_math.SetNodeToParentTransform Matrix must not be None!");
        PyErr_SetString(PyExc_TypeError, "C_math.SetNodeToParentTransform Matrix must not be None!");
        return nullptr;
    }
    // The pointer is borrowed from the CMatrix, which args keeps alive for the length of the call.
    Matrix* matrix = requiredMatrix(matrixObject, "C_math.SetNodeToParentTransform", "matrix");
    if (!matrix) return nullptr;
    if (node) node->setTransformFromMatrix(matrix->value);
    Py_RETURN_NONE;
}

PyObject* nodeToWorld(PyObject*, PyObject* args) {
    Node* node;
    if (!soleNode(args, "GetNodeToWorldTransform", &node)) return nullptr;
    return matrixTuple(node ? node->getNodeToWorldTransform() : Mat4());
}

PyObject* nodeToOtherNode(PyObject*, PyObject* args) {
    PyObject *first = nullptr, *second = nullptr;
    Node *node, *other;
    if (!PyArg_ParseTuple(args, "OO", &first, &second) ||
        !nodeArgument(first, "ConvertNodeToOtherNodeTransform", "node", &node) ||
        !nodeArgument(second, "ConvertNodeToOtherNodeTransform", "other", &other))
        return nullptr;
    // The parts of the identity written out, in the same nesting as decompositionTuple, so a
    // script unpacks both answers alike.
    if (!node) return Py_BuildValue("(fff)(ffff)(fff)", 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f);
    Mat4 m = node->getNodeToWorldTransform();
    // Read from the right: node to world first, then world to other. With both nodes unturned and
    // unscaled, node at world (5, 0, 0) and other at (2, 0, 0) give the translation (3, 0, 0). The
    // factors cannot be swapped, as matrix products depend on their order.
    if (other) m = other->getWorldToNodeTransform() * m;
    return decompositionTuple(m);
}

PyObject* worldBoundingBox(PyObject*, PyObject* args) {
    Node* node;
    if (!soleNode(args, "GetNodeBoundingBoxInWorldSpace", &node)) return nullptr;
    const Rect box = node ? node->getBoundingBoxInWorldSpace() : Rect();
    // A format of several items makes one tuple even without outer parentheses, so the script gets
    // a flat (x, y, width, height).
    return Py_BuildValue("ffff", box.origin.x, box.origin.y, box.size.width, box.size.height);
}

// ---- rays ----

constexpr float kSegmentEnd = 1.01f;  // the segment's end, plus one per cent

// A component tuple; logs the named format line (debug builds) when it does not parse.
bool component(PyObject* object, float* out, int count, const char* line) {
    if (floatTuple(object, out, count)) return true;
    // floatTuple has set the exception by now; the log line adds which argument was wrong.
    logErrorDebug("%s", line);
    return false;
}

bool componentD(PyObject* object, Vec3Double* out, const char* line) {
    // PyArg_ParseTuple needs a real tuple, so the type is tested first. An object of another type
    // has set no exception yet and gets the TypeError below; a failed parse keeps its own message.
    if (PyTuple_Check(object) && PyArg_ParseTuple(object, "ddd", &out->x, &out->y, &out->z)) return true;
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "a tuple of 3 numbers is required");
    logErrorDebug("%s", line);
    return false;
}

// The rays here start at raySrc with rayDst - raySrc as direction, so t is 0 at raySrc and 1 at
// rayDst. From (0, 0, 0) to (10, 0, 0), a hit at x = 10.05 has t = 1.005 and counts, while one at
// x = 10.2 has t = 1.02 and gives None.
PyObject* hitOrNone(float t, Vec3 hit) {
    // Written as a negated comparison so that a NaN t also ends as None; t > kSegmentEnd would let
    // it through.
    if (!(t <= kSegmentEnd)) Py_RETURN_NONE;
    const float v[3] = {hit.x, hit.y, hit.z};
    return floatsTuple(v, 3);
}

// The body of both triangle functions, with Precise choosing the arithmetic at compile time.
// Arguments are checked in the order source, target, corners, node, and the first wrong one ends
// the call.
template <bool Precise>
PyObject* rayWithTriangle(PyObject* args, PyObject* kwargs) {
    // An omitted node stays Py_None, which nodeArgument accepts as no node, so the corners are
    // then taken as world positions.
    PyObject *src, *dst, *corners[3], *nodeObject = Py_None;
    unsigned char symmetric = 0;
    if (!parseArgs(args, kwargs, "OOOOO|OB", {"", "", "", "", "", "node", "checkSymmetry"}, &src, &dst, &corners[0],
                   &corners[1], &corners[2], &nodeObject, &symmetric)) {
        logErrorDebug("C_math.IntersectRayWithTriangle params error!");
        return nullptr;
    }
    Ray ray;
    if constexpr (Precise) {
        Vec3Double from, to;
        if (!componentD(src, &from, "C_math.IntersectRayWithTriangle raySrc format error!") ||
            !componentD(dst, &to, "C_math.IntersectRayWithTriangle rayDst format error!"))
            return nullptr;
        // The difference is taken in double precision, which keeps short segments far from the
        // origin: 16777217 - 16777216 is 1 in double, but as floats both are 16777216 and the
        // direction would be 0.
        ray.initDouble(from, to.subtract(from));
    } else {
        Vec3 from, to;
        // Three floats are written from &from.x on, so this relies on Vec3 holding x, y and z side
        // by side in that order.
        if (!component(src, &from.x, 3, "C_math.IntersectRayWithTriangle raySrc format error!") ||
            !component(dst, &to.x, 3, "C_math.IntersectRayWithTriangle rayDst format error!"))
            return nullptr;
        ray = Ray(from, to - from);
    }
    static const char* const kCornerLines[3] = {"C_math.IntersectRayWithTriangle triP1 format error!",
                                                "C_math.IntersectRayWithTriangle triP2 format error!",
                                                "C_math.IntersectRayWithTriangle triP3 format error!"};
    Vec3 p[3];
    for (int i = 0; i < 3; ++i)
        if (!component(corners[i], &p[i].x, 3, kCornerLines[i])) return nullptr;
    Node* node;
    const char* function = Precise ? "IntersectRayWithTriangleD" : "IntersectRayWithTriangle";
    if (!nodeArgument(nodeObject, function, "node", &node)) return nullptr;
    const Vec3 origin;
    // Has to come before the corners are transformed: a node away from the origin would move the
    // three zeros to its own position, and the test would no longer see them.
    if (p[0] == origin && p[1] == origin && p[2] == origin) Py_RETURN_NONE;
    if (node) {
        const Mat4 world = node->getNodeToWorldTransform();
        // The corners go to world space, not the ray to node space, so the hit point needs no
        // conversion back.
        for (Vec3& corner : p) corner = world.transformPoint(corner);
    }
    Vec3 hit;
    const float t = Precise ? ray.intersectsTriangleD(p[0], p[1], p[2], &hit, symmetric != 0)
                            : ray.intersectsTriangle(p[0], p[1], p[2], &hit, symmetric != 0);
    return hitOrNone(t, hit);
}

PyObject* rayWithTriangleSingle(PyObject*, PyObject* args, PyObject* kwargs) { return rayWithTriangle<false>(args, kwargs); }
PyObject* rayWithTriangleDouble(PyObject*, PyObject* args, PyObject* kwargs) { return rayWithTriangle<true>(args, kwargs); }

// Called with METH_FASTCALL: args is a C array, not a tuple, so the count is checked by hand
// before an entry is read. This flag passes no keyword arguments.
PyObject* rayWithBox(PyObject*, PyObject* const* args, Py_ssize_t count) {
    if (count != 3) {
        logErrorDebug("C_math.IntersectRayWithAABB params error!");
        PyErr_Format(PyExc_TypeError, "IntersectRayWithAABB() takes exactly 3 arguments (%zd given)", count);
        return nullptr;
    }
    Vec3 from, to;
    float box[6];
    if (!component(args[0], &from.x, 3, "C_math.IntersectRayWithTriangle raySrc format error!") ||
        !component(args[1], &to.x, 3, "C_math.IntersectRayWithTriangle rayDst format error!") ||
        !component(args[2], box, 6, "C_math.IntersectRayWithTriangle pyAABB format error!"))
        return nullptr;
    Vec3 hit;
    // The first three numbers of the box are its minimum corner and the last three its maximum, in
    // the same space as the ray.
    const float t = Ray(from, to - from).intersectsAABB(AABB({box[0], box[1], box[2]}, {box[3], box[4], box[5]}), &hit,
                                                        Ray::kMiss);
    return hitOrNone(t, hit);
}

// Casts a function with another signature to the type the method table holds, by way of a plain
// function pointer. The cast switches off the compiler's check, so the METH_ flags of the entry
// must match F's real parameters, or Python calls it with the wrong arguments.
template <auto F>
PyCFunction keywords() {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(F));
}

// Python keeps pointers into this table, so it must stay static, and the null entry at its end
// marks where it stops. The names here are separate strings from those the functions put into
// their TypeErrors; a renamed entry needs both changed.
PyMethodDef kFunctions[] = {
    {"Vec3ConvertToNodeSpace", vec3ConvertToNodeSpace, METH_VARARGS,
     "Vec3ConvertToNodeSpace(node: CNode | None, point: (float, float, float)) -> (float, float, float)\n"
     "A world point in the node's space, moved as a point (as Point3ConvertToNodeSpace); unchanged for None or a "
     "dead node"},
    {"Vec3ConvertToWorldSpace", vec3ConvertToWorldSpace, METH_VARARGS,
     "Vec3ConvertToWorldSpace(node: CNode | None, vector: (float, float, float)) -> (float, float, float)\n"
     "A direction of the node's space in world space, turned and scaled but not moved; unchanged for None or a "
     "dead node"},
    {"Point3ConvertToNodeSpace", point3ConvertToNodeSpace, METH_VARARGS,
     "Point3ConvertToNodeSpace(node: CNode | None, point: (float, float, float)) -> (float, float, float)\n"
     "A world point in the node's space; unchanged for None or a dead node"},
    {"Point3ConvertToWorldSpace", point3ConvertToWorldSpace, METH_VARARGS,
     "Point3ConvertToWorldSpace(node: CNode | None, point: (float, float, float)) -> (float, float, float)\n"
     "A point of the node's space in world space; unchanged for None or a dead node"},
    {"GetNodeWorldForwardVec", forwardVec, METH_VARARGS,
     "GetNodeWorldForwardVec(node: CNode | None) -> (float, float, float)\n"
     "The node's forward direction (its -z axis) in world space; (0, 0, 1) for None"},
    {"GetNodeWorldRightVec", rightVec, METH_VARARGS,
     "GetNodeWorldRightVec(node: CNode | None) -> (float, float, float)\n"
     "The node's x axis in world space; (0, 0, 1) for None"},
    {"GetNodeWorldUpVec", upVec, METH_VARARGS,
     "GetNodeWorldUpVec(node: CNode | None) -> (float, float, float)\n"
     "The node's y axis in world space; (0, 0, 1) for None"},
    {"Vec3Cross", vec3Cross, METH_VARARGS,
     "Vec3Cross(a: (float, float, float), b: (float, float, float)) -> (float, float, float)\nThe cross product a x b"},
    {"Vec3Dot", vec3Dot, METH_VARARGS,
     "Vec3Dot(a: (float, float, float), b: (float, float, float)) -> float\nThe dot product of a and b"},
    {"Vec3Normalize", vec3Normalize, METH_VARARGS,
     "Vec3Normalize(x: float, y: float, z: float) -> (float, float, float)\n"
     "The vector scaled to length 1 (unchanged when of length 0)"},
    {"GetNodeRotationQuat", getRotationQuat, METH_VARARGS,
     "GetNodeRotationQuat(node: CNode | None) -> (float, float, float, float)\n"
     "The node's rotation as a quaternion (x, y, z, w); (0, 0, 0, 1) for None or a dead node"},
    {"SetNodeRotationQuat", setRotationQuat, METH_VARARGS,
     "SetNodeRotationQuat(node: CNode | None, x: float, y: float, z: float, w: float) -> None\n"
     "Sets the node's rotation from a quaternion; nothing for None or a dead node"},
    {"GetNodeToParentTransform", nodeToParent, METH_VARARGS,
     "GetNodeToParentTransform(node: CNode | None) -> tuple[float * 16]\n"
     "The node's transform to its parent, 16 numbers column by column (12 to 14 the translation); the identity "
     "for None or a dead node"},
    {"SetNodeToParentTransform", setNodeToParent, METH_VARARGS,
     "SetNodeToParentTransform(node: CNode | None, matrix: CMatrix) -> None\n"
     "Sets the node's position, rotation and scale from a matrix"},
    {"GetNodeToWorldTransform", nodeToWorld, METH_VARARGS,
     "GetNodeToWorldTransform(node: CNode | None) -> tuple[float * 16]\n"
     "The node's transform to world space, 16 numbers column by column (12 to 14 the translation); the identity "
     "for None or a dead node"},
    {"ConvertNodeToOtherNodeTransform", nodeToOtherNode, METH_VARARGS,
     "ConvertNodeToOtherNodeTransform(node: CNode | None, other: CNode | None) -> ((float, float, float), (float, float, float, float), (float, float, float))\n"
     "The (translation, rotation quaternion, scale) of node in other's space (world space for None); ((0, 0, 0), "
     "(0, 0, 0, 1), (1, 1, 1)) for a node None or dead"},
    {"GetNodeBoundingBoxInWorldSpace", worldBoundingBox, METH_VARARGS,
     "GetNodeBoundingBoxInWorldSpace(node: CNode | None) -> (float, float, float, float)\n"
     "The (x, y, width, height) of the node's box in world space; (0, 0, 0, 0) for None or a dead node"},
    {"IntersectRayWithTriangle", keywords<rayWithTriangleSingle>(), METH_VARARGS | METH_KEYWORDS,
     "IntersectRayWithTriangle(raySrc: (float, float, float), rayDst: (float, float, float), p1: (float, float, float), p2: (float, float, float), p3: (float, float, float), node: CNode | None = None, checkSymmetry: bool = False) -> (float, float, float) | None\n"
     "Where the segment from raySrc to rayDst (world space) hits the triangle, in world space; the corners are in "
     "node's space when a node is given (None: world space). None when it misses: a hit over 1 % past rayDst, or "
     "behind raySrc, a raySrc on the triangle's plane, a segment parallel to it, or all three corners (0, 0, 0). "
     "With checkSymmetry the parallelogram p1, p2, p3, p1 + p3 - p2 counts"},
    {"IntersectRayWithTriangleD", keywords<rayWithTriangleDouble>(), METH_VARARGS | METH_KEYWORDS,
     "IntersectRayWithTriangleD(raySrc: (float, float, float), rayDst: (float, float, float), p1: (float, float, float), p2: (float, float, float), p3: (float, float, float), node: CNode | None = None, checkSymmetry: bool = False) -> (float, float, float) | None\n"
     "IntersectRayWithTriangle with raySrc and rayDst taken in double precision; a hit past rayDst misses"},
    {"IntersectRayWithAABB", keywords<rayWithBox>(), METH_FASTCALL,
     "IntersectRayWithAABB(raySrc: (float, float, float), rayDst: (float, float, float), box: (float, float, float, float, float, float)) -> (float, float, float) | None\n"
     "Where the segment from raySrc to rayDst enters the box (min x, y, z, max x, y, z); None when it misses: a "
     "hit over 1 % past rayDst, a raySrc inside the box, or a segment touching it only on an edge"},
    {nullptr, nullptr, 0, nullptr},
};

// The C API version PyModule_Create2 compares with the interpreter's own; a mismatch makes Python
// issue a warning.
constexpr int kModuleApiVersion = 1013;

// The size -1 tells Python that the module keeps its state in globals, here the static type
// objects, and so does not support several sub-interpreters.
PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "C_math", nullptr, -1, kFunctions, nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace engine::bindings

PyObject* PyInit_C_math() {
    using namespace engine::bindings;
    // The type objects are static and outlast a module object, so a second run of this function
    // must not define them again; it just makes a new module and adds the same types.
    static bool defined = false;
    if (!defined) {
        defined = true;
        defineType(g_regionQuadtree, "CRegionQuadtree", const_cast<PyMethodDef*>(regionSet()), initRegionQuadtree,
                   false, false,
                   "CRegionQuadtree(size: int, depth: int, padding: int = 1)\nHands out square regions of a size x size "
                   "area by id (padding kept from 1 to size / 2), as places to draw pictures into one texture: "
                   "an allocator, not an index of where things stand. The area is split in four again and "
                   "again, down to blocks of size / 2 ** depth");
        defineMathTypes();
    }
    PyObject* module = PyModule_Create2(&kModule, kModuleApiVersion);
    if (!module) {
        engine::Debug::printPythonError();
        return nullptr;
    }
    const std::pair<const char*, PyTypeObject*> types[] = {
        {"CMatrix", &CMatrixType}, {"CQuat", &CQuatType}, {"CRegionQuadtree", &g_regionQuadtree}};
    // PyModule_AddObjectRef takes its own reference, so nothing has to be released when it fails.
    // A type that fails is printed and left out, and the loop goes on with the next one.
    for (const auto& [name, type] : types)
        if (PyType_Ready(type) < 0 || PyModule_AddObjectRef(module, name, reinterpret_cast<PyObject*>(type)) < 0)
            engine::Debug::printPythonError();
    return module;
}
