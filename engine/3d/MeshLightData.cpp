/*
 * Sizes and resets the light arrays before lights are collected, leaving ambient white.
 */
#include "engine/3d/MeshLightData.h"

#include <algorithm>

#include "engine/base/Configuration.h"

namespace engine {

namespace {

template <class... Arrays>
void refill(unsigned count, unsigned maximum, Arrays&... arrays) {
    // A kind with a count of 0 keeps its old contents, so the counts must decide what is read.
    if (count == 0) return;
    // Arrays of one kind share a size and never shrink: count 1, maximum 4 and a present size of 8
    // give 8.
    const std::size_t size = std::max<std::size_t>({count, maximum, arrays.size()...});
    ((arrays.assign(size, {})), ...);
}

}  // namespace

void MeshLightData::resize(unsigned directional, unsigned point, unsigned spot) {
    const Configuration* config = Configuration::getInstance();
    refill(directional, unsigned(std::max(0, config->getMaxDirectionalLightInShader())), dirColor, dirDirection);
    refill(point, unsigned(std::max(0, config->getMaxPointLightInShader())), pointColor, pointPosition,
           pointRangeInverse);
    refill(spot, unsigned(std::max(0, config->getMaxSpotLightInShader())), spotColor, spotPosition, spotDirection,
           spotInnerCos, spotOuterCos, spotRangeInverse);
    // Overrides the zeros just filled in, so unused spot slots hold an inner cosine of 1.
    if (spot) std::fill(spotInnerCos.begin(), spotInnerCos.end(), 1.0f);
    ambient = {1, 1, 1};
}

}  // namespace engine
