/*
 * Lets types register in any sequence and still reach the module in one fixed order. Each type's
 * name picks its index in g_registered, which runs parallel to the name list, and
 * addExtendObjectTypes later walks that array. A type registered after the walk is added only by
 * another one.
 */
#include "script/ExtendObjectTypes.h"

#include <cstring>

#include "engine/base/Log.h"
#include "script/ObjectModule.h"
#include "script/PythonError.h"

namespace engine::Python {

const char* const kExtendObjectTypeOrder[] = {
    "CSprite3D",        "CSprite3DBatchNode", "CBillBoard",         "CSkybox",           "CProceduralSkybox",
    "CMotionStreak3D",  "CAnimate3D",         "CAmbientLight",      "CDirectionLight",   "CPointLight",
    "CSpotLight",       "CEffect3D",          "CDrawNode3D",        "CReskinnedSprite3D", "CSortSprite3D",
    "CMaterialObj",     "CCaptureFrameSprite3D", "CEditableSprite3D",
};
const int kExtendObjectTypeCount = static_cast<int>(sizeof kExtendObjectTypeOrder / sizeof kExtendObjectTypeOrder[0]);
static_assert(sizeof kExtendObjectTypeOrder / sizeof kExtendObjectTypeOrder[0] == 18);

namespace {

PyTypeObject* g_registered[sizeof kExtendObjectTypeOrder / sizeof kExtendObjectTypeOrder[0]] = {};

}  // namespace

bool registerExtendObjectType(PyTypeObject* type) {
    for (int i = 0; i < kExtendObjectTypeCount; ++i) {
        // The whole tp_name must match, so a dotted name such as "C_object.CSkybox" finds no
        // place. Registering a name again replaces the earlier type.
        if (std::strcmp(kExtendObjectTypeOrder[i], type->tp_name) == 0) {
            g_registered[i] = type;
            return true;
        }
    }
    logError("ERROR: C_extend has no place for the type %s", type->tp_name);
    return false;
}

void addExtendObjectTypes(PyObject* objectModule) {
    if (!objectModule) {
        Debug::printPythonError();
        return;
    }
    // Places still null are skipped, and a failed type does not stop those after it.
    for (PyTypeObject* type : g_registered)
        if (type && !addTypeToModule(objectModule, type)) Debug::printPythonError();
}

}  // namespace engine::Python
