// Mesh sections of ".c3b" files: the current layout (plain or compact vertices, blend shapes,
// parts cut into 16-bit index chunks) and the one-mesh layout of minor versions 1 and 2.
#include "engine/3d/Bundle3D.h"
#include "engine/3d/TinyVertex.h"
#include "engine/base/Log.h"

namespace engine {

// loadMeshDatasBinary reads this struct from the file as one block of seven floats, so it must
// stay exactly seven contiguous floats in this order.
struct CompactMeshHeader {
    float extent[3];
    float centre[3];
    float uvMaximum;
};

namespace {
// 65535 is 3 × 21845, so cutting an index list at this size never splits a group of three indices.
constexpr uint32_t kIndexChunk = 65535;

// Codes 8 and 9 are wrap modes, not element types. Codes outside the list, 7 included, fall back
// to float.
unsigned compactTypeToGLType(uint8_t code) {
    switch (code) {
    case 1: return kGLByte;
    case 2: return kGLUnsignedByte;
    case 3: return kGLShort;
    case 4: return kGLUnsignedShort;
    case 5: return kGLInt;
    case 6: return kGLUnsignedInt;
    case 8: return kGLRepeat;
    case 9: return kGLClampToEdge;
    default: return kGLFloat;
    }
}
}  // namespace

// Reads the parts that close a mesh record. A part can become several chunks, and subMeshIndices,
// subMeshIds and subMeshAABB each gain one entry per chunk, so the same index addresses all three.
bool Bundle3D::readBinaryParts(MeshData& mesh) {
    uint32_t parts = 0;
    // A part takes at least 8 bytes: the length of its id and the index count.
    if (!m_reader.read(&parts) || !m_reader.fits(parts, 8)) return logMesh("nIndexCount"), false;
    for (uint32_t p = 0; p < parts; ++p) {
        std::string id;
        uint32_t count = 0;
        if (!m_reader.readString(id) || !m_reader.read(&count)) return logMesh("nIndexCount"), false;
        if (!m_reader.fits(count, 2)) return logMesh("indices"), false;
        // An oversized part is only reported here; the loop below still loads it in pieces.
        if (count > kIndexChunk)
            logResError(kBundle3DSource, "engine::Bundle3D::loadMeshDatasBinary", "ERROR_RES", m_path.c_str(), kResParsing,
                        "Mesh indices of the c3b file is more than 65535");
        // Remembers where this part's chunks begin, so that the bounding box steps below touch
        // these and not the chunks of earlier parts.
        const size_t firstChunk = mesh.subMeshIndices.size();
        for (uint32_t done = 0; done < count;) {
            // A part of 100000 indices becomes chunks of 65535 and 34465, both under the same id.
            // A part with no indices adds no chunk.
            const uint32_t n = std::min(count - done, kIndexChunk);
            std::vector<uint16_t> chunk(n);
            if (m_reader.read(chunk.data(), 2, n) != n) return logMesh("indices"), false;
            if (!indicesFit(mesh, chunk, id, done, count)) return false;
            mesh.subMeshIndices.push_back(std::move(chunk));
            mesh.subMeshIds.push_back(id);
            // This counts chunks, not single indices.
            mesh.numIndex = static_cast<int>(mesh.subMeshIndices.size());
            done += n;
        }
        AABB box;
        // From minor version 6 on the box is stored in the file. For older files it is merged from
        // the vertices that the part's chunks use, which is why the vertices must be loaded before
        // the parts.
        if (m_minorVersion >= 6) {
            float corners[6];
            if (m_reader.read(corners, 4, 6) != 6) {
                logResError(kBundle3DSource, "engine::Bundle3D::loadMeshDatasBinary", "ERROR_RES", m_path.c_str(),
                            kResParsing, "warning: Failed to read meshdata: aabb ");
                return false;
            }
            box.set({corners[0], corners[1], corners[2]}, {corners[3], corners[4], corners[5]});
        } else {
            for (size_t c = firstChunk; c < mesh.subMeshIndices.size(); ++c)
                box.merge(calculateAABB(mesh, mesh.getPerVertexSize(), mesh.subMeshIndices[c]));
        }
        // Each chunk gets the box of the whole part, not a tighter one of its own.
        for (size_t c = firstChunk; c < mesh.subMeshIndices.size(); ++c) mesh.subMeshAABB.push_back(box);
        uint32_t unused = 0;
        // Files before minor version 16 end each part with one more value, which has to be
        // consumed for the next part to line up.
        if (m_minorVersion < 16 && !m_reader.read(&unused)) return logMesh("nBlendShapeNum"), false;
    }
    return true;
}

// Reads one mesh in file order: attributes, vertices, blend shapes, then parts. A null header
// selects the plain layout, where vertices are raw floats; otherwise packed records are expanded
// to floats, so later steps see one format.
bool Bundle3D::readBinaryMesh(MeshData& mesh, const CompactMeshHeader* compact) {
    uint8_t vertexType = 1;
    if (compact && !m_reader.read(&vertexType)) return logMesh("vertexType"), false;
    uint32_t attribCount = 0;
    // The smallest attribute takes 6 bytes in compact files (a size and two one-byte codes) and 12
    // in plain ones (a size and two string lengths).
    if (!m_reader.read(&attribCount) || attribCount == 0 || !m_reader.fits(attribCount, compact ? 6 : 12))
        return logMesh("attribSize"), false;
    mesh.attribCount = static_cast<int>(attribCount);
    mesh.attribs.resize(attribCount);
    bool hasNormal = false, hasTangent = false;
    for (MeshVertexAttrib& attrib : mesh.attribs) {
        uint32_t size = 0;
        if (!m_reader.read(&size) || size > 64) return logMesh("usage or size!"), false;
        attrib.size = static_cast<int>(size);
        // The byte size counts four bytes per component whatever the type, as the vertex data is
        // held as floats.
        attrib.attribSizeBytes = attrib.size * 4;
        if (compact) {
            uint8_t code = 0, index = 0;
            if (!m_reader.read(&code) || !m_reader.read(&index)) return logMesh("usage or size!"), false;
            attrib.type = compactTypeToGLType(code);
            attrib.vertexAttrib = index;
            // The compact decoder needs to know which optional fields a vertex record has, and
            // only the attribute list tells.
            hasNormal |= index == kAttribNormal;
            hasTangent |= index == kAttribTangent;
        } else {
            std::string type, name;
            if (!m_reader.readString(type) || !m_reader.readString(name)) return logMesh("usage or size!"), false;
            attrib.type = parseGLType(type);
            attrib.vertexAttrib = parseGLProgramAttribute(name);
        }
    }
    // In plain files this is the number of floats, in compact files the number of vertices.
    uint32_t count = 0;
    if (!m_reader.read(&count) || count == 0) return logMesh("vertexSizeInFloat"), false;
    // Compact files before minor version 9 store no UV set count and have exactly one.
    uint8_t uvSets = 1;
    if (compact && m_minorVersion >= 9 && (!m_reader.read(&uvSets) || uvSets == 0)) return logMesh("uvCount"), false;

    if (!compact) {
        if (!m_reader.fits(count, 4)) return logMesh("vertex element"), false;
        mesh.vertex.resize(count);
        if (m_reader.read(mesh.vertex.data(), 4, count) != count) return logMesh("vertex element"), false;
    } else {
        TinyVertexHeader header;
        header.init(compact->extent, compact->centre, 16, compact->uvMaximum, vertexType);
        const int recordBytes = TinyVertex::recordBytes(header, hasNormal, hasTangent, uvSets);
        // Records the decoder cannot lay out (no layout, tangent without normal, more than four
        // UV sets) refuse the mesh instead of leaving zero vertices behind.
        if (recordBytes == 0 || (hasTangent && !hasNormal) || uvSets > TinyVertex::kMaxUVSets ||
            !m_reader.fits(count, recordBytes + (vertexType == 2 ? 8 : 0)))
            return logMesh("vertex element"), false;
        // Floats per expanded vertex: 3 for the position, 3 for a normal, 6 more with a tangent, 2
        // per UV set and 8 for skinning. A skinned vertex with normal, tangent and one UV set
        // takes 3 + 3 + 6 + 2 + 8 = 22.
        const size_t perVertex = 3 + 3 * hasNormal + 6 * hasTangent + 2 * uvSets + 8 * (vertexType == 2);
        mesh.vertex.resize(size_t(count) * perVertex);
        if (!TinyVertex::decodeRecords(header, m_reader, count, 0.0625f, fourCC('M', 'B', '0', '1'), hasNormal,
                                       hasTangent, uvSets, mesh.vertex.data(), perVertex))
            return logMesh("vertex element"), false;
        // Skin records follow all vertex records; their weights and bones end each vertex.
        ZQExtends::CSkeletalVertexOp skin;
        if (vertexType == 2) {
            if (skin.read(m_reader, count) != 0) return logMesh("vertex element"), false;
            for (uint32_t i = 0; i < count; ++i) {
                // The last eight floats of a vertex are four weights followed by four bone
                // indices. With 22 floats per vertex they start at float 14.
                float* weightsAndBones = mesh.vertex.data() + size_t(i) * perVertex + perVertex - 8;
                skin.expand(i, weightsAndBones);
                // One bone index at or above kMaxBoneIndex refuses the whole mesh.
                for (int j = 0; j < 4; ++j)
                    if (weightsAndBones[4 + j] >= kMaxBoneIndex) return logMesh("vertex element"), false;
            }
        }
    }

    if (m_minorVersion >= 16) {
        uint32_t shapes = 0;
        if (!m_reader.read(&shapes)) return logMesh("nBlendShapeNum"), false;
        if (shapes) {
            // The point count and the index list are stored once and shared by all shapes of the
            // mesh.
            uint32_t points = 0;
            if (!m_reader.read(&points) || !m_reader.fits(points, 4)) return logMesh("nBlendShapePointsNum"), false;
            std::vector<uint32_t> indices(points);
            if (m_reader.read(indices.data(), 4, points) != points) return logMesh("indicesArray"), false;
            mesh.blendShapeIndices.assign(indices.begin(), indices.end());
            // The sum is done in 64 bits because points * 12 can exceed 32 bits.
            if (!m_reader.fits(shapes, 4 + uint64_t(points) * 12)) return logMesh("floatArray"), false;
            std::map<int, std::vector<float>> channels;
            for (uint32_t s = 0; s < shapes; ++s) {
                uint32_t channel = 0;
                if (!m_reader.read(&channel)) return logMesh("nChannelIndex"), false;
                std::vector<float>& floats = channels[static_cast<int>(channel)];
                // A channel that occurs again is appended to, not replaced: with 100 points, its
                // second shape starts at float 300.
                const size_t at = floats.size();
                floats.resize(at + size_t(points) * 3);
                if (m_reader.read(floats.data() + at, 4, size_t(points) * 3) != size_t(points) * 3)
                    return logMesh("floatArray"), false;
            }
            mesh.blendShapes.push_back(std::move(channels));
        }
    }
    return readBinaryParts(mesh);
}

// Loads all meshes or none: one that fails empties the list. From minor version 17 on the model
// box section is required, even if its first byte says that no box follows.
bool Bundle3D::loadMeshDatasBinary(MeshDatas& meshes) {
    if (m_minorVersion >= 17) {
        if (!seekToFirstType(kModelAABB)) return false;
        uint8_t use = 0;
        if (!m_reader.read(&use)) return logMesh("useAABBMesh"), false;
        if (use) {
            float corners[6];
            if (m_reader.read(corners, 4, 6) != 6) return logMesh("useAABBMesh"), false;
            meshes.useAABBMesh = true;
            meshes.aabb.set({corners[0], corners[1], corners[2]}, {corners[3], corners[4], corners[5]});
        }
    }
    if (!seekToFirstType(kMeshes)) return false;
    uint32_t count = 0;
    if (!m_reader.read(&count) || count > kMaxMeshes) return logMesh("attribCount"), false;
    CompactMeshHeader compact;
    // The compact header is stored once, ahead of the meshes, and is used to decode each of them.
    if (m_majorVersion != 0 && m_reader.read(&compact, 4, 7) != 7) return logMesh("attribCount"), false;
    for (uint32_t i = 0; i < count; ++i) {
        auto mesh = std::make_unique<MeshData>();
        if (!readBinaryMesh(*mesh, m_majorVersion != 0 ? &compact : nullptr)) {
            meshes.meshDatas.clear();
            return false;
        }
        meshes.meshDatas.push_back(std::move(mesh));
    }
    return true;
}

// Builds one mesh with a single index list and no part id. There is no cutting into chunks here:
// more than 65535 indices are refused.
bool Bundle3D::loadMeshDatasBinaryLegacy(MeshDatas& meshes) {
    if (!seekToFirstType(kMeshes)) return false;
    auto mesh = std::make_unique<MeshData>();
    uint32_t attribCount = 0;
    if (!m_reader.read(&attribCount) || !m_reader.fits(attribCount, 8)) return false;
    mesh->attribs.resize(attribCount);
    mesh->attribCount = static_cast<int>(attribCount);
    for (MeshVertexAttrib& attrib : mesh->attribs) {
        uint32_t index = 0, size = 0;
        if (!m_reader.read(&index) || !m_reader.read(&size) || size > 64) return false;
        // These files use 3, 4 and 5 for normal, blend weight and blend index, numbers that
        // parseGLProgramAttribute gives to extra texture coordinates. Other indices are kept as
        // they are.
        attrib.vertexAttrib = index == 3 ? kAttribNormal : index == 4 ? kAttribBlendWeight : index == 5 ? kAttribBlendIndex
                                                                                                        : int(index);
        attrib.size = static_cast<int>(size);
        attrib.attribSizeBytes = attrib.size * 4;
        attrib.type = kGLFloat;
    }
    uint32_t floats = 0;
    if (!m_reader.read(&floats) || floats == 0 || !m_reader.fits(floats, 4)) return false;
    mesh->vertexSizeInFloat = static_cast<int>(floats);
    mesh->vertex.resize(floats);
    if (m_reader.read(mesh->vertex.data(), 4, floats) != floats) return false;
    uint32_t count = 0;
    if (!m_reader.read(&count) || count > kIndexChunk || !m_reader.fits(count, 2)) return false;
    std::vector<uint16_t> indices(count);
    if (m_reader.read(indices.data(), 2, count) != count || !indicesFit(*mesh, indices, {}, 0, count)) return false;
    // The box has to be computed before the next line moves the indices away.
    mesh->subMeshAABB.push_back(calculateAABB(*mesh, mesh->getPerVertexSize(), indices));
    mesh->subMeshIndices.push_back(std::move(indices));
    meshes.meshDatas.push_back(std::move(mesh));
    return true;
}

}  // namespace engine
