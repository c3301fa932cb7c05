#pragma once
// The script module C_map: CMapObject wraps a map node (hero and movers, walking, grids,
// layers, sizes), CMapSceneManager the map's manager (entering and leaving maps, settings,
// conversions). Their dead wrappers log the warning line alone and answer None.
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CMapObjectType;
extern PyTypeObject CMapSceneManagerType;

}  // namespace engine::bindings

PyObject* PyInit_C_map();
