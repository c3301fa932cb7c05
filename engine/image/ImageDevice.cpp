#include "engine/image/ImageDevice.h"

#include "engine/base/Configuration.h"

namespace engine {

ImageDeviceCaps& imageDeviceCaps() {
    static ImageDeviceCaps caps;
    return caps;
}

void loadImageDeviceCaps(const Configuration& configuration) {
    imageDeviceCaps() = {configuration.supportsETC(),      configuration.supportsETC2(),
                         configuration.supportsS3TC(),     configuration.supportsPVRTC(),
                         configuration.supportsATITC(),    configuration.supportsASTC(),
                         configuration.supportsBGRA8888(), configuration.supportsNPOT(),
                         configuration.getMaxTextureSize()};
}

}  // namespace engine
