/*
 * Lets scripts load a 3D model, replace the vertices and indices of its meshes, read the mesh data
 * back and save the result. An edit goes from Python sequences to plain number vectors, is split
 * into one list per vertex component and then handed to the sprite, which accepts or refuses it.
 * Refused edits and failed saves are logged and answered with a false value, while arguments that
 * do not parse raise. GetMeshData also depends on Sprite3DCache, which must still hold the entry
 * for the sprite's source path.
 */
#include "bindings/EditableSprite3DBindings.h"

#include <string>
#include <vector>

#include "bindings/BindingTypes.h"
#include "bindings/MeshDataDict.h"
#include "bindings/ModelSaveReport.h"
#include "bindings/NodeBindings.h"
#include "bindings/Sprite3DBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/3d/Mesh.h"
#include "engine/base/Log.h"
#include "files/FileMistake.h"
#include "script/ExtendObjectTypes.h"
#include "script/RefObject.h"
#include "script/StackTrace.h"
#include "sprite3d/EditableSprite3D.h"
#include "sprite3d/Sprite3DCache.h"

namespace engine::bindings {

// Outside the unnamed namespace, so other bindings can refer to the type;
// defineEditableSprite3DType fills it in.
PyTypeObject CEditableSprite3DType = blankTypeObject("CEditableSprite3D", 0);

namespace {

using S = Methods<EditableSprite3D, "EditableSprite3D">;

// Shares its argument handling with other sprite types through the template; only the class, the
// name and the failure handler differ.
EditableSprite3D* createSprite(PyObject* args, PyObject* kwargs) {
    return createSprite3DOfType<EditableSprite3D>(args, kwargs, "CEditableSprite3D", logFailedInit);
}

PyObject* initWithPath(EditableSprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "s|i", {"", "pixelFormat"}, &path, &pixelFormat)) return nullptr;
    // The load is passed as a callback so that withPixelFormat can run it with the requested
    // format; its result becomes the script's answer.
    return toPython(withPixelFormat(pixelFormat, [&] { return sprite.initWithFile(path); }));
}

// Any sequence of numbers; false, with the conversion error cleared, for anything else.
template <typename T>
bool readNumbers(PyObject* sequence, std::vector<T>& out) {
    // PyRef takes over the new reference and releases it on each way out. The result is null when
    // the argument cannot be iterated, and the loop is then skipped.
    Python::PyRef items = Python::PyRef::steal(PySequence_Fast(sequence, "a list of numbers"));
    bool valid = items.get() != nullptr;
    for (Py_ssize_t i = 0; valid && i < PySequence_Fast_GET_SIZE(items.get()); ++i) {
        PyObject* item = PySequence_Fast_GET_ITEM(items.get(), i);
        if constexpr (std::is_floating_point_v<T>) {
            const double value = PyFloat_AsDouble(item);
            // PyFloat_AsDouble answers -1.0 on failure, which is also a valid number, so only
            // PyErr_Occurred tells them apart.
            valid = !PyErr_Occurred();
            out.push_back(static_cast<T>(value));
        } else {
            const long value = PyLong_AsLong(item);
            // Indices are stored in 16 bits: 65535 passes, while 65536 would wrap to 0 in the cast
            // and is refused. The refused value is still appended, so out must not be used after
            // false.
            valid = !PyErr_Occurred() && value >= 0 && value <= 0xFFFF;
            out.push_back(static_cast<T>(value));
        }
    }
    // The caller goes on to return a normal result, which Python rejects while an error is
    // pending.
    if (!valid) PyErr_Clear();
    return valid;
}

// all keeps the chosen components interleaved as they came; the other lists hold the same numbers
// sorted by component.
struct VertexLists {
    std::vector<float> all, positions, normals, firstUVs, secondUVs;
};

// Whole records of the enabled components, in their fixed order; a cut last record is dropped.
VertexLists splitVertices(const std::vector<float>& data, bool position, bool normal, bool firstUV, bool secondUV) {
    struct Part {
        bool on;
        std::size_t size;
        std::vector<float>* to;
    };
    VertexLists lists;
    // The order of this table is the order of components within a record, so changing it changes
    // how script data is read.
    const Part parts[] = {{position, 3, &lists.positions},
                          {normal, 3, &lists.normals},
                          {firstUV, 2, &lists.firstUVs},
                          {secondUV, 2, &lists.secondUVs}};
    // Floats per vertex: position and first UV together give 3 + 2 = 5.
    std::size_t width = 0;
    for (const Part& part : parts) width += part.on ? part.size : 0;
    // With nothing chosen the loop below would never advance, so this return is what ends the
    // call.
    if (width == 0) return lists;
    // With a width of 5 and 12 floats, records start at 0 and 5; at 10 the test 15 <= 12 fails and
    // the last two floats are dropped. The inner loop moves at forward by a whole record.
    for (std::size_t at = 0; at + width <= data.size();)
        for (const Part& part : parts) {
            if (!part.on) continue;
            part.to->insert(part.to->end(), data.begin() + at, data.begin() + at + part.size);
            lists.all.insert(lists.all.end(), data.begin() + at, data.begin() + at + part.size);
            at += part.size;
        }
    return lists;
}

// A refused edit says why: no such mesh (a sprite with no model loaded has none), items that
// are not numbers, or numbers that do not fit the mesh.
void reportRefusedEdit(const EditableSprite3D& sprite, const char* meshName, const std::string& found) {
    std::string expected = "the chosen parts of each of its vertices, and indices below its vertex count";
    std::string shown = found + " for mesh '" + meshName + "'";
    // A missing mesh takes precedence over whatever else was wrong, and the message then lists the
    // names that would have worked.
    if (!sprite.getMeshByName(meshName)) {
        std::vector<std::string> names;
        for (const Mesh* mesh : sprite.getMeshes()) names.push_back(mesh->getName());
        shown = "mesh '" + std::string(meshName) + "'";
        expected = "a mesh of the sprite (" + (names.empty() ? std::string("it has none: no model is loaded") : joinedNames(names)) + ")";
    }
    // The mesh name comes from the script, so it goes in through %s and never as part of the
    // format.
    logError("ERROR: CEditableSprite3D.EditMeshData: found %s, expected %s, py stack:\n: %s", shown.c_str(),
             expected.c_str(), Python::GetCurStackTrace().c_str());
}

PyObject* editMeshData(EditableSprite3D& sprite, PyObject* args, PyObject* kwargs) {
    PyObject* data = nullptr;
    const char* meshName = "";
    // None and an omitted index both leave the index vector empty.
    PyObject* index = Py_None;
    unsigned char position = 0, normal = 0, firstUV = 0, secondUV = 0;
    if (!parseArgs(args, kwargs, "Os|OBBBB",
                   {"", "", "index", "editPosition", "editNormal", "editfirstUV", "editSecondUV"}, &data, &meshName,
                   &index, &position, &normal, &firstUV, &secondUV))
        return nullptr;
    std::vector<float> floats;
    std::vector<std::uint16_t> indices;
    // Data is read first, and a bad item there skips the index check. Both cases answer false
    // instead of raising.
    if (!readNumbers(data, floats) || (index != Py_None && !readNumbers(index, indices))) {
        reportRefusedEdit(sprite, meshName, "an item that is not a number, or an index outside 0 to 65535");
        return toPython(false);
    }
    const VertexLists lists = splitVertices(floats, position, normal, firstUV, secondUV);
    const bool edited = sprite.editMeshData(lists.all, lists.positions, lists.normals, lists.firstUVs,
                                            lists.secondUVs, indices, meshName);
    // The report gives the counts as the script passed them, before any incomplete record was
    // dropped.
    if (!edited)
        reportRefusedEdit(sprite, meshName,
                          std::to_string(floats.size()) + " numbers and " + std::to_string(indices.size()) + " indices");
    return toPython(edited);
}

// None covers two cases: the sprite has no source path, or the cache has no entry for it.
PyObject* getMeshData(EditableSprite3D& sprite) {
    if (sprite.getSourcePath().empty()) Py_RETURN_NONE;
    const Sprite3DCache::Sprite3DData* entry = Sprite3DCache::getInstance()->getSpriteData(sprite.getSourcePath());
    if (!entry) Py_RETURN_NONE;
    // records owns the prepared data until the dictionary is built. Nodes and materials come from
    // the cache entry, the mesh records from the sprite.
    const std::unique_ptr<MeshDatas> records = sprite.prepareMeshData(entry->nodeDatas.get());
    return makeMeshDataDict(entry->nodeDatas.get(), records.get(), entry->materialDatas.get());
}

// Only arguments that do not parse raise; a failed write is reported and answered with 0.
PyObject* saveToFile(EditableSprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    const char* format = nullptr;
    unsigned char compress = 0;
    if (!parseArgs(args, kwargs, "ss|B", {"", "", "compress"}, &path, &format, &compress)) return nullptr;
    const bool saved = sprite.saveToFile(path, format, compress != 0);
    if (!saved) reportUnsavedModel("CEditableSprite3D.SaveToFile", path, format);
    return PyLong_FromLong(saved ? 1 : 0);
}

}  // namespace

// The table combines these methods with the 3D sprite and node sets and must exist before
// defineType. initWith turns createSprite into the type's constructor.
void defineEditableSprite3DType() {
    PyMethodDef* methods = buildTable(
        {
            S::raw<"InitWithPath", initWithPath>(
                {"path: str, pixelFormat: int = -1 -> bool", "Loads the model file of Resources/ into the sprite"}),
            S::raw<"EditMeshData", editMeshData>(
                {"data: list, meshName: str, index: list = None, editPosition: bool = False, editNormal: bool = "
                 "False, editfirstUV: bool = False, editSecondUV: bool = False -> int",
                 "Replaces the named mesh's vertices with data (per vertex the chosen parts: position 3, normal 3, "
                 "each UV 2 floats) and its indices when given; 1 when done, 0 when they do not fit or there is no such "
                 "mesh (as before a model is loaded), with a line saying which and the script line. The edit is "
                 "the sprite's own: sprites of the file made later show the file"}),
            S::def<"GetMeshData", getMeshData>(
                {nullptr,
                 "The model's meshes, materials and vertex layout (a dict), or None when not loaded from a file"}),
            S::raw<"SaveToFile", saveToFile>(
                {"path: str, format: str, compress: bool = False -> int",
                 "Writes the model in the format \"c3t\" (text) or \"c3b\" (binary) to path + '.c3t' or '.c3b' (the "
                 "extension is added: 'hero' writes hero.c3t); 1 when written, else 0 with a line saying why and the "
                 "script line"}),
        },
        {sprite3DSet(), nodeSet()});
    defineType(CEditableSprite3DType, "CEditableSprite3D", methods, initWith<createSprite>, false, false,
               "CEditableSprite3D(filename: str = '', pixelFormat: int = -1)\n"
               "A 3D sprite whose meshes can be edited and saved");
    // Comes last, so that the type is complete when it is registered.
    Python::registerExtendObjectType(&CEditableSprite3DType);
}

}  // namespace engine::bindings
