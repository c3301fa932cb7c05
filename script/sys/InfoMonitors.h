#pragma once
// The periodic machine figures the scripts watch: every `interval` frames one sample is
// taken on a worker and handed to the script's callback on the game thread; at most one
// sample of a monitor is in flight.
//   Memory: (total MB, available MB, process working set MB, memory load %), delivered
//           unless all four are 0.
//   Process: (process CPU %, system CPU %), delivered when both are above 0.
//   Io: six per-second rates (read, write and other operations; bytes read, written and
//       other) of the whole system, and to the second callback the same of this process,
//       delivered when a system rate is not 0 (so never for the first sample).
// Game thread.
#include "script/PythonApi.h"

namespace engine::Python::sys {

enum class InfoMonitor { Memory, Process, Io };

// Replaces the monitor's callbacks and interval (0 stops sampling); the first sample is
// taken on the next frame. False when there is no director to count frames.
bool startInfoMonitor(InfoMonitor monitor, PyObject* callback, int interval, PyObject* secondCallback = nullptr);
void stopInfoMonitors();

}  // namespace engine::Python::sys
