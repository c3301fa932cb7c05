#pragma once
// The current Python stack as text, for log lines and C_debug.GetCurPyStack.
#include <string>

namespace engine::Python {

// "Recent Traceback:" followed by traceback.format_stack()'s entries, '\' turned into '/' in
// their file paths and the source lines as written (none when no script runs); the failure texts when the stack cannot be read. A pending
// exception is kept.
std::string GetCurStackTrace();

}  // namespace engine::Python
