/*
 * Gives scripts the CImageObject type. Small functions parse the Python arguments, hand them to an
 * engine ImageObject and turn its answer into a Python value; defineImageObjectType lists them in
 * a method table and fills the type, which stays blank until then. Bad arguments raise a Python
 * error, while an image that cannot be read or stored answers None or False. Byte buffers taken
 * from Python are held for one call and released before the answer goes back.
 */
#include "bindings/ImageObjectBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/ByteValues.h"
#include "engine/image/ImageObject.h"
#include "engine/image/LoadRecord.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureReadback.h"

namespace engine::bindings {

// Has external linkage because the header declares it for other bindings; it is an empty shell
// until defineImageObjectType fills it.
PyTypeObject CImageObjectType = blankTypeObject("CImageObject", 0);

namespace {

using I = Methods<ImageObject, "ImageObject">;

// Path and the two flags that every file load takes.
struct FileArguments {
    // These initial values are the defaults a script gets, because the parser leaves the variable
    // of an omitted optional argument untouched. path is required, so it is non-null after a
    // successful parse.
    const char* path = nullptr;
    // The format letter B writes one unsigned char, so the flags cannot be declared bool here;
    // callers compare them with 0 instead.
    unsigned char lowRes = 0;
    unsigned char premultiply = 1;
    bool parse(PyObject* args, PyObject* kwargs) {
        // The empty name makes the path positional only, while the two flags may also be given by
        // keyword. The path pointer borrows from the Python string in args, so it must not be kept
        // after the call.
        return parseArgs(args, kwargs, "s|BB", {"", "lowRes", "needPremAlpha"}, &path, &lowRes, &premultiply);
    }
};

PyObject* createWithFile(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    FileArguments a;
    if (!a.parse(args, kwargs)) return nullptr;
    ImageObject* object = ImageObject::create(a.path, a.lowRes != 0, a.premultiply != 0);
    if (!object) Py_RETURN_NONE;
    return toPython(made(object, &CImageObjectType));
}

PyObject* initWithImageFile(ImageObject& object, PyObject* args, PyObject* kwargs) {
    FileArguments a;
    if (!a.parse(args, kwargs)) return nullptr;
    // A named local, so that it lives until the function returns and spans the load below; a
    // temporary would be gone at its own semicolon. For the path a.png its text is "ImageObject
    // initWithImageFileExport:a.png" and a newline.
    LoadRecord record(std::string("ImageObject initWithImageFileExport:") + a.path + "\n");
    return toPython(object.initWithImageFile(a.path, a.lowRes != 0, a.premultiply != 0));
}

PyObject* initWithImageData(ImageObject& object, PyObject* args, PyObject* kwargs) {
    // A successful parse with s* locks the caller's bytes in this view, so each path after it has
    // to release the view. After a failed parse there is nothing to release.
    Py_buffer data;
    unsigned char lowRes = 0, premultiply = 1;
    if (!parseArgs(args, kwargs, "s*|BB", {"", "lowRes", "needPremAlpha"}, &data, &lowRes, &premultiply)) return nullptr;
    // The result is kept in a local because the bytes must stay locked until decoding returns, and
    // the release has to come before the return.
    const bool ok = object.initWithImageData(static_cast<const uint8_t*>(data.buf), static_cast<size_t>(data.len),
                                             lowRes != 0, premultiply != 0, 0);
    PyBuffer_Release(&data);
    return toPython(ok);
}

// Depths the image stores as they are; any other would be kept as RGBA8888 over fewer bytes.
bool storableDepth(int bitsPerPixel) {
    return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

PyObject* initWithRawData(ImageObject& object, PyObject* args, PyObject* kwargs) {
    Py_buffer data;
    int width = 0, height = 0, bitsPerPixel = 0;
    unsigned char premultiplied = 1;
    if (!parseArgs(args, kwargs, "s*iii|B", {"", "", "", "", "preMulti"}, &data, &width, &height, &bitsPerPixel,
                   &premultiplied)) {
        return nullptr;
    }
    // The depth is tested first, so a value such as 12 answers False without calling
    // initWithRawData, and the image keeps what it had. Both outcomes reach the release below.
    const bool ok = storableDepth(bitsPerPixel) &&
                    object.initWithRawData(static_cast<const uint8_t*>(data.buf), static_cast<size_t>(data.len), width,
                                           height, bitsPerPixel, premultiplied != 0);
    PyBuffer_Release(&data);
    return toPython(ok);
}

// The texture's pixels (a kept dump of the whole texture is reused) copied into the image.
PyObject* initWithTexture(ImageObject& object, PyObject* args, PyObject* kwargs) {
    PyObject* argument = nullptr;
    int bitsPerPixel = 0;
    unsigned char premultiplied = 1;
    if (!parseArgs(args, kwargs, "O|iB", {"", "", "preMulti"}, &argument, &bitsPerPixel, &premultiplied)) return nullptr;
    // A wrong argument type is the script's mistake and raises TypeError, whereas pixels that
    // cannot be read back answer False further down.
    auto* texture = engineObject<Texture2D>(argument);
    if (!texture) {
        PyErr_SetString(PyExc_TypeError, "InitWithTexture: the argument is not a live CTexture2D");
        return nullptr;
    }
    int bytesPerPixel = 0;
    // Must run before the depth and the length are worked out, since both use the bytesPerPixel it
    // fills in.
    const uint8_t* pixels = dumpTexturePixels(*texture, false, &bytesPerPixel);
    if (!pixels) return toPython(false);
    // A dump of 4 bytes per pixel gives a depth of 32, one of 2 bytes gives 16.
    if (bitsPerPixel == 0) bitsPerPixel = bytesPerPixel * 8;
    // The cast comes first so that the whole product is computed in size_t: 1024 x 512 pixels of 4
    // bytes make 2097152 bytes.
    const size_t length = static_cast<size_t>(texture->getPixelsWide()) * texture->getPixelsHigh() * bytesPerPixel;
    return toPython(storableDepth(bitsPerPixel) &&
                    object.initWithRawData(pixels, length, texture->getPixelsWide(), texture->getPixelsHigh(),
                                           bitsPerPixel, premultiplied != 0));
}

PyObject* saveToFile(ImageObject& object, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    unsigned char toRGB = 1, quality = 75;
    if (!parseArgs(args, kwargs, "s|BB", {"", "isToRGB", "quality"}, &path, &toRGB, &quality)) return nullptr;
    return toPython(object.saveToFile(path, toRGB != 0, quality));
}

int initImageObject(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    // Constructor arguments are ignored; the wrapper starts with a fresh image that one of the
    // InitWith methods fills afterwards.
    return linkCreated(self, ImageObject::create());
}

}  // namespace

// A statik entry receives the type, as createWithFile shows, a raw entry the ImageObject with
// unparsed arguments, and the def entry a lambda taking just the object. A new function needs the
// signature of its kind of entry.
void defineImageObjectType() {
    PyMethodDef* table = buildTable(
        {
            I::statik<"CreateWithFile", createWithFile>(
                {"path: str, lowRes: bool = False, needPremAlpha: bool = True -> CImageObject",
                 "A new image read from an image file of Resources/, or None when it cannot be read"}),
            I::raw<"InitWithImageFile", initWithImageFile, "initWithImageFile">(
                {"path: str, lowRes: bool = False, needPremAlpha: bool = True -> bool",
                 "Reads an image file of Resources/ into the image (in the background when loading in the "
                 "background is on)"}),
            I::raw<"InitWithImageData", initWithImageData, "initWithImageData">(
                {"data: bytes, lowRes: bool = False, needPremAlpha: bool = True -> bool",
                 "Decodes the bytes of an image file (PNG, JPEG, ...) into the image"}),
            I::raw<"InitWithRawData", initWithRawData, "initWithRawData">(
                {"data: bytes, width: int, height: int, bitsPerPixel: int, preMulti: bool = True -> bool",
                 "Takes raw pixels of 8, 16, 24 or 32 bits each"}),
            I::raw<"InitWithTexture", initWithTexture>(
                {"texture: CTexture2D, bitsPerPixel: int = 0, preMulti: bool = True -> bool",
                 "Copies a texture's pixels into the image (bitsPerPixel 0: the texture's own)"}),
            I::raw<"SaveToFile", saveToFile, "saveToFile">(
                {"path: str, isToRGB: bool = True, quality: int = 75 -> bool",
                 "Writes the image in the format of the path's extension (.png, .jpg, .webp or .bmp; isToRGB "
                 "drops a PNG's alpha, quality is for .jpg and .webp)"}),
            I::def<"DetectFormat", [](ImageObject& o) { return std::string(o.getFormatName()); }, "detectFormat">(
                {nullptr, "The format of the image data read ('png', 'jpg', ...)"}),
        },
        {baseSet()});
    defineType(CImageObjectType, "CImageObject", table, initImageObject, false, true,
               "CImageObject()\n"
               "An image in memory, read from a file or made from pixels, that can be saved");
}

}  // namespace engine::bindings
