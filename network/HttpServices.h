#pragma once
// Start-up of the HTTP side of the network layer: the director's full purge stops every
// transfer first, then ends the HTTP client and joins the download queues' threads; C_sys's
// download queue is served from here.
namespace engine::network {

void installHttpServices();

}  // namespace engine::network
