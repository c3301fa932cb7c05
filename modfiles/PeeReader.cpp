/*
 * Turns the text of one effect material into the fields of CPeeReader, pulling tokens strictly in
 * order from a shared CTextTokenReader. The public parse picks a layout by version: from version 8
 * a name and hashed attributes, below it a folder and name followed by attributes (version 7) or
 * fixed fields. rootPath has to be set before any attribute is read, because texture names are
 * joined to it as they arrive. The resulting paths are what preloadTexturesAsync starts loading
 * and isReady later looks up in the texture cache.
 */
#include "modfiles/PeeReader.h"

#include "effects/EffectShaderCache.h"
#include "effects/EmitterResKinds.h"
#include "engine/2d/DefaultExtTexture.h"
#include "engine/base/HashResName.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/TextureExtension.h"
#include "modfiles/PeeLog.h"
#include "modfiles/ResPath.h"
#include "utils/GbkConvert.h"
#include "utils/TextTokenReader.h"

namespace engine {
namespace {

// From this version on, a block starts with its name and lives directly under the resource root.
// It is also the layout assumed for a version above kMaxVersion.
constexpr int kFirstKeyedVersion = 8;
// The one resource state isReady takes as finished; a cached texture in any other state keeps the
// material waiting.
constexpr int kTextureLoaded = 2;

// A name from the file as a path under root, or empty (reported) when it leaves root.
std::string pathUnder(const std::string& root, std::string_view name) {
    std::optional<std::string> clean = CleanRelativePath(name);
    if (!clean) {
        MODFILE_RES_ERROR(source::kPeeReader, "engine::CPeeReader::parse", std::string(name), kResParsing,
                          "path outside the resource folder");
        return {};
    }
    if (root.empty()) return std::move(*clean);
    if (root.back() == '/') return root + *clean;
    return root + "/" + *clean;
}

// Below version 8 a name with a folder keeps only its file name without extension.
std::string legacyMeshName(const std::string& name) {
    // Only backslashes count as folder separators here. "fx\stone.mesh" has its slash at 2 and its
    // dot at 8, so 5 characters from index 3 give "stone". A dot inside the folder part, or
    // directly after the slash, leaves the name whole.
    const size_t slash = name.rfind('\\');
    if (slash == std::string::npos) return name;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name.substr(slash + 1);
    if (dot > slash + 1) return name.substr(slash + 1, dot - slash - 1);
    return name;
}

}  // namespace

int ReadCount(CTextTokenReader& reader) {
    // Negative counts pass through unchanged; a loop of the form i < count then runs zero times.
    const int count = reader.ReadInt();
    return count == CTextTokenReader::kMissingInt ? 0 : count;
}

bool CPeeReader::parse(CTextTokenReader& reader, int version) {
    return parse(reader, version, Eff3D::EffectShaderCache::getInstance()->getEffect3DResPath());
}

bool CPeeReader::parse(CTextTokenReader& reader, int version, const std::string& resources) {
    // The version is the first token when the caller does not know it, so it must be taken before
    // the name or folder.
    if (version == -1) version = reader.ReadInt();
    if (version > kMaxVersion) {
        logError("ERROR: You use pee file version > %d", kMaxVersion);
        version = kFirstKeyedVersion;
    }
    if (version < kFirstKeyedVersion) return parseLegacy(reader, version, resources);
    rootPath = resources;
    const std::string_view raw = reader.NextTokenView();
    if (raw.empty()) return false;
    name = ConvertGBKToUTF8(raw);
    return parseAttributes(reader);
}

bool CPeeReader::parseLegacy(CTextTokenReader& reader, int version, const std::string& resources) {
    std::string folder = reader.ReadString();
    // CleanRelativePath refuses a leading slash, so one is dropped here to let "/fx" mean "fx"
    // under the resources.
    if (!folder.empty() && folder.front() == '/') folder.erase(0, 1);  // relative to the resources
    rootPath = folder.empty() ? resources : pathUnder(resources, folder);
    // Empty when the folder was refused, or when both the folder and the resource path are empty.
    if (rootPath.empty()) return false;
    name = reader.ReadString();
    if (name.empty()) return false;
    name = ConvertGBKToUTF8(legacyMeshName(name));
    if (version == 7) return parseAttributes(reader);
    const std::string texture = reader.ReadString();
    if (!texture.empty()) setTexturePath(texture, rootPath);
    // Older layouts are positional: versions 3 and 4 carry two tokens between texture and render
    // style, 5 and 6 carry one, the rest none. Skipping the wrong number would store another field
    // as the render style.
    const int unused = version == 3 || version == 4 ? 2 : version == 5 || version == 6 ? 1 : 0;
    for (int i = 0; i < unused; ++i) reader.ReadString();
    renderStyle = reader.ReadString();
    return true;
}

bool CPeeReader::parseAttributes(CTextTokenReader& reader) {
    const int count = ReadCount(reader);
    // A count larger than the attributes present stops at the end of the text.
    for (int i = 0; i < count && !reader.AtEnd(); ++i) {
        // Attribute names are compared by hash only, so the cases of parseAttribute are hashes of
        // the names in the text.
        const uint32_t key = HashResName(reader.NextTokenView());
        if (!parseAttribute(reader, key))
            logError("ERROR: unsupport pee attribute:%u, Please update Engine to support this pee!", key);
    }
    return true;
}

// Each case must read exactly the tokens its attribute owns, since the next token is taken as a
// key. Attributes without an effect here still read their values for that reason, and pure
// switches read nothing.
bool CPeeReader::parseAttribute(CTextTokenReader& reader, uint32_t key) {
    // Two separate statements fix the order: the first token goes to index 0, the second to index
    // 1.
    auto readPair = [](auto& pair, auto read) {
        pair[0] = read();
        pair[1] = read();
    };
    auto readInt = [&reader] { return reader.ReadInt(); };
    auto readFloat = [&reader] { return reader.ReadFloat(); };
    switch (key) {
        case 0x1CC75BEC: setTexturePath(reader.NextTokenView(), rootPath); break;
        case 0x1C67659C: uvAniBlendMode = reader.ReadInt(); break;
        case 0x3879FEE3: wrapMode = reader.ReadInt(); break;
        case 0x3CFD1FE7: reader.ReadInt(); break;
        case 0x4EA835BA: castShadow = true; break;
        case 0x55F91986: readPair(uvAniLoop, readInt); break;
        case 0x5E73B26F: readPair(uvAniRepeat, readFloat); break;
        case 0x6ECD4CFF:
        case 0xE3BF08C5:
            for (int i = 0; i < 4; ++i) reader.ReadFloat();
            break;
        case 0x6F602F47:
        case 0xCFD91209: break;
        // Here the speeds come before the mask texture, while the form with a colour texture below
        // lists both textures first and the speeds last.
        case 0x77CFCFC6:
            readPair(uvAniSpeed, readInt);
            uvAniMaskTexture = joinedTexturePath(reader.NextTokenView());
            break;
        case 0x78EBF3EC: noForceDepthWrite = true; break;
        case 0xB3D1988F: readPair(uvAniSpeed, readInt); break;
        case 0xB613241D: {
            uvAniColorTexture = joinedTexturePath(reader.NextTokenView());
            uvAniMaskTexture = joinedTexturePath(reader.NextTokenView());
            readPair(uvAniSpeed, readInt);
            break;
        }
        case 0xB7101439: {
            const int divisor = reader.ReadInt();
            // A zero, negative or missing divisor keeps the current scale. A divisor of 4 gives
            // 0.0001 / 4 = 0.000025.
            if (divisor > 0 && divisor != CTextTokenReader::kMissingInt) uvAniSpeedScale = 0.0001 / divisor;
            break;
        }
        case 0xB8468D23: uvAniSpace = reader.ReadInt(); break;
        case 0xC7441791: readPair(uvAniOffset, readFloat); break;
        case 0xCB450320: renderStyle = reader.ReadString(); break;
        case 0xD60B1B59: keepOutline = false; break;
        // Eight integers are scaled by 1/255, so 255 becomes 1.0 and 51 becomes 0.2; the ninth
        // value is stored as written.
        case kEdgeEffectKey: {
            // A repeated edge replaces the values in place: no allocation after the first.
            std::vector<float>& values = extraAttributes[key];
            values.clear();
            values.reserve(9);
            for (int i = 0; i < 8; ++i) values.push_back(float(reader.ReadInt() / 255.0));
            values.push_back(reader.ReadFloat());
            edgeEffect = true;
            break;
        }
        default: return false;
    }
    return true;
}

// Sets the diffuse path and its normal map together: "fx/Stone.PNG" also gives "fx/Stone_n.PNG". A
// refused name returns early and leaves both earlier paths in place.
void CPeeReader::setTexturePath(std::string_view texture, const std::string& root) {
    std::string full = pathUnder(root, texture);
    if (full.empty()) return;
    const size_t slash = full.rfind('/');
    // The search starts after the last slash so that a dot in a folder name is not taken for an
    // extension. It finds the first dot, so "a.b.png" pairs with "a_n.b.png".
    const size_t dot = full.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot == std::string::npos) {
        const std::string& extension = GlobalFunc::GetDefaultTxtExt();
        normalTexture.assign(full).append("_n").append(extension);
        diffuseTexture = std::move(full.append(extension));
        return;
    }
    // The extension as written, so a "Stone.PNG" keeps its name on case-sensitive file systems.
    normalTexture.assign(full, 0, dot).append("_n").append(full, dot);
    diffuseTexture = std::move(full);
}

// Unlike setTexturePath, a refused name reaches the caller's field as an empty string, which
// hasUVAni and hasMaskedUVAni read as no texture.
std::string CPeeReader::joinedTexturePath(std::string_view texture) const {
    std::string path = pathUnder(rootPath, texture);
    if (!path.empty()) GlobalFunc::AddDefaultTxtExt(path);
    return path;
}

bool CPeeReader::isReady() const {
    if (!loaded) return false;
    // A material without a name counts as ready once loaded, whatever its textures are doing.
    if (name.empty()) return true;
    TextureCache* cache = TextureCache::getInstance();
    for (const std::string* path : {&diffuseTexture, &uvAniMaskTexture, &uvAniColorTexture}) {
        if (path->empty()) continue;
        Texture2D* texture = cache->getTextureForKey(*path);
        // A path that is not in the cache does not hold the material back; only a texture that is
        // present and unfinished does.
        if (texture && texture->getResState() != kTextureLoaded) return false;
    }
    return true;
}

void CPeeReader::preloadTexturesAsync() const {
    // The same three paths as in isReady, so keep the two lists in step. The derived normal map is
    // in neither.
    for (const std::string* path : {&diffuseTexture, &uvAniMaskTexture, &uvAniColorTexture})
        if (!path->empty()) GlobalFunc::LoadTextureWithDefaultExtAsync(*path, Texture2D::getDefaultAlphaPixelFormat());
}

}  // namespace engine
