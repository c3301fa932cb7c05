#pragma once
// Start-up of the HTTP side of the network layer: the HTTP client's end joins the director's
// purge and C_sys's download queue is served from here.
namespace engine::network {

void installHttpServices();

}  // namespace engine::network
