#pragma once
// Scripts driving C_net clients against the test suite's game peer: the interpreter host with
// C_net and C_sys installed, a script client class that records what reaches its callbacks,
// and the network sinks captured.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../script/ScriptTestHost.h"
#include "GamePeer.h"
#include "engine/base/Director.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "network/NetLog.h"
#include "network/NetModule.h"
#include "script/BuiltinModules.h"
#include "script/sys/SysModule.h"

namespace engine::net::testing {

class NetScriptTest : public engine::testing::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        Director::getInstance();
        ASSERT_NE(Python::installModule("C_sys", PyInit_C_sys), nullptr);
        ASSERT_NE(Python::installModule("C_net", PyInit_C_net), nullptr);
        NetClientInitCallbacks({nullptr, nullptr, nullptr, [this](std::string line) { printed_.push_back(line); },
                                [this](const std::string& line) { errors_.push_back(line); },
                                [this](const std::string& line) { logged_.push_back(line); }});
        run(R"(
import C_net, C_sys
class Client(C_net.CNetClient):
    def __init__(self):
        self.got = []
        self.special = []
        self.events = []
        self.answer = {}
        self.hook = None
    def OnServerCmd(self, cmd):
        if self.hook:
            result = self.hook(self, cmd)
            if result is not None:
                return result
        self.got.append((cmd, self.UnpackBinaryString(0)))
        return self.answer.get(len(self.got))
    def OnSpecialServerCmd(self, cmd):
        self.special.append(cmd)
        return 1 if cmd in (90, 91) else 0
    def OnError(self):
        self.events.append('error')
    def OnConnectFail(self):
        self.events.append('connect fail')
    def OnReplayEnd(self):
        self.events.append('replay end')
connected = []
def on_connect(ok, text):
    connected.append((ok, text))
)");
    }

    void TearDown() override {
        NetClientInitCallbacks({});
        ScriptTest::TearDown();
    }

    // Connects the script client `name` to the peer and polls until connected.
    void connect(GamePeer& peer, const std::string& name = "c") {
        run(name + " = Client()\n" + name + ".Connect('" + peer.host() + "', " + std::to_string(peer.port()) + ")");
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(pollUntil(name + ".IsConnected()", name));
    }

    // ProcessServerCmd and the game-thread queue until the expression holds.
    bool pollUntil(const std::string& expression, const std::string& name = "c", int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            run(name + ".ProcessServerCmd()");
            getGameScheduler()->update(0.0f);
            if (evalLong("1 if (" + expression + ") else 0") == 1) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // One poll after the peer's bytes have had time to arrive.
    void pollOnce(const std::string& name = "c") {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        run(name + ".ProcessServerCmd()");
    }

    std::vector<std::string> printed_;
    std::vector<std::string> errors_;
    std::vector<std::string> logged_;
};

}  // namespace engine::net::testing
