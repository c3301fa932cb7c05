#include "network/NetworkServices.h"

#include "engine/base/Debug.h"
#include "engine/base/Log.h"
#include "network/NetLog.h"
#include "network/PingThread.h"
#include "script/sys/GlobalFunc.h"

namespace engine::net {

void installNetworkServices() {
    NetClientInitCallbacks({GlobalFunc::RunOnMainThread, GlobalFunc::ScheduleFuncNode, GlobalFunc::UnscheduleFuncNode,
                            postLogLine, GlobalFunc::PrintErrorLine, Debug::printToEngineLog});
    InstallPingPurgeStep();
}

}  // namespace engine::net
