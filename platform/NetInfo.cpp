#include "platform/NetInfo.h"

#include "platform/TextFile.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

namespace engine::platform {
namespace {

// Calls visit for every interface address until it returns true.
template <typename Visit>
bool forEachInterface(Visit visit)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next)
        if (entry->ifa_addr && !(entry->ifa_flags & IFF_LOOPBACK))
            found = visit(*entry);
    freeifaddrs(list);
    return found;
}

std::string addressText(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = address->sa_family == AF_INET
                          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr)
                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return inet_ntop(address->sa_family, raw, text, sizeof(text)) ? text : "";
}

}  // namespace

std::string macAddress()
{
    for (const std::string& name : listFolder("/sys/class/net")) {
        if (name == "lo")
            continue;
        std::string mac = readFirstLine("/sys/class/net/" + name + "/address");
        if (mac.size() == 17 && mac != "00:00:00:00:00:00")
            return mac;
    }
    return {};
}

std::string localIPv4()
{
    std::string found;
    forEachInterface([&](const ifaddrs& entry) {
        if (entry.ifa_addr->sa_family != AF_INET || !(entry.ifa_flags & IFF_UP))
            return false;
        found = addressText(entry.ifa_addr);
        return !found.empty();
    });
    return found;
}

std::string hostAddress(const std::string& host)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &results) != 0)
        return {};
    std::string text;
    for (addrinfo* entry = results; entry && text.empty(); entry = entry->ai_next)
        if (entry->ai_family == AF_INET || entry->ai_family == AF_INET6)
            text = addressText(entry->ai_addr);
    freeaddrinfo(results);
    return text;
}

bool hasNetworkConnection()
{
    return forEachInterface([](const ifaddrs& entry) {
        int family = entry.ifa_addr->sa_family;
        return (entry.ifa_flags & IFF_UP) && (entry.ifa_flags & IFF_RUNNING) &&
               (family == AF_INET || family == AF_INET6);
    });
}

}  // namespace engine::platform
