#pragma once
// CDrawNode: 2D primitives with byte colours, drawn until cleared.
namespace engine::bindings {

void defineDrawNodeType();

}  // namespace engine::bindings
