/*
 * Hooks the file layer's clean-up into the director's purge as three numbered steps, of which only
 * the destruction of the file utilities depends on the full flag.
 */
#include "files/FilesPurge.h"

#include "engine/base/DirectorPurgeSteps.h"
#include "files/FileUtils.h"
#include "files/pack/PackManager.h"

namespace engine {

void registerFilesPurgeSteps() {
    addDirectorPurgeStep(4, "file utilities' main-thread functions", [](bool) {
        if (FileUtils* utils = FileUtils::getInstance()) utils->runAllMainThreadFunctions();
    });
    addDirectorPurgeStep(15, "file utilities", [](bool full) {
        if (full) FileUtils::destroyInstance();
    });
    addDirectorPurgeStep(17, "packs", [](bool) { CCf_UnloadPackages(); });
}

}  // namespace engine
