#pragma once
// The render-thread twin of a Texture2D: owns the GL texture and uploads into it. Every
// operation here runs on the render thread (copyToTexture excepted, see there); the game-side
// texture reaches it only through posted tasks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/image/Image.h"
#include "engine/image/PixelFormat.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

class Texture2D;

struct TexParams {
    GLenum minFilter = GL_LINEAR;
    GLenum magFilter = GL_LINEAR;
    GLenum wrapS = GL_CLAMP_TO_EDGE;
    GLenum wrapT = GL_CLAMP_TO_EDGE;
};

struct TextureSize {
    float width = 0, height = 0;
};

// Upload errors kept as the twin's (and the texture's) last error.
enum TextureError : int {
    kTextureNoError = 0,
    kTextureNoLevels = -1,
    kTextureFormatUnknown = -2,
    kTextureCompressedUnsupported = -3,
    kTextureNoImage = -4,
};

// Row alignment for uncompressed uploads and read-back.
int unpackAlignmentFor(int width, int bitsPerPixel);
// The smallest power of two not below the value (1 for 0).
int nextPowerOfTwo(int value);

class Texture2DProxy : public RefProxy {
public:
    Texture2DProxy() = default;
    ~Texture2DProxy() override;

    bool initWithImage(Image* image, PixelFormat format, bool powerOfTwo);
    bool initWithImage(Image* image);
    bool initWithData(const void* data, std::size_t length, PixelFormat format, int width, int height,
                      TextureSize contentSize);
    bool initWithMipmaps(const MipmapInfo* levels, int count, PixelFormat format, int width, int height);
    bool initWithDepthTexture(int width, int height, bool withStencil);
    bool initWithMultiSampleTexture(int width, int height);

    virtual void setTexParameters(TexParams& params);
    TexParams getTexParameters();
    void updateMinMaxFilterParameters();
    void setSourceImageFormat(std::uint8_t format) { sourceImageFormat_ = format; }
    bool isETC() const { return sourceImageFormat_ == static_cast<std::uint8_t>(Image::Format::ETC); }
    // Game thread, after the caller filled this twin itself and the render thread is done.
    void copyToTexture(bool premultiplied, bool mipmaps);

    GLuint getName() const { return name_; }
    Texture2D* getOwner() const { return owner_; }
    Texture2D** ownerLink() { return &owner_; }
    void setOwner(Texture2D* owner) { owner_ = owner; }
    PixelFormat getPixelFormat() const { return pixelFormat_; }
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    float getMaxS() const { return maxS_; }
    float getMaxT() const { return maxT_; }
    TextureSize getContentSize() const { return contentSize_; }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    bool hasMipmaps() const { return mipmaps_; }
    bool isAntialias() const { return antialias_; }
    void setAntialias(bool on) { antialias_ = on; }
    bool isPowerOfTwo() const { return powerOfTwo_; }
    void setPowerOfTwo(bool on) { powerOfTwo_ = on; }
    std::uint8_t getSourceImageFormat() const { return sourceImageFormat_; }
    int getLastError() const { return lastError_; }
    int getUploadedByteSize() const { return uploadedBytes_; }

protected:
    // Takes over a GL texture of another target; the old one is deleted.
    void adoptName(GLuint name);

private:
    // Deletes the old GL texture and binds a new one on unit 0.
    void replaceTexture();
    void setPlainSize(int width, int height, PixelFormat format);

    Texture2D* owner_ = nullptr;
    PixelFormat pixelFormat_ = PixelFormat::AUTO;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    GLuint name_ = 0;
    float maxS_ = 0, maxT_ = 0;
    TextureSize contentSize_;
    bool premultiplied_ = false;
    bool mipmaps_ = false;
    bool antialias_ = true;
    bool powerOfTwo_ = false;
    std::uint8_t sourceImageFormat_ = static_cast<std::uint8_t>(Image::Format::UNKNOWN);
    int lastError_ = kTextureNoError;
    int uploadedBytes_ = 0;
};

// A 1 x 1 opaque white RGBA8888 twin with nearest filtering and clamped edges (the renderer's
// white texture); null when the upload fails.
Texture2DProxy* createWhiteTextureProxy();

}  // namespace engine
