#pragma once
// The text rules of particle files: synchronous colour flags, the node name and folder of a
// path, the texture name against the file's folder, and the inline image ("textureImageData":
// Base64 of a zlib stream of an image file).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// "{r,g,b}" with exactly three non-empty decimal parts: bit 2 for r, 1 for g, 0 for b when the
// part truncates to non-zero. Anything else is 0.
std::int32_t parseSynchronousColorsFlag(const std::string& text);

// Between the last '/' and the last '.', or everything after the last '/' when the '.' comes
// before it; the whole path without '/' or '.'.
std::string particleNodeName(const std::string& path);
// Up to and including the last '/', or empty.
std::string particleFileDirectory(const std::string& path);
// The texture name read against the file's folder.
std::string particleTextureName(const std::string& name, const std::string& directory);

// Inflated inline image bytes are capped here: a larger stream fails like a corrupt one.
constexpr std::size_t kMaxInlineImageBytes = std::size_t(64) << 20;
// Base64-decoded and inflated; false for bad Base64, a corrupt or truncated stream, or output
// above the cap.
bool inflateInlineImage(const std::string& base64, std::vector<std::uint8_t>& out,
                        std::size_t cap = kMaxInlineImageBytes);

}  // namespace engine
