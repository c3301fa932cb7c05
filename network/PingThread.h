#pragma once
// UDP round-trip measurement of a list of servers: probes of [sequence LE16][0][0] go to each
// server's echo port from one background thread (one shared non-blocking socket per family),
// echoes are matched by sequence, and one line per server waits for the scripts:
// "host,average,replies", "host,0,0" when nothing answered, then "DONE".
#include <string>

namespace engine::net {

// Status of the start: 0 started, -3 bad or unresolvable host, -12 bad numbers, -2 / -10 socket
// refused or failed, -4 no memory, -7 task list full.
int PingStart(const std::string& hosts, int count, int interval, int timeout, bool includeIPv6);
// C_net.Ping: count 2, interval 500 ms and timeout 3000 ms replace values <= 0.
int PingFront(const std::string& hosts, int count, int interval, int timeout, bool includeIPv6);
// 0 with a result taken, -1 while tasks are pending, 1 when all is done.
int PingPopResult(std::string& text);
// C_net.GetPingResult: the result, "" while pending, "DONE", or "Err:%d".
std::string PingResultText();
// Stops and joins the thread, empties both lists and closes the sockets (the director's end).
void StopPingThread();
// Adds StopPingThread to the director's purge (once).
void InstallPingPurgeStep();

}  // namespace engine::net
