#pragma once
// The game-thread handle of a 2D texture. Its GL texture belongs to the render-thread twin
// (Texture2DProxy): every upload, parameter change and deletion is posted to the render thread.
// The texture is deleted only after a fence posted behind its twin's release has passed.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Fence.h"
#include "engine/base/Ref.h"
#include "engine/image/Image.h"
#include "engine/image/PixelFormat.h"
#include "engine/renderer/Texture2DProxy.h"
#include "engine/renderer/TextureReadback.h"

namespace engine {

struct FontDefinition;

class Texture2D : public Ref {
public:
    enum ResState { kResNotSet = 0, kResLoading = 1, kResLoaded = 2, kResFailed = 3 };

    Texture2D() = default;

    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }
    int getResState() override { return resState_; }
    ~Texture2D() override;
    virtual std::string getDescription() const;
    virtual void setResState(int state) { storeResState(state); }
    // Counts the state changes of all textures: records kept from an earlier frame are valid
    // only while it stays the same.
    static std::uint32_t resStateEpoch() { return resStateEpoch_; }
    // Everything that takes a texture out of the cache retains it this way.
    virtual void lruRetain() { retain(); }

    bool initProxy();
    void releaseProxy();
    bool initWithImage(Image* image, PixelFormat format, bool async);
    bool initWithImage(Image* image, bool async);
    // Takes the image's reference; the render thread uploads it, then the game thread settles
    // the texture (loaded or failed) and runs done with the outcome.
    void uploadImageAsync(Image* image, PixelFormat format, std::function<void(bool ok)> done);
    bool initWithFile(const std::string& path, PixelFormat format, bool lowRes, bool async);
    // The data must stay valid until the render thread has run the upload.
    bool initWithData(const void* data, std::size_t length, PixelFormat format, int width, int height,
                      TextureSize contentSize);
    void initWithFormatAndSize(PixelFormat format, int width, int height);
    // The cache's 1 x 1 white dummy texture: it shares the renderer's white twin when there is
    // one, else its own twin gets the white pixel.
    bool initAsDummy(Texture2DProxy* rendererWhite);
    void setInfo(int width, int height, TextureSize contentSize, PixelFormat format, bool premultiplied,
                 bool mipmaps, std::uint8_t sourceImageFormat);
    void setSourceImageFormat(std::uint8_t format);

    void setTexParameters(const TexParams& params);
    void setAliasTexParameters();
    void setAntiAliasTexParameters();
    void generateMipmap();
    void setTexCompareFunc();

    // Read-back, sub-rectangle updates (TextureReadback.h) and text (TextureText.h).
    const std::uint8_t* dumpPixelData(bool refresh, int* bytesPerPixel, int x = 0, int y = 0, int width = -1,
                                      int height = -1);
    TexelColor getPixel(int x, int y);
    bool updateWithData(const void* data, std::size_t length, int x, int y, int width, int height);
    bool initWithString(const std::string& text, const FontDefinition& definition, bool async);

    // Content size in points (pixels divided by the director's content scale factor).
    TextureSize getContentSize() const;
    TextureSize getContentSizeInPixels() const { return contentSize_; }
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    float getMaxS() const { return maxS_; }
    float getMaxT() const { return maxT_; }
    PixelFormat getPixelFormat() const { return pixelFormat_; }
    static int getBitsPerPixelForFormat(PixelFormat format);
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    bool hasMipmaps() const { return mipmaps_; }
    bool isAntialias() const { return antialias_; }
    bool isETC() const { return sourceImageFormat_ == static_cast<std::uint8_t>(Image::Format::ETC); }
    bool isASTC() const { return sourceImageFormat_ == static_cast<std::uint8_t>(Image::Format::ASTC); }
    bool isValid() const { return resState_ != kResNotSet && resState_ != kResFailed; }
    Texture2DProxy* getProxy() const { return proxy_; }
    const std::string& getPath() const { return path_; }
    // For textures filled from decoded images: the file they can be fetched again by.
    void setPath(const std::string& path) { path_ = path; }
    int getLastError() const { return lastError_; }
    void setPowerOfTwo(bool on) { powerOfTwo_ = on; }
    bool isPowerOfTwo() const { return powerOfTwo_; }
    void setUsageType(int type, bool force);
    int getUsageType() const { return usageType_; }
    // Set once a model material has given the texture repeat wrapping: later materials sharing
    // the texture leave its parameters alone.
    void setWrapParamsFixed(bool fixed) { wrapParamsFixed_ = fixed; }
    bool isWrapParamsFixed() const { return wrapParamsFixed_; }

    // Game thread: the twin's sizes and format after its owner filled it.
    void takeTwinResult(const Texture2DProxy& twin, bool premultiplied, bool mipmaps);

    static int getDefaultAlphaPixelFormat();
    static void setDefaultAlphaPixelFormat(int format);
    // RGB888 and RGB565 apply to one request only: taking them resets the default to AUTO.
    static int takeDefaultAlphaPixelFormat();
    static void setPremultipliedAlphaOverride(int value);
    // Linear filtering for new textures (the director's default-antialias setting).
    static void setDefaultAntialias(bool on);
    static bool isDefaultAntialias();
    // The texture cache drops failed loads through this (it lives above this class): the entry
    // of the key goes only while it holds the failed texture.
    using CacheRemover = void (*)(const std::string& key, const Texture2D* texture);
    static void setCacheRemover(CacheRemover remover);

protected:
    // The twin initProxy makes (cube textures make their own kind).
    virtual Texture2DProxy* newProxy();

private:
    void applyUploadResult(int width, int height, TextureSize content, PixelFormat format, bool premultiplied,
                           bool mipmaps, std::uint8_t sourceFormat);
    bool loadImageSync(const std::string& path, bool lowRes, PixelFormat format);
    void loadImageAsync(const std::string& path, bool lowRes, PixelFormat format);
    void failLoad();
    void postToTwin(std::function<void(Texture2DProxy&)> work);

    Texture2DProxy* proxy_ = nullptr;
    RenderFence fence_;
    int resState_ = kResNotSet;
    static inline std::uint32_t resStateEpoch_ = 0;
    void storeResState(int state) {
        resState_ = state;
        ++resStateEpoch_;
    }
    PixelFormat pixelFormat_ = PixelFormat::AUTO;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    float maxS_ = 0, maxT_ = 0;
    TextureSize contentSize_;
    bool premultiplied_ = false;
    bool mipmaps_ = false;
    bool antialias_ = true;
    std::string path_;
    bool powerOfTwo_ = false;
    std::uint8_t sourceImageFormat_ = static_cast<std::uint8_t>(Image::Format::UNKNOWN);
    int lastError_ = kTextureNoError;
    int usageType_ = 0;
    bool wrapParamsFixed_ = false;
};

// The dump name of a usage type ("Unknown" for types without one).
const char* textureUsageTypeName(int type);

}  // namespace engine
