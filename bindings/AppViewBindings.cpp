/*
 * Gives scripts a CAppViewManager whose methods accept the documented arguments but show nothing.
 * Most entries are instances of one template, stub, which builds its keyword list from the format
 * and names given at compile time, runs the Python parser and returns None, so a wrong call still
 * raises its error here. The point and location queries have functions of their own because they
 * return values from the manager. Scripts reach the object through GetInstance, and
 * defineAppViewManagerType builds the table before it defines the type.
 */
#include "bindings/AppViewBindings.h"

#include <string>
#include <vector>

#include "bindings/BindingTypes.h"
#include "engine/window/ImeInput.h"

namespace engine::bindings {
namespace {

// Blank until defineAppViewManagerType fills it; getInstance refers to it when it wraps the
// manager.
PyTypeObject g_appViewManager = blankTypeObject("CAppViewManager", 0);

using A = Methods<AppViewManager, "AppViewManager">;

// Parses and drops the arguments of Format. Names are the keywords of the trailing arguments
// (comma-separated); the leading ones are positional only. Each converter writes at the start of
// its slot, so one slot type holds any of them.
template <Text Format, Text Names>
PyObject* stub(AppViewManager&, PyObject* args, PyObject* kwargs) {
    // Built on the first call of this instance of the template and kept from then on. Entries with
    // the same Format and Names share one instance and so one list.
    static const std::vector<std::string> keywordTexts = [] {
        std::vector<std::string> names;
        std::string list = Names.value;
        // Splits at the commas. The last name has no comma after it, so min turns npos into the
        // list's length; start then lies one past the end and the loop stops. The test for an
        // empty list is needed because the split would otherwise yield one blank name.
        for (std::size_t start = 0; !list.empty() && start <= list.size();) {
            const std::size_t comma = std::min(list.find(',', start), list.size());
            names.push_back(list.substr(start, comma - start));
            start = comma + 1;
        }
        std::size_t count = 0;
        // Counts one argument per character other than '|', so a format here must keep to
        // single-letter codes: a two-character code such as 'O!' or a '$' would make the count too
        // high.
        for (const char* f = Format.value; *f; ++f) count += *f != '|';
        // Blank names in front are what the Python parser takes as positional-only parameters. For
        // 'is|ffff' with the four layout names the count is 6, so two blanks go in front. Names
        // must not list more entries than the format has arguments, or the unsigned subtraction
        // wraps round.
        names.insert(names.begin(), count - names.size(), std::string());
        return names;
    }();
    static const std::vector<char*> keywords = [] {
        std::vector<char*> list;
        // These pointers look into the strings of keywordTexts, which is static and not changed
        // after it is built, so they stay good for later calls.
        for (const std::string& name : keywordTexts) list.push_back(const_cast<char*>(name.c_str()));
        // The parser finds the end of the keyword list by this null.
        list.push_back(nullptr);
        return list;
    }();
    union Slot {
        double d;
        void* p;
    } s[8] = {};
    // The parser insists on a tuple, so a call without one gets an empty tuple made here. It is
    // the one reference this function owns, and it is released before the result is looked at.
    PyObject* empty = args ? nullptr : PyTuple_New(0);
    const bool ok = PyArg_ParseTupleAndKeywords(args ? args : empty, kwargs, Format.value,
                                                const_cast<char**>(keywords.data()), &s[0], &s[1], &s[2], &s[3], &s[4],
                                                &s[5], &s[6], &s[7]) != 0;
    Py_XDECREF(empty);
    // Null hands the parser's exception to the script; what was parsed is dropped in either case.
    if (!ok) return nullptr;
    Py_RETURN_NONE;
}

// The names of the four optional numbers that several entries take after their required arguments.
// They must match the 'ffff' behind the '|' in those formats.
constexpr Text kLayout = "originX,originY,designWidth,designHeight";

// Makes a table entry that runs stub. Names may be left out when the arguments are positional
// only, and Label equals the script name unless given; RemoveAnnotation is the entry that gives
// another.
template <Text Name, Text Format, Text Names = "", Text Label = Name>
PyMethodDef stubEntry(const Doc& doc) {
    return A::raw<Name, stub<Format, Names>, Label>(doc);
}

PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    // Wraps the manager that the engine class hands out, so scripts do not make one of their own.
    return toPython(found(AppViewManager::getInstance(), &g_appViewManager));
}

PyObject* convertPointToCoordinate(AppViewManager& manager, PyObject* args, PyObject*) {
    float x = 0, y = 0;
    // The 'f' code stores a C float, so the Python numbers are cut to single precision before the
    // manager sees them.
    if (!PyArg_ParseTuple(args, "ff", &x, &y)) return nullptr;
    const auto point = manager.convertPointToCoordinate(x, y);
    // Floats passed through variable arguments become doubles, which is what 'f' reads when the
    // tuple is built.
    return Py_BuildValue("(ff)", point[0], point[1]);
}

PyObject* getUserLocation(AppViewManager& manager, PyObject* args, PyObject*) {
    // An empty format takes no positional arguments, so a stray one raises TypeError, as it does
    // for the stubs.
    if (!PyArg_ParseTuple(args, "")) return nullptr;
    const auto location = manager.getUserLocation();
    return Py_BuildValue("(ff)", location[0], location[1]);
}

}  // namespace

void defineAppViewManagerType() {
    // The class's own entries come first and the base set after them. In the formats, whatever
    // follows '|' may be left out by the script; the text beside each entry repeats that as
    // default values and has to be kept in step by hand.
    PyMethodDef* methods = buildTable(
        {
            A::statik<"GetInstance", getInstance>({"-> CAppViewManager", "The native view manager"}),
            stubEntry<"Destroy", "">({"-> None", "Does nothing on this platform"}),
            stubEntry<"OpenMap", "|ffffs", "originX,originY,designWidth,designHeight,mapFilePath">(
                {"originX: float = 0, originY: float = 0, designWidth: float = 0, designHeight: float = 0, "
                 "mapFilePath: str = '' -> None",
                 "Does nothing on this platform (no map view)"}),
            stubEntry<"ResetMapFrame", "ffff">(
                {"x: float, y: float, width: float, height: float -> None", "Does nothing on this platform"}),
            stubEntry<"OpenVideoView", "">({"-> None", "Does nothing on this platform (no video view)"}),
            stubEntry<"CloseMap", "">({"-> None", "Does nothing on this platform"}),
            stubEntry<"CloseVideo", "">({"-> None", "Does nothing on this platform"}),
            stubEntry<"AddAnnotation", "iffss">(
                {"slot: int, x: float, y: float, title: str, image: str -> None", "Does nothing on this platform"}),
            stubEntry<"AddAnnotationWithRenderTexture", "iffsO">(
                {"slot: int, x: float, y: float, title: str, texture: object -> None",
                 "Does nothing on this platform"}),
            stubEntry<"RemoveAnnotation", "i", "", "RemoveAnnotationBySlot">(
                {"slot: int -> None", "Does nothing on this platform"}),
            stubEntry<"RemoveAnnotations", "">({"-> None", "Does nothing on this platform"}),
            stubEntry<"AddImage", "is|ffff", kLayout>(
                {"slot: int, image: str, originX: float = 0, originY: float = 0, designWidth: float = 0, "
                 "designHeight: float = 0 -> None",
                 "Does nothing on this platform"}),
            stubEntry<"RemoveImage", "i">({"slot: int -> None", "Does nothing on this platform"}),
            stubEntry<"AddDialog", "s|ffff", kLayout>(
                {"image: str, originX: float = 0, originY: float = 0, designWidth: float = 0, designHeight: float = "
                 "0 -> None",
                 "Does nothing on this platform"}),
            stubEntry<"AddDialogWithRenderTexture", "O|ffff", kLayout>(
                {"texture: object, originX: float = 0, originY: float = 0, designWidth: float = 0, designHeight: "
                 "float = 0 -> None",
                 "Does nothing on this platform"}),
            stubEntry<"RemoveDialog", "">({"-> None", "Does nothing on this platform"}),
            stubEntry<"AddBtn", "is|ffff", kLayout>(
                {"slot: int, image: str, originX: float = 0, originY: float = 0, designWidth: float = 0, "
                 "designHeight: float = 0 -> None",
                 "Does nothing on this platform"}),
            stubEntry<"AddBtnWithRenderTexture", "iO|ffff", kLayout>(
                {"slot: int, texture: object, originX: float = 0, originY: float = 0, designWidth: float = 0, "
                 "designHeight: float = 0 -> None",
                 "Does nothing on this platform"}),
            stubEntry<"AddBtnToDialog", "is|ffff", kLayout>(
                {"slot: int, image: str, originX: float = 0, originY: float = 0, designWidth: float = 0, "
                 "designHeight: float = 0 -> None",
                 "Does nothing on this platform"}),
            stubEntry<"AddBtnToDialogWithRenderTexture", "iO|ffff", kLayout>(
                {"slot: int, texture: object, originX: float = 0, originY: float = 0, designWidth: float = 0, "
                 "designHeight: float = 0 -> None",
                 "Does nothing on this platform"}),
            stubEntry<"RemoveBtn", "i">({"slot: int -> None", "Does nothing on this platform"}),
            stubEntry<"SetMapViewCallback", "O">(
                {"callback: object -> None", "Does nothing on this platform (the callback is never called)"}),
            stubEntry<"SetButtonCallback", "O">(
                {"callback: object -> None", "Does nothing on this platform (the callback is never called)"}),
            A::raw<"ConvertPointToCoordinate", convertPointToCoordinate>(
                {"x: float, y: float -> (float, float)", "Answers (x, y) unchanged (no map on this platform)"}),
            stubEntry<"AddUILayout", "|s", "bgImgPath">(
                {"bgImgPath: str = '' -> None", "Does nothing on this platform"}),
            stubEntry<"RemoveUILayout", "">({"-> None", "Does nothing on this platform"}),
            A::raw<"GetUserLocation", getUserLocation>(
                {"-> (float, float)", "Answers (0, 0) (no location on this platform)"}),
            stubEntry<"GetUserLocationInfo", "O">({"callback: object -> None", "Does nothing on this platform"}),
            A::def<"GetScalePerPixel", [](AppViewManager&) { return 0.0f; }>(
                {nullptr, "Answers 0 (no map on this platform)"}),
            stubEntry<"BackToUserLocation", "">({"-> None", "Does nothing on this platform"}),
            stubEntry<"SetShowMyLocation", "B">({"show: bool -> None", "Does nothing on this platform"}),
            stubEntry<"SetShowCompassControl", "B">({"show: bool -> None", "Does nothing on this platform"}),
            stubEntry<"SetShowScaleControl", "B">({"show: bool -> None", "Does nothing on this platform"}),
            stubEntry<"SetShowMyLocationControlButton", "B">({"show: bool -> None", "Does nothing on this platform"}),
            stubEntry<"SetShowMapView", "B">({"show: bool -> None", "Does nothing on this platform"}),
            stubEntry<"SetZoomGesturesEnabled", "B">({"enabled: bool -> None", "Does nothing on this platform"}),
            stubEntry<"SetScrollGesturesEnabled", "B">({"enabled: bool -> None", "Does nothing on this platform"}),
            stubEntry<"SetRotateGesturesEnabled", "B">({"enabled: bool -> None", "Does nothing on this platform"}),
            stubEntry<"SetTiltGesturesEnabled", "B">({"enabled: bool -> None", "Does nothing on this platform"}),
            stubEntry<"SetShowZoomControl", "B|i", "pos">(
                {"show: bool, pos: int = 0 -> None", "Does nothing on this platform"}),
            stubEntry<"SetLogoPos", "i">({"pos: int -> None", "Does nothing on this platform"}),
            stubEntry<"SetZoomLevel", "i">({"level: int -> None", "Does nothing on this platform"}),
            stubEntry<"SetCenterCoordinate", "ff">(
                {"latitude: float, longitude: float -> None", "Does nothing on this platform"}),
            stubEntry<"SetMinAndMaxZoomLevel", "ff">(
                {"minimum: float, maximum: float -> None", "Does nothing on this platform"}),
        },
        {baseSet()});
    // The type gets emptyInit in place of a function that makes an engine object, since the
    // manager comes from GetInstance.
    defineType(g_appViewManager, "CAppViewManager", methods, emptyInit, true, true,
               "CAppViewManager.GetInstance()\n"
               "The native views of mobile platforms; there are none here");
}

}  // namespace engine::bindings
