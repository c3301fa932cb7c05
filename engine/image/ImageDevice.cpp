/*
 * Answers capability queries from an installed override, or else from the configuration, read anew
 * on each call.
 */
#include "engine/image/ImageDevice.h"

#include <atomic>

#include "engine/base/Configuration.h"

namespace engine {
namespace {
std::atomic<const ImageDeviceCaps*> g_override{nullptr};
}  // namespace

ImageDeviceCaps imageDeviceCaps() {
    // Acquire pairs with the release store, so a thread that sees the pointer also sees the fields
    // filled in before it was installed.
    if (const ImageDeviceCaps* fixed = g_override.load(std::memory_order_acquire)) return *fixed;
    const Configuration& configuration = *Configuration::getInstance();
    // Positional: the order must match the fields of ImageDeviceCaps.
    return {configuration.supportsETC(),      configuration.supportsETC2(),  configuration.supportsS3TC(),
            configuration.supportsPVRTC(),    configuration.supportsATITC(), configuration.supportsASTC(),
            configuration.supportsBGRA8888(), configuration.supportsNPOT(),  configuration.getMaxTextureSize()};
}

void overrideImageDeviceCaps(const ImageDeviceCaps* caps) { g_override.store(caps, std::memory_order_release); }

}  // namespace engine
