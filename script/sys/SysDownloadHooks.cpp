/*
 * Keeps one function pointer for starting downloads; callers must test it for null before use.
 */
#include "script/sys/SysDownloadHooks.h"

namespace engine::Python::sys {

namespace {
DownloadQueueStarter g_starter = nullptr;
}  // namespace

void setDownloadQueueStarter(DownloadQueueStarter starter) { g_starter = starter; }
DownloadQueueStarter downloadQueueStarter() { return g_starter; }

}  // namespace engine::Python::sys
