/*
 * Defines the Python type CWndInputManager, whose methods work on the one WndInputManager.
 * getInstance wraps that object; the two functions for the input switch unwrap self and deal with
 * a null object themselves, while W::def makes the other methods from lambdas or a member pointer.
 * defineWndInputManagerType gathers them in one table and fills the type object with it.
 */
#include "bindings/WndInputBindings.h"

#include "bindings/BindingTypes.h"
#include "engine/window/ImeInput.h"

namespace engine::bindings {
namespace {

// Blank until defineType fills it in; getInstance needs its address earlier, to name the type of
// the wrapper.
PyTypeObject g_wndInputManager = blankTypeObject("CWndInputManager", 0);

using W = Methods<WndInputManager, "WndInputManager">;

PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    return toPython(found(WndInputManager::getInstance(), &g_wndInputManager));
}

// The switch is read by the frame loop on every frame: a dead wrapper answers None quietly.
PyObject* setIsOpenWndInput(PyObject* self, PyObject* args) {
    unsigned char open = 0;
    // The B format keeps the low 8 bits without a range check: True gives 1 and opens the switch,
    // 256 gives 0 and closes it.
    if (!PyArg_ParseTuple(args, "B", &open)) return nullptr;
    if (auto* manager = engineObject<WndInputManager>(self)) manager->setIsOpenWndInput(open != 0);
    Py_RETURN_NONE;
}

PyObject* getIsOpenWndInput(PyObject* self, PyObject*) {
    auto* manager = engineObject<WndInputManager>(self);
    // None instead of 0, so a script can tell a dead wrapper from a closed switch.
    if (!manager) Py_RETURN_NONE;
    return PyLong_FromLong(manager->getIsOpenWndInput() ? 1 : 0);
}

}  // namespace

void defineWndInputManagerType() {
    PyMethodDef* methods = buildTable(
        {
            W::statik<"GetInstance", getInstance>({"-> CWndInputManager", "The one window input manager"}),
            {"SetIsOpenWndInput", setIsOpenWndInput, METH_VARARGS,
             "SetIsOpenWndInput(open: bool) -> None\nWhether the window's keyboard and text input reach the scripts: once a frame, before main.Loop, the engine calls interface.CharInput(code) (the module interface of Data/) for each key pressed (its negated virtual key: A -65) and each character typed (its code: a 97); without that module each call logs 'Can't load interface'"},
            {"GetIsOpenWndInput", getIsOpenWndInput, METH_NOARGS,
             "GetIsOpenWndInput() -> int\n1 when the window's input reaches the scripts, else 0"},
            W::def<"IsKeyDown", [](WndInputManager& m, int virtualKey) { return m.isKeyDown(virtualKey); }>(
                {"virtualKey",
                 "Whether the key (a Windows virtual key code) is held down; Caps Lock: whether it is toggled on"}),
            W::def<"EnableEditIME", [](WndInputManager&, int flag) { enableIME(flag != 0); }>(
                {"flag",
                 "Does nothing on this platform but say so: the system input method cannot be switched; what it types reaches attached text fields and interface.CharInput all the same"}),
            W::def<"SetIMEPos", &WndInputManager::setIMEPos>(
                {"x, y",
                 "Does nothing on this platform (the text input window cannot be placed)"}),
        },
        {baseSet()});
    defineType(g_wndInputManager, "CWndInputManager", methods, emptyInit, false, true,
               "CWndInputManager.GetInstance()\nThe one window input manager");
}

}  // namespace engine::bindings
