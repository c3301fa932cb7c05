// A stand-in game-platform SDK: its two entry points, the answer of the first set by the test,
// and a count of each call.
#include <cstdint>

#define SDK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::uint8_t g_initAnswer = 1;
int g_inits = 0, g_shutdowns = 0;
}  // namespace

SDK_EXPORT std::uint8_t BVAPI_Init() { return ++g_inits, g_initAnswer; }
SDK_EXPORT void BVAPI_Shutdown() { ++g_shutdowns; }

SDK_EXPORT void StubPlatformSdk_SetInitAnswer(std::uint8_t answer) { g_initAnswer = answer; }
SDK_EXPORT int StubPlatformSdk_Calls() { return g_inits * 100 + g_shutdowns; }
// The engine keeps the SDK for the process: each test starts from no call and the first answer.
SDK_EXPORT void StubPlatformSdk_Reset() {
    g_initAnswer = 1;
    g_inits = g_shutdowns = 0;
}
