#include "engine/kit/Colors.h"

#include "engine/kit/Math.h"

namespace engine {

Color4B bytesOf(const Color4F& colour) {
    return {channelByte(colour.r), channelByte(colour.g), channelByte(colour.b), channelByte(colour.a)};
}

}  // namespace engine
