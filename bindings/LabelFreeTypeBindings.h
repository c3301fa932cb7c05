#pragma once
// CLabelFreeType: FreeType labels with stroke, shadow, gradient, layouts and per-character
// origins, and the font-wide static methods (pre-loading, measuring).
namespace engine::bindings {

void defineLabelFreeTypeType();

}  // namespace engine::bindings
