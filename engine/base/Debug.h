#pragma once
// Error output shared by engine::logError and the scripts: stderr and the engine log, the
// error-log file the scripts choose, and the scripts' error callback (called on the game
// thread only).
// The script host fills in the error-log encoder (its cipher of the lines) and the callback.
#include <functional>
#include <memory>
#include <string>

namespace engine::Debug {

// Turns one error-log entry into the text appended to the file (e.g. enciphered as hex).
using LineEncoder = std::function<std::string(const std::string& line)>;
// text, thread flag (1 when the line came from another thread), the object handed along
// (the script host's traceback, or null).
using ErrorCallback = std::function<void(const std::string& text, int fromOtherThread, void* object)>;

constexpr size_t kMaxErrorLogPath = 259;

// Any thread.
void print(const std::string& text, bool enginePrefix);
// An error text: stderr before the call returns, behind the console lines logged before it;
// then the engine log (on the log worker, in order with the other lines).
void printErrorText(const std::string& text);
int printToErrorLog(const std::string& text, bool enginePrefix, bool stamp);
void writeErrorLog(const std::string& line, void* object);
void callErrorCallback(const std::string& text, void* object);

// Game thread. Guarded against re-entry: lines printed while the callback runs do not reach
// it again. Answers 0.
int invokeErrorCallback(const std::string& text, int fromOtherThread, void* object);

// Log worker: appends one entry, opening and closing the file around it.
void appendErrorLogLine(const std::string& line, const std::string& path, const LineEncoder* encoder);

// Empty path: no error-log file. A null encoder appends lines as they are. Lines already
// produced keep the path and encoder of their time.
void setErrorLog(const std::string& path, LineEncoder encoder);
std::string errorLogPath();
bool hasErrorLogPath();

void setErrorCallback(ErrorCallback callback);
void clearErrorCallback();
bool hasErrorCallback();

// The game thread is the process's main thread.
bool isGameThread();

}  // namespace engine::Debug
