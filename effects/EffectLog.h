#pragma once
// The effect system's "ERROR_RES" reports: the source file and function named as the engine
// names them, the resource and the stage (0 loading, 1 parsing, 4 other).
#include "engine/base/Log.h"

namespace Eff3D::source {

constexpr const char* kEffectRes = "engine\\extensions\\ZQEffect\\ZQEffectRes";
constexpr const char* kEmitterRes = "engine\\extensions\\ZQEffect\\ZQEmitterRes";
constexpr const char* kRenderStyle = "engine\\extensions\\ZQEffect\\ZQRenderStyle";
constexpr const char* kEmitter = "engine\\extensions\\ZQEffect\\ZQEmitter";
constexpr const char* kEffect3D = "engine\\extensions\\ZQEffect\\ZQEffect3D";

}  // namespace Eff3D::source

#define EFFECT_RES_ERROR(source, function, resource, stage, ...) \
    ::engine::logResError(source, function, "ERROR_RES", (resource).c_str(), stage, __VA_ARGS__)
