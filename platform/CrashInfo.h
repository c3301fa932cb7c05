#pragma once
// What the layers above put into a crash report. The crash handler may run on any
// thread, inside any lock, so every piece lives in a buffer allocated up front: setters
// copy into it (capped at its capacity) and the handler only reads. A piece may instead
// be a writer function, called inside the signal handler; it must be async-signal-safe.
#include <cstddef>
#include <string_view>

namespace engine::platform {

enum class CrashSlot {
    Renderer,              // the configuration's "gl.renderer"
    RenderThread,          // what the render thread executes (the command buffer's ExecCB trace)
    BatchedTriangles,      // the batch state while the renderer draws batched triangles
    NetData,               // the server command being handled (set through the helpers below)
    BuriedInfo,            // the director's crash-info entries, "key:value,\n" lines
    BuriedInfoThreadSafe,  // the director's locked crash-info entries
    PythonStack,           // normally a writer (the interpreter's traceback dump)
    Count
};

size_t crashSlotCapacity(CrashSlot slot);

// Copies text into the slot; text beyond the slot's capacity is dropped.
void setCrashText(CrashSlot slot, std::string_view text);
void clearCrashText(CrashSlot slot);

using CrashWriter = void (*)(int fd, void* context);
// A writer replaces the slot's text while it is set; pass nullptr to go back to text.
void setCrashWriter(CrashSlot slot, CrashWriter writer, void* context);

// The network client's piece: "App Crashed in Server Cmd:%d body:\n" and the body, or
// "App Crashed in Expand netdata:\n" and the data; bodies are capped.
inline constexpr size_t kCrashNetBodyCap = 4096;
void setCrashServerCommand(int commandId, std::string_view body);
void setCrashExpandNetData(std::string_view data);
void clearCrashNetData();

// Descriptors that receive a copy of the report (the engine log and the error log),
// written with plain write() so a crash on the log worker or inside the log's lock
// still finishes. At most kMaxCrashEchoFds.
inline constexpr int kMaxCrashEchoFds = 4;
bool addCrashEchoFd(int fd);
void removeCrashEchoFd(int fd);

// While set (the log's assert-happened flag), a crash writes no dump file; the report still
// goes to stderr and the echo descriptors.
void setCrashDumpFileSuppressed(bool suppressed);
bool isCrashDumpFileSuppressed();

// Records the calling thread as the game thread (its Python stack is the one reported).
void setCrashGameThread();
long crashGameThreadId();

}  // namespace engine::platform
