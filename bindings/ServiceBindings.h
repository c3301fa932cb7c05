#pragma once
// CLocationManager, CVideoManager, CVideoRecordManager and CWatchDelegate.
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CLocationManagerType;
extern PyTypeObject CVideoManagerType;
extern PyTypeObject CVideoRecordManagerType;
extern PyTypeObject CWatchDelegateType;

void defineServiceTypes();

}  // namespace engine::bindings
