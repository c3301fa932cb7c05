#pragma once
// CSpriteBatchNode (sprites of one texture drawn in one batch) and CLabelAtlas (text from a
// character map).
namespace engine::bindings {

void defineAtlasTypes();

}  // namespace engine::bindings
