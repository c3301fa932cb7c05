#pragma once
// CTouch (one touch point) and CEventTouch (the wrapper every engine event is handed to
// scripts in), and the delivery of touches to nodes whose touch is enabled: one touch at a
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

// A node's touch switches: enabled (off by default), mode (1 one touch at a time, the
// default; any other value all at once) and swallowing (on by default). The node's listener
// is made again when a switch changes while touch is enabled.
void setNodeTouchEnabled(Node& node, bool enabled);
bool isNodeTouchEnabled(Node& node);
void setNodeTouchMode(Node& node, int mode);
int getNodeTouchMode(Node& node);
void setNodeSwallowsTouches(Node& node, bool swallow);
bool isNodeSwallowsTouches(Node& node);

}  // namespace engine::bindings
