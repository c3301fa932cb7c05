/*
 * Parses the text of a mod file into model and clip paths, effects, bone attachments and pee
 * materials. The version read first picks the route: newer files go through parse, which completes
 * paths as it reads, while older ones go through parseLegacy. That reads a sequential layout below
 * version 5 or a keyed one from 5 on, and leaves pee and clip names raw until runLegacyTail
 * completes them, so the tail must come last. The steps share one reader and its position, so each
 * has to consume exactly its own fields. Text left after the keyed sections is handed on in
 * extData.
 */
#include "modfiles/ModReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "effects/EffectShaderCache.h"
#include "engine/base/HashResName.h"
#include "engine/base/Log.h"
#include "modfiles/PeeLog.h"
#include "modfiles/PeeManager.h"
#include "modfiles/PeeReader.h"
#include "modfiles/ResPath.h"
#include "utils/TextTokenReader.h"

namespace engine {
namespace {

// HashResName values of the key words. What follows a key depends on the layout: the animation key
// carries one string in parse but two in parseOldKeyed, and the pee key carries whole blocks in
// the one and a list of names in the other.
constexpr uint32_t kKeyEffects = 0x14514AE0;
constexpr uint32_t kKeyModel = 0x31722215;
constexpr uint32_t kKeyAnimation = 0x31E88325;
constexpr uint32_t kKeyPee = 0x699E415E;
constexpr uint32_t kKeyFolder = 0x8A242FFC;
constexpr uint32_t kKeyBounds = 0xB68F6B32;
constexpr uint32_t kKeyUnusedNames = 0xBBF79688;
constexpr uint32_t kKeyUnusedInt = 0xFEC3E640;
constexpr uint32_t kKeyBoneEffects = 0x260F88E9;
constexpr uint32_t kKeyModelEffects = 0xA34D568F;
constexpr uint32_t kKeyEffectFiles = 0xEEDDB477;

std::string resourcePath() { return Eff3D::EffectShaderCache::getInstance()->getEffect3DResPath(); }

// The next token's hash, or nothing at the end of the text.
bool readKey(CTextTokenReader& reader, uint32_t& key) {
    // The view is hashed at once and not kept past the next read.
    const std::string_view token = reader.NextTokenView();
    if (token.empty()) return false;
    key = HashResName(token);
    return true;
}

// A name the file gives, as a clean relative path; reported and false when it leaves its folder.
bool cleanName(std::string_view name, std::string& out) {
    // The result is built in a separate string before out is written, so out may be the very
    // string that name views, as in runLegacyTail. On failure out is left as it was.
    std::optional<std::string> clean = CleanRelativePath(name);
    if (!clean) {
        MODFILE_RES_ERROR(source::kModReader, "engine::CModReader::parse", std::string(name), kResParsing,
                          "path outside the resource folder");
        return false;
    }
    out = std::move(*clean);
    return true;
}

// No root (no effect folder set): the name stands in the resource folder, not at the file
// system's root.
std::string joinWithSlash(const std::string& root, const std::string& name) {
    if (root.empty() || root.back() == '/') return root + name;
    return root + "/" + name;
}

// Up to count names; an empty one ends the list.
void readNames(CTextTokenReader& reader, int count, std::vector<std::string>* out) {
    // With a null out the names are still read, which moves the reader on to the next field.
    for (int i = 0; i < count; ++i) {
        std::string name = reader.ReadString();
        if (name.empty()) return;
        if (out) out->push_back(std::move(name));
    }
}

// The whole part of the next value, as the file's integers are read: out of range saturates, NaN is 0.
int wholePart(CTextTokenReader& reader) {
    const float value = reader.ReadFloat();
    if (std::isnan(value)) return 0;
    // Clamped as double because a float cannot hold 2147483647 exactly: it would round up to
    // 2147483648 and overflow the cast. So 3e9 gives 2147483647, while 1500.9 is cut to 1500.
    return int(std::clamp<double>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

float thousandths(CTextTokenReader& reader) { return float(wholePart(reader)) / 1000.0f; }
float wholeDegrees(CTextTokenReader& reader) { return float(wholePart(reader)); }
// Legacy rotations about y are thousandths of a degree.
float legacyYaw(CTextTokenReader& reader) { return float(double(wholePart(reader)) / 180000.0 * M_PI); }

// Three values read in order (x, y, z).
Vec3 readVec3(CTextTokenReader& reader, float (*read)(CTextTokenReader&)) {
    // Separate statements keep the reads in file order; as constructor arguments they could run in
    // any order.
    Vec3 v;
    v.x = read(reader);
    v.y = read(reader);
    v.z = read(reader);
    return v;
}

float plainFloat(CTextTokenReader& reader) { return reader.ReadFloat(); }
// The folder a file names, under the Effect3D resource path (one leading '/' dropped, a trailing
// one kept); false when it leaves it.
bool resourceFolder(CTextTokenReader& reader, std::string& out) {
    // "/model/hero/" loses its first slash, is cleaned and gets its last slash back, giving the
    // resource path followed by "model/hero/". An empty name gives the resource path itself.
    std::string folder = NormalizeSlashes(reader.ReadString());
    if (!folder.empty() && folder.front() == '/') folder.erase(0, 1);
    std::string clean;
    if (!cleanName(folder, clean)) return false;
    if (!clean.empty() && folder.back() == '/') clean += '/';
    out = resourcePath() + clean;
    return true;
}

void dropTrailingSlash(std::string& path) {
    if (!path.empty() && path.back() == '/') path.pop_back();
}

// A file whose first word is no number (a gfx file's name, say) is not a mod file, though the
// number reader would take it for version 0.
bool isVersionToken(std::string_view token) {
    // Steps over one sign, so "-3" and "+3" are judged by the digit after it.
    const std::string_view digits = token.substr(!token.empty() && (token[0] == '-' || token[0] == '+'));
    const bool decimal = !digits.empty() && digits[0] >= '0' && digits[0] <= '9';
    // Only the first digit is looked at, so "12abc" passes while "hero.gfx" does not. An empty
    // token passes as well.
    return token.empty() || decimal || CTextTokenReader::IsWholePrefixedInt(token);
}

}  // namespace

// The map holds one reference to each material, the one it was created with in parsePeeBlocks.
CModReader::~CModReader() {
    for (auto& [name, pee] : peeMaterials) pee->release();
}

bool CModReader::read(CTextTokenReader& reader) {
    version = reader.ReadInt();
    // Has to follow ReadInt directly, since lastToken refers to the token read last.
    if (!isVersionToken(reader.lastToken())) return false;
    // A version that is too new is reported but still parsed with the keyed layout; it fails only
    // if the content does not fit.
    if (version > kMaxVersion) logError("ERROR: You use mod file version > %d", kMaxVersion);
    const int result = version < kFirstKeyedVersion ? parseLegacy(reader, version) : parse(reader, version);
    return result == 0;
}

int CModReader::parse(CTextTokenReader& reader, int /*version*/) {
    rootPath = resourcePath();
    const int count = ReadCount(reader);
    for (int i = 0; i < count; ++i) {
        uint32_t key = 0;
        // Text that ends before the stated count is accepted, with the sections read so far.
        if (!readKey(reader, key)) break;
        std::string name;
        switch (key) {
            case kKeyEffects:
                // The slash is dropped because effectFile puts its own between folder and name.
                effectPath = rootPath;
                dropTrailingSlash(effectPath);
                if (!parseEffectSections(reader)) return -1;
                break;
            case kKeyModel:
                if (!cleanName(reader.ReadString(), name)) return -1;
                modelPath = joinWithSlash(rootPath, name);
                break;
            case kKeyAnimation:
                if (!cleanName(reader.ReadString(), name)) return -1;
                animPath = joinWithSlash(rootPath, name);
                break;
            case kKeyPee:
                if (!parsePeeBlocks(reader)) return -1;
                break;
            // The length of an unknown section cannot be told, so there is no way to find the next
            // key and the file is refused.
            default: return -1;
        }
    }
    // What follows the counted sections gets a reader of its own, separate from the position of
    // this one.
    if (!reader.AtEnd()) extData = std::make_unique<CTextTokenReader>(reader.rest());
    return 0;
}

bool CModReader::parsePeeBlocks(CTextTokenReader& reader) {
    // One version number stands before the count and applies to all the blocks.
    const int peeVersion = reader.ReadInt();
    const int count = ReadCount(reader);
    for (int i = 0; i < count; ++i) {
        // The new reader's first reference passes to the map when it is stored. A block that fails
        // to parse is released here, while those stored before it are left to the destructor.
        auto* pee = new CPeeReader(false);
        // A keyed file's root is the resource path its blocks read under: looked up once.
        if (!pee->parse(reader, peeVersion, rootPath)) {
            pee->release();
            return false;
        }
        pee->loaded = true;
        // The name is known only after parsing. When two blocks share one, try_emplace leaves the
        // first in place, so it is released and the later block takes its slot.
        auto [it, added] = peeMaterials.try_emplace(pee->name, pee);
        if (!added) {
            it->second->release();
            it->second = pee;
        }
    }
    return true;
}

// Used for the newest layout and for the old keyed files other than version 5; effectPath must be
// set before the call, because effectFile builds on it.
bool CModReader::parseEffectSections(CTextTokenReader& reader) {
    const int count = ReadCount(reader);
    for (int i = 0; i < count; ++i) {
        uint32_t key = 0;
        if (!readKey(reader, key)) break;
        if (key == kKeyBoneEffects || key == kKeyModelEffects) {
            if (!parseKeyedEffects(reader, key == kKeyBoneEffects)) return false;
        } else if (key == kKeyEffectFiles) {
            const int files = ReadCount(reader);
            // These names are read only to get past them; the end test stops a count that is
            // larger than the text.
            for (int f = 0; f < files && !reader.AtEnd(); ++f) reader.ReadString();
        }
        // Other keys carry nothing this reader reads: the next token is the next key.
    }
    return true;
}

bool CModReader::effectFile(CTextTokenReader& reader, std::string& out) const {
    std::string name;
    // Checked before anything is joined, so the folder is put only in front of a name that stays
    // inside it.
    if (!cleanName(reader.NextTokenView(), name)) return false;
    // Prefixed with the folder and a '/' (a version 6 folder keeps its own), unless there is none.
    out = effectPath.empty() ? name : effectPath + "/" + name;
    return true;
}

// The fields stand in the same order as in ZQModEx::readEffect up to the rotation: file, bone
// name, position, scale, rotation. The path is read into a local first, so a bad name adds no
// record.
bool CModReader::parseKeyedEffects(CTextTokenReader& reader, bool onBones) {
    const int count = ReadCount(reader);
    for (int i = 0; i < count && !reader.AtEnd(); ++i) {
        std::string path;
        if (!effectFile(reader, path)) return false;
        if (onBones) {
            ModAttachData& attach = attachments.emplace_back();
            attach.path = std::move(path);
            attach.boneName = reader.ReadLine();
            attach.position = readVec3(reader, plainFloat);
            attach.scale = thousandths(reader);
            attach.rotation = readVec3(reader, wholeDegrees);
        } else {
            ModEffectData& effect = effects.emplace_back();
            effect.path = std::move(path);
            effect.position = readVec3(reader, plainFloat);
            effect.scale = thousandths(reader);
            effect.rotation = readVec3(reader, wholeDegrees);
        }
    }
    return true;
}

int CModReader::parseLegacy(CTextTokenReader& reader, int version) {
    // Stored in the member because parseOldKeyed and parseSequential take the version from there.
    this->version = version;
    const int result = version >= 5 ? parseOldKeyed(reader) : parseSequential(reader);
    if (result != 0 || !runLegacyTail()) return -1;
    return 0;
}

int CModReader::parseOldKeyed(CTextTokenReader& reader) {
    const int count = ReadCount(reader);
    for (int i = 0; i < count; ++i) {
        uint32_t key = 0;
        if (!readKey(reader, key)) break;
        switch (key) {
            case kKeyFolder:
                if (!resourceFolder(reader, rootPath)) return -1;
                break;
            case kKeyAnimation:
                // The first of the two strings is not used, but it must be read to reach the clip
                // name. That name stays raw until runLegacyTail.
                reader.ReadString();
                animPath = reader.ReadString();
                break;
            case kKeyPee: readNames(reader, ReadCount(reader), &peeFiles); break;
            case kKeyEffects:
                if (!resourceFolder(reader, effectPath)) return -1;
                if (effectPath.empty()) break;
                // Version 5 has two plain lists after the folder; the other versions that come
                // here have keyed sections.
                if (version == 5) {
                    dropTrailingSlash(effectPath);
                    if (!parseLegacyEffectLists(reader)) return -1;
                } else if (!parseEffectSections(reader)) {
                    return -1;
                }
                break;
            case kKeyBounds:
                // The six numbers are skipped, not stored.
                for (int f = 0; f < 6; ++f) reader.ReadFloat();
                break;
            case kKeyUnusedNames: readNames(reader, ReadCount(reader), nullptr); break;
            case kKeyUnusedInt: reader.ReadInt(); break;
            default: return -1;
        }
    }
    // The tail builds the model and clip paths on rootPath, so a file that never names its folder
    // is refused.
    return rootPath.empty() ? -1 : 0;
}

int CModReader::parseSequential(CTextTokenReader& reader) {
    // Below version 3 the version is itself the layout number; from 3 on a separate number follows
    // it. The pair of animation names is present only when the layout is above 1.
    const int layout = version < 3 ? version : reader.ReadInt();
    for (int f = 0; f < 6; ++f) reader.ReadFloat();
    if (!resourceFolder(reader, rootPath)) return -1;
    if (layout > 1) {
        reader.ReadString();
        animPath = reader.ReadString();
    }
    if (rootPath.empty()) return -1;
    // Versions up to 2 give no count: the names run until an empty one, which also stops the loop
    // at the end of the text, and no effects follow.
    if (version <= 2) {
        for (std::string name = reader.ReadString(); !name.empty(); name = reader.ReadString())
            peeFiles.push_back(std::move(name));
        return 0;
    }
    readNames(reader, ReadCount(reader), &peeFiles);
    // The second list is read and dropped to reach the effect folder behind it.
    readNames(reader, ReadCount(reader), nullptr);
    if (!resourceFolder(reader, effectPath)) return -1;
    if (effectPath.empty()) return 0;
    dropTrailingSlash(effectPath);
    return parseLegacyEffectLists(reader) ? 0 : -1;
}

// Reads two lists back to back, first the effects on the model, then those on bones. The bone
// records hold no position here, so that field keeps its default.
bool CModReader::parseLegacyEffectLists(CTextTokenReader& reader) {
    const int count = ReadCount(reader);
    for (int i = 0; i < count && !reader.AtEnd(); ++i) {
        ModEffectData& effect = effects.emplace_back();
        if (!effectFile(reader, effect.path)) return false;
        effect.position = readVec3(reader, plainFloat);
        effect.scale = thousandths(reader);
        // Only the y rotation is given: 90000 becomes 90000 / 180000 * pi, about 1.571 radians.
        effect.rotation.y = legacyYaw(reader);
    }
    const int attached = ReadCount(reader);
    for (int i = 0; i < attached && !reader.AtEnd(); ++i) {
        ModAttachData& attach = attachments.emplace_back();
        if (!effectFile(reader, attach.path)) return false;
        attach.boneName = reader.ReadLine();
        attach.scale = thousandths(reader);
        attach.rotation.y = legacyYaw(reader);
    }
    return true;
}

bool CModReader::runLegacyTail() {
    // All the names are cleaned in place before the first one is used for the model path; one bad
    // name fails the file.
    for (std::string& pee : peeFiles)
        if (!cleanName(pee, pee)) return false;
    if (!peeFiles.empty()) {
        // An old mod's model is named after the folder of its first pee file.
        const size_t slash = peeFiles.front().rfind('/');
        // With root "res" and first file "hero/body.pee" the model is "res/hero.c3b". A name
        // without a folder leaves modelPath as it is.
        if (slash != std::string::npos && slash > 0)
            modelPath = rootPath + "/" + peeFiles.front().substr(0, slash) + ".c3b";
    }
    if (animPath.empty()) return true;
    std::string clip;
    if (!cleanName(animPath, clip)) return false;
    // The test also keeps size() - 3 below from wrapping round, as the size is unsigned.
    if (clip.size() < 3) {
        animPath.clear();  // too short to carry an extension: no clip
        return true;
    }
    // Swaps the last three characters and keeps the dot, so "run.ani" becomes "run.c3b".
    clip.replace(clip.size() - 3, 3, "c3b");
    animPath = rootPath + "/" + clip;
    return true;
}

}  // namespace engine
