#include "bindings/MathModule.h"

#include <algorithm>

#include "bindings/BindingTypes.h"
#include "bindings/Bindings.h"
#include "script/PythonError.h"
#include "text/RegionQuadtree.h"

namespace engine::bindings {
namespace {

PyTypeObject g_regionQuadtree = blankTypeObject("CRegionQuadtree", 0);

using Q = Methods<RegionQuadtree, "RegionQuadtree">;

int initRegionQuadtree(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    int size = 0, depth = 0, padding = 1;
    if (!parseArgs(args, kwargs, "ii|i", {"", "", "padding"}, &size, &depth, &padding)) return -1;
    padding = std::clamp(padding, 1, std::max(1, size / 2));
    RegionQuadtree* tree = RegionQuadtree::create();
    tree->initQuadtree(static_cast<std::uint16_t>(size), static_cast<std::uint16_t>(depth),
                       static_cast<std::uint8_t>(padding));
    return linkCreated(self, tree);
}

const PyMethodDef* regionSet() {
    static const PyMethodDef* table = buildTable({
        Q::def<"GetRegion", [](RegionQuadtree& tree, int id, int width, int height) {
            const Vec2 corner = tree.getRegion(id, width, height);
            return Py_BuildValue("(i,i)", static_cast<int>(corner.x), static_cast<int>(corner.y));
        }>(),
        Q::def<"RemoveRegion", [](RegionQuadtree& tree, int id) { tree.removeRegion(id); }>(),
    }, {baseSet()});
    return table;
}

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "C_math", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace engine::bindings

PyObject* PyInit_C_math() {
    using namespace engine::bindings;
    static bool defined = false;
    if (!defined) {
        defined = true;
        defineType(g_regionQuadtree, "CRegionQuadtree", const_cast<PyMethodDef*>(regionSet()), initRegionQuadtree,
                   false, false);
    }
    PyObject* module = PyModule_Create(&kModule);
    if (!module) {
        engine::Debug::printPythonError();
        return nullptr;
    }
    auto* type = reinterpret_cast<PyObject*>(&g_regionQuadtree);
    if (PyType_Ready(&g_regionQuadtree) < 0 || PyModule_AddObjectRef(module, "CRegionQuadtree", type) < 0)
        engine::Debug::printPythonError();
    return module;
}
