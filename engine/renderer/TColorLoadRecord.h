#pragma once
// One asynchronous colour-table load, shared by its game-thread and worker steps.
#include <map>
#include <string>

#include "engine/image/PixelFormat.h"
#include "engine/renderer/TColorManager.h"

namespace engine {

class Image;

struct TColorLoadRecord {
    // Full mask path -> decoded image (null until decoded, or when decoding failed).
    std::map<std::string, Image*> images;
    std::string path;
    TColorManager::LoadCallback callback;
    PixelFormat maskFormat = PixelFormat::RGBA4444;
    bool premultiply = false;
    bool success = false;

    ~TColorLoadRecord();
};

}  // namespace engine
