/*
 * Hands the network client its main-thread scheduling hooks and log sinks, matched by position,
 * then registers the step that stops the ping thread.
 */
#include "network/NetworkServices.h"

#include "engine/base/Log.h"
#include "network/NetLog.h"
#include "network/PingThread.h"
#include "script/sys/GlobalFunc.h"

namespace engine::net {

void installNetworkServices() {
    NetClientInitCallbacks({GlobalFunc::RunOnMainThread, GlobalFunc::ScheduleFuncNode, GlobalFunc::UnscheduleFuncNode,
                            postLogLine, GlobalFunc::PrintErrorLine, postLogFileText});
    InstallPingPurgeStep();
}

}  // namespace engine::net
