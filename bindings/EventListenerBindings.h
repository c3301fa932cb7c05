#pragma once
// CEventListener (a listener of one of nine kinds with a script callback) and
// CEventListenerHotKey; the director's listener methods; the one start-up call that puts
// the input layer in place for scripts.
#include "bindings/BindingTypes.h"
#include "engine/base/Director.h"

namespace engine::bindings {

extern PyTypeObject CEventListenerType;
extern PyTypeObject CEventListenerHotKeyType;

void defineEventListenerTypes();

// The script-facing input layer: the types above and CTouch/CEventTouch take their places in
// C_object; listeners and components call scripts through the script host; the view's input
// reaches the director's dispatcher and touch-enabled nodes hand their touches to scripts.
void installInputBindings();

// CDisplayLinkDirector's methods "AddEventListenerWithFixPriority" ("Oi"),
// "AddEventListenerWithSceneGraphPriority" ("OO"), "RemoveEventListener" ("O") and
// "DispatchCustomEvent" ("sO").
PyObject* addEventListenerWithFixPriority(Director& director, PyObject* args, PyObject* kwargs);
PyObject* addEventListenerWithSceneGraphPriority(Director& director, PyObject* args, PyObject* kwargs);
PyObject* removeEventListener(Director& director, PyObject* args, PyObject* kwargs);
PyObject* dispatchCustomEvent(Director& director, PyObject* args, PyObject* kwargs);

}  // namespace engine::bindings
