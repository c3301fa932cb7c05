#pragma once
// The render thread's table of command handlers, one slot per command id. A handler reads
// its record and returns the record's size in bytes (data reserved behind it included),
// which is how the executor finds the next record.
//
// The table is built on the render thread by registerCommandHandlers: emptied, the core
// handlers stored, then every installer added by the subsystems (in the order added), so a
// subsystem that is not built simply leaves its slots empty. Further ids are installed at run
// time by registration records (id 0, see CommandHandlersCore.h).
#include <cstdint>

namespace engine {

using CommandHandler = uint32_t (*)(const uint8_t* record);
using CommandHandlerInstaller = void (*)();

constexpr uint32_t kCommandHandlerCount = 1024;

// Any thread, before the render thread starts: adds an installer run by registerCommandHandlers.
void addCommandHandlerInstaller(CommandHandlerInstaller installer);
// Game thread: the installer runs on the running render thread ahead of this frame's records
// and on any render thread started later; a second call with the same installer does nothing.
void installCommandHandlersOnce(CommandHandlerInstaller installer);
// Render thread.
void registerCommandHandlers();
// Render thread. False (and an error line) for an id outside the table.
bool installCommandHandler(uint32_t id, CommandHandler handler);

// The table itself: render thread only, written through the functions above.
extern CommandHandler s_commandHandlers[kCommandHandlerCount];

// Render thread. Null for an id outside the table or without a handler.
inline CommandHandler findCommandHandler(uint32_t id) {
    return id < kCommandHandlerCount ? s_commandHandlers[id] : nullptr;
}

}  // namespace engine
