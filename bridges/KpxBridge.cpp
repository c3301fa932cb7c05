#include "bridges/KpxBridge.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>

#include "platform/OutsideLibrary.h"

namespace kpx {
namespace {

void* g_library = nullptr;
void* g_functions[kFunctionCount] = {};

}  // namespace

const char* const kFunctionNames[kFunctionCount] = {
    "InitUdp",     "UdpSendTo",     "UdpRecvFrom",   "SetSwitchDataChannelCallback",
    "SwitchDataChannel", "GetAddress", "StartUdp",   "StopUdp",
    "Update",      "StartEcho",     "StopEcho",      "UnInitUDP",
    "GetDelay",    "SwitchControl", "EchoRealServerControl", "GetTargetServers",
    "SetLogInfo",  "AccessRequest", "AccessResponse", "HttpSend",
    "AccessDestroy", "GetStatus",   "SetStatus",     "AccessDelay",
    "GetKPXVersion", "EchoControl", "GetParam",
};

bool LoadKPX() {
    if (!g_library) g_library = engine::platform::openOutsideLibrary("ZQ_KPX_LIBRARY", "libkpx.so");
    if (!g_library) {
        std::printf("load library failed. error:%d\n", errno);
        return false;
    }
    for (int i = 0; i < kFunctionCount; ++i) {
        if (!g_functions[i]) g_functions[i] = ::dlsym(g_library, kFunctionNames[i]);
        if (!g_functions[i]) return false;
    }
    std::printf("kpx.dll load success.\n");
    return true;
}

void FreeKPX() {
    if (g_library) ::dlclose(g_library);
    g_library = nullptr;
    for (void*& function : g_functions) function = nullptr;
    std::printf("free kpx.\n");
}

bool isResolved(int index) { return index >= 0 && index < kFunctionCount && g_functions[index]; }

}  // namespace kpx

// Each forwarder passes its arguments and result through, or answers its fixed value.
#define KPX_FORWARD(INDEX, RESULT, NAME, FALLBACK, PARAMS, ARGS)                                  \
    extern "C" __attribute__((visibility("default"))) RESULT NAME PARAMS {                        \
        auto function = reinterpret_cast<RESULT(*) PARAMS>(kpx::g_functions[INDEX]);              \
        return function ? function ARGS : FALLBACK;                                                \
    }

constexpr int kUnresolved = -10000;
using kpx::AccessDelayCallback;
using kpx::AccessRequestCallback;
using kpx::TargetServer;
using u16 = std::uint16_t;

KPX_FORWARD(0, int, InitUdp, kUnresolved, (int a, const char* b), (a, b))
KPX_FORWARD(1, int, UdpSendTo, kUnresolved, (const void* d, int n, const char* to, int port), (d, n, to, port))
KPX_FORWARD(2, int, UdpRecvFrom, kUnresolved, (void* d, int n, char* from, int* port), (d, n, from, port))
KPX_FORWARD(3, int, SetSwitchDataChannelCallback, 0, (void* callback), (callback))
KPX_FORWARD(4, int, SwitchDataChannel, kUnresolved, (int channel), (channel))
KPX_FORWARD(5, int, GetAddress, kUnresolved, (char* buffer, int size), (buffer, size))
KPX_FORWARD(6, int, StartUdp, kUnresolved, (), ())
KPX_FORWARD(7, int, StopUdp, kUnresolved, (), ())
KPX_FORWARD(8, int, Update, kUnresolved, (), ())
KPX_FORWARD(9, int, StartEcho, kUnresolved, (), ())
KPX_FORWARD(10, int, StopEcho, kUnresolved, (), ())
KPX_FORWARD(11, int, UnInitUDP, 0, (), ())
KPX_FORWARD(12, int, GetDelay, kUnresolved, (int a, const char* b, u16 c, u16 d), (a, b, c, d))
KPX_FORWARD(13, int, SwitchControl, kUnresolved, (int a), (a))
KPX_FORWARD(14, int, EchoRealServerControl, kUnresolved, (int a, const char* b), (a, b))
KPX_FORWARD(15, int, GetTargetServers, kUnresolved, (TargetServer* s, int capacity), (s, capacity))
KPX_FORWARD(16, int, SetLogInfo, 0, (const char* text, int level), (text, level))
KPX_FORWARD(17, int, AccessRequest, kUnresolved, (const char* t, AccessRequestCallback c, void* h), (t, c, h))
KPX_FORWARD(18, int, AccessResponse, kUnresolved, (int a, const char* text), (a, text))
KPX_FORWARD(19, int, HttpSend, kUnresolved, (const void* data, int size, int a), (data, size, a))
KPX_FORWARD(20, int, AccessDestroy, kUnresolved, (), ())
KPX_FORWARD(21, int, GetStatus, kUnresolved, (int a, int* v, char* text, int size), (a, v, text, size))
KPX_FORWARD(22, int, SetStatus, kUnresolved, (int a, int b, const char* text), (a, b, text))
KPX_FORWARD(23, int, AccessDelay, kUnresolved, (const char* t, int a, AccessDelayCallback c, void* h), (t, a, c, h))
KPX_FORWARD(24, const char*, GetKPXVersion, "00000", (), ())
KPX_FORWARD(25, int, EchoControl, kUnresolved, (int a, const char* b, u16 c, u16 d), (a, b, c, d))
KPX_FORWARD(26, int, GetParam, kUnresolved, (int a, const char* name, char* text, int size), (a, name, text, size))
