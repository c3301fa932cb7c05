// A stand-in network accelerator exporting its 27 functions (built a second time without
// GetParam, as a library that lacks a name). Accepted requests are answered when the test asks,
// from a thread of the stub's own, each exactly once.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridges/KpxBridge.h"

// C linkage keeps the plain function names, so the library's functions can be looked up by name;
// default visibility exports them even when the build hides symbols.
#define KPX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One accepted request. Just one of the two callbacks is set, and that tells which kind it is; the
// text is a copy, so the caller's buffer may go away before the answer.
struct Pending {
    kpx::AccessRequestCallback request = nullptr;
    kpx::AccessDelayCallback delay = nullptr;
    std::string text;
    void* holder = nullptr;
};

// Guards both g_pending and g_log, which callers and the answering thread may touch at the same
// time.
std::mutex g_mutex;
std::vector<Pending> g_pending;
std::string g_log;

// Takes g_mutex itself, so it must not be called with the lock held: std::mutex is not recursive.
void note(const std::string& line) {
    std::lock_guard lock(g_mutex);
    g_log += line + ";";
}

}  // namespace

KPX_EXPORT int InitUdp(int, const char*) { return 0; }
KPX_EXPORT int UdpSendTo(const void*, int size, const char*, int) { return size; }
KPX_EXPORT int UdpRecvFrom(void*, int, char*, int*) { return 0; }
KPX_EXPORT int SetSwitchDataChannelCallback(void*) { return 1; }
KPX_EXPORT int SwitchDataChannel(int) { return 0; }
KPX_EXPORT int GetAddress(char*, int) { return 0; }
KPX_EXPORT int StartUdp() { return 0; }
KPX_EXPORT int StopUdp() { return 0; }
KPX_EXPORT int Update() { return 0; }
KPX_EXPORT int StartEcho() { return 21; }
KPX_EXPORT int StopEcho() { return 22; }
KPX_EXPORT int UnInitUDP() { return 0; }
KPX_EXPORT int GetDelay(int a, const char* b, std::uint16_t c, std::uint16_t d) {
    note("GetDelay " + std::to_string(a) + "," + b + "," + std::to_string(c) + "," + std::to_string(d));
    return 40;
}
KPX_EXPORT int SwitchControl(int) { return 0; }
KPX_EXPORT int EchoRealServerControl(int, const char*) { return 0; }
KPX_EXPORT int GetTargetServers(kpx::TargetServer* servers, int capacity) {
    note("GetTargetServers " + std::to_string(capacity));
    const char* names[] = {"north", "south", "east-longer"};  // the last fills its 10 bytes
    for (int i = 0; i < 3; ++i) {
        // Copies no terminator: "east-longer" has 11 characters and is cut to "east-longe", so a
        // reader must stop at 10 bytes and not look for a zero.
        std::memcpy(servers[i].name, names[i], std::min<std::size_t>(std::strlen(names[i]), 10));
        std::snprintf(servers[i].address, sizeof servers[i].address, "10.0.0.%d", i + 1);
        servers[i].port = static_cast<std::uint16_t>(9000 + i);
        // Values from 65535 down and kinds from 200 up do not fit signed types of the same width;
        // a reader that took them as signed would get negative numbers.
        servers[i].value = static_cast<std::uint16_t>(65535 - i);
        servers[i].kind = static_cast<std::uint8_t>(200 + i);
    }
    return 3;
}
KPX_EXPORT int SetLogInfo(const char* text, int level) {
    note(std::string("SetLogInfo ") + text + "," + std::to_string(level));
    return 0;
}
KPX_EXPORT int AccessRequest(const char* text, kpx::AccessRequestCallback callback, void* holder) {
    // A refused request is not queued, so its callback is never called.
    if (std::string(text) == "refuse") return 0;
    std::lock_guard lock(g_mutex);
    g_pending.push_back({callback, nullptr, text, holder});
    return 1;
}
KPX_EXPORT int AccessResponse(int a, const char* text) {
    note("AccessResponse " + std::to_string(a) + "," + text);
    return 2;
}
KPX_EXPORT int HttpSend(const void* data, int size, int a) {
    // The data is taken by its size, so it needs no terminating zero.
    note("HttpSend " + std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) + "," +
         std::to_string(a));
    return size;
}
KPX_EXPORT int AccessDestroy() { return 5; }
// Fills both outputs whatever it returns: for a = 3 the value is 30, the text "status 3" and the
// result 1; for a = 0 they are 0, "status 0" and 0.
KPX_EXPORT int GetStatus(int a, int* value, char* text, int size) {
    *value = a * 10;
    std::snprintf(text, static_cast<std::size_t>(size), "status %d", a);
    return a > 0 ? 1 : 0;
}
KPX_EXPORT int SetStatus(int a, int b, const char* text) {
    note("SetStatus " + std::to_string(a) + "," + std::to_string(b) + "," + text);
    return 3;
}
KPX_EXPORT int AccessDelay(const char* text, int, kpx::AccessDelayCallback callback, void* holder) {
    std::lock_guard lock(g_mutex);
    g_pending.push_back({nullptr, callback, text, holder});
    return 1;
}
KPX_EXPORT const char* GetKPXVersion() { return "1.0.7"; }
KPX_EXPORT int EchoControl(int, const char*, std::uint16_t, std::uint16_t) { return 6; }
#ifndef KPX_STUB_PARTIAL
KPX_EXPORT int GetParam(int a, const char* name, char* text, int size) {
    std::snprintf(text, static_cast<std::size_t>(size), "%s=%d", name, a);
    return 1;
}
#endif

// The test's side: answers every pending request from the stub's own thread.
KPX_EXPORT void StubKpx_AnswerAll() {
    std::vector<Pending> pending;
    {
        std::lock_guard lock(g_mutex);
        // Taking the list out under the lock lets the callbacks run without it, so a callback may
        // make a new request without a deadlock. That request waits for the next call.
        pending.swap(g_pending);
    }
    // The join keeps the local list alive while the thread reads it, and means that every callback
    // has returned when this function does.
    std::thread([&pending] {
        for (const Pending& p : pending) {
            // The answer text is a temporary that ends with the call, so a callback must copy what
            // it wants to keep.
            if (p.request) p.request(7, -8, ("answer to " + p.text).c_str(), p.holder);
            else p.delay(("delay of " + p.text).c_str(), p.holder);
        }
    }).join();
}

KPX_EXPORT const char* StubKpx_TakeLog() {
    // Static, so the returned pointer stays valid until the next call, which replaces the text.
    static std::string taken;
    std::lock_guard lock(g_mutex);
    taken.swap(g_log);
    // The swap puts the previously taken text into g_log; without the clear, old lines would turn
    // up again in a later take.
    g_log.clear();
    return taken.c_str();
}
