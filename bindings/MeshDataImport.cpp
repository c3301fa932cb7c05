/*
 * Turns a script's mesh-data dictionary back into model records. importModelDictionary reads the
 * aabbMesh settings, then meshes, materials and nodes, from a map of borrowed top-level values,
 * while importNodeDictionary reads one node tree on its own. Both clear the caller's error string
 * and hand it to a Reader, which walks the nested dictionaries and writes the first failure there
 * with the path of the entry. A false or null result alone does not mean failure: a node may
 * simply be left out, and only a non-empty error string tells the two apart. Records filled before
 * a failure stay partly filled.
 */
#include "bindings/MeshDataImport.h"

#include <climits>
#include <utility>
#include <vector>

namespace engine::bindings::Sprite3DExport {
namespace {

constexpr int kMaxAttributeSize = 64;  // as the model readers allow

// Walks one dictionary tree and keeps the path of the entry being read, so that a failure can
// name it. Values are read without running script code: only exact numbers, strings, lists,
// tuples and dictionaries count.
class Reader {
public:
    // The string must be empty on entry, because its content is the failure flag as well as the
    // message. Both entry points clear it first.
    explicit Reader(std::string& error) : error_(error) {}

    // Adds one step to the path for as long as it lives and cuts the path back to its old length
    // afterwards. Scopes must therefore end in the reverse order of their creation. Copying is
    // deleted because a second destructor would resize the path again.
    class Scope {
    public:
        Scope(std::string& path, std::string step) : path_(path), mark_(path.size()) { path_ += step; }
        ~Scope() { path_.resize(mark_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::string& path_;
        std::size_t mark_;
    };
    // The dot goes only between steps, so at("meshes"), at(0) and at("aabb") in turn give
    // "meshes[0].aabb".
    Scope at(const char* key) { return Scope(path_, path_.empty() ? std::string(key) : "." + std::string(key)); }
    Scope at(Py_ssize_t index) { return Scope(path_, "[" + std::to_string(index) + "]"); }

    bool failed() const { return !error_.empty(); }
    // Keeps the first message, so an outer level that also fails cannot replace the more exact
    // inner one. The result is false in both cases, which lets readers return the call directly or
    // put it after ||.
    bool fail(const std::string& what) {
        if (!failed()) error_ = (path_.empty() ? std::string("the dictionary") : path_) + " " + what;
        return false;
    }

    // The result is a borrowed reference, null when the key is absent, so nothing here releases
    // it. It stays valid only while the dictionary still holds the value.
    static PyObject* entry(PyObject* dict, const char* key) { return PyDict_GetItemString(dict, key); }
    static bool isList(PyObject* value) { return value && (PyList_Check(value) || PyTuple_Check(value)); }
    static PyObject* list(PyObject* dict, const char* key) {
        PyObject* value = entry(dict, key);
        return isList(value) ? value : nullptr;
    }
    // The macros behind length and item do no type check, so the value must already have passed
    // isList. Items are borrowed from the list.
    static Py_ssize_t length(PyObject* list) { return PySequence_Fast_GET_SIZE(list); }
    static PyObject* item(PyObject* list, Py_ssize_t i) { return PySequence_Fast_GET_ITEM(list, i); }

    // A Python bool is an int, so True reads as 1. Floats are narrowed from double to float.
    static bool number(PyObject* value, float& out) {
        if (!value) return false;
        if (PyFloat_Check(value)) return out = static_cast<float>(PyFloat_AS_DOUBLE(value)), true;
        if (!PyLong_Check(value)) return false;
        const double d = PyLong_AsDouble(value);
        // -1.0 is both a valid value and the error mark, so only a pending exception means the
        // integer was too large for a double. It is cleared so that it does not surface in a later
        // Python call.
        if (d == -1.0 && PyErr_Occurred()) return PyErr_Clear(), false;
        return out = static_cast<float>(d), true;
    }
    // An integer beyond the range of long counts as no integer at all: inside a list that fails
    // the import, while an optional entry such as "size" is then treated as absent.
    static bool integer(PyObject* value, long& out) {
        if (!value || !PyLong_Check(value)) return false;
        int overflow = 0;
        out = PyLong_AsLongAndOverflow(value, &overflow);
        return overflow == 0;
    }
    // str as UTF-8 (surrogate escapes back to their bytes), or bytes as they are.
    static bool text(PyObject* value, std::string& out) {
        if (value && PyBytes_Check(value)) return out.assign(PyBytes_AS_STRING(value), PyBytes_GET_SIZE(value)), true;
        if (!value || !PyUnicode_Check(value)) return false;
        // The handler turns an escaped character back into its byte, so U+DCE9 becomes 0xE9. Other
        // lone surrogates cannot be encoded; the exception is cleared and the value counts as not
        // being text.
        PyObject* bytes = PyUnicode_AsEncodedString(value, "utf-8", "surrogateescape");
        if (!bytes) return PyErr_Clear(), false;
        out.assign(PyBytes_AS_STRING(bytes), PyBytes_GET_SIZE(bytes));
        Py_DECREF(bytes);
        return true;
    }

    // Runs read(item) for every item of the list, each under its index; the first failure stops.
    template <class Read>
    bool each(PyObject* list, Read read) {
        // False from read stops the loop but does not by itself set the error. node() relies on
        // this to leave a node out quietly, so callers that care must ask failed().
        for (Py_ssize_t i = 0; i < length(list); ++i) {
            Scope scope = at(i);
            if (!read(item(list, i))) return false;
        }
        return true;
    }
    template <class Read>
    bool eachDict(PyObject* list, Read read) {
        return each(list, [&](PyObject* value) { return PyDict_Check(value) ? read(value) : fail("is not a dictionary"); });
    }
    // Appends to out without clearing it, which blendShapes needs to join several entries under
    // one index. On a failure the numbers before the bad item remain in out.
    template <class T>
    bool numbers(PyObject* list, std::vector<T>& out) {
        return each(list, [&](PyObject* value) {
            float f = 0;
            return number(value, f) ? (out.push_back(f), true) : fail("is not a number");
        });
    }
    template <class Keep>
    bool integers(PyObject* list, Keep keep) {
        return each(list, [&](PyObject* value) {
            long i = 0;
            return integer(value, i) ? (keep(i), true) : fail("is not an integer");
        });
    }
    // The first 16 numbers replace the identity's elements in stored order.
    bool matrix(PyObject* list, Mat4& out) {
        out = Mat4();
        std::vector<float> values;
        if (!numbers(list, values)) return false;
        for (std::size_t i = 0; i < values.size() && i < 16; ++i) out.m[i] = values[i];
        return true;
    }
    // A required list entry of the dictionary.
    PyObject* required(PyObject* dict, const char* key) {
        PyObject* value = list(dict, key);
        if (!value) fail(std::string("lacks the list \"") + key + "\"");
        return value;
    }
    bool requiredText(PyObject* dict, const char* key, std::string& out) {
        return text(entry(dict, key), out) || fail(std::string("lacks the string \"") + key + "\"");
    }

    bool attributes(PyObject* list, MeshData& mesh);
    bool blendShapes(PyObject* list, MeshData& mesh);
    bool parts(PyObject* list, MeshData& mesh);
    bool mesh(PyObject* dict, MeshData& mesh);
    bool material(PyObject* dict, const std::string& folder, MaterialDatas& materials);
    // Null with failed() unset when the node is left out.
    std::unique_ptr<NodeData> node(PyObject* dict);

private:
    // Owned by the caller and shared by all nested reads; a non-empty value is what failed()
    // reports.
    std::string& error_;
    std::string path_;
};

bool Reader::attributes(PyObject* list, MeshData& mesh) {
    return eachDict(list, [&](PyObject* dict) {
        long size = 0;
        PyObject* name = entry(dict, "attribute");
        // An entry without a usable size or without a name is skipped and the rest are still read.
        // A name that is present but is not text goes further and fails below.
        if (!integer(entry(dict, "size"), size) || !name) return true;
        if (size < 0 || size > kMaxAttributeSize) {
            // The extra step only serves the message, which then reads like
            // "meshes[0].attributes[1].size is out of 0..64".
            Scope scope = at("size");
            return fail("is out of 0.." + std::to_string(kMaxAttributeSize));
        }
        std::string text;
        Scope scope = at("attribute");
        if (!Reader::text(name, text)) return fail("is not an attribute name");
        const int code = parseGLProgramAttribute(text);
        if (code < 0) return fail("is an unknown attribute \"" + text + "\"");
        // Components are always recorded as floats of four bytes, so a size of 3 takes 12 bytes.
        // The count is refreshed after each push to stay equal to the list's length.
        mesh.attribs.push_back({int(size), kGLFloat, code, int(size) * 4});
        mesh.attribCount = int(mesh.attribs.size());
        return true;
    });
}

// All entries go into one map; entries of one index add to its list in order.
bool Reader::blendShapes(PyObject* list, MeshData& mesh) {
    std::map<int, std::vector<float>> shapes;
    const bool read = eachDict(list, [&](PyObject* dict) {
        long index = 0;
        PyObject* vertex = Reader::list(dict, "vertex");
        if (!vertex || !integer(entry(dict, "index"), index)) return true;
        if (index < INT_MIN || index > INT_MAX) return fail("has an index out of range");
        Scope scope = at("vertex");
        // The map creates the list on first use and later entries append to it: two entries of
        // index 2 with 3 and 6 numbers leave one list of 9.
        return numbers(vertex, shapes[int(index)]);
    });
    // An empty "blendshapes" list, or one whose entries were all skipped, adds no map to the mesh.
    if (read && !shapes.empty()) mesh.blendShapes.push_back(std::move(shapes));
    return read;
}

// Ids, index lists and boxes are parallel vectors, matched by position. A part is therefore read
// and checked completely before anything is pushed, so the three keep the same length even when a
// later part fails.
bool Reader::parts(PyObject* list, MeshData& mesh) {
    return eachDict(list, [&](PyObject* dict) {
        std::string id;
        if (!text(entry(dict, "id"), id)) return true;
        PyObject* indices = required(dict, "indices");
        PyObject* box = indices ? required(dict, "aabb") : nullptr;
        if (!box) return false;
        std::vector<std::uint16_t> index;
        std::vector<float> corners;
        {
            Scope scope = at("indices");
            // Indices are stored in 16 bits and only the low 16 are kept: -1 becomes 65535 and
            // 65541 becomes 5.
            if (!integers(indices, [&](long i) { index.push_back(static_cast<std::uint16_t>(i & 0xFFFF)); })) return false;
        }
        Scope scope = at("aabb");
        if (!numbers(box, corners)) return false;
        if (corners.size() != 6) return fail("does not hold 6 numbers");
        mesh.subMeshIds.push_back(std::move(id));
        mesh.subMeshIndices.push_back(std::move(index));
        mesh.subMeshAABB.emplace_back(Vec3{corners[0], corners[1], corners[2]}, Vec3{corners[3], corners[4], corners[5]});
        // This counts the parts read so far, not the indices inside them.
        mesh.numIndex = int(mesh.subMeshIndices.size());
        return true;
    });
}

// Each list is optional and is skipped when absent, but one that is present must read without a
// failure. The caller owns the mesh and drops it on false, so partial content does not reach the
// model's mesh list.
bool Reader::mesh(PyObject* dict, MeshData& mesh) {
    if (PyObject* attribs = list(dict, "attributes")) {
        Scope scope = at("attributes");
        if (!attributes(attribs, mesh)) return false;
    }
    if (PyObject* vertices = list(dict, "vertices")) {
        Scope scope = at("vertices");
        if (!numbers(vertices, mesh.vertex)) return false;
        mesh.vertexSizeInFloat = int(mesh.vertex.size());
    }
    if (PyObject* shapeIndices = list(dict, "blendshapeIndices")) {
        Scope scope = at("blendshapeIndices");
        if (!integers(shapeIndices, [&](long i) { mesh.blendShapeIndices.push_back(int(i)); })) return false;
    }
    if (PyObject* shapes = list(dict, "blendshapes")) {
        Scope scope = at("blendshapes");
        if (!blendShapes(shapes, mesh)) return false;
    }
    if (PyObject* partList = list(dict, "parts")) {
        Scope scope = at("parts");
        if (!parts(partList, mesh)) return false;
    }
    return true;
}

bool Reader::material(PyObject* dict, const std::string& folder, MaterialDatas& materials) {
    MaterialData material;
    // A material lacking its id or one of the two numbers is skipped with success, before its
    // textures are looked at. Once these are there, "textures" is required, though it may be
    // empty.
    if (!text(entry(dict, "id"), material.id) || !number(entry(dict, "shininess"), material.shininess) ||
        !number(entry(dict, "specularFactor"), material.specularFactor))
        return true;
    PyObject* textures = required(dict, "textures");
    if (!textures) return false;
    Scope scope = at("textures");
    const bool read = eachDict(textures, [&](PyObject* texture) {
        TextureData data;
        std::string usage, wrapU, wrapV;
        if (!text(entry(texture, "id"), data.id) || !text(entry(texture, "filename"), data.filename) ||
            !text(entry(texture, "type"), usage) || !text(entry(texture, "wrapModeU"), wrapU) ||
            !text(entry(texture, "wrapModeV"), wrapV))
            return true;
        // An empty file name stays empty; with the folder in front it would look like a real path.
        if (!data.filename.empty()) data.filename = folder + data.filename;
        data.type = parseGLTextureType(usage);
        data.wrapS = parseGLType(wrapU);
        data.wrapT = parseGLType(wrapV);
        material.textures.push_back(std::move(data));
        return true;
    });
    if (read) materials.materials.push_back(std::move(material));
    return read;
}

// Null has two meanings: with failed() set the import must stop, otherwise only this node is
// dropped. Parts are read before bones because the bones are copied onto the parts, and children
// come last through recursion, so their paths grow under this node's path.
std::unique_ptr<NodeData> Reader::node(PyObject* dict) {
    auto record = std::make_unique<NodeData>();
    if (!text(entry(dict, "id"), record->id)) return nullptr;
    PyObject* transform = required(dict, "transform");
    if (!transform) return nullptr;
    {
        Scope scope = at("transform");
        if (!matrix(transform, record->transform)) return nullptr;
    }
    PyObject* partList = list(dict, "parts");
    if (!partList) return nullptr;
    PyObject* bones = list(dict, "bones");
    {
        Scope scope = at("parts");
        const bool read = eachDict(partList, [&](PyObject* partDict) {
            auto part = std::make_unique<ModelData>();
            if (!requiredText(partDict, "meshpartid", part->subMeshId) ||
                !requiredText(partDict, "materialid", part->materialId))
                return false;
            // An empty id leaves the whole node out, without a failure.
            if (part->subMeshId.empty() || part->materialId.empty()) return false;
            record->modelNodeDatas.push_back(std::move(part));
            return true;
        });
        if (!read) return nullptr;
    }
    if (bones) {
        Scope scope = at("bones");
        const bool read = eachDict(bones, [&](PyObject* bone) {
            std::string name;
            if (!text(entry(bone, "node"), name)) return false;  // the node is left out
            PyObject* pose = required(bone, "transform");
            if (!pose) return false;
            Mat4 inverseBindPose;
            Scope transformScope = at("transform");
            if (!matrix(pose, inverseBindPose)) return false;
            // The dictionary holds bones per node but the records hold them per part, so each part
            // receives the full list. Name and matrix are pushed together and match by position. A
            // node with an empty parts list stores no bones.
            for (const std::unique_ptr<ModelData>& part : record->modelNodeDatas) {
                part->bones.push_back(name);
                part->invBindPose.push_back(inverseBindPose);
            }
            return true;
        });
        if (!read) return nullptr;
    }
    if (PyObject* children = list(dict, "children")) {
        Scope scope = at("children");
        const bool read = eachDict(children, [&](PyObject* childDict) {
            std::unique_ptr<NodeData> child = node(childDict);
            if (child) record->children.push_back(std::move(child));
            // A child that was left out does not drop its parent or stop its siblings; a child
            // that failed does both.
            return !failed();
        });
        if (!read) return nullptr;
    }
    return record;
}

}  // namespace

DictionaryMap dictionaryMap(PyObject* dict) {
    DictionaryMap map;
    PyObject *key = nullptr, *value = nullptr;
    Py_ssize_t position = 0;
    while (PyDict_Next(dict, &position, &key, &value)) {
        std::string name;
        // Keys may be str or bytes, so "nodes" and b"nodes" share one entry and the later one in
        // the dictionary's order wins.
        if (Reader::text(key, name)) map[name] = value;
    }
    return map;
}

bool importModelDictionary(MaterialDatas& materials, MeshDatas& meshes, NodeDatas& nodes,
                           const DictionaryMap& dictionary, const std::string& modelPath, std::string& error) {
    error.clear();
    Reader reader(error);
    auto entry = [&](const char* key) {
        const auto it = dictionary.find(key);
        return it == dictionary.end() ? nullptr : it->second;
    };
    auto list = [&](const char* key) { return Reader::isList(entry(key)) ? entry(key) : nullptr; };
    if (PyObject* flag = entry("aabbMesh")) {
        // Any object may serve as the flag, and asking for its truth can run script code. An
        // exception there is cleared and counts as false.
        const int set = PyObject_IsTrue(flag);
        if (set < 0) PyErr_Clear();
        meshes.useAABBMesh = set > 0;
    }
    // The custom corners are read only with the flag on. A list of another length than 3 leaves
    // that corner as it was, while a non-number among three fails the import.
    if (meshes.useAABBMesh) {
        for (auto [key, corner] : {std::pair{"customAABBMin", &meshes.aabb.min}, std::pair{"customAABBMax", &meshes.aabb.max}}) {
            std::vector<float> values;
            PyObject* given = list(key);
            if (!given || Reader::length(given) != 3) continue;
            Reader::Scope scope = reader.at(key);
            if (!reader.numbers(given, values)) return false;
            *corner = {values[0], values[1], values[2]};
        }
    }
    if (PyObject* meshList = list("meshes")) {
        Reader::Scope scope = reader.at("meshes");
        const bool read = reader.eachDict(meshList, [&](PyObject* dict) {
            auto mesh = std::make_unique<MeshData>();
            if (!reader.mesh(dict, *mesh)) return false;
            meshes.meshDatas.push_back(std::move(mesh));
            return true;
        });
        if (!read) return false;
    }
    if (PyObject* materialList = list("materials")) {
        // "models/a/hero.c3b" gives "models/a/". Without a slash rfind returns npos, which plus
        // one wraps to 0 and gives an empty folder.
        const std::string folder = modelPath.substr(0, modelPath.rfind('/') + 1);
        Reader::Scope scope = reader.at("materials");
        if (!reader.eachDict(materialList, [&](PyObject* dict) { return reader.material(dict, folder, materials); }))
            return false;
    }
    if (PyObject* nodeList = list("nodes")) {
        Reader::Scope scope = reader.at("nodes");
        const bool read = reader.eachDict(nodeList, [&](PyObject* dict) {
            std::unique_ptr<NodeData> node = reader.node(dict);
            // A node left out lets the loop go on, a failed one ends it.
            if (!node) return !reader.failed();
            PyObject* skeleton = Reader::entry(dict, "skeleton");
            // Without the entry a node belongs to the skeleton list. An exception from the truth
            // test gives -1, which is not 0, so that node goes there too.
            const int inSkeleton = skeleton ? PyObject_IsTrue(skeleton) : 1;
            if (inSkeleton < 0) PyErr_Clear();
            (inSkeleton == 0 ? nodes.nodes : nodes.skeleton).push_back(std::move(node));
            return true;
        });
        if (!read) return false;
    }
    return true;
}

std::unique_ptr<NodeData> importNodeDictionary(PyObject* node, std::string& error) {
    error.clear();
    Reader reader(error);
    // No path exists yet at this level. For entries further down the path starts at the node
    // itself, as in "transform[3] is not a number".
    if (!PyDict_Check(node)) return reader.fail("is not a dictionary"), nullptr;
    // "skeleton" is not read here, so the choice of list is left to the caller.
    return reader.node(node);
}

}  // namespace engine::bindings::Sprite3DExport
