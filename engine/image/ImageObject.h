#pragma once
// The script-visible holder of one Image (script type CImageObject).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/image/Image.h"

namespace engine {

class ImageObject : public Ref {
public:
    // Autoreleased, or null when the file does not load.
    static ImageObject* create(const std::string& path, bool lowRes, bool premultiply);
    static ImageObject* create();
    ~ImageObject() override;

    // With the asynchronous mode on, decodes on worker 0 and answers true once posted.
    bool initWithImageFile(const std::string& path, bool lowRes, bool premultiply);
    bool initWithImageData(const uint8_t* data, size_t dataLen, bool lowRes, bool premultiply,
                           int premultipliedOverride);
    bool initWithRawData(const uint8_t* data, size_t dataLen, int width, int height, int bitsPerComponent,
                         bool premultiplied);
    bool saveToFile(const std::string& path, bool isToRGB = true, int quality = 75);
    // While an asynchronous decode is on its way the load worker owns the image: the
    // accessors answer "unknown" or nothing and the synchronous loads and the save refuse.
    // "jpg", "png", "tief", "webp", "pvr", "etc", "s3tc", "atitc", "tca", "raw_data" or "unknown".
    const char* getFormatName() const;
    Image* getImage() const { return isDecoding() ? nullptr : _image; }
    // 2 unless an asynchronous load is on its way (1) or failed (3).
    int getResState() override { return _asyncState.load(); }

private:
    bool isDecoding() const { return _pendingDecodes.load() > 0; }
    Image* image();

    Image* _image = nullptr;
    std::atomic<int> _asyncState{2};  // set by the load worker
    std::atomic<int> _pendingDecodes{0};
};

}  // namespace engine
