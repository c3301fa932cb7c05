#pragma once
// CPluginIAP, CPluginAnalytics and CPluginShare: the plug-ins' script types in C_object.
#include "script/PythonApi.h"

namespace engine::bindings {
extern PyTypeObject CPluginIAPType;
extern PyTypeObject CPluginAnalyticsType;
extern PyTypeObject CPluginShareType;
void definePluginTypes();
}  // namespace engine::bindings
