/*
 * Fills in the script methods of CTexture2D, whose type object is declared with the sprite
 * bindings. Uploads from raw bytes or from a CImageObject both end in Texture2D::initWithImage;
 * raw bytes are first wrapped in a temporary Image. Reads go through dumpTexturePixels and
 * getTexturePixel, which work from a kept copy of the pixels until clearTextureDump drops it. The
 * remaining methods pass sizes, sampling settings and mipmap requests to the texture.
 */
#include "bindings/Texture2DBindings.h"

#include <climits>

#include "bindings/BindingTypes.h"
#include "bindings/ByteValues.h"
#include "bindings/ImageObjectBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/image/ImageObject.h"
#include "engine/renderer/TextureReadback.h"

namespace engine::bindings {

namespace {

using T = Methods<Texture2D, "Texture2D">;

// The image is released once the upload has taken it (or at once on failure).
struct ImageHandle {
    // The handle owns the reference that new gives and returns it through release, not delete, on
    // whichever path the function leaves. It must not be copied, since each copy would release the
    // same image.
    Image* image = new Image();
    ~ImageHandle() { image->release(); }
};

// Pixels as 32 bits each; format 1 means they are laid out B, G, R, A.
bool initWithData(Texture2D& texture, Bytes pixels, int width, int height, int pixelFormat) {
    if (pixelFormat == static_cast<int>(PixelFormat::BGRA8888)) {
        // Rounds down to whole pixels, so that i + 2 stays inside the buffer: 10 bytes give 8, and
        // the last two are left as they are.
        const std::size_t whole = pixels.data.size() / 4 * 4;
        // Exchanges the first and third byte of each pixel, which puts red first for the image:
        // 10, 20, 30, 255 becomes 30, 20, 10, 255.
        for (std::size_t i = 0; i < whole; i += 4) std::swap(pixels.data[i], pixels.data[i + 2]);
    }
    ImageHandle handle;
    // The image gets the byte count along with the dimensions. If it refuses them, the texture has
    // not been touched and the handle still releases the image.
    if (!handle.image->initWithRawData(reinterpret_cast<const uint8_t*>(pixels.data.data()), pixels.data.size(), width,
                                       height, 32, false)) {
        return false;
    }
    return texture.initWithImage(handle.image, static_cast<PixelFormat>(pixelFormat), false);
}

PyObject* initWithImage(Texture2D& texture, PyObject* args, PyObject* kwargs) {
    PyObject* argument = nullptr;
    // Any negative value means the script chose no format, and the image's own render format is
    // used.
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "O|i", {"", "pixelFormat"}, &argument, &pixelFormat)) return nullptr;
    auto* object = engineObject<ImageObject>(argument);
    if (!object) {
        PyErr_SetString(PyExc_TypeError, "InitWithImage: the argument is not a live CImageObject");
        return nullptr;
    }
    Image* image = object->getImage();
    // A live CImageObject that holds no image is answered with False, whereas an argument of the
    // wrong kind raises TypeError.
    if (!image) return toPython(false);
    const PixelFormat format = pixelFormat < 0 ? image->getRenderFormat() : static_cast<PixelFormat>(pixelFormat);
    // The image still belongs to the ImageObject, so nothing is released here, unlike in
    // initWithData.
    return toPython(texture.initWithImage(image, format, false));
}

PyObject* dumpPixelData(Texture2D& texture, PyObject* args, PyObject* kwargs) {
    unsigned char reload = 0;
    int x = 0, y = 0, width = -1, height = -1;
    if (!parseArgs(args, kwargs, "|Biiii", {"reload", "offsetX", "offsetY", "width", "height"}, &reload, &x, &y, &width,
                   &height)) {
        return nullptr;
    }
    int bytesPerPixel = 0;
    const uint8_t* pixels = dumpTexturePixels(texture, reload != 0, &bytesPerPixel, x, y, width, height);
    // Failure keeps the shape of the answer, a pair with None in place of the bytes, so a script
    // can unpack two values either way. The count stays 0 if the read did not set it.
    if (!pixels) return Py_BuildValue("(Oi)", Py_None, bytesPerPixel);
    // A negative size stands for the texture's full extent in pixels. The length must be worked
    // out here because the read returns a bare pointer: 64 by 32 pixels of 4 bytes make 8192
    // bytes.
    const Py_ssize_t w = width < 0 ? texture.getPixelsWide() : width;
    const Py_ssize_t h = height < 0 ? texture.getPixelsHigh() : height;
    // Building the bytes object copies the pixels, so the script's result survives a later
    // ClearDumpData or another read.
    return Py_BuildValue("(y#i)", reinterpret_cast<const char*>(pixels), w * h * bytesPerPixel, bytesPerPixel);
}

PyObject* getPixel(Texture2D& texture, unsigned x, unsigned y) {
    // Limits a coordinate before the conversion to int, so 4294967295 becomes 2147483647 and does
    // not turn into -1.
    const auto clamp = [](unsigned v) { return static_cast<int>(std::min<unsigned>(v, INT_MAX)); };
    const TexelColor c = getTexturePixel(texture, clamp(x), clamp(y));
    return Py_BuildValue("(BBBB)", c.r, c.g, c.b, c.a);
}

PyObject* contentSize(TextureSize size) { return Py_BuildValue("(ff)", size.width, size.height); }

// The four numbers are GL constants handed on unchanged, and their order has to match the fields
// of TexParams.
void setTexParams(Texture2D& texture, unsigned minFilter, unsigned magFilter, unsigned wrapS, unsigned wrapT) {
    texture.setTexParameters(TexParams{minFilter, magFilter, wrapS, wrapT});
}

void setAntiAlias(Texture2D& texture, bool on) {
    if (on) {
        texture.setAntiAliasTexParameters();
    } else {
        texture.setAliasTexParameters();
    }
}

// Makes a texture without pixels; a script gives it content with InitWithData or InitWithImage.
Texture2D* createTexture(PyObject*, PyObject*) { return new Texture2D(); }

}  // namespace

// GetContentSize and GetPixelFormat test isValid before asking the texture, so an empty one gives
// a default size and -1.
void defineTexture2DType() {
    PyMethodDef* table = buildTable(
        {
            T::def<"InitWithData", initWithData>(
                {"pixels, width, height, pixelFormat",
                 "Fills the texture with the pixel bytes"}),
            T::def<"GetContentSize",
                   [](Texture2D& t) { return contentSize(t.isValid() ? t.getContentSize() : TextureSize{}); },
                   "getContentSize">({nullptr, "The (width, height) in points"}),
            T::def<"GetContentSizeInPixels", [](Texture2D& t) { return contentSize(t.getContentSizeInPixels()); },
                   "getContentSizeInPixels">({nullptr, "The (width, height) in pixels"}),
            T::def<"SetTexParamsAntiAlias", setAntiAlias>({"on", "Smooth (linear) or sharp (nearest) sampling"}),
            T::def<"SetTexParams", setTexParams>(
                {"minFilter, magFilter, wrapS, wrapT",
                 "Sets the GL sampling parameters"}),
            T::def<"GetPixel", getPixel, "getPixel">(
                {"x, y",
                 "The colour (r, g, b, a) of one pixel, y counted from the image's first row (a render texture's "
                 "bottom row), from the copy of the whole texture the first read kept: a texture drawn again "
                 "answers its old pixels until ClearDumpData()"}),
            T::raw<"DumpPixelData", dumpPixelData>(
                {"reload: bool = False, offsetX: int = 0, offsetY: int = 0, width: int = -1, height: int = -1 -> "
                 "object",
                 "The pixels of a part of the texture and the bytes of each, (bytes, n); the copy is kept and "
                 "answered again for the same part until ClearDumpData(), reload or a read of another part"}),
            T::def<"ClearDumpData", [](Texture2D& t) { clearTextureDump(t); }>(
                {nullptr,
                 "Drops the kept pixel copy, so that the next GetPixel or DumpPixelData reads the texture again"}),
            T::def<"HasPremultipliedAlpha", &Texture2D::hasPremultipliedAlpha>(
                {nullptr,
                 "Whether the colours are premultiplied by alpha"}),
            T::def<"GenerateMipmap",
                   [](Texture2D& t) {
                       t.generateMipmap();
                       // Sampling is set again from the engine's default, which replaces a choice
                       // made earlier with SetTexParamsAntiAlias. A script that wants its own
                       // sampling should set it after GenerateMipmap.
                       setAntiAlias(t, Texture2D::isDefaultAntialias());
                   }>({nullptr, "Makes the smaller levels for mipmapped sampling"}),
            T::raw<"InitWithImage", initWithImage>(
                {"image: CImageObject, pixelFormat: int = -1 -> bool",
                 "Fills the texture from an image"}),
            T::def<"GetPixelFormat",
                   [](Texture2D& t) { return t.isValid() ? static_cast<int>(t.getPixelFormat()) : -1; }>(
                       {nullptr,
                        "The pixel format (-1 for an empty texture)"}),
        },
        {baseSet()});
    defineType(CTexture2DType, "CTexture2D", table, initOwned<createTexture>, false, true,
               "CTexture2D()\nAn image in the graphics card, as CTextureCache.GetInstance().AddImage and the "
               "sprites' GetTexture answer; one a script makes is empty");
}

}  // namespace engine::bindings
