// ".c3b" files: header and reference table, materials, node trees, skin and animation clips.
#include <cstring>

#include "engine/3d/Bundle3D.h"
#include "engine/3d/TinyVertex.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"

namespace engine {

// Every failure path runs clear() before returning false, so a bad file ends in the cleared state
// rather than with a half-read reference table. The version numbers set here steer the branches in
// the other load methods, so this has to succeed before any of them is called.
bool Bundle3D::loadBinary(const std::string& path) {
    clear();
    m_data = FileUtils::getInstance()->getDataFromFile(path, true);
    if (m_data.isNull()) return clear(), false;
    m_reader.init(m_data.getBytes(), m_data.getSize());
    char magic[4];
    // The bytes read from the file need not end in a zero, so they are compared by memcmp over a
    // fixed length and not as strings.
    static const char kMagic[4] = {'C', '3', 'B', '\0'};
    if (m_reader.read(magic, 1, 4) != 4 || std::memcmp(magic, kMagic, 4) != 0) return clear(), false;
    uint8_t version[2];
    if (m_reader.read(version, 1, 2) != 2) return clear(), false;
    // The major number chooses the encoding: 0 means names as strings and full matrices, higher
    // values mean name indices and packed values. The minor number largely decides which optional
    // fields are present.
    m_majorVersion = version[0];
    m_minorVersion = version[1];
    m_version = std::to_string(version[0]) + "." + std::to_string(version[1]);
    uint32_t count = 0;
    // A reference takes at least 12 bytes (an id of at least one byte is required too).
    if (!m_reader.read(&count) || !m_reader.fits(count, 13)) return clear(), false;
    m_references.resize(count);
    for (Reference& ref : m_references) {
        if (!m_reader.readString(ref.id) || ref.id.empty() || !m_reader.read(&ref.type) || !m_reader.read(&ref.offset)) return clear(), false;
    }
    return true;
}

// ---- materials

static void logMaterial(const std::string& path, const char* format, const std::string& arg) {
    // The format is passed on with one string argument, so it must hold exactly one %s.
    logResError(kBundle3DSource, "engine::Bundle3D::loadMaterialsBinary", "ERROR_RES", path.c_str(), kResParsing, format,
                arg.c_str());
}

// Appends each material once it has been read in full; a short read returns false and leaves the
// earlier ones in the output.
bool Bundle3D::loadMaterialsBinary(MaterialDatas& materials) {
    if (!seekToFirstType(kMaterials)) return false;
    uint32_t count = 0;
    // The smallest material takes 64 bytes: 4 for the length of an empty id, 56 for the 14 floats
    // and 4 for the texture count. The specular factor is left out of the sum because older minor
    // versions lack it.
    if (!m_reader.read(&count) || !m_reader.fits(count, 4 + 56 + 4)) return false;
    const char* function = "engine::Bundle3D::loadMaterialsBinary";
    for (uint32_t i = 0; i < count; ++i) {
        MaterialData material;
        if (!m_reader.readString(material.id)) return false;
        // All 14 floats have to be consumed to reach the next field, though only the last one, the
        // shininess, is kept.
        float colours[14];
        if (m_reader.read(colours, 4, 14) != 14) return false;
        material.shininess = colours[13];
        if (m_minorVersion >= 10 && !m_reader.read(&material.specularFactor)) return false;
        uint32_t textures = 0;
        // 36 bytes is the least a texture can take: five string lengths and four UV floats.
        if (!m_reader.read(&textures) || !m_reader.fits(textures, 4 * 5 + 16)) return false;
        for (uint32_t t = 0; t < textures; ++t) {
            TextureData texture;
            std::string filename;
            if (!m_reader.readString(texture.id) || !m_reader.readString(filename)) return false;
            // An empty id or file name is only logged. The texture is still added, without a file
            // name, and its remaining fields are still read so that the next texture starts at the
            // right position.
            if (texture.id.empty())
                logMaterial(m_path, "warning: Failed to read Materialdata: texturePath is empty '%s'.", texture.id);
            else if (filename.empty())
                logMaterial(m_path, "warning: Failed to read Materialdata: texturePath is empty --'%s'.", texture.id);
            else
                texture.filename = textureFullPath(filename, function, true);
            // These floats are read to move past them and are not stored.
            float uv[4];
            if (m_reader.read(uv, 4, 4) != 4) return false;
            std::string usage, wrapS, wrapT;
            if (!m_reader.readString(usage) || !m_reader.readString(wrapS) || !m_reader.readString(wrapT)) return false;
            // Unknown usage or wrap names do not fail the load; the parse functions turn them into
            // 0.
            texture.type = parseGLTextureType(usage);
            texture.wrapS = parseGLType(wrapS);
            texture.wrapT = parseGLType(wrapT);
            material.textures.push_back(std::move(texture));
        }
        materials.materials.push_back(std::move(material));
    }
    return true;
}

// The two older layouts store nothing but a file name, so the usage is fixed to diffuse and the
// other fields keep their defaults.
static MaterialData diffuseOnly(std::string filename) {
    MaterialData material;
    TextureData texture;
    texture.filename = std::move(filename);
    texture.type = kTextureDiffuse;
    material.textures.push_back(std::move(texture));
    return material;
}

// This layout holds a single name and yields one material. An empty name is a failure here,
// whereas the V2 layout skips it.
bool Bundle3D::loadMaterialsBinaryV1(MaterialDatas& materials) {
    if (!seekToFirstType(kMaterials)) return false;
    std::string name;
    if (!m_reader.readString(name) || name.empty()) return false;
    materials.materials.push_back(diffuseOnly(textureFullPath(name, "engine::Bundle3D::loadMaterialsBinaryV1", false)));
    return true;
}

// Empty names are skipped without failing, so an output index can differ from the file index:
// "a.png", "", "b.png" gives two materials, with b.png at index 1.
bool Bundle3D::loadMaterialsBinaryV2(MaterialDatas& materials) {
    if (!seekToFirstType(kMaterials)) return false;
    uint32_t count = 0;
    if (!m_reader.read(&count) || !m_reader.fits(count, 4)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        if (!m_reader.readString(name)) return false;
        if (!name.empty())
            materials.materials.push_back(
                diffuseOnly(textureFullPath(name, "engine::Bundle3D::loadMaterialsBinaryV2", false)));
    }
    return true;
}

// ---- nodes

bool Bundle3D::readBinaryTransform(Mat4& out, bool compact) {
    // The compact form leaves out the fourth row, which therefore keeps the values set by Mat4().
    out = Mat4();
    if (!compact) return m_reader.readMatrix(out.m);
    float columns[12];
    if (m_reader.read(columns, 4, 12) != 12) return false;
    // The target advances by four floats per column and the source by three: column 3 takes
    // columns[9..11] into m[12..14], the translation.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) out.m[c * 4 + r] = columns[c * 3 + r];
    return true;
}

// Reads one node and then its children, depth first, and returns nullptr on failure. The skeleton
// flag is shared by reference: once a node sets it, it stays set for its descendants, the siblings
// after it and the caller. It also selects the record layout below, so passing it by value would
// misread later nodes.
std::unique_ptr<NodeData> Bundle3D::parseNodesRecursivelyBinary(bool& skeleton, bool singleSprite, bool isExtraSkin,
                                                                 bool keepRootTransform, int depth) {
    // The nesting comes from the file, so this bounds the recursion. The root has depth 0, which
    // allows kMaxNodeDepth levels.
    if (depth >= kMaxNodeDepth) return nullptr;
    auto node = std::make_unique<NodeData>();
    if (m_majorVersion != 0) {
        uint16_t index = 0;
        if (!m_reader.read(&index)) return nullptr;
        auto it = m_nameTable.find(index);
        // An index missing from the table gives the literal name "null" and reading goes on.
        node->id = it == m_nameTable.end() ? "null" : it->second;
    } else {
        if (!m_reader.readString(node->id)) return nullptr;
    }
    uint8_t skeletonByte = 0;
    if (!m_reader.read(&skeletonByte)) return nullptr;
    skeleton = skeleton || skeletonByte != 0;

    // In this layout a skeleton node has no parts. One byte tells whether a transform follows;
    // without it the node keeps its default. The child count comes next in both layouts.
    if (skeleton && isExtraSkin) {
        uint8_t extraBone = 0;
        if (!m_reader.read(&extraBone)) return logErrorDebug("warning: Failed to read is isSkinExtraBone"), nullptr;
        // The compact form starts at a different major version in each place: 1 for this
        // transform, 2 for bone poses and 3 for the node transform below. A file of major version
        // 2 thus has 48 bytes here but 64 there.
        if (extraBone && !readBinaryTransform(node->transform, m_majorVersion != 0)) {
            if (m_majorVersion != 0)
                logErrorDebug("warning: Failed to read node:%s transform matrix %s", node->id.c_str(), m_path.c_str());
            else
                logErrorDebug("warning: Failed to read bone transform matrix");
            return nullptr;
        }
    } else {
        Mat4 transform;
        if (!readBinaryTransform(transform, m_majorVersion >= 3)) {
            logErrorDebug("warning: Failed to read node:%s transform matrix %s", node->id.c_str(), m_path.c_str());
            return nullptr;
        }
        uint32_t parts = 0;
        // 16 bytes cover two string lengths, the bone count and the mapping count.
        if (!m_reader.read(&parts) || !m_reader.fits(parts, 16)) return nullptr;
        bool skinned = false;
        for (uint32_t p = 0; p < parts; ++p) {
            auto part = std::make_unique<ModelData>();
            if (!m_reader.readString(part->subMeshId) || !m_reader.readString(part->materialId) ||
                part->subMeshId.empty() || part->materialId.empty()) return nullptr;
            uint32_t bones = 0;
            if (!m_reader.read(&bones)) return nullptr;
            // Only major version 1 stores this factor, and only when the part has bones; it scales
            // the packed translations below.
            float boneScale = 1;
            if (bones > 0 && m_majorVersion == 1 && !m_reader.read(&boneScale)) return nullptr;
            // Bytes per bone are 4 + 64 = 68 for major version 0, 2 + 40 = 42 for version 1 (nine
            // floats and one packed value) and 2 + 48 = 50 after that. Keep this in step with the
            // reads in the loop.
            const uint64_t boneBytes = (m_majorVersion ? 2 : 4) + (m_majorVersion == 1 ? 40 : m_majorVersion ? 48 : 64);
            if (!m_reader.fits(bones, boneBytes)) return nullptr;
            for (uint32_t b = 0; b < bones; ++b) {
                std::string name;
                if (m_majorVersion != 0) {
                    uint16_t index = 0;
                    if (!m_reader.read(&index)) return nullptr;
                    auto it = m_nameTable.find(index);
                    name = it == m_nameTable.end() ? "null" : it->second;
                } else {
                    if (!m_reader.readString(name)) return nullptr;
                }
                Mat4 pose;
                if (m_majorVersion == 1) {
                    float columns[9];
                    uint32_t packed = 0;
                    if (m_reader.read(columns, 4, 9) != 9 || !m_reader.read(&packed)) return nullptr;
                    for (int c = 0; c < 3; ++c)
                        for (int r = 0; r < 3; ++r) pose.m[c * 4 + r] = columns[c * 3 + r];
                    const Vec3 t = decodePackedVector(packed, boneScale);
                    pose.m[12] = t.x, pose.m[13] = t.y, pose.m[14] = t.z;
                } else if (!readBinaryTransform(pose, m_majorVersion >= 2)) {
                    return nullptr;
                }
                // Name and pose are appended together, so bones[i] and invBindPose[i] describe the
                // same bone.
                part->bones.push_back(std::move(name));
                part->invBindPose.push_back(pose);
            }
            skinned |= bones > 0;
            // The mapping lists are walked only to find where they end: a list with n = 3 skips 12
            // bytes.
            uint32_t mappings = 0;
            if (!m_reader.read(&mappings) || !m_reader.fits(mappings, 4)) return nullptr;
            for (uint32_t u = 0; u < mappings; ++u) {
                uint32_t n = 0;
                if (!m_reader.read(&n) || !m_reader.fits(n, 4)) return nullptr;
                m_reader.skip(size_t(n) * 4);
            }
            node->modelNodeDatas.push_back(std::move(part));
        }
        // From minor version 1 on, a node with a skinned part drops its stored transform unless
        // keepRootTransform is set. Children are always read with that flag false, so the
        // exception reaches the root alone.
        if (m_minorVersion < 1 || keepRootTransform || !skinned) node->transform = transform;
    }
    uint32_t children = 0;
    // A child starts with at least a 2-byte name index and the skeleton byte, hence 3.
    if (!m_reader.read(&children) || !m_reader.fits(children, 3)) return nullptr;
    for (uint32_t c = 0; c < children; ++c) {
        // A failed child fails its whole root: the position after it is unknown.
        auto child = parseNodesRecursivelyBinary(skeleton, singleSprite, isExtraSkin, false, depth + 1);
        if (!child) return nullptr;
        node->children.push_back(std::move(child));
    }
    return node;
}

// Sorts each root with its whole subtree into the skeleton or the model nodes. A root that fails
// ends the loop but the result is still true, so the caller gets the roots read before it.
bool Bundle3D::loadNodesBinary(NodeDatas& nodes, bool keepRootTransform) {
    if (!seekToFirstType(kNodes)) return false;
    if (m_majorVersion != 0) {
        // Names left from an earlier call would otherwise answer for indices that this table
        // lacks.
        m_nameTable.clear();
        uint32_t names = 0;
        if (!m_reader.read(&names) || !m_reader.fits(names, 4)) return false;
        for (uint32_t i = 0; i < names; ++i) {
            std::string name;
            if (!m_reader.readString(name)) return false;
            // Nodes refer to names by 16-bit index, and the cast would wrap name 65536 to 0 and
            // replace the first one. Such names are still read because the root count follows
            // them.
            if (i <= 0xFFFF) m_nameTable[static_cast<uint16_t>(i)] = std::move(name);
        }
    }
    uint32_t roots = 0;
    if (!m_reader.read(&roots) || !m_reader.fits(roots, 3)) return false;
    for (uint32_t r = 0; r < roots; ++r) {
        // A fresh flag for each root keeps one skeleton from marking the roots after it.
        bool skeleton = false;
        auto node = parseNodesRecursivelyBinary(skeleton, roots == 1, nodes.isExtraSkin, keepRootTransform, 0);
        // The rest of the section follows a failed root at an unknown position.
        if (!node) break;
        (skeleton ? nodes.skeleton : nodes.nodes).push_back(std::move(node));
    }
    return true;
}

// ---- skin

bool Bundle3D::loadSkinDataBinary(SkinData* skin) {
    if (!seekToFirstType(kSkin)) return false;
    std::string unused;
    Mat4 bindShape;
    uint32_t bones = 0;
    // A skin without bones is refused. Each bone needs at least 68 bytes, a string length and a
    // 64-byte matrix.
    if (!m_reader.readString(unused) || !m_reader.readMatrix(bindShape.m) || !m_reader.read(&bones) || bones == 0 || !m_reader.fits(bones, 68))
        return false;
    for (uint32_t b = 0; b < bones; ++b) {
        std::string name;
        Mat4 pose;
        if (!m_reader.readString(name) || !m_reader.readMatrix(pose.m)) return false;
        skin->skinBoneNames.push_back(std::move(name));
        skin->inverseBindPoseMatrices.push_back(pose);
    }
    // The slots must exist before addBone runs, since it stores the origin of a skin bone only
    // when the index is in range. Bones named by neither the root nor a link as child keep the
    // default matrix.
    skin->skinBoneOriginMatrices.resize(bones);
    std::string root;
    Mat4 rootMatrix;
    if (!m_reader.readString(root) || !m_reader.readMatrix(rootMatrix.m)) return false;
    // All skin bone names have to be in place by now: addBone numbers other bones from
    // skinBoneNames.size() upwards, so a name added later would shift those indices.
    skin->rootBoneIndex = skin->addBone(root, &rootMatrix);
    uint32_t links = 0;
    if (!m_reader.read(&links) || !m_reader.fits(links, 72)) return false;
    for (uint32_t l = 0; l < links; ++l) {
        std::string bone, parent;
        Mat4 origin;
        if (!m_reader.readString(bone) || !m_reader.readString(parent) || !m_reader.readMatrix(origin.m)) return false;
        const int index = skin->addBone(bone, &origin);
        // The record carries the child's matrix only, so the parent is registered without one.
        const int parentIndex = skin->addBone(parent, nullptr);
        skin->boneChild[parentIndex].push_back(index);
    }
    return true;
}

// ---- animation

bool Bundle3D::readBinaryClip(Animation3DData* animation, std::string& clipId) {
    // Clearing first lets loadAnimationDataBinary read clip after clip into the same object
    // without mixing their keys.
    animation->resetData();
    if (!m_reader.readString(clipId)) return false;
    const bool compact = m_majorVersion != 0;
    uint16_t frames = 0;
    float translationScale = 1, scaleScale = 1;
    if (compact) {
        if (!m_reader.read(&frames) || !m_reader.read(&translationScale) || !m_reader.read(&scaleScale)) return false;
        // Key times are frame indices over the frame count.
        if (frames == 0) return false;
        // Compact clips run at 30 frames per second, so 90 frames give a total time of 3.
        animation->totalTime = frames / 30.0f;
    } else if (!m_reader.read(&animation->totalTime)) {
        return false;
    }
    uint32_t bones = 0;
    if (!m_reader.read(&bones) || !m_reader.fits(bones, 8)) return false;
    for (uint32_t b = 0; b < bones; ++b) {
        std::string bone;
        uint32_t keys = 0;
        if (!m_reader.readString(bone) || !m_reader.read(&keys) || !m_reader.fits(keys, 1)) return false;
        // Indexing creates the entry, so a bone can end up with an empty list when it has no keys
        // or its flags leave that track out.
        animation->rotationKeys[bone].reserve(keys);
        animation->scaleKeys[bone].reserve(keys);
        animation->translationKeys[bone].reserve(keys);
        for (uint32_t k = 0; k < keys; ++k) {
            float time = 0;
            if (!compact) {
                if (!m_reader.read(&time)) return false;
            } else if (frames < 256) {
                // The index takes one byte up to 255 frames and two from 256 on. Frame 45 of 90
                // becomes time 0.5.
                uint8_t index = 0;
                if (!m_reader.read(&index)) return false;
                time = float(index) / float(frames);
            } else {
                uint16_t index = 0;
                if (!m_reader.read(&index)) return false;
                time = float(index) / float(frames);
            }
            // Before minor version 4 there is no flags byte and each key holds rotation, scale and
            // translation. Later a key can leave some out: flags 5 means rotation and translation
            // without scale.
            uint8_t flags = 1 | 2 | 4;
            if (m_minorVersion >= 4 && !m_reader.read(&flags)) return false;
            if (flags & 1) {
                Quaternion q;
                if (compact) {
                    uint32_t low = 0;
                    uint8_t high = 0;
                    if (!m_reader.read(&low) || !m_reader.read(&high)) return false;
                    q = decodePackedQuaternion(low, high);
                } else {
                    float v[4];
                    if (m_reader.read(v, 4, 4) != 4) return false;
                    q = {v[0], v[1], v[2], v[3]};
                }
                animation->rotationKeys[bone].push_back({time, q});
            }
            // Scale and translation share this reader and differ only in the factor: 4 packed
            // bytes in compact files, 12 bytes otherwise.
            auto readVector = [&](float scale, Vec3& out) {
                if (compact) {
                    uint32_t packed = 0;
                    if (!m_reader.read(&packed)) return false;
                    out = decodePackedVector(packed, scale);
                    return true;
                }
                float v[3];
                if (m_reader.read(v, 4, 3) != 3) return false;
                out = {v[0], v[1], v[2]};
                return true;
            };
            Vec3 value;
            if (flags & 2) {
                if (!readVector(scaleScale, value)) return false;
                animation->scaleKeys[bone].push_back({time, value});
            }
            if (flags & 4) {
                if (!readVector(translationScale, value)) return false;
                animation->translationKeys[bone].push_back({time, value});
            }
            // Minor version 4 already has the flags byte, but bit 8 counts only from version 5.
            if (m_minorVersion >= 5 && (flags & 8)) {
                uint32_t weights = 0;
                if (!m_reader.read(&weights) || !m_reader.fits(weights, 8)) return false;
                for (uint32_t w = 0; w < weights; ++w) {
                    uint32_t channel = 0;
                    float weight = 0;
                    if (!m_reader.read(&channel) || !m_reader.read(&weight)) return false;
                    animation->blendShapeKeys[bone][static_cast<int>(channel)].push_back({time, weight});
                }
            }
        }
    }
    return true;
}

// Minor versions 1 to 4 take the first animation section whatever the id. Other versions look up
// the id with a suffix, "run" as "runanimation", and an empty id again means the first section.
bool Bundle3D::loadAnimationDataBinary(const std::string& id, Animation3DData* animation) {
    const bool firstOfType = m_minorVersion >= 1 && m_minorVersion <= 4;
    if (!seekToFirstType(kAnimation, firstOfType || id.empty() ? std::string() : id + "animation")) return false;
    uint32_t clips = 1;
    // Only these two versions put several clips in a section; the others make a single pass
    // through the loop.
    if ((m_minorVersion == 3 || m_minorVersion == 4) && (!m_reader.read(&clips) || !m_reader.fits(clips, 8)))
        return false;
    for (uint32_t c = 0; c < clips; ++c) {
        std::string clipId;
        // A clip that fails ends the search, because the start of the next one is then unknown.
        if (!readBinaryClip(animation, clipId)) return false;
        if (id.empty() || clipId == id) return true;
    }
    // The last clip that did not match is still in the object and must not reach the caller.
    animation->resetData();
    return false;
}

}  // namespace engine
