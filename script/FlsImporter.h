#pragma once
// Importing script modules and packages from FLS archives on sys.path: an importlib path hook
// for entries that are FLS files (or folders inside one, for packages).

namespace engine::Python {

// Installs the hook in front of sys.path_hooks; the lock is held. False with the error printed.
bool installFlsImporter();

}  // namespace engine::Python
