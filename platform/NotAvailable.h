#pragma once
// Facilities this platform does not have: one line "<facility> is not available on
// this platform" per facility, through the sink the engine's log installs (stderr
// until then). The caller then answers the facility's failure value.
#include <string_view>

namespace engine::platform {

using NotAvailableSink = void (*)(const char* line);
void setNotAvailableSink(NotAvailableSink sink);

// Reports the facility (once per facility name) and returns false.
bool reportNotAvailable(std::string_view facility);

}  // namespace engine::platform
