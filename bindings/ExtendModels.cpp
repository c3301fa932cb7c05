#include "bindings/ExtendFunctions.h"

#include <string>
#include <vector>

#include "bindings/BindingFrame.h"
#include "bindings/BindingValues.h"
#include "bindings/MeshDataDict.h"
#include "bindings/MeshDataImport.h"
#include "bindings/ModelSaveReport.h"
#include "engine/3d/Bundle3D.h"
#include "engine/3d/Sprite3DExport.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "sprite3d/Sprite3D.h"

namespace engine::bindings::extend {

// GetSprite3DTriangleList(path, getNormal=0): one tuple per triangle vertex, (x, y, z, u, v),
// or with normals asked for and present (x, y, z, nx, ny, nz, u, v). Bad arguments give None.
PyObject* getSprite3DTriangleList(PyObject*, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    unsigned char withNormals = 0;
    if (!parseArgs(args, kwargs, "s|B:GetSprite3DTriangleList", {"", "getNormal"}, &path, &withNormals)) {
        PyErr_Clear();
        Py_RETURN_NONE;
    }
    bool hasNormals = false;
    const std::vector<float> floats = Bundle3D::getTrianglesList(path, withNormals != 0, &hasNormals);
    const std::size_t stride = withNormals && hasNormals ? 8 : 5;
    PyObject* list = PyList_New(Py_ssize_t(floats.size() / stride));
    for (std::size_t v = 0; v < floats.size() / stride; ++v) {
        PyObject* tuple = PyTuple_New(Py_ssize_t(stride));
        for (std::size_t i = 0; i < stride; ++i)
            PyTuple_SET_ITEM(tuple, Py_ssize_t(i), PyFloat_FromDouble(floats[v * stride + i]));
        PyList_SET_ITEM(list, Py_ssize_t(v), tuple);
    }
    return list;
}

// GetSprite3DMeshDatas(path, isExtraSkin=0): the model file's records as the mesh-data
// dictionary, or None when it does not load.
PyObject* getSprite3DMeshDatas(PyObject*, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    unsigned char extraSkin = 0;
    if (!parseArgs(args, kwargs, "s|B:GetSprite3DMeshDatas", {"", "isExtraSkin"}, &path, &extraSkin)) return nullptr;
    NodeDatas nodes;
    nodes.isExtraSkin = extraSkin != 0;
    MeshDatas meshes;
    MaterialDatas materials;
    if (!Sprite3D::getMeshDatas(path, nodes, meshes, materials)) Py_RETURN_NONE;
    return makeMeshDataDict(&nodes, &meshes, &materials);
}

PyObject* get3DFileType(PyObject*, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    if (!parseArgs(args, kwargs, "s:Get3DFileType", {""}, &path)) return nullptr;
    return PyUnicode_FromString(Bundle3D::getFileType(path));
}

// Save3DToFile(path, fileType, params, compress=0): the mesh-data dictionary written as a model
// file at path + ".c3t" or ".c3b"; 1 or 0. A dictionary that cannot be written logs the entry
// at fault and writes nothing.
PyObject* save3DToFile(PyObject*, PyObject* args, PyObject* kwargs) {
    const char *path = nullptr, *fileType = nullptr;
    PyObject* params = nullptr;
    unsigned char compress = 0;
    if (!parseArgs(args, kwargs, "ssO|B:Save3DToFile", {"", "", "", "compress"}, &path, &fileType, &params, &compress))
        return nullptr;
    if (!PyDict_Check(params)) {
        PyErr_SetString(PyExc_TypeError, "Save3DToFile: params must be a dict");
        return nullptr;
    }
    // A new file does not resolve; its path is then taken as given.
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) fullPath = path;
    MaterialDatas materials;
    MeshDatas meshes;
    NodeDatas nodes;
    std::string error;
    if (!Sprite3DExport::importModelDictionary(materials, meshes, nodes, Sprite3DExport::dictionaryMap(params), fullPath,
                                               error)) {
        logError("ERROR: Save3DToFile: %s", error.c_str());
        return toPython(false);
    }
    const bool saved = ::engine::Sprite3DExport::saveToFile(nullptr, &materials, &meshes, &nodes, fullPath, fileType,
                                                            compress != 0);
    if (!saved) reportUnsavedModel("Save3DToFile", path, fileType);
    return toPython(saved);
}

}  // namespace engine::bindings::extend
