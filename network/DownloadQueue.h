#pragma once
// The scripts' download queue (C_sys DownLoadByQueue): the URLs are fetched one after the
// other into a folder on a thread of the queue's own, with per-file, failure, progress and
// all-done callbacks on the game thread. A failed file ends the queue. Each queue keeps its
// own callbacks and counters.
#include "script/sys/SysDownloadHooks.h"

namespace engine::network {

void startDownloadQueue(const Python::sys::DownloadQueueRequest& request);
// Returns once every queue's thread has ended (game thread, at the program's end once transfers
// were stopped: a stopped queue reports nothing more).
void joinDownloadQueues();

}  // namespace engine::network
