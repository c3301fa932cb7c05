#pragma once
// CTouch (one touch point) and CEventTouch (the wrapper every engine event is handed to
// scripts in), and the delivery of a touch-enabled node's touches to its wrapper: one touch at a
// time ("OnTouchBegan" claims with a true result, then "OnTouchMoved", "OnTouchEnded",
// "OnTouchCancelled", each "(OO)" touch and event) or all touches at once ("OnTouchesBegan"
// ... with a tuple of touches and the event).
#include "bindings/BindingTypes.h"
#include "engine/2d/Node.h"
#include "engine/window/InputEvents.h"
#include "engine/window/Touch.h"

namespace engine::bindings {

extern PyTypeObject CTouchType;
extern PyTypeObject CEventTouchType;

void defineTouchTypes();

// The touch of a live CTouch wrapper, null for anything else.
Touch* touchArgument(PyObject* object);
// New references by the return rule (entrusted new wrappers).
PyObject* wrapTouch(Touch* touch);
PyObject* wrapEvent(Event* event);

// Nodes made from now on hand their touches to their wrappers.
void installNodeTouchDelivery();

}  // namespace engine::bindings
