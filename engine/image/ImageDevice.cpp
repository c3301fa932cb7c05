#include "engine/image/ImageDevice.h"

namespace engine {

ImageDeviceCaps& imageDeviceCaps() {
    static ImageDeviceCaps caps;
    return caps;
}

ImageSettings& imageSettings() {
    static ImageSettings settings;
    return settings;
}

}  // namespace engine
