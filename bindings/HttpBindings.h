#pragma once
// CHttpRequestObject (HTTP requests with a Python callback) and CDownloader (resumable
// downloads with pause, resume, speed limit and stop).
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CHttpRequestObjectType;
extern PyTypeObject CDownloaderType;

void defineNetworkTypes();

}  // namespace engine::bindings
