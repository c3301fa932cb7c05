/*
 * Gives scripts the 2D sprite class, with calls that create sprites, reload them and read them
 * back. A Create call parses its arguments, asks an engine factory for a sprite, logs a null
 * result with the Python stack, and returns a wrapper or None. An Init call works on the sprite it
 * is called on and returns the engine's success as a bool. Both kinds share the argument structs,
 * in which an all-zero rectangle selects the whole image. defineSpriteTypes has to fill in the
 * class before wrappers of it are made.
 */
#include "bindings/SpriteBindings.h"

#include "bindings/NodeBindings.h"
#include "bindings/SpriteFrameBindings.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "script/StackTrace.h"

namespace engine::bindings {

// The type objects exist from the start, so their addresses can be used anywhere, but they begin
// blank. CSpriteType gets its name, methods and initialiser in defineSpriteTypes.
PyTypeObject CSpriteType = blankTypeObject("CSprite", 0);
PyTypeObject CTexture2DType = blankTypeObject("CTexture2D", 0);

namespace {

using S = Methods<Sprite, "Sprite">;

// Tells an omitted rectangle from a given one: the four numbers default to 0 and are untouched by
// the parse, so comparing floats exactly is sound. All four must be 0. (0, 0, 32, 32) is a part,
// and so is (10, 0, 0, 0), which is passed on with its zero size.
bool wholeImage(const Rect& r) { return r.origin.x == 0 && r.origin.y == 0 && r.size.width == 0 && r.size.height == 0; }

// The last step of the four Create calls. A null sprite becomes None and raises nothing, so
// scripts must test the result; the reason is in the log, written by the caller before this point.
PyObject* newSprite(Sprite* sprite) {
    if (!sprite) Py_RETURN_NONE;
    return toPython(made(sprite, &CSpriteType));
}

// The file and the optional part of its image ("s|ffffi"), with the pixel format to load it in.
struct FileArgs {
    // Points into the Python string of the call's arguments, so a FileArgs must not outlive the
    // call that filled it.
    const char* file = nullptr;
    Rect rect;
    int pixelFormat = -1;
};

// Used by CreateWithFile and InitWithFile, so both take the same arguments. Those not given keep
// the struct's defaults; on false the Python error goes back to the script through the caller's
// null return.
bool parseFileArgs(PyObject* args, PyObject* kwargs, FileArgs& out) {
    return parseArgs(args, kwargs, "s|ffffi", {"", "x", "y", "width", "height", "pixelFormat"}, &out.file,
                     &out.rect.origin.x, &out.rect.origin.y, &out.rect.size.width, &out.rect.size.height,
                     &out.pixelFormat);
}

// The texture and the optional part of it ("O|ffffB"); an argument that is no live CTexture2D
// raises TypeError under the caller's name.
struct TextureArgs {
    Texture2D* texture = nullptr;
    Rect rect;
    // Must stay an unsigned char, as the B in the format writes a single byte here; the callers
    // turn it into a bool.
    unsigned char rotated = 0;
};

bool parseTextureArgs(PyObject* args, PyObject* kwargs, const char* caller, TextureArgs& out) {
    PyObject* object = nullptr;
    if (!parseArgs(args, kwargs, "O|ffffB", {"", "x", "y", "width", "height", "rotated"}, &object, &out.rect.origin.x,
                   &out.rect.origin.y, &out.rect.size.width, &out.rect.size.height, &out.rotated)) {
        // The parse has failed, so object may still be null and is not looked at.
        return false;
    }
    // The O format accepts any object, so the type is checked here. A null result covers None,
    // objects of other classes and wrappers whose texture is gone; all of them raise, so after a
    // true return texture is never null.
    out.texture = engineObject<Texture2D>(object);
    if (!out.texture) {
        PyErr_Format(PyExc_TypeError, "%s: the argument is not a live CTexture2D", caller);
        return false;
    }
    return true;
}

PyObject* createWithFile(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    FileArgs a;
    if (!parseFileArgs(args, kwargs, a)) return nullptr;
    // The sprite is created inside the lambda so that the image loads while withPixelFormat has
    // the requested format in force; creating it outside would ignore the argument.
    // CreateWithFile("a.png") takes the first form, while CreateWithFile("a.png", 0, 0, 32, 32)
    // passes the rectangle.
    Sprite* sprite = withPixelFormat(a.pixelFormat, [&] {
        return wholeImage(a.rect) ? Sprite::create(a.file, false) : Sprite::create(a.file, a.rect);
    });
    if (!sprite) logFileCreationFailed("Sprite_CreateWithFile", a.file);
    return newSprite(sprite);
}

PyObject* createWithTexture(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    TextureArgs a;
    if (!parseTextureArgs(args, kwargs, "CreateWithTexture", a)) return nullptr;
    // rotated is passed on only together with a rectangle, since the form for a whole texture has
    // no such parameter.
    Sprite* sprite = wholeImage(a.rect) ? Sprite::createWithTexture(a.texture, false)
                                        : Sprite::createWithTexture(a.texture, a.rect, a.rotated != 0);
    if (!sprite) logError("ERROR:Sprite_CreateWithTexture failed!, py stack:\n: %s", Python::GetCurStackTrace().c_str());
    return newSprite(sprite);
}

PyObject* createWithSpriteFrame(PyTypeObject*, PyObject* args, PyObject*) {
    // The frame is read from the positional arguments alone. A null frame is an argument error and
    // ends the call with null, whereas a sprite that cannot be made from a valid frame is logged
    // and returned as None.
    SpriteFrame* frame = spriteFrameArgument(args);
    if (!frame) return nullptr;
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    if (!sprite) logError("ERROR:Sprite_CreateWithSpriteFrame failed!, py stack:\n: %s", Python::GetCurStackTrace().c_str());
    return newSprite(sprite);
}

PyObject* createWithSpriteFrameName(PyTypeObject*, PyObject* args, PyObject*) {
    const char* name = nullptr;
    // The s format takes text only, so None raises TypeError here. name belongs to the argument
    // tuple and stays valid for the log line below.
    if (!PyArg_ParseTuple(args, "s", &name)) return nullptr;
    Sprite* sprite = Sprite::createWithSpriteFrameName(name);
    if (!sprite)
        logError("ERROR:Sprite_CreateWithSpriteFrameName:%s failed!, py stack:\n: %s", name,
                 Python::GetCurStackTrace().c_str());
    return newSprite(sprite);
}

// Reloads the existing sprite under the requested pixel format. Failure is reported to the script
// as False and, unlike in CreateWithFile, no log line is written here.
PyObject* initWithFile(Sprite& sprite, PyObject* args, PyObject* kwargs) {
    FileArgs a;
    if (!parseFileArgs(args, kwargs, a)) return nullptr;
    return toPython(withPixelFormat(a.pixelFormat, [&] {
        return wholeImage(a.rect) ? sprite.initWithFile(a.file) : sprite.initWithFile(a.file, a.rect);
    }));
}

PyObject* initWithResMap(Sprite& sprite, PyObject* args, PyObject* kwargs) {
    const char* name = nullptr;
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "s|i", {"", "pixelFormat"}, &name, &pixelFormat)) return nullptr;
    // The lookup and the load both happen inside the lambda, so the pixel format applies to the
    // image the name leads to.
    return toPython(withPixelFormat(pixelFormat, [&] { return sprite.initWithResMap(name); }));
}

PyObject* initWithTexture(Sprite& sprite, PyObject* args, PyObject* kwargs) {
    TextureArgs a;
    if (!parseTextureArgs(args, kwargs, "InitWithTexture", a)) return nullptr;
    // The same choice as in CreateWithTexture, but on the sprite itself. The texture is known to
    // be live at this point, because parseTextureArgs has refused anything else.
    return toPython(wholeImage(a.rect) ? sprite.initWithTexture(a.texture)
                                       : sprite.initWithTexture(a.texture, a.rect, a.rotated != 0));
}

// Polygon data: three lists of integers in sheet form over (0, 0, width, height).
PyObject* polyData(Sprite& sprite, PyObject* args, PyObject* kwargs, bool withTexture) {
    PyObject *texture = nullptr, *vertices = nullptr, *coords = nullptr, *indices = nullptr;
    Size size;
    // The name used in error messages must be the one the script called, as both methods run
    // through this body.
    const char* method = withTexture ? "InitWithPolyData" : "SetPolyData";
    const bool parsed = withTexture ? parseArgs(args, kwargs, "OOOO|ff", {"", "", "", "", "width", "height"}, &texture,
                                                &vertices, &coords, &indices, &size.width, &size.height)
                                    : parseArgs(args, kwargs, "OOO|ff", {"", "", "", "width", "height"}, &vertices,
                                                &coords, &indices, &size.width, &size.height);
    if (!parsed) return nullptr;
    // SetPolyData parses no texture, so the pointer is null in that case and the result is not
    // used; only InitWithPolyData insists on a live one.
    Texture2D* usable = engineObject<Texture2D>(texture);
    // The texture is tested before the lists are read, so a call with a bad texture and bad lists
    // reports the texture.
    if (withTexture && !usable) {
        logErrorDebug("Texture should not empty");
        PyErr_SetString(PyExc_TypeError, "InitWithPolyData: the texture is not a live CTexture2D");
        return nullptr;
    }
    PolygonLists lists;
    // The lists are converted in full before the sprite is changed, so malformed data leaves the
    // old polygon in place.
    if (!readPolygonLists(vertices, coords, indices, method, lists)) return nullptr;
    // The same width and height serve twice, as the extent of the rectangle at the origin and as
    // the sprite's size: 64 and 32 give the rectangle (0, 0, 64, 32) and the size 64 x 32.
    const Rect rect(0, 0, size.width, size.height);
    return toPython(withTexture ? sprite.initWithPolyData(usable, rect, size, lists.vertices, lists.coords, lists.indices)
                                : sprite.setPolyData(rect, size, lists.vertices, lists.coords, lists.indices));
}

// These two give polyData the three-parameter form that the method table's raw rows take, fixing
// the last argument.
PyObject* initWithPolyData(Sprite& s, PyObject* a, PyObject* k) { return polyData(s, a, k, true); }
PyObject* setPolyData(Sprite& s, PyObject* a, PyObject* k) { return polyData(s, a, k, false); }

// A sprite that shows a frame drops it before it takes another texture.
void setTexture(Sprite& sprite, Texture2D* texture) {
    // The cast gives the null a pointer type, so that the overload taking a SpriteFrame is chosen.
    // A sprite without a frame skips this step and only changes its texture.
    if (sprite.peekSpriteFrame()) sprite.setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
    sprite.setTexture(texture);
}

PyObject* setFixStrechTexel(Sprite& sprite, PyObject* args, PyObject* kwargs) {
    unsigned char fix = 1;
    if (!parseArgs(args, kwargs, "|B", {"fix"}, &fix)) return nullptr;
    sprite.setFixStretchTexel(fix != 0);
    Py_RETURN_NONE;
}

// With a frame the answer is the frame's rectangle, so its origin may lie anywhere in the sheet.
// Without one it starts at the origin and covers the content size: an 80 x 112 sprite gives (0, 0,
// 80, 112).
Rect sourceColorRect(Sprite& sprite) {
    if (SpriteFrame* frame = sprite.peekSpriteFrame()) return frame->getRect();
    const Size size = sprite.getContentSize();
    return {0, 0, size.width, size.height};
}

// Puts the sprite's own rows first and appends the Node methods through nodeSet(), so scripts can
// also move or parent a CSprite. Among the short rows, SetBlendEquation passes on just the low
// byte of its number: 0x8006 reaches the sprite as 6.
const PyMethodDef* buildSpriteSet() {
    return buildTable({
        S::statik<"CreateWithFile", createWithFile>(
            {"file: str, x: float = 0, y: float = 0, width: float = 0, height: float = 0, pixelFormat: int = -1 -> "
             "CSprite or None",
             "A sprite of an image file of Resources/ (or a part of it: x, y, width, height)"}),
        S::statik<"CreateWithTexture", createWithTexture>(
            {"texture: CTexture2D, x: float = 0, y: float = 0, width: float = 0, height: float = 0, rotated: bool = "
             "False -> CSprite or None",
             "A sprite of a texture (or a part of it)"}),
        S::statik<"CreateWithSpriteFrame", createWithSpriteFrame>(
            {"frame: CSpriteFrame -> CSprite or None",
             "A sprite of a sprite frame"}),
        S::statik<"CreateWithSpriteFrameName", createWithSpriteFrameName>(
            {"name: str -> CSprite or None",
             "A sprite of a frame in the sprite-frame cache"}),
        S::raw<"InitWithFile", initWithFile>(
            {"file: str, x: float = 0, y: float = 0, width: float = 0, height: float = 0, pixelFormat: int = -1 -> "
             "bool",
             "Shows an image file (or a part of it)"}),
        S::raw<"InitWithResMap", initWithResMap>(
            {"name: str, pixelFormat: int = -1 -> bool",
             "Shows an image found through the resource map"}),
        S::raw<"InitWithTexture", initWithTexture>(
            {"texture: CTexture2D, x: float = 0, y: float = 0, width: float = 0, height: float = 0, rotated: bool = "
             "False -> bool",
             "Shows a texture (or a part of it)"}),
        S::def<"InitWithSpriteFrame", [](Sprite& s, SpriteFrame* f) { return s.initWithSpriteFrame(f); }>(
            {"frame",
             "Shows a sprite frame"}),
        S::def<"InitWithSpriteFrameName", [](Sprite& s, std::string name) { return s.initWithSpriteFrameName(name); }>(
            {"name",
             "Shows a frame of the sprite-frame cache"}),
        S::raw<"InitWithPolyData", initWithPolyData>(
            {"texture: CTexture2D, vertices: list, coords: list, indices: list, width: float = 0, height: float = 0 "
             "-> bool",
             "Shows a texture through polygon data"}),
        S::raw<"SetPolyData", setPolyData>(
            {"vertices: list, coords: list, indices: list, width: float = 0, height: float = 0 -> bool",
             "Replaces the polygon data; False when the lists do not make one"}),
        S::def<"SetBlendFunc", [](Sprite& s, int src, int dst) {
            s.setBlendFunc({static_cast<std::uint32_t>(src), static_cast<std::uint32_t>(dst)});
        }>({"source, destination", "Sets the GL blend factors"}),
        S::def<"GetBlendFunc", [](Sprite& s) {
            // Py_BuildValue is variadic and reads exactly what the format names, so the unsigned
            // factors are cast to int to match ii. The script gets a tuple in the order
            // SetBlendFunc takes its arguments.
            return Py_BuildValue("(ii)", static_cast<int>(s.getBlendFunc().src), static_cast<int>(s.getBlendFunc().dst));
        }>({nullptr, "The GL blend factors"}),
        S::def<"SetBlendEquation", [](Sprite& s, long e) { s.setBlendEquation(static_cast<std::uint8_t>(e & 0xFF)); }>(
            {"equation",
             "Sets the GL blend equation"}),
        S::def<"GetBlendEquation", [](Sprite& s) { return static_cast<long>(s.getBlendEquation()); }>(
            {nullptr,
             "The GL blend equation"}),
        S::def<"SetTexture", setTexture>(
            {"texture",
             "Shows another texture, keeping the sprite's texture rectangle and size: the whole texture is drawn "
             "squeezed into them until the rectangle is applied to it again (SetFlippedX, SetFlippedY), which then "
             "shows that part of it (an 80 x 112 sprite given a 200 x 50 texture its left 80 columns); "
             "SetTextureRect(0, 0, width, height) shows the new texture whole at its own size"}),
        S::def<"GetTexture", [](Sprite& s) { return wrapTexture(s.getTexture()); }, "getTexture">(
            {nullptr,
             "The texture shown"}),
        S::def<"SetTextureRect", [](Sprite& s, Rect r) { s.setTextureRect(r); }>(
            {"x, y, width, height",
             "Shows that part of the texture"}),
        S::def<"GetTextureRect", [](Sprite& s) { return s.getTextureRect(); }, "getTextureRect">(
            {nullptr,
             "The part of the texture shown"}),
        S::def<"SetSpriteFrame", [](Sprite& s, PyObject* frame) { s.setSpriteFrame(engineObject<SpriteFrame>(frame)); }>(
            {"frame",
             "Shows a sprite frame"}),
        S::def<"GetSpriteFrame", [](Sprite& s) { return wrapSpriteFrame(s.getSpriteFrame()); }>(
            {nullptr,
             "The sprite frame shown"}),
        S::def<"SetFlippedX", &Sprite::setFlippedX>({"flipped", "Mirrors the image horizontally"}),
        S::def<"IsFlippedX", &Sprite::isFlippedX, "isFlippedX">(
            {nullptr,
             "Whether the image is mirrored horizontally"}),
        S::def<"SetFlippedY", &Sprite::setFlippedY>({"flipped", "Mirrors the image vertically"}),
        S::def<"IsFlippedY", &Sprite::isFlippedY, "isFlippedY">({nullptr, "Whether the image is mirrored vertically"}),
        S::def<"GetSourceColorRect", sourceColorRect, "getSourceColorRect">(
            {nullptr,
             "The part of the source image with colour"}),
        S::raw<"SetFixStrechTexel", setFixStrechTexel, "setFixStrechTexel">(
            {"fix: bool = False -> None",
             "Keeps edge texels from bleeding when stretched"}),
    }, {nodeSet()});
}

// Runs for CSprite() in a script and ignores any arguments. The warning must come before the link,
// while it can still tell whether self already had a sprite. The result of linkCreated is returned
// as the initialiser's status.
int initSprite(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, Sprite::create());
}

}  // namespace

// The table is built once, on the first call, and the same pointer is returned afterwards. It has
// to live as long as the Python type does, because the type's methods refer to its entries.
const PyMethodDef* spriteSet() {
    static const PyMethodDef* table = buildSpriteSet();
    return table;
}

// GetTexture returns its result through here, so the script sees the texture as a CTexture2D.
PyObject* wrapTexture(Texture2D* texture) { return wrapLruRetained(texture, &CTexture2DType); }

// call names the script function and file the image, giving a line such as
// "ERROR:Sprite_CreateWithFile:a.png failed!" followed by the Python stack. The stack text is a
// temporary that lives until the end of the statement, long enough for c_str().
void logFileCreationFailed(const char* call, const char* file) {
    logError("ERROR:%s:%s failed!, py stack:\n: %s", call, file, Python::GetCurStackTrace().c_str());
}

void defineSpriteTypes() {
    // The const_cast is there because Python's type object holds a non-const method pointer, while
    // the table is shared as const. Calling spriteSet here also builds the table if nothing has
    // asked for it yet.
    defineType(CSpriteType, "CSprite", const_cast<PyMethodDef*>(spriteSet()), initSprite, false, true,
               "CSprite()\nAn image on screen; empty until an Init method gives it one (or use CreateWithFile)");
}

}  // namespace engine::bindings
