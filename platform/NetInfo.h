#pragma once
// Network facts of this machine: whether it is connected.

namespace engine::platform {

// True when an adapter other than the loopback is up with an address.
bool hasNetworkConnection();

}  // namespace engine::platform
