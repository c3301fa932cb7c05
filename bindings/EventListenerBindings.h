#pragma once
// CEventListener (a listener of one of nine kinds with a script callback) and
// CEventListenerHotKey; the one start-up call that puts the input layer in place for scripts.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

extern PyTypeObject CEventListenerType;
extern PyTypeObject CEventListenerHotKeyType;

void defineEventListenerTypes();

// The script-facing input layer: the types above and CTouch/CEventTouch take their places in
// C_object; listeners and components call scripts through the script host; the view's input
// reaches the director's dispatcher and touch-enabled nodes hand their touches to scripts.
void installInputBindings();

}  // namespace engine::bindings
