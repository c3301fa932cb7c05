#pragma once
// The texture cache's least-recently-used bookkeeping: the list instance for Texture2D.
#include <cstdint>

#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureLruList.h"

namespace engine {

struct Texture2DLruTraits {
    // Pixels wide x high x bits per pixel / 8 for a loaded texture of known format, else 0.
    static std::uint32_t byteSize(const Texture2D& texture);
    static int referenceCount(const Texture2D& texture) { return texture.getReferenceCount(); }
    static bool isLoaded(const Texture2D& texture) {
        return const_cast<Texture2D&>(texture).getResState() == Texture2D::kResLoaded;
    }
};

using TextureLru = DoubleLinkedList<Texture2D, Texture2DLruTraits>;

// 100 MiB unless a cache sets another maximum.
constexpr std::uint32_t kDefaultTextureLruMaxSize = 104857600u;

}  // namespace engine
