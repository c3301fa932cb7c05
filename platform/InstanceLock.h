#pragma once
// The multi-instance test: an flock()ed lock file per name under $XDG_RUNTIME_DIR
// (or /tmp, with the user id in the file name), held until the process ends.
#include <string>
#include <string_view>

namespace engine::platform {

enum class InstanceLockResult { Acquired, HeldElsewhere, Failed };

// Takes the lock of that name and keeps it for the process's life. Another holder
// (another process, or an earlier call in this one) gives HeldElsewhere.
InstanceLockResult acquireInstanceLock(std::string_view name);

std::string instanceLockPath(std::string_view name);

}  // namespace engine::platform
