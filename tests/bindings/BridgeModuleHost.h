#pragma once
// Binding tests of the outside-library bridges: C_voice, C_voiceEx, C_kpx and C_imshare are
// installed as start-up installs them (the voice modules by VoiceEngineInit, which also looks
// for the voice library at the paths the test sets first).
#include <string>

#include "BindingTestHost.h"

namespace engine::testing {

class BridgeModuleTest : public BindingTest {
protected:
    // Installs the modules; the voice library is looked for in the given folder.
    void installBridges(const std::string& voiceFolder);
    // Steps the game thread until the expression is true (the libraries call back from their
    // own threads through the game thread's queue).
    bool frameUntil(const std::string& expression);
};

}  // namespace engine::testing
