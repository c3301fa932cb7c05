#include "platform/NetInfo.h"

#include <ifaddrs.h>
#include <net/if.h>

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

}  // namespace

bool hasNetworkConnection()
{
    return forEachInterface([](const ifaddrs& entry) {
        int family = entry.ifa_addr->sa_family;
        return (entry.ifa_flags & IFF_UP) && (entry.ifa_flags & IFF_RUNNING) &&
               (family == AF_INET || family == AF_INET6);
    });
}

}  // namespace engine::platform
