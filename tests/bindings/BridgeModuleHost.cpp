/*
 * Installs the bridge modules in a running interpreter and steps frames until a script condition
 * holds. The library paths must be set before VoiceEngineInit looks for them, and the script
 * import comes last.
 */
#include "BridgeModuleHost.h"

#include "tests/support/StepUntil.h"
#include "audio/VoiceEngineLoader.h"
#include "bindings/ImShareModule.h"
#include "bindings/KpxModule.h"
#include "bindings/VoiceModule.h"
#include "script/BuiltinModules.h"

namespace engine::testing {

void BridgeModuleTest::installBridges(const std::string& voiceFolder) {
    voice::setVoiceEngineLibraryPaths({voiceFolder + "/libVoiceEngine.so", voiceFolder + "/libVoiceUtil.so"});
    bindings::VoiceEngineInit();
    ASSERT_NE(Python::installModule("C_kpx", &PyInit_C_kpx), nullptr);
    ASSERT_NE(Python::installModule("C_imshare", &PyInit_C_imshare), nullptr);
    run("import C_voice, C_voiceEx, C_kpx, C_imshare");
}

bool BridgeModuleTest::frameUntil(const std::string& expression) {
    // Each step is one scheduler frame of 16 ms; any nonzero value ends the wait.
    return stepUntil([this] { frame(0.016f); }, [&] { return evalLong(expression) != 0; });
}

}  // namespace engine::testing
