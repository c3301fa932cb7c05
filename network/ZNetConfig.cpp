/*
 * Holds the settings in one global array indexed by key. Each read or write first makes sure the
 * defaults are in place, so no start-up call is required. SetConfig passes values through clamp,
 * which may adjust or refuse them; StoreConfig writes them as given.
 */
#include "network/ZNetConfig.h"

#include "network/ZNetLog.h"

namespace ZNet {
namespace {

// Listed in ConfigKey order: the fourteenth entry, 60000, belongs to TIMEOUT_SES_DISCONNECT.
constexpr uint32_t kDefaults[CONFIG_KEY_COUNT] = {
    64000,    64000, 2097152, 2097152, 131072, 131072, 5242880, 300,  20,  1800, 1000,
    3600,     5000,  60000,   2000,    10800000, 10000, 1000,   4,    4,   100,  200,
    300,      100,   30000,   2,       1,      1,      1,       1,    1,
};

uint32_t g_config[CONFIG_KEY_COUNT];
bool g_inited = false;

bool validKey(int key) { return key >= 0 && key < CONFIG_KEY_COUNT; }

uint32_t atLeast(uint32_t value, uint32_t low) { return value < low ? low : value; }
uint32_t atMost(uint32_t value, uint32_t high) { return value > high ? high : value; }

// False when the key refuses the value altogether.
bool clamp(int key, uint32_t& value) {
    switch (key) {
    case INTERVAL_NET_STAT:
    case TIMEOUT_NET_FRAME:
    case INTERVAL_FRAMERATIO: value = atLeast(value, 10); break;
    case TIMEOUT_SES_HELLO: value = atMost(value, 20000); break;
    case TIMEOUT_SES_DISCONNECT:
        // The timeout must span two ping intervals. With a ping interval of 10000, a value of
        // 15000 is stored as 20000.
        value = atLeast(atMost(value, 300000), 2 * g_config[INTERVAL_SES_PING]);
        break;
    case INTERVAL_SES_RTT: value = atLeast(value, 500); break;
    case INTERVAL_SES_STAT: value = atLeast(value, 10000); break;
    case INTERVAL_SES_PING:
        value = atMost(atLeast(value, 1000), 30000);
        // Keeps the same rule from the other side, but refuses instead of adjusting. With a
        // disconnect timeout of 40000, a ping interval of 25000 exceeds 20000 and is dropped.
        if (value > g_config[TIMEOUT_SES_DISCONNECT] / 2) return false;
        break;
    case TIMEOUT_SES_PING: value = atLeast(value, 30); break;
    case LIMIT_SES_RESENDCNT: value = atLeast(value, 1); break;
    case FLAG_COMPRESS_TYPE: value = atMost(value, 2); break;
    case FLAG_CRYPTO_RAW:
    case FLAG_CRYPTO_TYPE1:
    case FLAG_CRYPTO_TYPE2:
    case FLAG_TCP_NODELAY:
    case FLAG_SESSION_STAT: value = atMost(value, 1); break;
    default: break;
    }
    return true;
}

void logStored(int key, uint32_t stored, uint32_t given) {
    Log(LOG_INFO, "set config type %d val %d %d", key, static_cast<int>(stored),
        static_cast<int>(given));
}

}  // namespace

void InitDefaultConfig() {
    if (!g_inited) ResetDefaultConfig();
}

bool IsConfigInited() { return g_inited; }

void ResetDefaultConfig() {
    for (int key = 0; key < CONFIG_KEY_COUNT; ++key) g_config[key] = kDefaults[key];
    g_inited = true;
}

void SetConfig(int key, uint32_t value) {
    InitDefaultConfig();
    if (!validKey(key)) {
        Log(LOG_ERROR, "set config type %d out of range", key);
        return;
    }
    uint32_t stored = value;
    // A refused value leaves the table unchanged and writes no log line.
    if (!clamp(key, stored)) return;
    g_config[key] = stored;
    logStored(key, stored, value);
}

void StoreConfig(int key, uint32_t value) {
    InitDefaultConfig();
    if (!validKey(key)) return;
    g_config[key] = value;
    logStored(key, value, value);
}

uint32_t GetConfig(int key) {
    InitDefaultConfig();
    return validKey(key) ? g_config[key] : 0;
}

}  // namespace ZNet
