// C_sys.GenerateQRImage: a text as a QR-code texture, white on black modules, optionally
// saved as an image file too.
#include <vector>

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"
#include "qrcode/QRCodeUtil.h"
#include "script/ObjectModule.h"
#include "script/RefObject.h"
#include "script/sys/SysSupport.h"

namespace engine::Python::sys {
namespace {

constexpr uint32_t kLightColour = 0xFFFFFFFF;  // opaque white in the painted bytes
constexpr uint32_t kDarkColour = 0x00FF0000;   // opaque black

// The texture handed to a new entrusted wrapper, which keeps it through its cache retain.
PyObject* textureWrapper(Texture2D* texture)
{
    PyTypeObject* type = registeredObjectType("CTexture2D");
    if (!type)
        Py_RETURN_NONE;
    PyObject* wrapper = PyRefObject_alloc(type, true);
    if (!wrapper)
        return nullptr;
    texture->lruRetain();
    linkWrapper(reinterpret_cast<PyRefObject*>(wrapper), texture, false);
    return wrapper;
}

PyObject* generateQrImage(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"", "", "thumbPath", "thumbSize", "savePath", "errorCorrectionLevel", nullptr};
    const char *text = nullptr, *thumbPath = "", *savePath = "";
    float size = 0, thumbSize = 16.0f;
    int level = 1;  // M
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "sf|sfsi", const_cast<char**>(keywords), &text, &size, &thumbPath,
                                     &thumbSize, &savePath, &level))
        return nullptr;
    const int side = static_cast<int>(size);
    if (side > static_cast<int>(Image::maxSide())) {
        engine::logError("ERROR:GenerateQRImage size %d is larger than any texture", side);
        Py_RETURN_NONE;
    }
    // No pixels at all for a size below 1: the generator answers its no-buffer code.
    std::vector<uint8_t> pixels(side > 0 ? static_cast<std::size_t>(side) * side * 4 : 0);
    int code = qrcode::GenerateQRCode(text, side, side, pixels.empty() ? nullptr : pixels.data(), kLightColour,
                                      kDarkColour, 32, level);
    if (code != qrcode::kQRCodeOk) {
        engine::logError("ERROR:GenerateQRCode error code:%d", code);
        Py_RETURN_NONE;
    }
    auto* image = new Image();
    bool made = image->initWithRawData(pixels.data(), pixels.size(), side, side, 32, false);
    if (made && *savePath)
        image->saveToFile(savePath, false, 75);
    auto* texture = new Texture2D();
    made = made && texture->initWithImage(image, false);
    image->release();
    texture->autorelease();
    if (!made)
        Py_RETURN_NONE;
    return textureWrapper(texture);
}

}  // namespace

PyMethodDef kQrImageMethods[] = {
    {"GenerateQRImage", asMethod(generateQrImage), METH_VARARGS | METH_KEYWORDS,
     "GenerateQRImage(text: str, size: float, thumbPath: str = '', thumbSize: float = 16.0, savePath: str = '', errorCorrectionLevel: int = 1) -> CTexture2D | None\n"
     "The text as a QR-code texture of size x size pixels, also saved to savePath when given (level 0 L, 1 M, 2 Q, 3 H)"},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace engine::Python::sys
