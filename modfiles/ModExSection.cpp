// Reading the mod extension's section: effect lists on the sprite and on bones, and the second
// UV-animation layers by mesh name.
#include <cmath>
#include <optional>

#include "effects/EffectShaderCache.h"
#include "engine/base/HashResName.h"
#include "engine/base/Log.h"
#include "files/TextureExtension.h"
#include "modfiles/ModEx.h"
#include "modfiles/PeeLog.h"
#include "modfiles/PeeReader.h"
#include "modfiles/ResPath.h"
#include "utils/TextTokenReader.h"

namespace engine {
namespace {

// Keys are compared by their HashResName value. The effect, root and bone keys have the same
// values as in ModReader.cpp and must stay in step with them.
constexpr std::uint32_t kEffectListsKey = 0x14514AE0;
constexpr std::uint32_t kUVModesKey = 0x1D496A23;
constexpr std::uint32_t kUnusedNameKey = 0x31E88325;
constexpr std::uint32_t kUnusedNameKeyToo = 0x62D7D208;
constexpr std::uint32_t kRootEffectsKey = 0xA34D568F;
constexpr std::uint32_t kBoneEffectsKey = 0x260F88E9;
constexpr std::uint32_t kGlobalZKey = 0x71C66628;
// The newest extension layout this reader knows.
constexpr int kNewestVersion = 8;

// The next key; false at an empty token, which ends a key list early.
bool nextKey(CTextTokenReader& reader, std::uint32_t& key) {
    // Zeroed first, so a read that writes nothing counts as an empty token.
    char token[CTextTokenReader::kTextTokenMax + 1] = {};
    reader.NextToken(token, sizeof token);
    if (token[0] == 0) return false;
    key = HashResName(token);
    return true;
}

// Scales are stored in thousandths and angles in whole degrees.
float wholePart(float value) { return std::isfinite(value) ? std::trunc(value) : 0.0f; }

}  // namespace

// Gives an empty string for a name that leaves the resource folder. The base directory must
// already be set and stripped of trailing slashes, as readSection does: "fx" and "a.gfx" then give
// "fx/a.gfx".
std::string ZQModEx::effectPath(const std::string& name) const {
    const std::optional<std::string> clean = CleanRelativePath(name);
    if (!clean) {
        MODFILE_RES_ERROR(source::kModEx, "engine::ZQModEx::readSection", name, kResParsing,
                          "path outside the resource folder");
        return {};
    }
    // No effect folder set: the names stand in the resource folder, not at the file system's root.
    if (baseDirectory_.empty()) return *clean;
    return baseDirectory_ + "/" + *clean;
}

std::string ZQModEx::texturePath(const std::string& name) const {
    std::string path = effectPath(name);
    // The extension is added only to an accepted path. A rejected name has to stay empty, because
    // addLayers takes a non-empty string to mean that the layer has that texture.
    if (!path.empty()) GlobalFunc::AddDefaultTxtExt(path);
    return path;
}

void ZQModEx::readSection(CTextTokenReader& reader, int version) {
    // Version 7 opens the section with a marker word, which is read only for that version; version
    // 8 starts directly with the count. Any other version reads nothing.
    if (version == 7 ? reader.ReadString() == "EDIT_DATA" : version == kNewestVersion) {
        baseDirectory_ = Eff3D::EffectShaderCache::getInstance()->getEffect3DResPath();
        while (!baseDirectory_.empty() && baseDirectory_.back() == '/') baseDirectory_.pop_back();
        const int count = ReadCount(reader);
        std::uint32_t key = 0;
        // A key that matches no branch has no value skipped: the next token is taken as a key and
        // uses up one turn of the count. The two unused names of version 7 are therefore read and
        // dropped to keep the reader in step.
        for (int i = 0; i < count && nextKey(reader, key); ++i) {
            if (key == kEffectListsKey)
                readEffectLists(reader, version);
            else if (key == kUVModesKey)
                readUVModes(reader);
            else if (version == 7 && (key == kUnusedNameKey || key == kUnusedNameKeyToo))
                reader.ReadString();
        }
    }
    reader.Rewind();
}

void ZQModEx::readEffectLists(CTextTokenReader& reader, int version) {
    const int count = ReadCount(reader);
    std::uint32_t key = 0;
    for (int i = 0; i < count && nextKey(reader, key); ++i) {
        if (key != kRootEffectsKey && key != kBoneEffectsKey) continue;
        const bool bone = key == kBoneEffectsKey;
        // Records are appended, so a list key that occurs twice adds to the same list.
        std::vector<ZQModExEffect>& list = bone ? boneEffects_ : rootEffects_;
        const int n = ReadCount(reader);
        // The end test bounds the loop when the file states a count larger than its text;
        // otherwise each missing record would still append an empty effect.
        for (int e = 0; e < n && !reader.AtEnd(); ++e) readEffect(reader, version, list.emplace_back(), bone);
    }
}

// Reads the fields in their fixed file order: file, bone name for bone effects, position, scale,
// rotation, start and end. Skipping one would shift all the values after it.
void ZQModEx::readEffect(CTextTokenReader& reader, int version, ZQModExEffect& effect, bool bone) {
    effect.effectFile = effectPath(NormalizeSlashes(reader.ReadString()));
    // One statement per component, since the order in which function arguments are evaluated is
    // not fixed and the file gives x, y, z.
    auto readVec3 = [&reader](Vec3& v, auto convert) {
        v.x = convert(reader.ReadFloat());
        v.y = convert(reader.ReadFloat());
        v.z = convert(reader.ReadFloat());
    };
    auto asIs = [](float value) { return value; };
    if (bone) effect.boneName = reader.ReadLine();
    readVec3(effect.position, asIs);
    // The fraction is dropped before the division: 1500.7 becomes 1500 and then 1.5. An infinite
    // or NaN value gives scale 0.
    effect.scale = wholePart(reader.ReadFloat()) / 1000.0f;
    readVec3(effect.rotation, wholePart);
    effect.startTime = reader.ReadFloat();
    effect.endTime = reader.ReadFloat();
    // Version 7 records end here. Reading a key count for them would swallow the start of the next
    // record.
    if (version != kNewestVersion) return;
    const int keys = ReadCount(reader);
    std::uint32_t key = 0;
    for (int i = 0; i < keys && nextKey(reader, key); ++i) {
        if (key != kGlobalZKey) continue;
        effect.hasGlobalZ = true;
        effect.globalZ = reader.ReadFloat();
    }
}

// Each mode is a mesh name followed by its layers, and each layer is a counted list of keys. A
// setting whose key is missing keeps the default from ZQModExUVLayer.
void ZQModEx::readUVModes(CTextTokenReader& reader) {
    const int modes = ReadCount(reader);
    for (int m = 0; m < modes && !reader.AtEnd(); ++m) {
        ZQModExUVMode& mode = uvModes_.emplace_back();
        mode.meshName = reader.ReadString();
        const int layers = ReadCount(reader);
        for (int l = 0; l < layers && !reader.AtEnd(); ++l) {
            ZQModExUVLayer& layer = mode.layers.emplace_back();
            const int keys = ReadCount(reader);
            std::uint32_t key = 0;
            for (int k = 0; k < keys && nextKey(reader, key); ++k) readLayerKey(reader, key, layer);
        }
    }
}

// The key decides how many values follow and of which type, so each case must read exactly its
// own. Integer pairs are stored as floats.
void ZQModEx::readLayerKey(CTextTokenReader& reader, std::uint32_t key, ZQModExUVLayer& layer) {
    auto readPair = [](Vec2& pair, auto read) {
        pair.x = float(read());
        pair.y = float(read());
    };
    auto readInt = [&reader] { return reader.ReadInt(); };
    auto readFloat = [&reader] { return reader.ReadFloat(); };
    switch (key) {
        case 0x1C67659C: layer.blendOff = reader.ReadInt(); break;
        case 0xB8468D23: layer.uvSpace = reader.ReadInt(); break;
        case 0x55F91986: readPair(layer.loopLimits, readInt); break;
        case 0x5E73B26F: readPair(layer.repeat, readFloat); break;
        case 0xC7441791: readPair(layer.offset, readFloat); break;
        case 0xB3D1988F: readPair(layer.speed, readInt); break;
        // The speed stands before the texture here, but after both textures in the next case; the
        // reads must keep that order.
        case 0x77CFCFC6:
            readPair(layer.speed, readInt);
            layer.maskTexture = texturePath(NormalizeSlashes(reader.ReadString()));
            break;
        case 0xB613241D:
            layer.colourTexture = texturePath(NormalizeSlashes(reader.ReadString()));
            layer.maskTexture = texturePath(NormalizeSlashes(reader.ReadString()));
            readPair(layer.speed, readInt);
            break;
        // Only reported: no value is consumed, and the caller goes on with the next token as a
        // key.
        default:
            logError("ERROR: You use %08X mode in mod:%s but not support in this Engine that only support version:%d!",
                     key, modPath_.c_str(), kNewestVersion);
    }
}

}  // namespace engine
