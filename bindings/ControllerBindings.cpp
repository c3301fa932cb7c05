/*
 * Gives scripts the CControllerManager type, through which they name a delegate for controller
 * events, start the keyboard controller and remap its keys. Only the delegate belongs to a manager
 * object; discovery and the key map go through static Controller calls, so their effect does not
 * depend on which manager was used.
 */
#include "bindings/ControllerBindings.h"

#include <map>

#include "bindings/BindingTypes.h"
#include "engine/window/Controller.h"
#include "script/ScriptControllerManager.h"

namespace engine::bindings {
namespace {

PyTypeObject g_controllerManager = blankTypeObject("CControllerManager", 0);

using C = Methods<ControllerManager, "ControllerManager">;

// The constructor takes no positional arguments: the empty format rejects them, the failure is
// reported under the type's name, and no manager is made.
ControllerManager* createManager(PyObject* args, PyObject*) {
    if (!PyArg_ParseTuple(args, "")) {
        reportParseFailure("ControllerManager");
        return nullptr;
    }
    return ControllerManager::create();
}

// Keys and values must be ints; anything else fails the call before the map changes.
PyObject* modifyKeyboardKeyCodeMap(ControllerManager&, PyObject* args, PyObject*) {
    PyObject* entries = nullptr;
    // O! with PyDict_Type turns away anything but a dict or a subclass of it with a TypeError,
    // which PyDict_Next below relies on.
    if (!PyArg_ParseTuple(args, "O!", &PyDict_Type, &entries)) return nullptr;
    // Entries collect in this local map first, so a bad one leaves the live map as it was: with
    // {1004: 32, "a": 33} the call fails at "a" and the pair for 1004 is dropped too.
    std::map<int, int> map;
    Py_ssize_t position = 0;
    PyObject *key = nullptr, *value = nullptr;
    // key and value are borrowed from the dict and need no release. The position belongs to
    // PyDict_Next and must start at 0, and the dict must not change size during the walk.
    while (PyDict_Next(entries, &position, &key, &value)) {
        if (!PyLong_Check(key) || !PyLong_Check(value)) {
            PyErr_SetString(PyExc_TypeError, "ModifyKeyboardKeyCodeMap: keys and key codes must be ints");
            return nullptr;
        }
        const int controllerKey = PyLong_AsLong(key);
        const int keyboardKey = PyLong_AsLong(value);
        // PyLong_AsLong returns -1 on overflow, but -1 is also a valid value, so only the error
        // flag tells them apart. A single check after both conversions is enough because the flag
        // stays set: a key of 1 << 70 is still caught here.
        if (PyErr_Occurred()) return nullptr;
        map[controllerKey] = keyboardKey;
    }
    Controller::modifyKeyboardKeyCodeMap(map);
    Py_RETURN_NONE;
}

}  // namespace

void defineControllerManagerType() {
    // SetDelegate turns None into a null pointer, so None clears the delegate and is not itself
    // kept as one.
    PyMethodDef* methods = buildTable(
        {
            C::def<"SetDelegate",
                   [](ControllerManager& m, PyObject* delegate) { m.setDelegate(delegate == Py_None ? nullptr : delegate); }>(
                       {"delegate",
                        "Sets the object told when a controller connects, and of its keys and axes (None: nobody), "
                        "held weakly (keep it, or it is never called): its OnConnectController(id, name), "
                        "OnDisconnectController(id, name), OnButtonDown(id, name, key), OnButtonUp(id, name, key) and "
                        "OnAxisEvent(id, name, axis, value) are called, a method it lacks objecting to nothing; the "
                        "keyboard controller is id 0, 'win32_keyboard', its axes 1000 to 1003 (A and D, W and S, the "
                        "Left and Right and the Up and Down arrows, value -1.0, 1.0 and 0.0 on release) and its "
                        "buttons 1004 to 1023 (J, K, L ... Space 1021, Escape 1023)"}),
            C::def<"StartDiscoveryController", [](ControllerManager&) { Controller::startDiscoveryController(); }>(
                {nullptr, "Makes the keyboard controller and reports it connected"}),
            C::raw<"ModifyKeyboardKeyCodeMap", modifyKeyboardKeyCodeMap>(
                {"keyMap: dict -> None",
                 "Maps controller keys to keyboard key codes ({controllerKey: keyCode}, both ints), changing only "
                 "those entries of the keyboard controller's map, before or after it is made; a key code two "
                 "controller keys share drives the lower one"}),
        },
        {baseSet()});
    defineType(g_controllerManager, "CControllerManager", methods, initWith<createManager>, false, true,
               "CControllerManager()\n"
               "Reports game controllers (the keyboard acts as one) to its delegate");
}

}  // namespace engine::bindings
