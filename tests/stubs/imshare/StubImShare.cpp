// A stand-in messaging share library exporting its 49 entries under the names of the shared
// table. Messages hold typed values read back in the order written; a message put to the
// messenger or the launcher waits there until the agent fetches it; the shared store keeps
// texts and numbers by key. The library owns every text it answers.
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "bridges/ImShareEntries.h"

#define IMSHARE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct StubMessage {
    int type = 0;
    std::vector<std::string> values;  // every value kept as its text
    std::size_t read = 0;
};

int g_live = 0;
bool g_agent = false;
std::deque<StubMessage> g_inbox;  // what was put or sent, waiting for the agent
std::map<std::string, std::string> g_store;
std::string g_answer;  // the text answered last (the caller copies it at once)

StubMessage* asMessage(void* message) { return static_cast<StubMessage*>(message); }

void write(void* message, std::string value) { asMessage(message)->values.push_back(std::move(value)); }

const std::string* next(void* message) {
    StubMessage* m = asMessage(message);
    return m->read < m->values.size() ? &m->values[m->read++] : nullptr;
}

template <class T>
T number(const std::string* text) {
    return text ? static_cast<T>(std::stoull(*text)) : T{};
}

const char* answer(const std::string* text) {
    if (!text) return nullptr;
    g_answer = *text;
    return g_answer.c_str();
}

const std::string* stored(const char* key) {
    auto it = g_store.find(key);
    return it == g_store.end() ? nullptr : &it->second;
}

std::uint8_t post(void* message) {
    g_inbox.push_back(*asMessage(message));
    g_inbox.back().read = 0;
    return 1;
}

}  // namespace

IMSHARE_EXPORT int ImShare_InitAgent() { return (g_agent = true) ? 1 : 0; }
IMSHARE_EXPORT int ImShare_InitAgentWithKey(const char* key) { return g_agent = true, static_cast<int>(std::strlen(key)); }
IMSHARE_EXPORT int ImShare_InitAgentWithIds(int a, int b, int c, int d) { return g_agent = true, a + b + c + d; }
IMSHARE_EXPORT void ImShare_UnInitAgent() { g_agent = false; }
// A truth byte with other bits set: only the low byte counts.
IMSHARE_EXPORT std::uint8_t ImShare_IsAgentInit() { return g_agent ? 0x81 : 0; }
IMSHARE_EXPORT std::uint8_t ImShare_PutMsgToIM(void* m) { return post(m); }
IMSHARE_EXPORT std::uint8_t ImShare_PutMsgToLauncher(void* m) { return post(m); }
IMSHARE_EXPORT std::uint8_t ImShare_SendMsgToIM(void* m, void* same) { return m == same ? post(m) : 0; }
IMSHARE_EXPORT std::uint8_t ImShare_SendMsgToLauncher(void* m, void* same) { return m == same ? post(m) : 0; }
IMSHARE_EXPORT std::uint8_t ImShare_GetShareAgentMsg(void* m) {
    if (g_inbox.empty()) return 0;
    *asMessage(m) = g_inbox.front();
    g_inbox.pop_front();
    return 1;
}
IMSHARE_EXPORT void* ImShare_CreateMsg() { return ++g_live, new StubMessage; }
IMSHARE_EXPORT void ImShare_FreeMsg(void* m) { --g_live, delete asMessage(m); }
IMSHARE_EXPORT void ImShare_SetMsgType(void* m, std::int32_t type) { asMessage(m)->type = type; }
IMSHARE_EXPORT std::int32_t ImShare_GetMsgType(void* m) { return asMessage(m)->type; }
IMSHARE_EXPORT void ImShare_WriteInt(void* m, std::int32_t v) { write(m, std::to_string(static_cast<std::uint32_t>(v))); }
IMSHARE_EXPORT void ImShare_WriteUInt(void* m, std::uint32_t v) { write(m, std::to_string(v)); }
IMSHARE_EXPORT void ImShare_WriteInt64(void* m, std::int64_t v) { write(m, std::to_string(static_cast<std::uint64_t>(v))); }
IMSHARE_EXPORT void ImShare_WriteUInt64(void* m, std::uint64_t v) { write(m, std::to_string(v)); }
IMSHARE_EXPORT void ImShare_WriteStr(void* m, const char* v) { write(m, v); }
IMSHARE_EXPORT void ImShare_WriteStrToWStr(void* m, const char* v) { write(m, v); }
IMSHARE_EXPORT std::int32_t ImShare_ReadInt(void* m) { return number<std::int32_t>(next(m)); }
IMSHARE_EXPORT std::uint32_t ImShare_ReadUInt(void* m) { return number<std::uint32_t>(next(m)); }
IMSHARE_EXPORT std::int64_t ImShare_ReadInt64(void* m) { return number<std::int64_t>(next(m)); }
IMSHARE_EXPORT std::uint64_t ImShare_ReadUInt64(void* m) { return number<std::uint64_t>(next(m)); }
IMSHARE_EXPORT const char* ImShare_ReadStr(void* m) { return answer(next(m)); }
IMSHARE_EXPORT const char* ImShare_ReadWStrToStr(void* m) { return answer(next(m)); }
IMSHARE_EXPORT std::uint8_t ImShare_HasValue(const char* key) { return stored(key) ? 1 : 0; }
IMSHARE_EXPORT std::uint8_t ImShare_DelValue(const char* key) { return g_store.erase(key) ? 1 : 0; }
IMSHARE_EXPORT void ImShare_SetInt(const char* k, std::int32_t v) { g_store[k] = std::to_string(static_cast<std::uint32_t>(v)); }
IMSHARE_EXPORT void ImShare_SetUInt(const char* k, std::uint32_t v) { g_store[k] = std::to_string(v); }
IMSHARE_EXPORT void ImShare_SetInt64(const char* k, std::int64_t v) { g_store[k] = std::to_string(static_cast<std::uint64_t>(v)); }
IMSHARE_EXPORT void ImShare_SetUInt64(const char* k, std::uint64_t v) { g_store[k] = std::to_string(v); }
IMSHARE_EXPORT void ImShare_SetStr(const char* k, const char* v) { g_store[k] = v; }
IMSHARE_EXPORT void ImShare_SetStrToWStr(const char* k, const char* v) { g_store[k] = v; }
IMSHARE_EXPORT std::int32_t ImShare_GetInt(const char* k) { return number<std::int32_t>(stored(k)); }
IMSHARE_EXPORT std::uint32_t ImShare_GetUInt(const char* k) { return number<std::uint32_t>(stored(k)); }
IMSHARE_EXPORT std::int64_t ImShare_GetInt64(const char* k) { return number<std::int64_t>(stored(k)); }
IMSHARE_EXPORT std::uint64_t ImShare_GetUInt64(const char* k) { return number<std::uint64_t>(stored(k)); }
IMSHARE_EXPORT const char* ImShare_GetStr(const char* k) { return answer(stored(k)); }
IMSHARE_EXPORT const char* ImShare_GetWStrToStr(const char* k) { return answer(stored(k)); }
IMSHARE_EXPORT const char* ImShare_LauncherExePath() { return "/opt/launcher/launcher"; }
IMSHARE_EXPORT const char* ImShare_LauncherDirPath() { return "/opt/launcher"; }
IMSHARE_EXPORT const char* ImShare_ImExePath() { return nullptr; }
IMSHARE_EXPORT const char* ImShare_ImDirPath() { return "/opt/im"; }
IMSHARE_EXPORT std::uint8_t ImShare_IsImRunning() { return 1; }
IMSHARE_EXPORT std::uint8_t ImShare_IsLauncherRunning() { return 0; }
IMSHARE_EXPORT std::uint8_t ImShare_OpenLauncher(const char* a, const char* b) {
    g_answer = std::string(a ? a : "(null)") + "|" + (b ? b : "(null)");
    return 1;
}
IMSHARE_EXPORT void ImShare_Unused48() {}
IMSHARE_EXPORT const char* ImShare_AgentName() { return g_agent ? "stub-agent" : nullptr; }

// The test's side: messages alive, and the arguments OpenLauncher was given last.
IMSHARE_EXPORT int StubImShare_LiveMessages() { return g_live; }
IMSHARE_EXPORT const char* StubImShare_LastText() { return g_answer.c_str(); }
// The engine keeps the library for the process: each test starts from no agent, an empty inbox
// and an empty store (messages still alive stay counted).
IMSHARE_EXPORT void StubImShare_Reset() {
    g_agent = false;
    g_inbox.clear();
    g_store.clear();
    g_answer.clear();
}
