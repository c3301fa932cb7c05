#pragma once
// Network facts of this machine: adapters, addresses, host lookup.
#include <string>

namespace engine::platform {

// "aa:bb:cc:dd:ee:ff" of the first adapter that is not the loopback; empty when none.
std::string macAddress();
// The first IPv4 address of an adapter that is up and not the loopback; empty when none.
std::string localIPv4();
// The first address of the host (IPv4 or IPv6 text); empty when it cannot be resolved.
std::string hostAddress(const std::string& host);
// True when an adapter other than the loopback is up with an address.
bool hasNetworkConnection();

}  // namespace engine::platform
