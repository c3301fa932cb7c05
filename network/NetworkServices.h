#pragma once
// Start-up of the network layer: the classic client's sinks and main-thread hooks, and the
// purge step that stops the ping thread at the director's end.
namespace engine::net {

void installNetworkServices();

}  // namespace engine::net
