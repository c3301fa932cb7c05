/*
 * Turns loaded model records into one nested Python dictionary of meshes, materials and nodes.
 * makeMeshDataDict is the entry; it walks the records top down, and a small function per record
 * type builds that record's dictionary. New references pass upwards: put and append take over the
 * value they are given, so the builders release nothing themselves. A value that cannot be made
 * becomes None in a dictionary or is dropped from a list, and the export goes on without an
 * exception.
 */
#include "bindings/MeshDataDict.h"

#include <iterator>
#include <string>
#include <vector>

namespace engine::bindings {
namespace {

// Components that mark a box corner as never set. corner() compares with them exactly, so they
// must equal the values the mesh records are filled with.
constexpr float kUnsetMin = 99999.0f;
constexpr float kUnsetMax = -99999.0f;
constexpr unsigned kGLRepeat = 0x2901;

// Names may hold bytes that are not UTF-8. surrogateescape maps such a byte to a lone surrogate,
// 0xFF to U+DCFF, so decoding does not fail and encoding with the same handler restores the byte.
PyObject* text(const std::string& value) {
    return PyUnicode_DecodeUTF8(value.data(), Py_ssize_t(value.size()), "surrogateescape");
}

// Takes the value's reference.
void put(PyObject* dict, const char* key, PyObject* value) {
    if (!value) {
        // The pending exception must be cleared, since later Python calls may not run with one
        // set. The key stays present, with None.
        PyErr_Clear();
        value = Py_NewRef(Py_None);
    }
    PyDict_SetItemString(dict, key, value);
    // The dictionary holds a reference of its own, so the one handed in is given up here.
    Py_DECREF(value);
}

// Takes the item's reference.
void append(PyObject* list, PyObject* item) {
    // A failed item is left out, so the list may be shorter than its source and later items move
    // up.
    if (!item) return PyErr_Clear();
    PyList_Append(list, item);
    Py_DECREF(item);
}

// convert must return a new reference or null, as append takes it over.
template <class T, class Convert>
PyObject* listOf(const std::vector<T>& values, Convert convert) {
    PyObject* list = PyList_New(0);
    for (const T& value : values) append(list, convert(value));
    return list;
}

PyObject* floats(const std::vector<float>& values) { return listOf(values, [](float v) { return PyFloat_FromDouble(v); }); }

template <class Int>
PyObject* ints(const std::vector<Int>& values) {
    return listOf(values, [](Int v) { return PyLong_FromLong(long(v)); });
}

// The names are indexed by the attribute's number, so their order must follow the engine's
// numbering: 0 is the position and 8 the blend index. For -1 or 9 the answer is null, which
// attributeDict writes as None.
const char* attributeName(int kind) {
    static const char* const kNames[] = {"VERTEX_ATTRIB_POSITION",   "VERTEX_ATTRIB_COLOR",
                                         "VERTEX_ATTRIB_TEX_COORD",  "VERTEX_ATTRIB_TEX_COORD1",
                                         "VERTEX_ATTRIB_TEX_COORD2", "VERTEX_ATTRIB_TEX_COORD3",
                                         "VERTEX_ATTRIB_NORMAL",     "VERTEX_ATTRIB_BLEND_WEIGHT",
                                         "VERTEX_ATTRIB_BLEND_INDEX"};
    return kind >= 0 && kind < int(std::size(kNames)) ? kNames[kind] : nullptr;
}

// The index counts from kTextureNone, so the ten names fit only while kTextureReflection is
// kTextureNone + 9. A type added between them needs its name at the same place here.
const char* textureTypeName(int type) {
    static const char* const kNames[] = {"NONE",      "DIFFUSE", "EMISSIVE", "AMBIENT",      "SPECULAR",
                                         "SHININESS", "NORMAL",  "BUMP",     "TRANSPARENCY", "REFLECTION"};
    return type >= kTextureNone && type <= kTextureReflection ? kNames[type - kTextureNone] : "UNKNOWN";
}

// After the last slash; without one, after the last backslash.
std::string fileName(const std::string& path) {
    // A backslash counts only in a path without slashes: "a\b.png" gives "b.png", but "a/b\c.png"
    // gives "b\c.png".
    std::size_t cut = path.rfind('/');
    if (cut == std::string::npos) cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Unset components are replaced one by one: with unset 99999, (99999, 2, 99999) becomes [0.0, 2.0,
// 0.0].
PyObject* corner(Vec3 v, float unset) {
    auto component = [unset](float f) { return PyFloat_FromDouble(f == unset ? 0.0 : f); };
    PyObject* list = PyList_New(0);
    for (float f : {v.x, v.y, v.z}) append(list, component(f));
    return list;
}

PyObject* attributeDict(const MeshVertexAttrib& attrib) {
    PyObject* dict = PyDict_New();
    put(dict, "size", PyLong_FromLong(attrib.size));
    put(dict, "type", PyUnicode_FromString("GL_FLOAT"));
    const char* name = attributeName(attrib.vertexAttrib);
    put(dict, "attribute", name ? PyUnicode_FromString(name) : Py_NewRef(Py_None));
    return dict;
}

// One dictionary per entry of every blend-shape map, in index order.
PyObject* blendShapeDicts(const MeshData& mesh) {
    PyObject* list = PyList_New(0);
    // The maps are flattened into one list that does not say which map an entry came from. Maps
    // with the keys 0, 1 and 0 give the indexes 0, 1, 0.
    for (const std::map<int, std::vector<float>>& shape : mesh.blendShapes)
        for (const auto& [index, vertices] : shape) {
            PyObject* dict = PyDict_New();
            put(dict, "index", PyLong_FromLong(index));
            put(dict, "vertex", floats(vertices));
            append(list, dict);
        }
    return list;
}

PyObject* partDicts(const MeshData& mesh) {
    PyObject* list = PyList_New(0);
    // The ids decide how many parts there are, and the other arrays are matched by position. Where
    // one is shorter, the part gets an empty index list or a default box; entries beyond the last
    // id are not written.
    for (std::size_t i = 0; i < mesh.subMeshIds.size(); ++i) {
        PyObject* dict = PyDict_New();
        put(dict, "id", text(mesh.subMeshIds[i]));
        put(dict, "type", PyUnicode_FromString("TRIANGLES"));
        put(dict, "indices", ints(i < mesh.subMeshIndices.size() ? mesh.subMeshIndices[i] : std::vector<std::uint16_t>{}));
        const AABB box = i < mesh.subMeshAABB.size() ? mesh.subMeshAABB[i] : AABB();
        put(dict, "aabb", floats({box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}));
        append(list, dict);
    }
    return list;
}

PyObject* meshDict(const MeshData& mesh) {
    PyObject* dict = PyDict_New();
    put(dict, "attributes", listOf(mesh.attribs, attributeDict));
    put(dict, "vertices", floats(mesh.vertex));
    put(dict, "blendshapeIndices", ints(mesh.blendShapeIndices));
    put(dict, "blendshapes", blendShapeDicts(mesh));
    put(dict, "parts", partDicts(mesh));
    return dict;
}

// Only two names exist in the output, so a mode other than repeat, mirrored repeat included, is
// written as CLAMP.
PyObject* wrapName(unsigned mode) { return PyUnicode_FromString(mode == kGLRepeat ? "REPEAT" : "CLAMP"); }

PyObject* textureDict(const TextureData& texture) {
    PyObject* dict = PyDict_New();
    put(dict, "id", text(texture.id));
    put(dict, "filename", text(fileName(texture.filename)));
    put(dict, "type", PyUnicode_FromString(textureTypeName(texture.type)));
    put(dict, "wrapModeU", wrapName(texture.wrapS));
    put(dict, "wrapModeV", wrapName(texture.wrapT));
    return dict;
}

PyObject* materialDict(const MaterialData& material) {
    PyObject* dict = PyDict_New();
    put(dict, "id", text(material.id));
    put(dict, "shininess", PyFloat_FromDouble(material.shininess));
    put(dict, "specularFactor", PyFloat_FromDouble(material.specularFactor));
    put(dict, "textures", listOf(material.textures, textureDict));
    return dict;
}

// Calls itself through appendNodeDicts for the children, so the nesting of the output follows the
// node tree. "bones" and "children" are written only when there are some, so a reader must allow
// for the keys being absent.
PyObject* nodeDict(const NodeData& node, bool skeleton) {
    PyObject* dict = PyDict_New();
    put(dict, "id", text(node.id));
    put(dict, "skeleton", PyBool_FromLong(skeleton));
    put(dict, "transform", floats(std::vector<float>(node.transform.m, node.transform.m + 16)));
    PyObject* parts = PyList_New(0);
    for (const std::unique_ptr<ModelData>& part : node.modelNodeDatas) {
        if (!part) continue;
        PyObject* partDict = PyDict_New();
        put(partDict, "meshpartid", text(part->subMeshId));
        put(partDict, "materialid", text(part->materialId));
        append(parts, partDict);
    }
    put(dict, "parts", parts);
    // A skinned node's bones and inverse bind poses, in the form the export reads back (one
    // list for the node): without them a model written from the dictionary loses its skin.
    for (const std::unique_ptr<ModelData>& part : node.modelNodeDatas) {
        if (!part || part->bones.empty()) continue;
        PyObject* bones = PyList_New(0);
        for (std::size_t i = 0; i < part->bones.size(); ++i) {
            PyObject* bone = PyDict_New();
            put(bone, "node", text(part->bones[i]));
            // A bone without a stored pose gets the identity, which keeps names and transforms
            // paired.
            const Mat4 pose = i < part->invBindPose.size() ? part->invBindPose[i] : Mat4();
            put(bone, "transform", floats(std::vector<float>(pose.m, pose.m + 16)));
            append(bones, bone);
        }
        put(dict, "bones", bones);
        // The first part with bones supplies the node's list; bones of later parts are not added.
        break;
    }
    if (!node.children.empty()) {
        PyObject* children = PyList_New(0);
        // Children get skeleton false even below a skeleton root, so the flag marks just the top
        // records of the skeleton list.
        appendNodeDicts(node.children, children, false);
        put(dict, "children", children);
    }
    return dict;
}

}  // namespace

// Appends to the caller's list, which stays the caller's, and skips null records. Being called
// again on the same list is what lets nodes and skeleton share one.
void appendNodeDicts(const std::vector<std::unique_ptr<NodeData>>& records, PyObject* list, bool skeleton) {
    for (const std::unique_ptr<NodeData>& record : records)
        if (record) append(list, nodeDict(*record, skeleton));
}

// Answers a new reference. Without meshes the whole answer is None, even when nodes or materials
// are given; without those two the dictionary still has their keys, with empty lists.
PyObject* makeMeshDataDict(const NodeDatas* nodes, const MeshDatas* meshes, const MaterialDatas* materials) {
    if (!meshes) Py_RETURN_NONE;
    PyObject* dict = PyDict_New();
    put(dict, "aabbMesh", PyBool_FromLong(meshes->useAABBMesh));
    put(dict, "customAABBMin", corner(meshes->aabb.min, kUnsetMin));
    put(dict, "customAABBMax", corner(meshes->aabb.max, kUnsetMax));
    PyObject* meshList = PyList_New(0);
    for (const std::unique_ptr<MeshData>& mesh : meshes->meshDatas)
        if (mesh) append(meshList, meshDict(*mesh));
    put(dict, "meshes", meshList);
    put(dict, "materials", materials ? listOf(materials->materials, materialDict) : PyList_New(0));
    PyObject* nodeList = PyList_New(0);
    if (nodes) {
        // Ordinary nodes come first and skeleton roots after them: two nodes and one skeleton root
        // make three entries, the last with "skeleton" True.
        appendNodeDicts(nodes->nodes, nodeList, false);
        appendNodeDicts(nodes->skeleton, nodeList, true);
    }
    put(dict, "nodes", nodeList);
    return dict;
}

}  // namespace engine::bindings
