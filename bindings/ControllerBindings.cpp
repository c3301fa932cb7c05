#include "bindings/ControllerBindings.h"

#include <map>

#include "bindings/BindingTypes.h"
#include "engine/window/Controller.h"
#include "script/ScriptControllerManager.h"

namespace engine::bindings {
namespace {

PyTypeObject g_controllerManager = blankTypeObject("CControllerManager", 0);

using C = Methods<ControllerManager, "ControllerManager">;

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
    if (!PyArg_ParseTuple(args, "O!", &PyDict_Type, &entries)) return nullptr;
    std::map<int, int> map;
    Py_ssize_t position = 0;
    PyObject *key = nullptr, *value = nullptr;
    while (PyDict_Next(entries, &position, &key, &value)) {
        if (!PyLong_Check(key) || !PyLong_Check(value)) {
            PyErr_SetString(PyExc_TypeError, "ModifyKeyboardKeyCodeMap: keys and key codes must be ints");
            return nullptr;
        }
        const int controllerKey = PyLong_AsLong(key);
        const int keyboardKey = PyLong_AsLong(value);
        if (PyErr_Occurred()) return nullptr;
        map[controllerKey] = keyboardKey;
    }
    Controller::modifyKeyboardKeyCodeMap(map);
    Py_RETURN_NONE;
}

}  // namespace

void defineControllerManagerType() {
    PyMethodDef* methods = buildTable(
        {
            C::def<"SetDelegate",
                   [](ControllerManager& m, PyObject* delegate) { m.setDelegate(delegate == Py_None ? nullptr : delegate); }>(
                       {"delegate",
                        "Sets the object told when a controller connects, and of its keys and axes (None: nobody)"}),
            C::def<"StartDiscoveryController", [](ControllerManager&) { Controller::startDiscoveryController(); }>(
                {nullptr, "Makes the keyboard controller and reports it connected"}),
            C::raw<"ModifyKeyboardKeyCodeMap", modifyKeyboardKeyCodeMap>(
                {"keyMap: dict -> None",
                 "Maps controller keys to keyboard key codes ({controllerKey: keyCode}, both ints)"}),
        },
        {baseSet()});
    defineType(g_controllerManager, "CControllerManager", methods, initWith<createManager>, false, true,
               "CControllerManager()\n"
               "Reports game controllers (the keyboard acts as one) to its delegate");
}

}  // namespace engine::bindings
