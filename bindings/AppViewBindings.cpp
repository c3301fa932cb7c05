#include "bindings/AppViewBindings.h"

#include <string>
#include <vector>

#include "bindings/BindingTypes.h"
#include "engine/window/ImeInput.h"

namespace engine::bindings {
namespace {

PyTypeObject g_appViewManager = blankTypeObject("CAppViewManager", 0);

using A = Methods<AppViewManager, "AppViewManager">;

// Parses and drops the arguments of Format. Names are the keywords of the trailing arguments
// (comma-separated); the leading ones are positional only. Each converter writes at the start of
// its slot, so one slot type holds any of them.
template <Text Format, Text Names>
PyObject* stub(AppViewManager&, PyObject* args, PyObject* kwargs) {
    static const std::vector<std::string> keywordTexts = [] {
        std::vector<std::string> names;
        std::string list = Names.value;
        for (std::size_t start = 0; !list.empty() && start <= list.size();) {
            const std::size_t comma = std::min(list.find(',', start), list.size());
            names.push_back(list.substr(start, comma - start));
            start = comma + 1;
        }
        std::size_t count = 0;
        for (const char* f = Format.value; *f; ++f) count += *f != '|';
        names.insert(names.begin(), count - names.size(), std::string());
        return names;
    }();
    static const std::vector<char*> keywords = [] {
        std::vector<char*> list;
        for (const std::string& name : keywordTexts) list.push_back(const_cast<char*>(name.c_str()));
        list.push_back(nullptr);
        return list;
    }();
    union Slot {
        double d;
        void* p;
    } s[8] = {};
    PyObject* empty = args ? nullptr : PyTuple_New(0);
    const bool ok = PyArg_ParseTupleAndKeywords(args ? args : empty, kwargs, Format.value,
                                                const_cast<char**>(keywords.data()), &s[0], &s[1], &s[2], &s[3], &s[4],
                                                &s[5], &s[6], &s[7]) != 0;
    Py_XDECREF(empty);
    if (!ok) return nullptr;
    Py_RETURN_NONE;
}

constexpr Text kLayout = "originX,originY,designWidth,designHeight";

template <Text Name, Text Format, Text Names = "", Text Label = Name>
PyMethodDef stubEntry() {
    return A::raw<Name, stub<Format, Names>, Label>();
}

PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    return toPython(found(AppViewManager::getInstance(), &g_appViewManager));
}

PyObject* convertPointToCoordinate(AppViewManager& manager, PyObject* args, PyObject*) {
    float x = 0, y = 0;
    if (!PyArg_ParseTuple(args, "ff", &x, &y)) return nullptr;
    const auto point = manager.convertPointToCoordinate(x, y);
    return Py_BuildValue("(ff)", point[0], point[1]);
}

PyObject* getUserLocation(AppViewManager& manager, PyObject* args, PyObject*) {
    if (!PyArg_ParseTuple(args, "")) return nullptr;
    const auto location = manager.getUserLocation();
    return Py_BuildValue("(ff)", location[0], location[1]);
}

}  // namespace

void defineAppViewManagerType() {
    PyMethodDef* methods = buildTable(
        {
            A::statik<"GetInstance", getInstance>(),
            stubEntry<"Destroy", "">(),
            stubEntry<"OpenMap", "|ffffs", "originX,originY,designWidth,designHeight,mapFilePath">(),
            stubEntry<"ResetMapFrame", "ffff">(),
            stubEntry<"OpenVideoView", "">(),
            stubEntry<"CloseMap", "">(),
            stubEntry<"CloseVideo", "">(),
            stubEntry<"AddAnnotation", "iffss">(),
            stubEntry<"AddAnnotationWithRenderTexture", "iffsO">(),
            stubEntry<"RemoveAnnotation", "i", "", "RemoveAnnotationBySlot">(),
            stubEntry<"RemoveAnnotations", "">(),
            stubEntry<"AddImage", "is|ffff", kLayout>(),
            stubEntry<"RemoveImage", "i">(),
            stubEntry<"AddDialog", "s|ffff", kLayout>(),
            stubEntry<"AddDialogWithRenderTexture", "O|ffff", kLayout>(),
            stubEntry<"RemoveDialog", "">(),
            stubEntry<"AddBtn", "is|ffff", kLayout>(),
            stubEntry<"AddBtnWithRenderTexture", "iO|ffff", kLayout>(),
            stubEntry<"AddBtnToDialog", "is|ffff", kLayout>(),
            stubEntry<"AddBtnToDialogWithRenderTexture", "iO|ffff", kLayout>(),
            stubEntry<"RemoveBtn", "i">(),
            stubEntry<"SetMapViewCallback", "O">(),
            stubEntry<"SetButtonCallback", "O">(),
            A::raw<"ConvertPointToCoordinate", convertPointToCoordinate>(),
            stubEntry<"AddUILayout", "|s", "bgImgPath">(),
            stubEntry<"RemoveUILayout", "">(),
            A::raw<"GetUserLocation", getUserLocation>(),
            stubEntry<"GetUserLocationInfo", "O">(),
            A::def<"GetScalePerPixel", [](AppViewManager&) { return 0.0f; }>(),
            stubEntry<"BackToUserLocation", "">(),
            stubEntry<"SetShowMyLocation", "B">(),
            stubEntry<"SetShowCompassControl", "B">(),
            stubEntry<"SetShowScaleControl", "B">(),
            stubEntry<"SetShowMyLocationControlButton", "B">(),
            stubEntry<"SetShowMapView", "B">(),
            stubEntry<"SetZoomGesturesEnabled", "B">(),
            stubEntry<"SetScrollGesturesEnabled", "B">(),
            stubEntry<"SetRotateGesturesEnabled", "B">(),
            stubEntry<"SetTiltGesturesEnabled", "B">(),
            stubEntry<"SetShowZoomControl", "B|i", "pos">(),
            stubEntry<"SetLogoPos", "i">(),
            stubEntry<"SetZoomLevel", "i">(),
            stubEntry<"SetCenterCoordinate", "ff">(),
            stubEntry<"SetMinAndMaxZoomLevel", "ff">(),
        },
        {baseSet()});
    defineType(g_appViewManager, "CAppViewManager", methods, emptyInit, true);
}

}  // namespace engine::bindings
