#pragma once
// The picture setter of the sprites of animation sets: a frame of the sprite-frame cache (from
// the block's sheets, loaded on demand) or, failing that, the whole image file; the white
// placeholder when neither exists. Stretchy sprites take the picture on their inner sprite.
#include <string>
#include <vector>

#include "animsetnode/BlendData.h"

namespace engine {
class Node;
class Sprite;
}

namespace engine::extension {

// True when the picture was set. The asynchronous mode loads its sheets and files here as the
// synchronous one does.
bool setSpritePicture(Node* node, const std::string& frameName, const std::string& fullFn,
                      const std::vector<std::string>& sheets, bool async, const BlendData& blend);
// Premultiplied textures blend with (1, 771) and opacity-modifies-RGB on, others (770, 771) off.
void updateBlendFuncForTexture(Sprite* sprite);
// The frame name a resource text names: the part after its last "/" unless taken whole.
std::string frameNameOf(const std::string& resource, bool whole);

}  // namespace engine::extension
