#pragma once
// The program's end stops every transfer of the HTTP side: from stopTransfers on, each
// libcurl transfer's progress step aborts it (within about a second, libcurl's idle interval)
// and nothing more is reported to scripts. allowTransfers lets transfers run again (a restart,
// a later director in the same process). Any thread.
namespace engine::network {

void stopTransfers();
void allowTransfers();
bool transfersStopped();

}  // namespace engine::network
