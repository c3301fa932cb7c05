/*
 * Feeds Configuration a set of GPU answers held in a plain struct in place of live GL queries.
 * readDriverAnswers fills the struct from the driver, the caller edits it, and
 * probeConfigurationWith wraps it in a probe that gatherGPUInfo questions. Nothing here puts the
 * former values back, so a caller who wants them again has to keep an unedited copy and probe with
 * that.
 */
#include "tests/support/ConfigurationOverride.h"

#include "engine/base/Configuration.h"
#include "engine/base/ConfigurationProbe.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLConfigurationProbe.h"

namespace engine::testing {

namespace {
class RecordedProbe : public ConfigurationProbe {
public:
    explicit RecordedProbe(const ProbeAnswers& answers) : answers_(answers) {}
    // The answers come from memory, so there is no GL error to report.
    int takeError() override { return 0; }
    std::string vendor() override { return answers_.vendor; }
    std::string renderer() override { return answers_.renderer; }
    std::string version() override { return answers_.version; }
    std::string extensions() override { return answers_.extensions; }
    int maxTextureSize() override { return answers_.maxTextureSize; }
    int maxCombinedTextureUnits() override { return answers_.maxCombinedTextureUnits; }
    int maxTextureImageUnits() override { return answers_.maxTextureImageUnits; }
    // Derived from the list, so the count and the list below cannot disagree after an edit.
    int compressedFormatCount() override { return static_cast<int>(answers_.compressedFormats.size()); }
    std::vector<int> compressedFormats(int) override { return answers_.compressedFormats; }
    bool hasInstancing() override { return answers_.instancing; }
    int desktopColorDepth() override { return answers_.desktopColorDepth; }
    int maxVaryingComponents() override { return answers_.maxVaryingComponents; }

private:
    // A reference, not a copy: the answers must outlive the probe.
    const ProbeAnswers& answers_;
};
}  // namespace

ProbeAnswers readDriverAnswers() {
    ProbeAnswers answers;
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    // GL queries need the thread that owns the context, so they are posted as a task.
    manager->postRenderFlushTask([&answers] {
        GLConfigurationProbe gl;
        answers.vendor = gl.vendor();
        answers.renderer = gl.renderer();
        answers.version = gl.version();
        answers.extensions = gl.extensions();
        answers.maxTextureSize = gl.maxTextureSize();
        answers.maxCombinedTextureUnits = gl.maxCombinedTextureUnits();
        answers.maxTextureImageUnits = gl.maxTextureImageUnits();
        answers.compressedFormats = gl.compressedFormats(gl.compressedFormatCount());
        answers.instancing = gl.hasInstancing();
        answers.desktopColorDepth = gl.desktopColorDepth();
        answers.maxVaryingComponents = gl.maxVaryingComponents();
    });
    // The task writes into the local answers by reference, so it has to finish before they are
    // returned.
    manager->flushRenderThread();
    return answers;
}

void probeConfigurationWith(const ProbeAnswers& answers) {
    RecordedProbe probe(answers);
    Configuration::getInstance()->gatherGPUInfo(probe);
}

}  // namespace engine::testing
