/*
 * Exposes FrameBuffer to scripts as CFrameBuffer: a factory builds the buffer with its targets,
 * and a method table maps script names to C++ calls. Entries made with F::def take typed functions
 * or lambdas, while F::raw entries receive args and kwargs as they came and parse them through
 * parseArgs, which is how they get optional and named arguments. The type object starts blank, so
 * defineFrameBufferType has to run before scripts can use the class.
 */
#include "bindings/FrameBufferBindings.h"

#include "bindings/SpriteBindings.h"
#include "engine/base/Configuration.h"
#include "engine/renderer/FrameBuffer.h"

namespace engine::bindings {
namespace {

PyTypeObject g_frameBuffer = blankTypeObject("CFrameBuffer", 0);

using F = Methods<FrameBuffer, "FrameBuffer">;

// Creates the buffer first, then attaches a colour target and, if asked, one depth and stencil
// target, all of the same width and height. A failed FrameBuffer::create ends the construction
// with nullptr, while a colour target that cannot be created merely leaves the buffer without one.
FrameBuffer* createFrameBuffer(PyObject* args, PyObject* kwargs) {
    unsigned int width = 0, height = 0, format = 2;
    int order = 0;
    unsigned char depthStencil = 1, useDepthTexture = 0;
    if (!parseArgs(args, kwargs, "II|iBIB", {"", "", "order", "depthStencil", "format", "useDepthTexture"}, &width,
                   &height, &order, &depthStencil, &format, &useDepthTexture)) {
        reportParseFailure("FrameBuffer");
        return nullptr;
    }
    FrameBuffer* frameBuffer = FrameBuffer::create(static_cast<std::uint8_t>(order), width, height);
    if (!frameBuffer) return nullptr;
    if (RenderTarget* colour = RenderTarget::create(width, height, static_cast<PixelFormat>(format)))
        frameBuffer->attachRenderTarget(colour);
    if (depthStencil) {
        // The depth texture needs both the request and platform support. Without either one the
        // buffer still gets a plain depth and stencil target, and with depthStencil 0
        // useDepthTexture has no effect.
        if (useDepthTexture && Configuration::getInstance()->supportsDepthTexture())
            frameBuffer->attachDepthTextureStencilTarget(RenderTargetDepthTextureStencil::create(width, height));
        else
            frameBuffer->attachDepthStencilTarget(RenderTargetDepthStencil::create(width, height, false));
    }
    return frameBuffer;
}

PyObject* setClearColor(FrameBuffer& fb, PyObject* args, PyObject* kwargs) {
    unsigned char r = 0, g = 0, b = 0, a = 0, stencil = 0;
    float depth = 1.0f;
    if (!parseArgs(args, kwargs, "BBBB|fB:SetClearColor", {"", "", "", "", "depth", "stencil"}, &r, &g, &b, &a, &depth, &stencil)) {
        reportParseFailure("SetClearColor");
        // Replaces any error still pending, so the script sees this fixed text whatever argument
        // was wrong.
        PyErr_SetString(PyExc_TypeError, "SetClearColor: bad arguments");
        return nullptr;
    }
    // Maps 0 to 255 onto 0 to 1: 51 becomes 0.2 and 255 becomes 1.0.
    const float colour[4] = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    fb.setClearColor(colour, depth, static_cast<std::int8_t>(stencil));
    Py_RETURN_NONE;
}

PyObject* applyFBO(FrameBuffer& fb, PyObject* args, PyObject* kwargs) {
    unsigned char clear = 0, clearDepth = 1, clearStencil = 1;
    if (!parseArgs(args, kwargs, "|BBB:ApplyFBO", {"clear", "clearDepth", "clearStencil"}, &clear, &clearDepth, &clearStencil))
        return nullptr;
    // The buffer is applied before it is cleared. clearDepth and clearStencil count only when
    // clear is nonzero, so a plain ApplyFBO() clears nothing despite their defaults of 1.
    fb.applyFBO();
    if (clear) fb.clearFBO(false, clearDepth != 0, clearStencil != 0);
    Py_RETURN_NONE;
}

PyObject* blitToFrameBuffer(FrameBuffer& fb, PyObject* args, PyObject* kwargs) {
    PyObject* target = nullptr;
    unsigned char colour = 1, depth = 0, stencil = 0;
    if (!parseArgs(args, kwargs, "O|BBB:BlitToFrameBuffer", {"", "color", "depth", "stencil"}, &target, &colour, &depth, &stencil)) {
        reportParseFailure("BlitToFrameBuffer");
        PyErr_SetString(PyExc_TypeError, "BlitToFrameBuffer: bad arguments");
        return nullptr;
    }
    FrameBuffer* destination = engineObject<FrameBuffer>(target);
    // A target with no FrameBuffer behind it gives False through the short circuit, so
    // blitToFrameBuffer is not called with a null destination.
    return PyBool_FromLong(destination && fb.blitToFrameBuffer(destination, colour != 0, depth != 0, stencil != 0));
}

PyObject* depthTexture(FrameBuffer& fb) {
    // Platform support is checked first, so the target is not even asked for where depth textures
    // do not exist.
    if (!Configuration::getInstance()->supportsDepthTexture()) Py_RETURN_NONE;
    RenderTargetDepthTextureStencil* target = fb.getDepthTextureStencilTarget();
    return wrapTexture(target ? target->getTexture() : nullptr);
}

}  // namespace

void defineFrameBufferType() {
    PyMethodDef* methods = buildTable(
        {
            F::def<"GetTexture", [](FrameBuffer& fb) {
                return wrapTexture(fb.getRenderTarget() ? fb.getRenderTarget()->getTexture() : nullptr);
            }>({nullptr, "The CTexture2D drawn into, or None; a sprite showing it shows it upside down (SetFlippedY(True) "
                          "rights it)"}),
            F::def<"GetDepthTexture", depthTexture>({nullptr, "The depth CTexture2D, or None without one"}),
            F::raw<"SetClearColor", setClearColor>(
                {"r: int, g: int, b: int, a: int, depth: float = 1, stencil: int = 0 -> None",
                 "Sets the colour (0 to 255), depth and stencil value the buffer is cleared to"}),
            F::raw<"ApplyFBO", applyFBO>(
                {"clear: bool = False, clearDepth: bool = True, clearStencil: bool = True -> None",
                 "Draws into this buffer from now on, cleared first when asked"}),
            F::def<"RestoreFBO", [](FrameBuffer& fb) { fb.restoreFBO(); }>(
                {nullptr, "Draws into the buffer in use before ApplyFBO again"}),
            F::raw<"BlitToFrameBuffer", blitToFrameBuffer>(
                {"target: CFrameBuffer, color: bool = True, depth: bool = False, stencil: bool = False -> bool",
                 "Copies the chosen parts into another frame buffer; False when it cannot"}),
        },
        {baseSet()});
    defineType(g_frameBuffer, "CFrameBuffer", methods, initWith<createFrameBuffer>, true, true,
               "CFrameBuffer(width: int, height: int, order: int = 0, depthStencil: bool = True, format: int = 2, "
               "useDepthTexture: bool = False)\n"
               "An off-screen buffer of width x height pixels to draw into (format: the colour's pixel format). "
               "Cameras drawing into it (SetFrameBuffer) come among the scene's cameras by order, lower first; "
               "the window's cameras count as 127, so with the default 0 they draw before those of the window");
}

}  // namespace engine::bindings
