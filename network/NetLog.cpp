/*
 * Formats the network code's messages and passes them to installed callbacks; a line whose
 * callback is not set is dropped. The variadic functions share one formatter that bounds the
 * length, and the Id variants put a fixed message in front of the caller's text. The callback set
 * has no lock, so installing it must not overlap with logging.
 */
#include "network/NetLog.h"

#include <cstdarg>
#include <cstdio>

namespace engine::net {
namespace {

// Longest line in characters, prefix included; the buffer adds one for the terminator and longer
// text is cut.
constexpr int kMaxLine = 1021;

// The position is the id, so inserting or reordering entries changes what existing ids say.
const char* const kMessages[] = {
    "ASSERT ERROR:Save-->s>m_BufferLength",
    "ERROR_ASSERT: NetBuffer Read:s > m_BufferLength!",
    "ERROR_ASSERT: NetBuffer Read:s > m_Head-read!, head:%d, len:%d, s:%d",
    "ERROR_ASSERT: NetBuffer Read:buffer==0!, head:%d, len:%d, s:%d",
    "ASSERT ERROR:UnWrite",
    "ERROR_NET: CNetBuffer.Write(cap) m_BufferLength-tail<s!, head:%d, len:%d, s:%d",
    "ERROR_NET: CNetBuffer.Write(cap) m_Head-tail<s!, head:%d, len:%d, s:%d",
    "ERROR: getaddrinfo : %s",
    "start to connect:",
    "ZQ_NETCLIENT:not connected! can not send!",
    "CSocket::Send-->net error code:%d",
    "CSocket::Send-->net disconnect error",
    "[W] ERROR !!!Packet for sent has exceed 250 byptes! you should know that!!!",
    "[W] ERROR !!!Packet for sent has exceed 65535 byptes! you should know that!!!",
    "ERROR: WC::onWCError: errMsg: ",
    "_retryCount has exccess MAX_RETRY_CONNECT_TIMES, stop this execution!!",
};

NetClientCallbacks& callbacks() {
    static NetClientCallbacks instance;
    return instance;
}

std::string format(const char* prefix, const char* text, va_list args) {
    char buffer[kMaxLine + 1];
    int used = 0;
    // The prefix is copied as plain text, so a %d or %s inside it is printed as it stands and
    // takes no argument.
    if (prefix) used = std::snprintf(buffer, sizeof(buffer), "%s", prefix);
    // snprintf returns the length it wanted, not what it wrote; unclamped, a long prefix would
    // push the next write past the buffer.
    if (used > kMaxLine) used = kMaxLine;
    std::vsnprintf(buffer + used, sizeof(buffer) - used, text, args);
    return buffer;
}

void toPrint(std::string line) {
    // Only print lines get a line break; error and log lines go out without one.
    if (callbacks().print) callbacks().print(line + "\n");
}

void toError(const std::string& line) {
    if (callbacks().error) callbacks().error(line);
}

void toLog(const std::string& line) {
    if (callbacks().log) callbacks().log(line);
}

}  // namespace

// The set is installed even when the answer is false, which only says that one of these two
// callbacks is absent.
bool NetClientInitCallbacks(NetClientCallbacks installed) {
    callbacks() = std::move(installed);
    return callbacks().runOnMainThread && callbacks().unscheduleFuncNode;
}

const NetClientCallbacks& netClientCallbacks() { return callbacks(); }

const char* netMessageText(int id) {
    constexpr int count = sizeof(kMessages) / sizeof(kMessages[0]);
    return id >= 0 && id < count ? kMessages[id] : nullptr;
}

std::string netMessageFilled(int id, const std::string& value) {
    const char* text = netMessageText(id);
    if (!text) return "";
    std::string filled = text;
    // Fills the first %s only: id 7 with "timeout" gives "ERROR: getaddrinfo : timeout". A message
    // without one comes back unchanged.
    if (const size_t at = filled.find("%s"); at != std::string::npos) filled.replace(at, 2, value);
    return filled;
}

void netPrint(const char* text, ...) {
    va_list args;
    va_start(args, text);
    toPrint(format(nullptr, text, args));
    va_end(args);
}

void netError(const char* text, ...) {
    va_list args;
    va_start(args, text);
    toError(format(nullptr, text, args));
    va_end(args);
}

void netPrintId(int id, const char* text, ...) {
    // An id outside the table drops the whole line, the caller's text included.
    const char* prefix = netMessageText(id);
    if (!prefix) return;
    va_list args;
    va_start(args, text);
    toPrint(format(prefix, text, args));
    va_end(args);
}

void netErrorId(int id, const char* text, ...) {
    const char* prefix = netMessageText(id);
    if (!prefix) return;
    va_list args;
    va_start(args, text);
    toError(format(prefix, text, args));
    va_end(args);
}

void netLog(const char* text, ...) {
    va_list args;
    va_start(args, text);
    toLog(format(nullptr, text, args));
    va_end(args);
}

void netLogId(int id, const char* text, ...) {
    const char* prefix = netMessageText(id);
    if (!prefix) return;
    va_list args;
    va_start(args, text);
    toLog(format(prefix, text, args));
    va_end(args);
}

}  // namespace engine::net
