#pragma once
// A model's records as the Python dictionary scripts read and the model writer takes back: the
// keys and value names of the text model form. Ids and file names are str decoded from UTF-8
// with surrogateescape, so other encodings survive the way back.
#include "engine/3d/Bundle3DData.h"
#include "script/PythonApi.h"

namespace engine::bindings {

// A new reference; None for null mesh records. Reads the records only.
PyObject* makeMeshDataDict(const NodeDatas* nodes, const MeshDatas* meshes, const MaterialDatas* materials);
// One node dictionary per record appended to list, "skeleton" set to the flag (children False).
void appendNodeDicts(const std::vector<std::unique_ptr<NodeData>>& records, PyObject* list, bool skeleton);

}  // namespace engine::bindings
