#pragma once
// The "ERROR_RES" reports of the model and material readers, named as the engine names them.
#include "engine/base/Log.h"

namespace engine::source {

constexpr const char* kPeeReader = "engine\\3d\\ZQPeeReader";
constexpr const char* kModReader = "engine\\3d\\ZQModReader";
constexpr const char* kModEx = "engine\\3d\\ZQModEx";
constexpr const char* kSprite3D = "engine\\3d\\CCSprite3D";

}  // namespace engine::source

#define MODFILE_RES_ERROR(source, function, resource, stage, ...) \
    ::engine::logResError(source, function, "ERROR_RES", (resource).c_str(), stage, __VA_ARGS__)
