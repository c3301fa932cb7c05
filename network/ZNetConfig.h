#pragma once
// The ZNet library's process-wide table of 31 settings. Consumers read a key when they start
// what it governs, so a change applies to what is created afterwards.
#include <cstdint>

namespace ZNet {

enum ConfigKey : int {
    LIMIT_SENDBUFF_TCPACCEPTSOCKET = 0,
    LIMIT_RECVBUFF_TCPACCEPTSOCKET,
    LIMIT_SENDBUFF_UDPACCEPTSOCKET,
    LIMIT_RECVBUFF_UDPACCEPTSOCKET,
    LIMIT_SENDBUFF_CONNECTSOCKET,
    LIMIT_RECVBUFF_CONNECTSOCKET,
    LIMIT_DISCONNECTDATA,
    LIMIT_RTO,
    LIMIT_DEALRUPPACKET,
    INTERVAL_NET_STAT,
    TIMEOUT_NET_FRAME,
    INTERVAL_FRAMERATIO,
    TIMEOUT_SES_HELLO,
    TIMEOUT_SES_DISCONNECT,
    INTERVAL_SES_RTT,
    INTERVAL_SES_STAT,
    INTERVAL_SES_PING,
    TIMEOUT_SES_PING,
    LIMIT_SES_MAPHASH,
    LIMIT_SES_MAPBUFF,
    LIMIT_SES_SENDCNT,
    LIMIT_SES_TCPSENDCNT,
    LIMIT_SES_RECVCNT,
    LIMIT_SES_RESENDCNT,
    TIMEOUT_FRAME_DISCONNECT,
    FLAG_COMPRESS_TYPE,
    FLAG_CRYPTO_RAW,
    FLAG_CRYPTO_TYPE1,
    FLAG_CRYPTO_TYPE2,
    FLAG_TCP_NODELAY,
    FLAG_SESSION_STAT,
    CONFIG_KEY_COUNT
};

// Writes the defaults once per process.
void InitDefaultConfig();
bool IsConfigInited();
// Rewrites every key with its default (a fresh start for the table's users and tests).
void ResetDefaultConfig();

// Clamps the value as the key demands and stores it, logging "set config type" at INFO.
// A key outside the table stores nothing and logs one ERROR line.
void SetConfig(int key, uint32_t value);
// Stores without clamping and logs the same line with the value twice (the no-delay setter).
void StoreConfig(int key, uint32_t value);
// 0 for a key outside the table.
uint32_t GetConfig(int key);

}  // namespace ZNet
