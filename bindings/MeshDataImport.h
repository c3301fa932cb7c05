#pragma once
// The way back from the mesh-data dictionary (MeshDataDict.h) to model records, for writing a
// script-built or edited model to file. Entries of the wrong kind count as absent; an optional
// entry then is skipped, a required one fails the import, as does an item of the wrong kind
// inside a list, an unknown attribute name or a None one. A failure names the entry
// ("meshes[0].parts[1].aabb") and leaves the records to be thrown away.
#include <map>
#include <memory>
#include <string>

#include "engine/3d/Bundle3DData.h"
#include "script/PythonApi.h"

namespace engine::bindings::Sprite3DExport {

// Top-level entries by key; the values are borrowed from the dictionary.
using DictionaryMap = std::map<std::string, PyObject*>;

// The dictionary's string-keyed entries (other keys are left out).
DictionaryMap dictionaryMap(PyObject* dict);

// Fills the empty records. modelPath only gives texture file names its folder (up to its last
// "/"). False with error set when the dictionary cannot be written as a model.
bool importModelDictionary(MaterialDatas& materials, MeshDatas& meshes, NodeDatas& nodes,
                           const DictionaryMap& dictionary, const std::string& modelPath, std::string& error);

// A node (and its children) from a node dictionary; null when the node is left out (no "id",
// no "parts", an empty part id, a bone without "node") and, with error set, when it fails.
std::unique_ptr<NodeData> importNodeDictionary(PyObject* node, std::string& error);

}  // namespace engine::bindings::Sprite3DExport
