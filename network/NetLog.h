#pragma once
// The classic network code's two text sinks and its numbered message table. Start-up installs
// the sinks (NetClientInitCallbacks); until then, and while a sink is empty, nothing is written.
// A line is cut to 1021 characters. The id forms put the table text in front of the call
// site's formatted text, as a literal (its placeholders are not expanded). Progress lines, which
// tell an author nothing to act on, go to the engine log only (netLog); failure lines name the
// server.
#include <functional>
#include <string>

namespace engine {
class Ref;
}

namespace engine::net {

struct NetClientCallbacks {
    std::function<void(std::function<void()>)> runOnMainThread;
    std::function<Ref*(std::function<void(float)>)> scheduleFuncNode;
    std::function<void(Ref*)> unscheduleFuncNode;
    // Receives the line with its "\n" (the engine log).
    std::function<void(std::string)> print;
    // Receives the line without a line feed (the error output adds its own).
    std::function<void(const std::string&)> error;
    // The engine log file only, not the terminal; the line comes without a line feed.
    std::function<void(const std::string&)> log;
};

// Keeps the sinks; true when the main-thread runner and the node removal are set.
bool NetClientInitCallbacks(NetClientCallbacks callbacks);
const NetClientCallbacks& netClientCallbacks();

void netPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void netError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void netPrintId(int id, const char* format, ...) __attribute__((format(printf, 2, 3)));
void netErrorId(int id, const char* format, ...) __attribute__((format(printf, 2, 3)));
void netLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void netLogId(int id, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The table text of an id, or null for an id outside the table.
const char* netMessageText(int id);
// The table text of an id with its first "%s" made `value` (empty for an id outside the table).
std::string netMessageFilled(int id, const std::string& value);

}  // namespace engine::net
