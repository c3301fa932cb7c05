#pragma once
// The messaging share library's entries. The library numbers its entries 1 to 49; shared
// libraries here have no numbered exports, so each number is exported under the name at its
// place in this table (number 48 is never called). A stand-in library exports the same names.
#include <cstdint>

namespace imshare {

using Message = void*;

inline constexpr int kEntryCount = 49;
inline constexpr const char* kEntryNames[kEntryCount] = {
    "ImShare_InitAgent",          "ImShare_InitAgentWithKey",  "ImShare_InitAgentWithIds",
    "ImShare_UnInitAgent",        "ImShare_IsAgentInit",       "ImShare_PutMsgToIM",
    "ImShare_PutMsgToLauncher",   "ImShare_SendMsgToIM",       "ImShare_SendMsgToLauncher",
    "ImShare_GetShareAgentMsg",   "ImShare_CreateMsg",         "ImShare_FreeMsg",
    "ImShare_SetMsgType",         "ImShare_GetMsgType",        "ImShare_WriteInt",
    "ImShare_WriteUInt",          "ImShare_WriteInt64",        "ImShare_WriteUInt64",
    "ImShare_WriteStr",           "ImShare_WriteStrToWStr",    "ImShare_ReadInt",
    "ImShare_ReadUInt",           "ImShare_ReadInt64",         "ImShare_ReadUInt64",
    "ImShare_ReadStr",            "ImShare_ReadWStrToStr",     "ImShare_HasValue",
    "ImShare_DelValue",           "ImShare_SetInt",            "ImShare_SetUInt",
    "ImShare_SetInt64",           "ImShare_SetUInt64",         "ImShare_SetStr",
    "ImShare_SetStrToWStr",       "ImShare_GetInt",            "ImShare_GetUInt",
    "ImShare_GetInt64",           "ImShare_GetUInt64",         "ImShare_GetStr",
    "ImShare_GetWStrToStr",       "ImShare_LauncherExePath",   "ImShare_LauncherDirPath",
    "ImShare_ImExePath",          "ImShare_ImDirPath",         "ImShare_IsImRunning",
    "ImShare_IsLauncherRunning",  "ImShare_OpenLauncher",      "ImShare_Unused48",
    "ImShare_AgentName",
};

// The entries' types, by number.
using NoArgsInt = int (*)();
using TextInt = int (*)(const char*);
using FourIntsInt = int (*)(int, int, int, int);
using NoArgs = void (*)();
using Truth = std::uint8_t (*)();
using MessageTruth = std::uint8_t (*)(Message);
using MessagePairTruth = std::uint8_t (*)(Message, Message);
using CreateMessage = Message (*)();
using MessageOnly = void (*)(Message);
using MessageSetInt = void (*)(Message, std::int32_t);
using MessageSetUInt = void (*)(Message, std::uint32_t);
using MessageSetInt64 = void (*)(Message, std::int64_t);
using MessageSetUInt64 = void (*)(Message, std::uint64_t);
using MessageSetText = void (*)(Message, const char*);
using MessageInt = std::int32_t (*)(Message);
using MessageUInt = std::uint32_t (*)(Message);
using MessageInt64 = std::int64_t (*)(Message);
using MessageUInt64 = std::uint64_t (*)(Message);
using MessageText = const char* (*)(Message);
using KeyTruth = std::uint8_t (*)(const char*);
using KeySetInt = void (*)(const char*, std::int32_t);
using KeySetUInt = void (*)(const char*, std::uint32_t);
using KeySetInt64 = void (*)(const char*, std::int64_t);
using KeySetUInt64 = void (*)(const char*, std::uint64_t);
using KeySetText = void (*)(const char*, const char*);
using KeyInt = std::int32_t (*)(const char*);
using KeyUInt = std::uint32_t (*)(const char*);
using KeyInt64 = std::int64_t (*)(const char*);
using KeyUInt64 = std::uint64_t (*)(const char*);
using KeyText = const char* (*)(const char*);
using Text = const char* (*)();
using TwoTextsTruth = std::uint8_t (*)(const char*, const char*);

}  // namespace imshare
