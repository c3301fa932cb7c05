/*
 * Connects the shader sprite and its frame type to Python. Static creators and the two init
 * functions make the C++ objects and tie them to wrappers; the other handlers turn Python
 * arguments into plain values and call the sprite. A refused argument in a handler comes back as
 * null with an exception, while a file that can't be loaded gives None and some refused colour
 * lists give False, so scripts see two kinds of failure. The sprite's method table is built once
 * and shared. defineShaderSpriteTypes has to run before a wrapper of either type is made, as it
 * fills the two type objects.
 */
#include "bindings/ShaderSpriteBindings.h"

#include <array>
#include <vector>

#include "bindings/BindingFrame.h"
#include "bindings/BindingValues.h"
#include "bindings/MaterialBindings.h"
#include "bindings/NodeBindings.h"
#include "bindings/MaterialArguments.h"
#include "bindings/SpriteBindings.h"
#include "bindings/SpriteFrameBindings.h"
#include "engine/base/Log.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/TColorManager.h"
#include "script/PyRef.h"
#include "script/RefObject.h"
#include "spritex/ShaderSprite.h"
#include "spritex/ShaderSpriteFrame.h"

namespace engine::bindings {

// The address of each type object is fixed from the start, so other code can refer to it before
// defineType fills in the contents.
PyTypeObject CShaderSpriteType = blankTypeObject("CShaderSprite", 0);
PyTypeObject CShaderSpriteFrameType = blankTypeObject("CShaderSpriteFrame", 0);

namespace {

using S = Methods<ShaderSprite, "ShaderSprite">;
using F = Methods<ShaderSpriteFrame, "ShaderSpriteFrame">;

// Stands for "no rectangle given", since the creators leave rect at its default when the script
// passes none. All four numbers must be exactly 0, so an explicit 0, 0, 0, 0 counts as omitted,
// while x = 10 with width and height 0 still counts as a rectangle.
bool zeroRect(const Rect& r) { return r.origin.x == 0 && r.origin.y == 0 && r.size.width == 0 && r.size.height == 0; }

// Common exit of the three creators. A null sprite becomes None with no exception, so a script has
// to test the result.
PyObject* newShaderSprite(ShaderSprite* sprite) {
    if (!sprite) Py_RETURN_NONE;
    return toPython(made(sprite, &CShaderSpriteType));
}

// Reports the parse failure under the text and leaves a TypeError of the same text pending.
PyObject* failParse(const char* text) {
    // The report comes first and the exception last, so whatever the report does to the error
    // state, the TypeError is what the caller sees.
    reportParseFailure(text);
    PyErr_SetString(PyExc_TypeError, text);
    return nullptr;
}

// The sequence as a tuple when it is a tuple or a list; null (nothing set) otherwise.
Python::PyRef asTuple(PyObject* object) {
    // Takes a new reference, so that both branches hand PyRef one reference of its own to give up.
    if (PyTuple_Check(object)) return Python::PyRef::steal(Py_NewRef(object));
    // PyList_AsTuple copies the list, so later changes to the list don't reach the reader. It can
    // fail and give null with its own exception set, unlike the last return.
    if (PyList_Check(object)) return Python::PyRef::steal(PyList_AsTuple(object));
    return {};
}

PyObject* createWithFile(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    const char* file = "";
    Rect rect;
    int pixelFormat = -1;
    if (!parseArgs(args, kwargs, "|sffffi", {"filename", "x", "y", "width", "height", "pixelFormat"}, &file,
                   &rect.origin.x, &rect.origin.y, &rect.size.width, &rect.size.height, &pixelFormat))
        return nullptr;
    // The default name is an empty string and not null, so this test may read its first character.
    // Without a file there is no texture: a zero rectangle gives the empty sprite, and a rectangle
    // such as 0, 0, 64, 32 gives an untextured sprite with that rectangle. The pixel format is not
    // used on this path.
    if (!*file)
        return newShaderSprite(zeroRect(rect) ? ShaderSprite::createEmpty()
                                              : ShaderSprite::createWithTextureAndRect(nullptr, rect, false));
    // Creation is passed as a callback so that withPixelFormat can act around the load. The file
    // route then splits on the rectangle in the same way as the route without a file.
    ShaderSprite* sprite = withPixelFormat(pixelFormat, [&] {
        return zeroRect(rect) ? ShaderSprite::create(file) : ShaderSprite::createWithFileAndRect(file, rect);
    });
    // Logged here and not in newShaderSprite, because only this creator has a file name to report.
    if (!sprite) logFileCreationFailed("ShaderSprite_CreateWithFile", file);
    return newShaderSprite(sprite);
}

PyObject* createWithTexture(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* object = nullptr;
    Rect rect;
    unsigned char rotated = 0;
    if (!parseArgs(args, kwargs, "O|ffffB", {"", "x", "y", "width", "height", "rotated"}, &object, &rect.origin.x,
                   &rect.origin.y, &rect.size.width, &rect.size.height, &rotated))
        return nullptr;
    // An object that holds no texture gives null, which is not treated as an error: the script
    // gets a sprite without a texture, with the rectangle if there is one.
    Texture2D* texture = engineObject<Texture2D>(object);
    if (!texture)
        return newShaderSprite(zeroRect(rect) ? ShaderSprite::createEmpty()
                                              : ShaderSprite::createWithTextureAndRect(nullptr, rect, rotated != 0));
    // The rotated flag matters only together with a rectangle; for a whole texture it is dropped.
    return newShaderSprite(zeroRect(rect) ? ShaderSprite::createWithTexture(texture)
                                          : ShaderSprite::createWithTextureAndRect(texture, rect, rotated != 0));
}

PyObject* createWithSpriteFrame(PyTypeObject*, PyObject* args, PyObject*) {
    SpriteFrame* frame = spriteFrameArgument(args);
    // Null is passed straight on, so the helper must have set the exception that Python expects
    // with it.
    if (!frame) return nullptr;
    return newShaderSprite(ShaderSprite::createWithSpriteFrame(frame));
}


PyObject* setBlur(ShaderSprite& s, PyObject* args, PyObject* kwargs) {
    unsigned char on = 0;
    // The defaults also apply when switching off: SetBlur(False) passes false, 4 and 3.
    float radius = 4.0f, samples = 3.0f;
    if (!parseArgs(args, kwargs, "B|ff", {"", "blurRadius", "sampleNum"}, &on, &radius, &samples)) return nullptr;
    s.setBlur(on != 0, radius, samples);
    Py_RETURN_NONE;
}

PyObject* setCustomEffect(ShaderSprite& s, PyObject* args, PyObject* kwargs) {
    unsigned char on = 0, batch = 0;
    PyObject* state = nullptr;
    if (!parseArgs(args, kwargs, "BO|B", {"", "", "enableBatchDraw"}, &on, &state, &batch)) return nullptr;
    // The state argument is required even to switch the effect off, but it is looked at only when
    // the flag is set. Off passes a null state, which is how the effect is removed.
    s.setCustomEffect(on ? engineObject<ShaderState>(state) : nullptr, batch != 0);
    Py_RETURN_NONE;
}

PyObject* setCustomShaderCode(ShaderSprite& s, PyObject* args, PyObject*) {
    const char* key = nullptr;
    if (!PyArg_ParseTuple(args, "s", &key)) {
        // Drops the parser's own message, so that failParse reports and raises the method's name
        // in its place.
        PyErr_Clear();
        return failParse("ShaderSprite::SetCustomShaderCode");
    }
    s.setCustomShaderCode(key);
    Py_RETURN_NONE;
}

PyObject* transferUniforms(ShaderSprite& s, PyObject* args, PyObject*) {
    PyObject* state = nullptr;
    if (!PyArg_ParseTuple(args, "O", &state)) return nullptr;
    s.transferShaderStateUniforms(engineObject<ShaderState>(state));
    Py_RETURN_NONE;
}

PyObject* setPalProject(ShaderSprite& s, PyObject* args, PyObject*) {
    PyObject* colours = nullptr;
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "Os", &colours, &name)) return nullptr;
    // The three indexes have no initial values, so they may be read only after readColourIndexes
    // has returned more than 0.
    int rgb[3];
    const int read = readColourIndexes(colours, rgb);
    // Below 0 goes out as null, the sign of a pending exception; exactly 0 is a quiet refusal that
    // returns False. Either way the sprite keeps its colours.
    if (read <= 0) return read < 0 ? nullptr : toPython(false);
    // The outcome of this call is not looked at, so True means that the indexes were read, not
    // that the named table exists. Indexes 0, 0, 0 make the same call as ClearPalProject and so
    // remove the recolouring.
    s.setTColor(name, rgb[0], rgb[1], rgb[2]);
    return toPython(true);
}

PyObject* setPalProjectWithConfigAndTex(ShaderSprite& s, PyObject* args, PyObject*) {
    const char *name = nullptr, *config = nullptr;
    PyObject *mask = nullptr, *colours = nullptr;
    if (!PyArg_ParseTuple(args, "ssOO", &name, &config, &mask, &colours)) return nullptr;
    int rgb[3];
    const int read = readColourIndexes(colours, rgb);
    if (read <= 0) return read < 0 ? nullptr : toPython(false);
    // The script gives the name before the configuration, but setTColorEx takes the configuration
    // first and the name after the mask. Both are C strings, so swapping them would still compile.
    // The sprite's own result is returned here, unlike in setPalProject.
    return toPython(s.setTColorEx(config, engineObject<Texture2D>(mask), name, rgb[0], rgb[1], rgb[2]));
}

// 36 integers, each a 256th, registered as the T-colour of the name; the sprite is unchanged.
PyObject* setPal(ShaderSprite&, PyObject* args, PyObject*) {
    PyObject* values = nullptr;
    const char *name = nullptr, *mask = nullptr;
    if (!PyArg_ParseTuple(args, "Oss", &values, &name, &mask)) return nullptr;
    // Holds the values as a tuple, whose size can't change while the loop below reads it.
    Python::PyRef tuple = asTuple(values);
    // Three failures meet here: a wrong type, a failed list copy and a length other than 36. Only
    // the failed copy has set an exception already, and the inner test keeps that one instead of
    // replacing it.
    if (!tuple || PyTuple_GET_SIZE(tuple.get()) != 36) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "SetPal: the colour values must be 36 integers");
        return nullptr;
    }
    std::array<float, 36> colours{};
    for (Py_ssize_t i = 0; i < 36; ++i) {
        PyObject* item = PyTuple_GET_ITEM(tuple.get(), i);
        // Floats are refused, not rounded. Python's True and False pass, as bool is a subclass of
        // int.
        if (!PyLong_Check(item)) {
            logErrorDebug("ShaderSprite SetPal tuple params wrong!");
            PyErr_SetString(PyExc_TypeError, "SetPal: the colour values must be 36 integers");
            return nullptr;
        }
        // 128 becomes 0.5 and 256 becomes 1.0, while 255 ends just below 1 at 0.99609375. Nothing
        // is clamped.
        colours[std::size_t(i)] = float(PyLong_AsLong(item)) / 256.0f;
    }
    // Comes after the whole loop, so an element that is no integer leaves nothing registered. The
    // table goes to the shared colour manager, which is why the sprite parameter has no name.
    TColorManager::getInstance()->addColor(name, mask, colours);
    return toPython(true);
}


// Each element: a sequence of 16 numbers, column by column.
bool readMatrices(PyObject* list, std::vector<Mat4>& out) {
    // The outer container must be a real list: a tuple of matrices is refused, though each element
    // may be any iterable.
    if (!PyList_Check(list)) {
        PyErr_SetString(PyExc_TypeError, "second parameter must be a list.");
        return false;
    }
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
        // PySequence_Tuple gives a new tuple, or null with an exception set, so the result is
        // tested before it is parsed.
        Python::PyRef tuple = Python::PyRef::steal(PySequence_Tuple(PyList_GET_ITEM(list, i)));
        Mat4 m;
        // Indexes 0 to 3 are the first column, so f[12], f[13] and f[14] start the fourth, where a
        // column-major matrix keeps its translation.
        float* f = m.m;
        // The format wants exactly 16 numbers; 15 or 17 raise a TypeError. Matrices read before
        // the bad one stay in out, and both callers discard them when they get false.
        if (!tuple || !PyArg_ParseTuple(tuple.get(), "ffffffffffffffff", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5],
                                        &f[6], &f[7], &f[8], &f[9], &f[10], &f[11], &f[12], &f[13], &f[14], &f[15]))
            return false;
        out.push_back(m);
    }
    return true;
}

PyObject* setInstanceRender(ShaderSprite& s, PyObject* args, PyObject* kwargs) {
    unsigned char on = 0, drawSelf = 1;
    PyObject* list = nullptr;
    if (!parseArgs(args, kwargs, "B|OB", {"", "instanceMatrixs", "drawSelf"}, &on, &list, &drawSelf)) return nullptr;
    s.setInstanceRender(on != 0);
    // The pointer is null only when the argument was left out. The call then just sets the switch:
    // no matrices are passed on, and drawSelf has no effect.
    if (!list) Py_RETURN_NONE;
    std::vector<Mat4> matrices;
    if (!readMatrices(list, matrices)) return nullptr;
    s.updateInstanceMatrices(matrices, drawSelf != 0);
    Py_RETURN_NONE;
}

PyObject* updateInstanceMatrices(ShaderSprite& s, PyObject* args, PyObject* kwargs) {
    unsigned char drawSelf = 1;
    PyObject* list = nullptr;
    if (!parseArgs(args, kwargs, "O|B", {"", "drawSelf"}, &list, &drawSelf)) return nullptr;
    std::vector<Mat4> matrices;
    // Every matrix is read before the sprite is touched, so a bad element leaves the old set in
    // use. An empty list is valid and passes an empty set. The instancing switch is not set here;
    // SetInstanceRender does that.
    if (!readMatrices(list, matrices)) return nullptr;
    s.updateInstanceMatrices(matrices, drawSelf != 0);
    Py_RETURN_NONE;
}


PyObject* loadPalProject(ShaderSprite& s, PyObject* args, PyObject* kwargs) {
    const char *project = nullptr, *package = "";
    if (!parseArgs(args, kwargs, "s|s", {"", "package"}, &project, &package)) return nullptr;
    // Success is 0 and failure is -1, so a script must compare with 0: a plain truth test would
    // take failure for success.
    return PyLong_FromLong(s.loadZQ2DPalProject(project, package) ? 0 : -1);
}

PyObject* setZQ2DPalProject(ShaderSprite& s, PyObject* args, PyObject*) {
    std::vector<int32_t> ids;
    // Walks the positional arguments directly, so the number of ids is open. A call with none
    // passes an empty vector.
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(args); ++i) {
        PyObject* item = PyTuple_GET_ITEM(args, i);
        if (!PyLong_Check(item)) {
            PyErr_Format(PyExc_TypeError, "SetZQ2DPalProject: argument %zd is not an integer", i + 1);
            return nullptr;
        }
        const long id = PyLong_AsLong(item);
        // -1 is both a possible id and the error value of PyLong_AsLong, so only the pending
        // exception tells them apart.
        if (id == -1 && PyErr_Occurred()) return nullptr;  // past 64 bits
        ids.push_back(int32_t(id));
    }
    return toPython(s.setZQ2DPalProject(ids));
}

// S::def entries bind plain C++ parameters, S::raw entries get the argument tuple and read it
// themselves, and S::statik entries take the type in place of a sprite. A raw handler's parse
// format and the signature in its help text are separate strings, so a new argument means changing
// both.
const PyMethodDef* buildShaderSpriteSet() {
    return buildTable({
        S::statik<"CreateWithFile", createWithFile>(
            {"filename: str = '', x: float = 0, y: float = 0, width: float = 0, height: float = 0, pixelFormat: int = "
             "-1 -> CShaderSprite or None",
             "A sprite of an image file of Resources/ or by its full path, or of the rectangle of it when given "
             "(no file: an empty sprite); None for a file that is missing or is no picture, with an error line "
             "and the script line"}),
        S::statik<"CreateWithTexture", createWithTexture>(
            {"texture: CTexture2D, x: float = 0, y: float = 0, width: float = 0, height: float = 0, rotated: bool = "
             "False -> CShaderSprite or None",
             "A sprite of a texture, or of the rectangle of it when given"}),
        S::statik<"CreateWithSpriteFrame", createWithSpriteFrame>(
            {"frame: CSpriteFrame -> CShaderSprite or None",
             "A sprite of a sprite frame"}),
        S::def<"SetGrey", &ShaderSprite::setGrey>(
            {"grey", "Draws the sprite grey; switches SetBlur off (one effect at a time)"}),
        S::def<"IsGrey", &ShaderSprite::isGrey, "isGrey">({nullptr, "Whether the sprite is drawn grey"}),
        S::def<"SetLowColor", &ShaderSprite::setLowColor>({"enabled", "Draws the sprite with fewer colours"}),
        S::def<"SetLight", [](ShaderSprite& s, int level) { s.setLight(level); }>(
            {"level",
             "Sets the brightness level, 0 to 16 (8 is normal)"}),
        S::def<"SetRepeat", [](ShaderSprite& s, bool on, int type) { s.setRepeat(on, type); }>(
            {"enabled, type",
             "Repeats the texture across the sprite, by the repeat type"}),
        S::raw<"SetHSL", setHSLMethod<ShaderSprite>>(
            {"enable: bool, hue: int = 0, saturation: int = 0, bright: int = 0 -> None",
             "Shifts hue, saturation and brightness"}),
        S::raw<"GetHSL", [](ShaderSprite& s, PyObject*, PyObject*) {
            const auto v = s.getHSL();
            return Py_BuildValue("(Biii)", v[0] != 0, v[1], v[2], v[3]);
        }>({"-> (bool, int, int, int)", "(enabled, hue, saturation, bright)"}),
        S::raw<"SetBlur", setBlur>(
            {"enable: bool, blurRadius: float = 4, sampleNum: float = 3 -> None",
             "Blurs the sprite; switches SetGrey off (one effect at a time)"}),
        S::raw<"SetCustomEffect", setCustomEffect>(
            {"enable: bool, state: CShaderState, enableBatchDraw: bool = False -> None",
             "Draws with a shader state's program (False removes it)"}),
        S::raw<"SetCustomShaderCode", setCustomShaderCode>(
            {"key: str -> None",
             "Uses the shader code cached under the key"}),
        S::raw<"TransferShaderStateUniforms", transferUniforms>(
            {"state: CShaderState -> None",
             "Takes the uniform values of a shader state"}),
        S::raw<"SetPalProject", setPalProject>(
            {"colours: tuple, name: str -> bool",
             "Recolours by up to three colour indexes of the named colour table of a loaded palette project "
                 "(CTColorManager.LoadPalProject); a name no project holds changes nothing and logs 'ERROR: "
                 "actName:<name> not exist! you may not LoadPalProject first!' with the script line"}),
        S::raw<"SetPalProjectWithConfigAndTex", setPalProjectWithConfigAndTex>(
            {"name: str, config: str, mask: CTexture2D, colours: tuple -> bool",
             "Recolours by a colour configuration file and a mask texture"}),
        S::def<"ClearPalProject", [](ShaderSprite& s, std::string name) { s.setTColor(name, 0, 0, 0); }>(
            {"name",
             "Removes the recolouring by the named table"}),
        S::raw<"SetPal", setPal>(
            {"values: tuple, name: str, mask: str -> bool",
             "Registers a colour table of 36 integers (each a 256th) under the name and mask image"}),
        S::raw<"SetSimplePal", setSimplePalMethod<ShaderSprite, "ShaderSprite">>(
            {"enable: bool, values: tuple -> bool", kSimplePalDoc}),
        S::raw<"SetMaterialObj", setMaterialObjMethod<ShaderSprite>>(
            {"material: CMaterialObj2D or None -> None",
             "Draws with a material (None removes it)"}),
        S::def<"GetMaterialObj", [](ShaderSprite& s) {
            // The material already exists, so it goes through found and not through made, which
            // the creators use for new objects.
            MaterialObj2D* material = s.getMaterialObj();
            return material ? toPython(found(material, &CMaterialObj2DType)) : Py_NewRef(Py_None);
        }>({nullptr, "The sprite's material, or None"}),
        S::raw<"LoadZQ2DPalProject", loadPalProject>(
            {"project: str, package: str = '' -> int",
             "Loads a recolouring project file; 0 when loaded, -1 when not"}),
        S::raw<"SetZQ2DPalProject", setZQ2DPalProject>(
            {"*ids: int -> bool",
             "Recolours by the loaded project's colour ids"}),
        S::raw<"SetInstanceRender", setInstanceRender>(
            {"enable: bool, instanceMatrixs: list = None, drawSelf: bool = True -> None",
             "Draws the sprite once per matrix (each 16 numbers, column by column)"}),
        S::raw<"UpdateInstanceMatrixs", updateInstanceMatrices>(
            {"instanceMatrixs: list, drawSelf: bool = True -> None",
             "Replaces the matrices of instance drawing"}),
    });
}

// Python can call __init__ again on a finished wrapper, so the check comes before a new sprite is
// linked. Arguments given to the constructor are not looked at.
int initShaderSprite(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, ShaderSprite::createEmpty());
}

int initShaderSpriteFrame(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    PyObject* textureArg = nullptr;
    Rect rect;
    unsigned char rotated = 0;
    // An empty name makes a parameter positional-only, so isRotated is the one argument that can
    // be given by keyword.
    if (!parseArgs(args, kwargs, "Offff|B", {"", "", "", "", "", "isRotated"}, &textureArg, &rect.origin.x,
                   &rect.origin.y, &rect.size.width, &rect.size.height, &rotated)) {
        // The failure is reported, but 0 is still returned, as it is below for an object that is
        // no texture. The wrapper then exists without a frame behind it.
        reportParseFailure("SpriteFrame");
        return 0;
    }
    Texture2D* texture = engineObject<Texture2D>(textureArg);
    if (!texture) return 0;
    // The plain frame is made first, with a zero vector and the rectangle's own size as its last
    // two arguments, and the shader frame is built from it.
    ShaderSpriteFrame* frame =
        ShaderSpriteFrame::create(SpriteFrame::create(texture, rect, rotated != 0, Vec2(), rect.size));
    if (!frame) return 0;
    // The hold is taken before linking, so the wrapper never points at a frame that lacks it.
    frame->lruRetain();
    Python::linkWrapper(reinterpret_cast<Python::PyRefObject*>(self), frame, false);
    return 0;
}

}  // namespace

const PyMethodDef* shaderSpriteSet() {
    // A function-local static is built on the first call, once even with several threads, and
    // later calls return the same table. It is not built at program start, where the order of
    // initialisation across source files is open.
    static const PyMethodDef* table = buildShaderSpriteSet();
    return table;
}

void defineShaderSpriteTypes() {
    // The first argument is empty because the shader-sprite methods come as a set, which other
    // types can include in the same way, next to the plain sprite methods.
    PyMethodDef* sprite = buildTable({}, {shaderSpriteSet(), spriteSet()});
    defineType(CShaderSpriteType, "CShaderSprite", sprite, initShaderSprite, false, true,
               "CShaderSprite()\nA sprite drawn with a shader state or 2D material of the script's; empty until "
               "an Init method gives it an image (or use CreateWithFile)");
    // Adds to the methods of plain sprite frames. SetPalTexture takes a bare object, so that None
    // can clear the texture instead of raising an exception.
    PyMethodDef* frame = buildTable(
        {
            F::def<"SetPalTexture", [](ShaderSpriteFrame& f, PyObject* t) { f.setPalTexture(engineObject<Texture2D>(t)); }>(
                {"texture",
                 "Sets the colour table texture of the frame (anything but a texture removes it)"}),
            F::def<"SetAnimOffset", [](ShaderSpriteFrame& f, float x, float y) { f.setAnimOffset(Vec2(x, y)); }>(
                {"x, y",
                 "Sets the frame's offset in an animation"}),
            F::def<"SetIsKeyFrame", &ShaderSpriteFrame::setKeyFrame>({"keyFrame", "Marks the frame as a key frame"}),
            F::def<"SetFrameDescription", [](ShaderSpriteFrame& f, std::string text) { f.setFrameDescription(std::move(text)); }>(
                {"text",
                 "Sets the frame's description"}),
        },
        {spriteFrameSet()});
    defineType(CShaderSpriteFrameType, "CShaderSpriteFrame", frame, initShaderSpriteFrame, false, true,
               "CShaderSpriteFrame(texture: CTexture2D, x: float, y: float, width: float, height: float, /, isRotated: bool = False)\nThe part (x, y, width, height) of a texture, in its pixels, for a "
               "shader sprite");
}

}  // namespace engine::bindings
