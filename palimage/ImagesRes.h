#pragma once
// IGS palette images: a grid of directions x frames, each frame a rectangle of run-length coded
// lines holding palette indices (with a 5-bit alpha) or direct 16/24-bit colours. A text form
// ("IG") redirects to another file shifted by an offset. Every count and size is checked against
// the file at load, so decoding never leaves the data block.
#include "effects/ZQRes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Image;
class CImagesRes;
struct ByteCursor;

// One coded line: where its bytes start and how many belong to it.
struct ImageLine {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
};

class CImageFrame {
public:
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<ImageLine> lines;

    // palette != null: index-and-alpha pixels (2 bytes); else RGBA (24-bit colours when trueColour).
    bool ConvertToImage(Image& image, const uint8_t* palette, bool trueColour) const;
    // Decodes into a caller buffer of width x height pixels of 2 (palette) or 4 bytes.
    void DecodeInto(uint8_t* out, bool paletteForm, bool trueColour) const;
    void CopyFrom(const CImageFrame& other) { *this = other; }
};

// Follows a redirect record on behalf of an image set (which then binds the target itself).
class ImagesRedirectHandler {
public:
    virtual ~ImagesRedirectHandler() = default;
    virtual bool loadRedirect(const std::string& file, const std::string& package, int depth) = 0;
    // The cache path: the set requests the target itself, through the resource cache.
    virtual int loadRedirectFromCache(const std::string& file, const std::string& package, bool async,
                                      int32_t followRedirect) = 0;
    // A queued read has finished: the resource is loaded and readable on the game thread.
    virtual void resourceLoaded(CImagesRes* res) = 0;
    virtual void releaseHandler() = 0;
};

struct ImagesLoadContext {
    int32_t followRedirect = 0;
    ImagesRedirectHandler* images = nullptr;
    int depth = 0;
};

class CImagesRes : public Eff3D::CZQRes {
public:
    static constexpr int kMaxRedirectDepth = 16;
    static constexpr size_t kHeaderSize = 14;

    explicit CImagesRes(std::string name = {}) : CZQRes(std::move(name)) {}
    ~CImagesRes() override;

    static CImagesRes* CreateForCache(const std::string& key) { return new CImagesRes(key); }
    // The resource cache's load callback; asynchronous results reach the game thread posted.
    static bool ReadIgs(CImagesRes* res, const uint8_t* bytes, size_t size, const std::string& file,
                        const std::string& package, bool async, const ImagesLoadContext& context);

    bool Load(const uint8_t* bytes, size_t size, const std::string& name, const std::string& package,
              const ImagesLoadContext* context = nullptr);

    // Readers of the redirect record (tag word, package, file, shift x, shift y).
    struct Redirect {
        std::string package, file;
        int32_t shiftX = 0, shiftY = 0;
    };
    static Redirect ReadRedirect(const uint8_t* bytes, size_t size);
    static bool IsRedirect(const uint8_t* bytes, size_t size) {
        return size >= 2 && bytes[0] == 'I' && bytes[1] == 'G';
    }
    // Reads the tagged (non-redirect) body; false for anything else.
    bool ReadTagged(const uint8_t* bytes, size_t size);

    void CopyFrom(CImagesRes* target, int32_t shiftX, int32_t shiftY, bool takesReference);

    const uint8_t* GetPalette() const;  // 256 RGBA entries at the chain's end, or null
    bool IsPixelDataPending() const;
    bool ContainsFrame(const CImageFrame* frame) const;
    int GetMemSize() const override { return target_ ? 0 : memSize_; }

    const std::vector<CImageFrame>& frames() const;
    const CImageFrame* frameAt(int direction, int frame) const;
    int directions() const { return directions_; }
    int framesPerDirection() const { return framesPerDirection_; }
    int32_t valueA() const { return valueA_; }
    int32_t valueB() const { return valueB_; }
    int32_t keyX() const { return keyX_; }
    int32_t keyY() const { return keyY_; }
    bool isTrueColour() const { return trueColour_; }
    bool hasSharedLines() const { return sharedLines_; }
    bool ownPixelDataPending() const { return pixelDataPending_; }
    void setOwnPixelDataPending(bool pending) { pixelDataPending_ = pending; }
    CImagesRes* target() const { return target_; }

    static void ExpandPalette(uint8_t* out, const uint8_t* palette, bool sixteenBit);

private:
    bool loadAt(const uint8_t* bytes, size_t size, const std::string& package, const ImagesLoadContext* context,
                int depth);
    bool readFrames(char letter, int digit, ByteCursor& cursor);
    bool buildLines(const uint8_t* pixels, size_t pixelBytes, const uint8_t* sizes, uint32_t count, int width);

    const uint8_t* palette_ = nullptr;
    CImagesRes* target_ = nullptr;
    int memSize_ = 0;
    int directions_ = 0;
    int framesPerDirection_ = 0;
    int32_t valueA_ = 0, valueB_ = 0, keyX_ = 0, keyY_ = 0;
    std::vector<CImageFrame> frames_;
    bool ownsFrames_ = true;  // false after a redirect without shift: the target's table serves
    std::unique_ptr<uint8_t[]> block_;
    bool pixelDataPending_ = true;
    bool trueColour_ = false;
    bool sharedLines_ = false;
};

}  // namespace engine
