#pragma once
// C_extend's module functions, one source per concern; ExtendModule.cpp lists them in the
// module's table order. Each takes (module, args, kwargs).
#include "script/PythonApi.h"

namespace engine::bindings::extend {

// Caches and shaders (ExtendCaches.cpp).
PyObject* remove3DCacheData(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* removeEffect3DCacheData(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* setEffect3DResPath(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* getEffect3DResPath(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* addShaderCodesToCache(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* removeShaderCodesFromCache(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* remove3DCacheShader(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* remove2DCacheDataForEditor(PyObject*, PyObject* args, PyObject* kwargs);
// The director's purge step of these caches (added once).
void addExtendPurgeStep();

// Nodes, scene statistics and bones (ExtendScene.cpp).
PyObject* setNodeForce2DRender(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* setNodePosRoundUpInteger(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* get3DTrianglesAndBonesNum(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* getSprite3DNum(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* isOwnBySprite3D(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* connectNodeToCanvas(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* getNodeConnectedCanvas(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* getRootBoneList(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* getChildBonesListByName(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* bindGlobalBlendFuncSeparateType(PyObject*, PyObject* args, PyObject* kwargs);

// Model files (ExtendModels.cpp).
PyObject* getSprite3DTriangleList(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* getSprite3DMeshDatas(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* get3DFileType(PyObject*, PyObject* args, PyObject* kwargs);
PyObject* save3DToFile(PyObject*, PyObject* args, PyObject* kwargs);

}  // namespace engine::bindings::extend
