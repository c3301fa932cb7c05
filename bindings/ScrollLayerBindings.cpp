/*
 * Gives scripts CScrollLayer, a layer of pages, by translating their lists, nodes and callables
 * into what ScrollLayer takes. Pages arrive through pagesOf and initWithLayers, or singly through
 * withPage and insertLayerAtIndex. Scroll callbacks travel the other way: setCallback checks the
 * callable, scriptCallback wraps it in a function the layer stores, and that function takes the
 * interpreter lock when it is called. A wrong number of arguments raises, whereas an unsuitable
 * page or callback is answered with False, nothing or a log line.
 */
#include "bindings/ScrollLayerBindings.h"

#include <memory>

#include "bindings/HeldTarget.h"
#include "bindings/NodeBindings.h"
#include "engine/base/Log.h"
#include "script/PyRef.h"
#include "script/PythonError.h"
#include "widgets/ScrollLayer.h"

namespace engine::bindings {
namespace {

using Python::PyRef;

// Blank until defineScrollLayerType fills it. It has static storage because Python goes on
// pointing at a type while objects of it exist.
PyTypeObject g_scrollLayer = blankTypeObject("CScrollLayer", 0);

using L = Methods<ScrollLayer, "ScrollLayer">;

int initScrollLayer(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    // The layer starts without pages from the constructor; a script supplies them afterwards,
    // usually through InitWithLayers.
    return linkCreated(self, ScrollLayer::create());
}

// The pages of a list: every element a live node wrapper, else nothing.
bool pagesOf(PyObject* list, std::vector<Node*>& pages) {
    // Only a list or a subclass of it passes; a tuple of pages is refused. An empty list is
    // accepted and yields no pages.
    if (!PyList_Check(list)) return false;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
        Node* page = engineObject<Node>(PyList_GET_ITEM(list, i));
        // Stops at the first unsuitable element, leaving the earlier ones in the vector: [a, None,
        // b] ends with only a collected. The caller must therefore ignore pages when the result is
        // false.
        if (!page) return false;
        // A plain pointer without a reference of its own, so the vector is meant for immediate use
        // and not for keeping.
        pages.push_back(page);
    }
    return true;
}

PyObject* initWithLayers(ScrollLayer& layer, PyObject* list, int widthOffset, bool vertical) {
    std::vector<Node*> pages;
    // A bad list is reported as False, the same way as a refusal by the layer, and the layer is
    // left untouched. Scripts have to look at the result, as no exception is raised.
    if (!pagesOf(list, pages)) return toPython(false);
    return toPython(layer.initWithLayers(pages, widthOffset, vertical));
}

PyObject* initHorizontal(ScrollLayer& layer, PyObject* args, PyObject*) {
    PyObject* list = nullptr;
    int offset = 0;
    // Both arguments are required. An offset that does not fit a C int raises OverflowError here,
    // before the list is looked at.
    if (!PyArg_ParseTuple(args, "Oi", &list, &offset)) return nullptr;
    return initWithLayers(layer, list, offset, false);
}

PyObject* initOriented(ScrollLayer& layer, PyObject* args, PyObject*) {
    PyObject* list = nullptr;
    int offset = 0;
    // Filled by the format code B, which takes an int, including True and False, and keeps the low
    // eight bits. So True gives 1 and a vertical layout, while 256 gives 0 and a horizontal one.
    unsigned char vertical = 0;
    if (!PyArg_ParseTuple(args, "OiB", &list, &offset, &vertical)) return nullptr;
    return initWithLayers(layer, list, offset, vertical != 0);
}

// One page argument; None or an unlinked wrapper does nothing.
template <void (ScrollLayer::*Call)(Node*)>
PyObject* withPage(ScrollLayer& layer, PyObject* args, PyObject*) {
    // The layer method is a template argument, so AddLayer and RemoveLayer share this body with
    // one instance each. The format O accepts whatever object is passed; engineObject is what
    // decides whether a page stands behind it.
    PyObject* page = nullptr;
    if (!PyArg_ParseTuple(args, "O", &page)) return nullptr;
    if (Node* node = engineObject<Node>(page)) (layer.*Call)(node);
    Py_RETURN_NONE;
}

PyObject* insertLayerAtIndex(ScrollLayer& layer, PyObject* args, PyObject*) {
    PyObject* page = nullptr;
    int index = 0;
    if (!PyArg_ParseTuple(args, "Oi", &page, &index)) return nullptr;
    // The index goes to the layer as given, with no range check on this side. As in withPage, an
    // object without a node behind it is skipped silently.
    if (Node* node = engineObject<Node>(page)) layer.insertLayerAtIndex(node, index);
    Py_RETURN_NONE;
}

PyObject* getLayer(ScrollLayer& layer, PyObject* args, PyObject*) {
    int index = 0;
    if (!PyArg_ParseTuple(args, "i", &index)) return nullptr;
    Node* page = layer.getLayer(index);
    // The layer decides which indices are valid; a null page becomes None instead of an exception.
    if (!page) Py_RETURN_NONE;
    return toPython(found(page, &CNodeType));
}

// A callable (a bound method held weakly by its instance and name), called with no arguments;
// its errors are printed and otherwise ignored.
ScrollLayer::Callback scriptCallback(PyObject* callable) {
    // Shared because the returned function may be copied: the copies use one target, which is
    // freed with the last of them, for example after the script sets another callback.
    auto target = std::make_shared<HeldTarget>(callable);
    return [target] {
        // The layer may call this while the engine does not hold the interpreter lock. Ensure also
        // works when the lock is already held, as long as each call is matched by the release
        // below.
        PyGILState_STATE state = PyGILState_Ensure();
        // Empty once a weakly held instance is gone, in which case the scroll simply goes on
        // without a call. The references made in this block end with it, before the lock is given
        // up, since dropping them needs the lock.
        if (PyRef function = target->callable()) {
            PyRef result = PyRef::steal(PyObject_CallNoArgs(function.get()));
            // Printing also clears the exception, so none is left pending for later Python calls
            // made by the engine.
            Debug::printPythonError();
        }
        PyGILState_Release(state);
    };
}

template <void (ScrollLayer::*Set)(ScrollLayer::Callback), Text Refusal>
PyObject* setCallback(ScrollLayer& layer, PyObject* args, PyObject*) {
    // Set picks the start or the end callback at compile time, and Refusal is the matching log
    // text, so one body serves both entries.
    PyObject* callable = nullptr;
    if (!PyArg_ParseTuple(args, "O", &callable)) return nullptr;
    // None is refused as well, so a script cannot remove a callback this way; it can only replace
    // it with another callable.
    if (callable == Py_None || !PyCallable_Check(callable)) {
        logError("%s", Refusal.value);  // the old callback stays
        Py_RETURN_NONE;
    }
    (layer.*Set)(scriptCallback(callable));
    Py_RETURN_NONE;
}

}  // namespace

void defineScrollLayerType() {
    // The def entries take typed lambdas, while the raw ones receive the argument tuple and parse
    // it themselves. The node set is joined in, so a CScrollLayer also has the general node
    // methods. SetScrollPosition sets the layer's node position, but GetPos reads getOrigin, so
    // the two are not a matching pair.
    PyMethodDef* table = buildTable(
        {
            L::raw<"InitWithLayers", initHorizontal>(
                {"pages: list, widthOffset: int -> bool",
                 "Pages side by side, each widthOffset narrower than the window"}),
            L::raw<"InitWithLayersAndOrient", initOriented>(
                {"pages: list, widthOffset: int, vertical: bool -> bool",
                 "Pages side by side or one above the other"}),
            L::raw<"AddLayer", withPage<&ScrollLayer::addLayer>>({"page: CNode -> None", "Adds a page at the end"}),
            L::raw<"InsertLayerAtIndex", insertLayerAtIndex>(
                {"page: CNode, index: int -> None",
                 "Adds a page at the index"}),
            L::raw<"RemoveLayer", withPage<&ScrollLayer::removeLayer>>({"page: CNode -> None", "Removes a page"}),
            L::def<"RemoveLayerAtIndex", [](ScrollLayer& l, int index) { l.removeLayerAtIndex(index); }>(
                {"index",
                 "Removes the page at the index"}),
            L::def<"RemoveAllLayers", [](ScrollLayer& l) { l.removeAllLayers(); }, "removeAllLayers">(
                {nullptr,
                 "Removes every page"}),
            L::def<"SetCurrentLayer", [](ScrollLayer& l, int index, bool callbacks) { l.setCurrentLayer(index, callbacks); }>(
                {"index, callbacks",
                 "Scrolls to the page at index counted from 0 (SetCurrentLayer(1, ...) shows the second page, "
                 "which GetCurrentLayer then answers as 2), calling the scroll callbacks when callbacks is True; "
                 "an index outside the pages does nothing"}),
            L::def<"SetShowPagesIndicator", [](ScrollLayer& l, bool show) { l.setShowPagesIndicator(show); }>(
                {"show",
                 "Shows the page dots"}),
            L::def<"SetCustomizedPagesIndicator",
                   [](ScrollLayer& l, const char* active, const char* inactive) {
                       // Both parameters have the same type, so exchanging them would still
                       // compile and would swap the images of the current and the other dots.
                       l.setCustomizedPagesIndicator(active, inactive);
                   },
                   "SetShowPagesIndicator">({"activeImage, inactiveImage", "Draws the page dots with these images"}),
            L::def<"SetPagesIndicatorPosition",
                   [](ScrollLayer& l, float x, float y, float spacing) { l.setPagesIndicatorPosition(x, y, spacing); }>(
                       {"x, y, spacing",
                        "Places the page dots in a row centred on (x * width, y * height) of the page, x and y "
                        "being fractions of the layer's size (0.5, 0.125 at first: its middle, near its bottom) "
                        "from its lower-left corner, spacing points apart (16 at first)"}),
            L::def<"SetMinimumTouchLengthToSlide", [](ScrollLayer& l, int length) { l.setMinimumTouchLengthToSlide(length); }>(
                {"points",
                 "How far a touch moves before the pages follow it"}),
            L::def<"SetMinimumTouchLengthToChangePage",
                   [](ScrollLayer& l, int length) { l.setMinimumTouchLengthToChangePage(length); }>(
                       {"points",
                        "How far a drag goes before it turns the page"}),
            L::raw<"GetLayer", getLayer>({"index: int -> engine object or None", "The page at the index"}),
            L::def<"GetTotalLayer", [](ScrollLayer& l) { return l.getTotalLayer(); }, "getTotalLayer">(
                {nullptr,
                 "The number of pages"}),
            L::def<"GetCurrentLayer", [](ScrollLayer& l) { return l.getCurrentPage(); }, "getCurrentLayer">(
                {nullptr,
                 "The page shown, counted from 1 (SetCurrentLayer counts from 0); 1 before InitWithLayers"}),
            L::def<"SetIsAction", [](ScrollLayer& l, bool on) { l.setIsAction(on); }>(
                {"animated",
                 "Whether turning a page slides"}),
            L::def<"GetIsAction", [](ScrollLayer& l) { return l.getIsAction(); }, "getIsAction">(
                {nullptr,
                 "Whether turning a page slides"}),
            L::def<"SetScrollSize", [](ScrollLayer& l, float w, float h) { l.setScrollSize(Size(w, h)); }>(
                {"width, height",
                 "Sets the size of a page"}),
            L::def<"SetScrollPosition", [](ScrollLayer& l, float x, float y) { l.setPosition(x, y); }>(
                {"x, y",
                 "Places the layer's lower-left corner, where the page shown stands, at (x, y) of its parent"}),
            L::def<"GetPos", [](ScrollLayer& l) { return l.getOrigin(); }, "getPosition">(
                {nullptr,
                 "(0.0, 0.0), the point the page dots are placed from, whatever SetScrollPosition or SetPos gave: "
                 "not the layer's position"}),
            L::raw<"SetScrollStartCallback",
                   setCallback<&ScrollLayer::setScrollStartCallback, "Can't call SetScrollStartCallback!!">>(
                       {"callback: object -> None",
                        "Calls callback() when a scroll starts"}),
            L::raw<"SetScrollEndCallback",
                   setCallback<&ScrollLayer::setScrollEndCallback, "Can't call SetScrollEndCallback!!">>(
                       {"callback: object -> None",
                        "Calls callback() when a scroll ends"}),
            L::def<"SetTouchArea",
                   [](ScrollLayer& l, float x, float y, float w, float h) { l.setTouchArea(Rect(x, y, w, h)); }>(
                       {"x, y, width, height",
                        "The rectangle, in the layer's own points from its lower-left corner, where a touch "
                        "starts a drag that the pages follow. Without one, the pages follow only the touches a "
                        "script subclass's OnTouchBegan(touch, event) answers True for, so a plain CScrollLayer "
                        "takes no drag until this is set; with one, a touch the subclass claims is the script's "
                        "and drags nothing"}),
        },
        {nodeSet()});
    defineType(g_scrollLayer, "CScrollLayer", table, initScrollLayer, false, true,
               "CScrollLayer()\n"
               "Pages side by side (or one above the other) showing one at a time, clipped to its content size: "
               "SetContentSize gives the page size, InitWithLayers the pages, SetTouchArea where a drag starts; a "
               "drag past 100 points turns to the next or previous page");
}

}  // namespace engine::bindings
