#pragma once
// What the asynchronous model, skin and combine loads share: the worker-0 hand-off, the image
// decode with its ".png" second try, and the textures made from decoded images.
#include <functional>
#include <string>
#include <unordered_map>

namespace engine {

class Image;
class LoadRecord;

namespace async3d {

// Runs task on worker 0, then completion on the game thread; false when the stopping worker
// refused both.
bool runOnLoadWorker(std::function<void()> task, std::function<void()> completion);

enum class DecodeReport { kModel, kSkin, kQuiet };
// Worker: the image, or for a file that is no PNG its ".png" twin (the extension runs from the
// file name's first dot); null after the report.
Image* decodeImage(const std::string& fullPath, bool lowRes, bool premultiply, DecodeReport report);

using DecodedImages = std::unordered_map<std::string, Image*>;  // key -> image or null
// Game thread: a texture under each key that has none; with reload, an existing one is
// initialised again in place. Each texture made or remade records linePrefix + key.
void makeTextures(const DecodedImages& images, int pixelFormat, bool reload, const char* linePrefix,
                  LoadRecord& record);
void releaseImages(DecodedImages& images);

}  // namespace async3d
}  // namespace engine
