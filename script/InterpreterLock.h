#pragma once
// The director's interpreter-lock operations, answered by the interpreter. The start-up hands
// it to the director (Director::setScriptHost) once the interpreter runs.
#include "engine/base/DirectorScriptHost.h"

namespace engine::Python {

DirectorScriptHost* directorScriptHost();

}  // namespace engine::Python
