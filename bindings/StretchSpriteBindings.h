/*
 * Holds the argument parsing and the Python methods common to sprites that stretch by being cut
 * into nine or three pieces. A script call is parsed into a StretchArgs according to its form,
 * then a function supplied by the Kind makes or changes the sprite while withPixelFormat is in
 * effect. StretchBindings::methods turns these functions into table entries, to which a kind adds
 * its own. Nothing is stored here between calls; the shared state involved is the engine's default
 * pixel format, replaced for the length of one engine call.
 */
#pragma once
// The script surface the 9- and 3-slice types share. A Kind names its engine class, its type
// object, whether its forms take the orientation after the name, and how each form calls the
// engine. Every form with "pixelFormat" (0 or more) loads with that default pixel format.
#include <string>
#include <vector>

#include "bindings/BindingTypes.h"
#include "bindings/NodeBindings.h"
#include "bindings/SpriteBindings.h"

namespace engine::bindings {

// The initial values are those of omitted keywords, so a field that a form has no keyword for
// keeps its default and the Kind functions can read the struct whatever the form. The flags are
// unsigned char and not bool because the B parse code writes an unsigned char. name points into
// the Python string among the arguments, so it is valid only while those live and must not be
// stored.
struct StretchArgs {
    const char* name = nullptr;
    // Stays 1 for kinds without an orientation. The other kinds require it from the script, so
    // there a successful parse replaces this default.
    unsigned char horizontal = 1;
    int pixelFormat = -1;
    unsigned char repeat = 0;
    unsigned char useExistFrames = 0;
    unsigned char empty = 0;
    unsigned char antiAlias = 0;
};

// The optional keywords each form takes after its positional arguments.
enum class StretchForm { Construct, Image, Repeat, Group, Plist, ResMap };

// The out pointers must agree with options and keywords in number, order and type. The parser
// receives them as C variable arguments, so a mismatch can compile and then write to the wrong
// memory. A false return comes with the Python error set.
template <bool Oriented, class... P>
bool parseStretchForm(PyObject* args, PyObject* kwargs, const char* options, std::initializer_list<const char*> keywords,
                      StretchArgs& a, P*... out) {
    // For an oriented form with the options iB the format becomes sB|iB, and the name list holds
    // two empty names, the two keywords and the closing null. The empty names make the sprite name
    // and the orientation positional only.
    const std::string format = std::string(Oriented ? "sB|" : "s|") + options;
    std::vector<char*> names(Oriented ? 2 : 1, const_cast<char*>(""));
    for (const char* k : keywords) names.push_back(const_cast<char*>(k));
    names.push_back(nullptr);
    // The parser needs a tuple, so null args are replaced by an empty one and the call then fails
    // in the normal way, for want of a name.
    PyObject* empty = args ? nullptr : PyTuple_New(0);
    if (empty) args = empty;
    bool ok;
    if constexpr (Oriented) {
        ok = PyArg_ParseTupleAndKeywords(args, kwargs, format.c_str(), names.data(), &a.name, &a.horizontal, out...);
    } else {
        ok = PyArg_ParseTupleAndKeywords(args, kwargs, format.c_str(), names.data(), &a.name, out...);
    }
    // Releases just the tuple made above; args handed in by the caller are borrowed. name cannot
    // point into the empty tuple, so it does not dangle after this.
    Py_XDECREF(empty);
    return ok;
}

// The order of the keywords is also their positional order, so changing it changes what existing
// script calls mean. For a kind without orientation, True as the third positional argument sets
// repeat in the Image form but useExistFrames in the Repeat form.
template <bool Oriented>
bool parseStretchArgs(StretchForm form, PyObject* args, PyObject* kwargs, StretchArgs& a) {
    switch (form) {
        case StretchForm::Construct:
            return parseStretchForm<Oriented>(args, kwargs, "iBBBB",
                                              {"pixelFormat", "repeat", "useExistFrames", "empty", "plistAntiAlias"}, a,
                                              &a.pixelFormat, &a.repeat, &a.useExistFrames, &a.empty, &a.antiAlias);
        case StretchForm::Image:
            return parseStretchForm<Oriented>(args, kwargs, "iBB", {"pixelFormat", "repeat", "useExistFrames"}, a,
                                              &a.pixelFormat, &a.repeat, &a.useExistFrames);
        case StretchForm::Repeat:
            return parseStretchForm<Oriented>(args, kwargs, "iB", {"pixelFormat", "useExistFrames"}, a, &a.pixelFormat,
                                              &a.useExistFrames);
        case StretchForm::Group:
            return parseStretchForm<Oriented>(args, kwargs, "i", {"pixelFormat"}, a, &a.pixelFormat);
        case StretchForm::Plist:
            return parseStretchForm<Oriented>(args, kwargs, "iB", {"pixelFormat", "plistAntiAlias"}, a, &a.pixelFormat,
                                              &a.antiAlias);
        case StretchForm::ResMap:
            return parseStretchForm<Oriented>(args, kwargs, "iB", {"pixelFormat", "repeat"}, a, &a.pixelFormat,
                                              &a.repeat);
    }
    // The six forms return above. A form added to the enum needs its own case, since this false
    // comes with no Python error set.
    return false;
}

// A Kind has to offer Sprite, kOriented, kTypeName, type() and the create and init functions named
// below, which take a StretchArgs except for the plain create(). S builds the table entries and
// must work on the same Sprite type.
template <class Kind, class S>
struct StretchBindings {
    using Sprite = typename Kind::Sprite;

    // "empty", else "repeat" (a repeat file), else "useExistFrames" (a group), else a sheet.
    static int init(PyObject* self, PyObject* args, PyObject* kwargs) {
        Python::warnIfInitialised(self);
        StretchArgs a;
        // The constructor does not raise on bad arguments, unlike create and initWith below: it
        // reports them and returns 0, which leaves the wrapper without a sprite.
        if (!parseStretchArgs<Kind::kOriented>(StretchForm::Construct, args, kwargs, a)) {
            reportParseFailure(Kind::kTypeName);
            return 0;
        }
        // The first flag set wins, so empty together with repeat still makes an empty sprite, and
        // the parser wants a name even then. The lambda's return type is deduced, so the Kind's
        // four functions must return the same pointer type.
        Sprite* node = withPixelFormat(a.pixelFormat, [&] {
            if (a.empty) return Kind::create();
            if (a.repeat) return Kind::createWithRepeatFile(a);
            if (a.useExistFrames) return Kind::createWithGroupName(a);
            return Kind::createWithPlist(a);
        });
        return linkCreated(self, node);
    }

    // A file that gives no sprite is named with the script line, as CSprite.CreateWithFile does.
    template <StretchForm Form, Sprite* (*Create)(const StretchArgs&)>
    static PyObject* create(PyTypeObject*, PyObject* args, PyObject* kwargs) {
        StretchArgs a;
        if (!parseStretchArgs<Kind::kOriented>(Form, args, kwargs, a)) return nullptr;
        Sprite* node = withPixelFormat(a.pixelFormat, [&] { return Create(a); });
        if (!node) {
            // Holds for the two forms this template is used with, Image and Repeat. A further form
            // would be logged under the Repeat name unless it gets a label of its own.
            const char* call = Form == StretchForm::Image ? "_CreateWithImageName" : "_CreateWithRepeatFile";
            // Adding 1 skips the first letter of the type name, so for CScale9Sprite the line
            // names Scale9Sprite_CreateWithImageName.
            logFileCreationFailed((std::string(Kind::kTypeName + 1) + call).c_str(), a.name);
        }
        // A null node takes this path too and reaches the script as None; a failed load does not
        // raise.
        return toPython(Out{node, node, &Kind::type(), false});
    }

    template <StretchForm Form, bool (*Init)(Sprite&, const StretchArgs&)>
    static PyObject* initWith(Sprite& node, PyObject* args, PyObject* kwargs) {
        // Wrong arguments raise, while a load the engine refuses comes back as False with no line
        // logged from here.
        StretchArgs a;
        if (!parseStretchArgs<Kind::kOriented>(Form, args, kwargs, a)) return nullptr;
        return toPython(withPixelFormat(a.pixelFormat, [&] { return Init(node, a); }));
    }

    // A dead wrapper answers None without the warning line.
    static PyObject* setCapInsets(PyObject* self, PyObject* args) {
        float x = 0, y = 0, w = 0, h = 0;
        // The arguments are parsed before the wrapper is looked at, so wrong ones raise even on a
        // dead wrapper.
        if (!PyArg_ParseTuple(args, "ffff", &x, &y, &w, &h)) return nullptr;
        if (auto* node = engineObject<Sprite>(self)) node->setCapInsetsWithInsets(Rect(x, y, w, h));
        Py_RETURN_NONE;
    }

    // The shared methods, then the kind's own.
    static std::vector<PyMethodDef> methods(std::initializer_list<PyMethodDef> own) {
        // Returned by value, so the caller has to keep the entries somewhere for as long as a type
        // uses them. The signature texts are picked by kOriented, so the help shows the
        // orientation exactly where the parser demands it; a change to a form's keywords has to be
        // made in both texts.
        std::vector<PyMethodDef> table{
            // In stored order: unlike the Node set's, nothing is sorted first.
            S::template def<"GetChildren", [](Sprite& n) { return childrenTuple(n.getChildren(), nullptr); },
                            "getChildren">(
                {nullptr, "The children in the order they were added (a tuple)"}),
            S::template def<"GetContentSize", [](Sprite& n) { return n.getLaidOutContentSize(); }, "getContentSize">(
                {nullptr, "The (width, height) as the next drawing lays it out"}),
            S::template statik<"CreateWithRepeatFile", create<StretchForm::Repeat, &Kind::createWithRepeatFile>>(
                {Kind::kOriented
                     ? "name: str, horizontal: bool, pixelFormat: int = -1, useExistFrames: bool = False -> CScale3Sprite"
                     : "name: str, pixelFormat: int = -1, useExistFrames: bool = False -> CScale9Sprite",
                 "A sprite of pieces in files (or frames with useExistFrames) named by one piece, edges and centre tiled; "
                 "None, with an error line naming the file and the script line, when they give none"}),
            S::template statik<"CreateWithImageName", create<StretchForm::Image, &Kind::createWithImageName>>(
                {Kind::kOriented
                     ? "name: str, horizontal: bool, pixelFormat: int = -1, repeat: bool = False, useExistFrames: bool = False -> CScale3Sprite"
                     : "name: str, pixelFormat: int = -1, repeat: bool = False, useExistFrames: bool = False -> CScale9Sprite",
                 "A sprite of one image file (or the frame of that name with useExistFrames), tiled with repeat; None, "
                 "with an error line naming the file and the script line, when it gives none"}),
            S::template raw<"InitWithPlist", initWith<StretchForm::Plist, &Kind::initWithPlist>>(
                {Kind::kOriented
                     ? "name: str, horizontal: bool, pixelFormat: int = -1, plistAntiAlias: bool = False -> bool"
                     : "name: str, pixelFormat: int = -1, plistAntiAlias: bool = False -> bool",
                 "Takes its pieces from a sprite sheet and its image"}),
            S::template raw<"InitWithGroupName", initWith<StretchForm::Group, &Kind::initWithGroupName>>(
                {Kind::kOriented
                     ? "name: str, horizontal: bool, pixelFormat: int = -1 -> bool"
                     : "name: str, pixelFormat: int = -1 -> bool",
                 "Takes its pieces from cached frames named name + the piece suffixes"}),
            S::template raw<"InitWithRepeatFile", initWith<StretchForm::Repeat, &Kind::initWithRepeatFile>>(
                {Kind::kOriented
                     ? "name: str, horizontal: bool, pixelFormat: int = -1, useExistFrames: bool = False -> bool"
                     : "name: str, pixelFormat: int = -1, useExistFrames: bool = False -> bool",
                 "Takes pieces from files (or frames) named by one piece, edges and centre tiled"}),
            S::template raw<"InitWithImageName", initWith<StretchForm::Image, &Kind::initWithImageName>>(
                {Kind::kOriented
                     ? "name: str, horizontal: bool, pixelFormat: int = -1, repeat: bool = False, useExistFrames: bool = False -> bool"
                     : "name: str, pixelFormat: int = -1, repeat: bool = False, useExistFrames: bool = False -> bool",
                 "Takes one image file (or the frame of that name), tiled with repeat"}),
            S::template def<"SetOpacityModifyRGB", [](Sprite& n, bool on) { n.setOpacityModifyRGB(on); }>(
                {"on", "Whether the opacity also darkens the colours"}),
            S::template def<"IsOpacityModifyRGB", [](Sprite& n) { return n.isOpacityModifyRGB(); },
                            "isOpacityModifyRGB">(
                {nullptr, "Whether the opacity also darkens the colours"}),
            S::template def<"SetGrey", [](Sprite& n, bool on) { n.setGrey(on); }>(
                {"grey", "Draws the sprite grey"}),
            S::template def<"IsGrey", [](Sprite& n) { return n.isGrey(); }, "isGrey">(
                {nullptr, "Whether the sprite is drawn grey"}),
            S::template def<"SetLight", [](Sprite& n, int level) { n.setLight(level); }>(
                {"level", "Sets the brightness level, 0 to 16 (8 is normal)"}),
            {"SetCapInsets", reinterpret_cast<PyCFunction>(setCapInsets), METH_VARARGS,
             "SetCapInsets(x: float, y: float, width: float, height: float) -> None\n"
             "Sets the centre part that stretches, from the image's top left corner; a centre reaching past the "
             "loaded picture is cut to it (the borders it leaves, none past the picture's edge) with an error line "
             "naming the picture, its size, the insets asked and drawn, and the script line"},
            S::template raw<"InitWithResMap", initWith<StretchForm::ResMap, &Kind::initWithResMap>>(
                {Kind::kOriented
                     ? "name: str, horizontal: bool, pixelFormat: int = -1, repeat: bool = False -> bool"
                     : "name: str, pixelFormat: int = -1, repeat: bool = False -> bool",
                 "Takes the frame the resource map gives for the name, else its mapped file"}),
        };
        // The kind's own entries follow the shared ones. No closing null entry is added here.
        table.insert(table.end(), own);
        return table;
    }
};

}  // namespace engine::bindings
