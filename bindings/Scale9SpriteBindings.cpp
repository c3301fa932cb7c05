#include "bindings/Scale9SpriteBindings.h"

#include "bindings/NodeBindings.h"
#include "bindings/SpriteBindings.h"
#include "widgets/Scale9Sprite.h"

namespace engine::bindings {
namespace {

PyTypeObject g_scale9 = blankTypeObject("CScale9Sprite", 0);

using S = Methods<Scale9Sprite, "Scale9Sprite">;

struct ImageArgs {
    const char* name = nullptr;
    int pixelFormat = -1;
    unsigned char repeat = 0;
    unsigned char useExistFrames = 0;
};

bool parseImageArgs(PyObject* args, PyObject* kwargs, ImageArgs& a) {
    return parseArgs(args, kwargs, "s|iBB", {"", "pixelFormat", "repeat", "useExistFrames"}, &a.name, &a.pixelFormat,
                     &a.repeat, &a.useExistFrames);
}

int initScale9(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    const char* name = nullptr;
    int pixelFormat = -1;
    unsigned char repeat = 0, useExistFrames = 0, empty = 0, plistAntiAlias = 0;
    if (!parseArgs(args, kwargs, "s|iBBBB", {"", "pixelFormat", "repeat", "useExistFrames", "empty", "plistAntiAlias"},
                   &name, &pixelFormat, &repeat, &useExistFrames, &empty, &plistAntiAlias)) {
        reportParseFailure("CScale9Sprite");
        return 0;
    }
    // Only the empty form is made here; the piece forms leave the wrapper unlinked.
    return linkCreated(self, empty ? Scale9Sprite::create() : static_cast<Scale9Sprite*>(nullptr));
}

PyObject* createWithImageName(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    ImageArgs a;
    if (!parseImageArgs(args, kwargs, a)) return nullptr;
    Scale9Sprite* node = withPixelFormat(a.pixelFormat, [&] {
        return Scale9Sprite::createWithImageName(a.name, a.repeat != 0, a.useExistFrames != 0);
    });
    return toPython(Out{node, node, &g_scale9, false});
}

PyObject* initWithImageName(Scale9Sprite& node, PyObject* args, PyObject* kwargs) {
    ImageArgs a;
    if (!parseImageArgs(args, kwargs, a)) return nullptr;
    const bool ok = withPixelFormat(a.pixelFormat, [&] {
        return node.initWithImageName(a.name, a.repeat != 0, a.useExistFrames != 0);
    });
    return toPython(ok);
}

// A dead wrapper answers None without the warning line.
PyObject* setCapInsets(PyObject* self, PyObject* args) {
    float x = 0, y = 0, w = 0, h = 0;
    if (!PyArg_ParseTuple(args, "ffff", &x, &y, &w, &h)) return nullptr;
    if (auto* node = engineObject<Scale9Sprite>(self)) node->setCapInsetsWithInsets(Rect(x, y, w, h));
    Py_RETURN_NONE;
}

}  // namespace

void defineScale9SpriteType() {
    PyMethodDef* table = buildTable(
        {
            S::def<"GetContentSize", [](Scale9Sprite& n) { return n.getLaidOutContentSize(); }, "getContentSize">(),
            S::statik<"CreateWithImageName", createWithImageName>(),
            S::raw<"InitWithImageName", initWithImageName>(),
            S::def<"SetOpacityModifyRGB", [](Scale9Sprite& n, bool on) { n.setOpacityModifyRGB(on); }>(),
            S::def<"IsOpacityModifyRGB", [](Scale9Sprite& n) { return n.isOpacityModifyRGB(); }, "isOpacityModifyRGB">(),
            S::def<"SetGrey", [](Scale9Sprite& n, bool on) { n.setGrey(on); }>(),
            S::def<"IsGrey", [](Scale9Sprite& n) { return n.isGrey(); }, "isGrey">(),
            S::def<"SetLight", [](Scale9Sprite& n, int level) { n.setLight(level); }>(),
            {"SetCapInsets", reinterpret_cast<PyCFunction>(setCapInsets), METH_VARARGS, ""},
            S::def<"SetIsFillCenter", [](Scale9Sprite& n, bool fill) { n.setIsFillCenter(fill); }>(),
            S::def<"GetIsFillCenter", [](Scale9Sprite& n) { return n.getIsFillCenter(); }, "getIsFillCenter">(),
        },
        {nodeSet()});
    defineType(g_scale9, "CScale9Sprite", table, initScale9, false);
}

}  // namespace engine::bindings
