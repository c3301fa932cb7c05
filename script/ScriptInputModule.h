#pragma once
// The scripts' side of native keyboard input: the key queue delivered to interface.CharInput,
// the frame run that delivers it first, and the module C_win32 (text services).
#include "script/PythonApi.h"

namespace engine::Python {

// Delivers the view's key queue to interface.CharInput "(i)" (results ignored).
void flushKeyInputToScripts();
// Flushes the queue, then calls the frame callable with "(d)" (dt) and answers its "i"
// result; None, another type or an error (printed) answer 0.
int runScriptLoop(PyObject* frameCallable, double dt);

// C_win32: EnableEditTSF(enable, callable).
PyObject* PyInit_C_win32();
// The candidate callable EnableEditTSF keeps (null when none); dropped by the purge.
class CallableObject;
CallableObject* getCandidateCallable();
void clearCandidateCallable();

}  // namespace engine::Python
