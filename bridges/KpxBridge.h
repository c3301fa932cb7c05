#pragma once
// The network accelerator, an outside library (setting ZQ_KPX_LIBRARY, else libkpx.so beside
// the program). It is loaded on demand and its 27 functions are resolved by name; the program
// exports a forwarder of the same name for each, which answers the function's result, or its
// fixed value while the function is not resolved (-10000; 0 for UnInitUDP, SetLogInfo and
// SetSwitchDataChannelCallback; "00000" for GetKPXVersion).
#include <cstdint>

namespace kpx {

// The library's two callback shapes; it calls each once per accepted request, on any thread.
using AccessRequestCallback = void (*)(int a, int b, const char* text, void* holder);
using AccessDelayCallback = void (*)(const char* text, void* holder);

// One entry of GetTargetServers.
struct TargetServer {
    char name[10];
    char address[64];
    std::uint16_t port;
    std::uint16_t value;
    std::uint8_t kind;
};
static_assert(sizeof(TargetServer) == 80);

inline constexpr int kFunctionCount = 27;
extern const char* const kFunctionNames[kFunctionCount];

// True when the library is loaded and every name resolved. A library that lacks a name stays
// loaded with what it had, and later calls try to resolve the rest again.
bool LoadKPX();
void FreeKPX();
bool isResolved(int index);

}  // namespace kpx

// The forwarders.
extern "C" {
int InitUdp(int a, const char* b);
int UdpSendTo(const void* data, int size, const char* address, int port);
int UdpRecvFrom(void* data, int size, char* address, int* port);
int SetSwitchDataChannelCallback(void* callback);
int SwitchDataChannel(int channel);
int GetAddress(char* buffer, int size);
int StartUdp();
int StopUdp();
int Update();
int StartEcho();
int StopEcho();
int UnInitUDP();
int GetDelay(int a, const char* b, std::uint16_t c, std::uint16_t d);
int SwitchControl(int a);
int EchoRealServerControl(int a, const char* b);
int GetTargetServers(kpx::TargetServer* servers, int capacity);
int SetLogInfo(const char* text, int level);
int AccessRequest(const char* text, kpx::AccessRequestCallback callback, void* holder);
int AccessResponse(int a, const char* text);
int HttpSend(const void* data, int size, int a);
int AccessDestroy();
int GetStatus(int a, int* value, char* text, int size);
int SetStatus(int a, int b, const char* text);
int AccessDelay(const char* text, int a, kpx::AccessDelayCallback callback, void* holder);
const char* GetKPXVersion();
int EchoControl(int a, const char* b, std::uint16_t c, std::uint16_t d);
int GetParam(int a, const char* name, char* text, int size);
}
