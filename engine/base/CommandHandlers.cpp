/*
 * Keeps the id-indexed handler table and the list of installers that refill it. A mutex guards the
 * list, while the table has no lock and relies on staying with the render thread. Later stores
 * replace earlier ones, so an installer can override a core handler or one from an installer added
 * before it.
 */
#include "engine/base/CommandHandlers.h"

#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

namespace engine {

CommandHandler s_commandHandlers[kCommandHandlerCount] = {};

namespace {

struct InstallerList {
    std::mutex mutex;
    std::vector<CommandHandlerInstaller> installers;
};

InstallerList& installerList() {
    // Built on first use, so installers may be added even during static initialisation.
    static InstallerList list;
    return list;
}

}  // namespace

void addCommandHandlerInstaller(CommandHandlerInstaller installer) {
    auto& list = installerList();
    std::lock_guard lock(list.mutex);
    list.installers.push_back(installer);
}

void installCommandHandlersOnce(CommandHandlerInstaller installer) {
    auto& list = installerList();
    {
        std::lock_guard lock(list.mutex);
        if (std::find(list.installers.begin(), list.installers.end(), installer) != list.installers.end()) return;
        list.installers.push_back(installer);
    }
    ThreadTaskManager::getInstance()->postRenderTask(installer);
}

void registerCommandHandlers() {
    std::fill(std::begin(s_commandHandlers), std::end(s_commandHandlers), nullptr);
    installCoreCommandHandlers();
    auto& list = installerList();
    // Installers run from a copy, with the mutex released: one that adds another installer would
    // otherwise lock it twice.
    std::vector<CommandHandlerInstaller> installers;
    {
        std::lock_guard lock(list.mutex);
        installers = list.installers;
    }
    for (auto install : installers) install();
}

bool installCommandHandler(uint32_t id, CommandHandler handler) {
    if (id >= kCommandHandlerCount) {
        logError("command handler for id %u refused: ids run from 0 to %u", id, kCommandHandlerCount - 1);
        return false;
    }
    s_commandHandlers[id] = handler;
    return true;
}

}  // namespace engine
